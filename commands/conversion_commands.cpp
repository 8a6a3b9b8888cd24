// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/conversion_commands.h"

#include <filesystem>
#include <string>
#include <vector>

#include "commands/program_state.h"
#include "convert/html_to_text.h"
#include "convert/links.h"
#include "convert/page_charset.h"
#include "convert/paragraph_layout.h"
#include "convert/text_files.h"
#include "convert/text_to_html.h"

namespace vantorel {
namespace {

constexpr std::string_view kProcessingFile = "Обработка файла ";

// The status text of a conversion under way: what and its size in bytes.
std::string sizedStatus(std::string_view what, size_t size) {
    return std::string(what) + " размером " + std::to_string(size) + " байт";
}

// One name of the dialog's list: its status texts, its reading and its page. refusedPage is
// why its page must not be written (PagesRefusedInBatch), or 0.
void convertOneOfMany(ProgramState& state, const std::filesystem::path& file, bool last,
                      int refusedPage) {
    const std::string shown = file.string();
    if (!last) state.ui.setStatusText(std::string(kProcessingFile) + shown);
    if (refusedPage != 0) {
        state.ui.showNotice(PageNotWrittenMessage(PageFileNameFor(shown), refusedPage));
        return;
    }
    ReadResult read = ReadTextFileAsText(file, state.settings.check1);
    if (read.status == ReadStatus::Missing || read.status == ReadStatus::IsDirectory) return;
    if (read.status == ReadStatus::Unreadable) {
        state.ui.showNotice(CannotReadMessage(shown, read.error));
        return;
    }
    state.DocumentText = std::move(read.bytes);
    state.ui.setStatusText(
        sizedStatus(std::string(kProcessingFile) + shown, state.DocumentText.size()));
    // A refused text (an empty file) gets no page: an empty file written over the name
    // could replace a page the user already has. The conversion has shown its message.
    if (!ConvertTextToHtml(state)) return;
    if (state.settings.check2) MarkUpPageLinks(state.DocumentText, state.pageTemplate);
    // The page also stays in the undo snapshot, so Undo can bring it into the editor.
    SetUndoText(state, state.DocumentText);
    const std::string page = PageFileNameFor(shown);
    const WriteResult written =
        WriteDocumentFile(page, state.DocumentText, state.settings.charset, DocumentKind::Page);
    if (!written.ok()) state.ui.showNotice(PageNotWrittenMessage(page, written.error));
}

// The dialog's list: each chosen file's whole path, separated by CR. Exactly those files are
// converted, whichever folders they are in.
void convertMany(ProgramState& state, std::string_view list) {
    std::vector<std::filesystem::path> files;
    for (std::string_view rest = list;;) {
        const size_t cr = rest.find('\r');
        files.emplace_back(std::string(rest.substr(0, cr)));
        if (cr == std::string_view::npos) break;
        rest.remove_prefix(cr + 1);
    }
    // No page replaces one of the chosen files, and no two of them write one page.
    const std::vector<int> refused = PagesRefusedInBatch(files);
    for (size_t i = 0; i < files.size(); ++i) {
        // The list is used up file by file; the file last taken stays behind.
        state.SourceFileName = files[i].string();
        convertOneOfMany(state, files[i], i + 1 == files.size(), refused[i]);
    }
    state.ui.setStatusText(" ");
    state.ui.showNotice(kBatchDoneMessage);
}

// What the status bar says of how a text was cut into paragraphs.
std::string_view paragraphsCaption(ParagraphLayout layout) {
    switch (layout) {
        case ParagraphLayout::Blank:
            return "Абзацы: пустая строка";
        case ParagraphLayout::Lines:
            return "Абзацы: строка — абзац";
        case ParagraphLayout::Indent:
            break;
    }
    return "Абзацы: красная строка";
}

// Converts text into DocumentText, as ConvertTextToHtml does; on refusal DocumentText is
// left as it was. The status bar says how the text was cut into paragraphs.
bool convertToPage(ProgramState& state, std::string_view text) {
    DeletePreviewFile(state.locations);
    TakeUndoSnapshot(state);
    std::string page;
    const auto progress = [&state](int percent) { state.ui.setProgress(percent); };
    if (!TextToHtmlPage(text, state.settings, state.pageTemplate, page, progress)) {
        state.ui.showNotice(kNotConvertibleMessage);
        return false;
    }
    state.ui.setParagraphsText(state.settings.pre ? std::string_view()
                                                  : paragraphsCaption(ParagraphLayoutFor(
                                                        state.settings.paragraphs, text)));
    state.DocumentText = std::move(page);
    if (!state.settings.pre) state.ui.setProgress(0);
    return true;
}

}  // namespace

bool ConvertTextToHtml(ProgramState& state) { return convertToPage(state, state.DocumentText); }

void TextToHtmlCommand(ProgramState& state) {
    if (IsHtmlDocument(state)) {
        state.ui.showNotice(kAlreadyHtmlMessage);
        return;
    }
    state.ui.setStatusText(sizedStatus("Обработка текста файла " + state.SourceFileName,
                                       static_cast<size_t>(state.editor.textLength())));
    // The engine reads the editor's text where it is; the undo snapshot costs no copy.
    const bool converted = convertToPage(state, state.editor.textView());
    if (!converted) state.DocumentText = state.editor.text();
    if (!state.settings.check2) {
        state.editor.setText(state.DocumentText);
    } else {
        // The links start at the body tag of the page just made (the whole text when it
        // was refused), never in its head: an address in the title stays plain, and none
        // at the top of the body is missed because an earlier page's head was longer.
        std::string shown = state.DocumentText;
        const Pos start = converted ? BodyTagPosition(state.pageTemplate, shown) : 0;
        const Pos caret = MarkUpLinksInPlace(shown, start);
        state.editor.takeText(std::move(shown));
        // As after replacing each address in the editor: the caret follows the last link.
        if (caret > 0) state.editor.setSelectionStart(caret);
    }
    state.ui.setStatusText("Ожидание");
    state.BodyStart = FindBody(state.editor);
}

void ConvertDocumentTextCommand(ProgramState& state) {
    if (IsHtmlDocument(state)) {
        state.ui.showNotice(kAlreadyHtmlMessage);
        return;
    }
    TakeUndoSnapshot(state);
    ConvertTextToHtml(state);
}

void ConvertHtmlToText(ProgramState& state) {
    std::string text = HtmlToText(state.editor.textView());
    state.editor.takeText(std::move(text));
}

void HtmlToTextCommand(ProgramState& state) {
    if (!IsHtmlDocument(state)) {
        state.ui.showNotice(kNotHtmlMessage);
        return;
    }
    TakeUndoSnapshot(state);
    ConvertHtmlToText(state);
}

void RecodeCommand(ProgramState& state, CodePage source) {
    TakeUndoSnapshot(state);
    state.DocumentText = state.editor.text();
    RecodeToWindows1251(state.DocumentText, source);
    state.editor.setText(state.DocumentText);
}

void MarkUpLinks(Editor& editor, Pos start) {
    std::string text = editor.text();
    const Pos caret = MarkUpLinksInPlace(text, start);
    if (caret == 0) return;
    editor.takeText(std::move(text));
    // As after replacing each address in turn: the caret stands after the last link.
    editor.setSelectionStart(caret);
}

bool OpenOneTextFile(ProgramState& state, const std::string& path) {
    state.CurrentFileName = PageFileNameFor(path);
    ReadResult read = ReadTextFileAsText(path, state.settings.check1);
    if (read.status == ReadStatus::Missing || read.status == ReadStatus::IsDirectory) return false;
    if (read.status == ReadStatus::Unreadable) {
        // The editor keeps its text: emptying it would lose the user's work for nothing.
        state.ui.showNotice(CannotReadMessage(path, read.error));
        return false;
    }
    state.DocumentText = std::move(read.bytes);
    state.editor.setText(state.DocumentText);
    state.documentChanged = false;
    state.ui.noteOpenedFile(path);
    return true;
}

void OpenTextFiles(ProgramState& state) {
    DeletePreviewFile(state.locations);
    const FileDialogResult chosen = state.ui.runFileDialog(FileDialogMode::Open, kTextFileFilter);
    if (!chosen.confirmed) return;
    state.SourceFileName = chosen.text;
    if (chosen.text.find('\r') == std::string::npos)
        OpenOneTextFile(state, chosen.text);
    else
        convertMany(state, chosen.text);
}

}  // namespace vantorel
