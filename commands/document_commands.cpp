#include "commands/document_commands.h"

#include "commands/program_state.h"
#include "convert/html_to_text.h"
#include "convert/page_charset.h"
#include "core/cp1251.h"
#include "core/files.h"

namespace vantorel {
namespace {

// Writes the whole document to file in the pages' charset, as a page or a text; on failure
// tells the user why and leaves the old file. A name that stands for a device or a pipe is
// refused without being opened: a document is kept in files.
void writeDocument(ProgramState& state, const std::string& file, DocumentKind kind) {
    const WriteResult written = WriteDocumentFile(
        std::filesystem::path(file), state.editor.textView(), state.settings.charset, kind);
    if (!written.ok()) state.ui.showNotice(CannotWriteMessage(file, written.error));
}

// Clipboard text from other programs ends its lines with LF; the document wants CR LF.
std::string clipboardAsDocumentText(std::string_view utf8) {
    const std::string bytes = Utf8ToCp1251(utf8);
    if (bytes.find_first_of("\r\n") == std::string::npos) return bytes;
    std::string joined = JoinLinesCrLf(bytes);
    // JoinLinesCrLf ends the last line too; keep the clipboard's own ending.
    const char last = bytes.back();
    if (last != '\r' && last != '\n') joined.resize(joined.size() - 2);
    return joined;
}

}  // namespace

bool NamesSingleFile(std::string_view name) {
    return name.size() > 4 && name.find('\r') == std::string_view::npos;
}

void OpenHtmlFileCommand(ProgramState& state) {
    const FileDialogResult chosen = state.ui.runFileDialog(FileDialogMode::Open, kHtmlFileFilter);
    if (!chosen.confirmed) return;
    state.CurrentFileName = chosen.text;
    // A list of several files is no path on this platform, where CR may stand in a name.
    if (chosen.text.find('\r') != std::string::npos) return;
    ReadResult read = ReadHtmlFile(std::filesystem::path(chosen.text));
    if (read.status == ReadStatus::Missing || read.status == ReadStatus::IsDirectory) return;
    if (!read.ok()) {
        // Emptying the editor here would lose the user's document for a file's fault.
        state.ui.showNotice(CannotReadMessage(chosen.text, read.error));
        return;
    }
    state.DocumentText = std::move(read.bytes);
    state.editor.setText(state.DocumentText);
    state.BodyStart = FindBody(state.editor);
}

void SaveCommand(ProgramState& state) {
    DeletePreviewFile(state.locations);
    if (!IsHtmlDocument(state)) {
        state.ui.showNotice(kNoHtmlTextMessage);
        return;
    }
    if (!NamesSingleFile(state.CurrentFileName)) {
        SaveAsCommand(state);
        return;
    }
    writeDocument(state, state.CurrentFileName, DocumentKind::Page);
}

void SaveAsCommand(ProgramState& state) {
    const FileDialogResult chosen = state.ui.runFileDialog(FileDialogMode::Save, kSaveAsFilter);
    if (!chosen.confirmed || chosen.text.empty() || chosen.text.find('\r') != std::string::npos)
        return;
    // A text saved from the editor follows the pages' charset too.
    const bool page = IsHtmlText(state.editor.textView());  // the preview file stays
    writeDocument(state, chosen.text, page ? DocumentKind::Page : DocumentKind::Text);
}

void UndoCommand(ProgramState& state) { RestoreUndoSnapshot(state); }

void CutCommand(ProgramState& state) {
    state.ui.setClipboardText(Cp1251ToUtf8(state.editor.selectedText()));
    state.editor.replaceSelection({});
}

void CopyCommand(ProgramState& state) {
    state.ui.setClipboardText(Cp1251ToUtf8(state.editor.selectedText()));
}

void PasteCommand(ProgramState& state) {
    state.editor.replaceSelection(clipboardAsDocumentText(state.ui.clipboardText()));
}

void DeleteCommand(ProgramState& state) {
    TakeUndoSnapshot(state);
    state.editor.replaceSelection({});
}

void SelectAllCommand(ProgramState& state) {
    state.editor.setSelectionStart(0);
    state.editor.setSelectionLength(-1);
}

void PreviewCommand(ProgramState& state) {
    DeletePreviewFile(state.locations);
    if (!IsHtmlDocument(state)) {
        state.ui.showNotice(kNotHtmlMessage);
        return;
    }
    // The browser shows an older copy or nothing when the file cannot be written; the
    // program adds no message of its own.
    PreparePreviewFile(state.locations);
    static_cast<void>(WriteDocumentFile(state.locations.previewFile, state.editor.textView(),
                                        state.settings.charset, DocumentKind::Page));
    state.ui.openInBrowser(state.locations.previewFile);
}

}  // namespace vantorel
