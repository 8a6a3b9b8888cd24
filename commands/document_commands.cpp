// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/document_commands.h"

#include <algorithm>
#include <cctype>

#include "commands/conversion_commands.h"
#include "commands/program_state.h"
#include "convert/html_to_text.h"
#include "convert/page_charset.h"
#include "convert/text_to_html.h"
#include "core/cp1251.h"
#include "core/files.h"

namespace vantorel {
namespace {

// Writes the whole document to file in the pages' charset, as a page or a text; on failure
// tells the user why and leaves the old file. A name that stands for a device or a pipe is
// refused without being opened: a document is kept in files. A document written is no longer
// changed.
bool writeDocument(ProgramState& state, const std::string& file, DocumentKind kind) {
    const WriteResult written = WriteDocumentFile(
        std::filesystem::path(file), state.editor.textView(), state.settings.charset, kind);
    if (!written.ok()) {
        state.ui.showNotice(CannotWriteMessage(file, written.error));
        return false;
    }
    state.documentChanged = false;
    return true;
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

const std::string& DocumentFileName(const ProgramState& state) {
    return NamesSingleFile(state.CurrentFileName) ? state.CurrentFileName : state.SavedAsFileName;
}

std::vector<std::string> SaveChangesAnswers() { return {"Сохранить", "Не сохранять", "Отмена"}; }

bool MayDiscardDocument(ProgramState& state) {
    if (!state.documentChanged) return true;
    switch (state.ui.askChoice(kSaveChangesQuestion, SaveChangesAnswers())) {
        case kSaveAnswer:
            // Refused as not HTML, cancelled or failed: nothing written, the document stays.
            SaveCommand(state);
            return !state.documentChanged;
        case kDiscardAnswer:
            return true;
        default:
            return false;
    }
}

void OpenHtmlFileCommand(ProgramState& state) {
    if (!MayDiscardDocument(state)) return;
    const FileDialogResult chosen = state.ui.runFileDialog(FileDialogMode::Open, kHtmlFileFilter);
    if (!chosen.confirmed) return;
    // A list of several files is no path on this platform, where CR may stand in a name.
    if (chosen.text.find('\r') != std::string::npos) {
        state.CurrentFileName = chosen.text;
        return;
    }
    OpenHtmlFile(state, chosen.text);
}

bool OpenHtmlFile(ProgramState& state, const std::string& path) {
    state.CurrentFileName = path;
    ReadResult read = ReadHtmlFile(std::filesystem::path(path));
    if (read.status == ReadStatus::Missing || read.status == ReadStatus::IsDirectory) return false;
    if (!read.ok()) {
        // Emptying the editor here would lose the user's document for a file's fault.
        state.ui.showNotice(CannotReadMessage(path, read.error));
        return false;
    }
    state.DocumentText = std::move(read.bytes);
    state.editor.setText(state.DocumentText);
    state.BodyStart = FindBody(state.editor);
    state.documentChanged = false;
    state.ui.noteOpenedFile(path);
    return true;
}

void OpenTextFileCommand(ProgramState& state) {
    if (!MayDiscardDocument(state)) return;
    OpenTextFiles(state);
}

bool IsHtmlFileName(std::string_view path) {
    const auto endsWith = [path](std::string_view tail) {
        if (path.size() < tail.size()) return false;
        const std::string_view end = path.substr(path.size() - tail.size());
        for (size_t i = 0; i < tail.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(end[i])) != tail[i]) return false;
        return true;
    };
    return endsWith(".htm") || endsWith(".html");
}

std::string OthersNotOpenedStatus(size_t others) {
    return "Открыт только первый файл; остальные (" + std::to_string(others) + ") не открыты";
}

void OpenGivenFiles(ProgramState& state, const std::vector<std::string>& paths) {
    if (paths.empty() || !MayDiscardDocument(state)) return;
    const std::string& first = paths.front();
    if (IsHtmlFileName(first)) {
        OpenHtmlFile(state, first);
    } else {
        DeletePreviewFile(state.locations);
        state.SourceFileName = first;
        OpenOneTextFile(state, first);
    }
    if (paths.size() > 1) state.ui.setStatusText(OthersNotOpenedStatus(paths.size() - 1));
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
    if (writeDocument(state, chosen.text, page ? DocumentKind::Page : DocumentKind::Text))
        state.SavedAsFileName = chosen.text;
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
    if (!state.ui.openInBrowser(state.locations.previewFile))
        state.ui.showNotice(kBrowserFailedMessage);
}

void PreviewPaneCommand(ProgramState& state) { state.ui.togglePreviewPane(); }

std::string PreviewPage(std::string_view document, const ConversionSettings& settings,
                        const PageTemplate& pageTemplate) {
    if (IsHtmlText(document)) return std::string(document);
    if (auto page = TextFileToPage(document, settings, pageTemplate)) return std::move(*page);
    return std::string(document);
}

PreviewExcerpt ExcerptForPreview(std::string_view page, size_t around, size_t budget) {
    around = std::min(around, page.size());
    const auto placeIn = [](size_t at, size_t length) {
        return length == 0 ? 0.0 : static_cast<double>(at) / static_cast<double>(length);
    };
    if (page.size() <= budget) return {std::string(page), placeIn(around, page.size())};
    // The head: up to the ">" of the body tag, or nothing when there is none.
    const auto lowerAt = [page](size_t i) { return static_cast<char>(page[i] | 0x20); };
    size_t bodyEnd = 0;
    for (size_t at = page.find('<'); at != std::string_view::npos; at = page.find('<', at + 1)) {
        if (at + 5 <= page.size() && lowerAt(at + 1) == 'b' && lowerAt(at + 2) == 'o' &&
            lowerAt(at + 3) == 'd' && lowerAt(at + 4) == 'y') {
            const size_t close = page.find('>', at);
            bodyEnd = close == std::string_view::npos ? at : close + 1;
            break;
        }
        if (at > budget) break;  // a body tag so far down would make the head the excerpt
    }
    size_t from = around > budget / 2 ? around - budget / 2 : 0;
    from = std::max(from, bodyEnd);
    size_t to = std::min(page.size(), from + budget);
    // Cut before a tag on both sides, so no tag is broken.
    if (const size_t tag = page.find('<', from); tag != std::string_view::npos && tag < around)
        from = tag;
    if (const size_t tag = page.rfind('<', to);
        to < page.size() && tag != std::string_view::npos && tag > around)
        to = tag;
    PreviewExcerpt e;
    e.page.reserve(bodyEnd + (to - from) + 16);
    e.page.append(page.substr(0, bodyEnd));
    e.page.append(page.substr(from, to - from));
    e.place = placeIn(bodyEnd + (std::max(around, from) - from), e.page.size());
    return e;
}

}  // namespace vantorel
