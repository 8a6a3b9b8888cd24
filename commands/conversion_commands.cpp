// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/conversion_commands.h"

#include <filesystem>
#include <string>
#include <system_error>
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

// What became of one name of the dialog's list.
enum class BatchOutcome {
    Written,     // its page is written
    NotWritten,  // its page was refused, or could not be made or written; said at once
    Passed,      // no file at that name (or a folder): nothing to say
};

// One name of the dialog's list: its status texts, its reading and its page. refusedPage is
// why its page must not be written (PagesRefusedInBatch), or 0.
BatchOutcome convertOneOfMany(ProgramState& state, const std::filesystem::path& file, bool last,
                              int refusedPage) {
    const std::string shown = file.string();
    if (!last) state.ui.setStatusText(std::string(kProcessingFile) + shown);
    if (refusedPage != 0) {
        state.ui.showNotice(PageNotWrittenMessage(PageFileNameFor(shown), refusedPage));
        return BatchOutcome::NotWritten;
    }
    ReadResult read = ReadTextFileAsText(file, state.settings.check1);
    if (read.status == ReadStatus::Missing || read.status == ReadStatus::IsDirectory)
        return BatchOutcome::Passed;
    if (read.status == ReadStatus::Unreadable) {
        state.ui.showNotice(CannotReadMessage(shown, read.error));
        return BatchOutcome::NotWritten;
    }
    state.DocumentText = std::move(read.bytes);
    state.ui.setStatusText(
        sizedStatus(std::string(kProcessingFile) + shown, state.DocumentText.size()));
    // A refused text (an empty file) gets no page: an empty file written over the name
    // could replace a page the user already has. The conversion has shown its message.
    if (!ConvertTextToHtml(state)) return BatchOutcome::NotWritten;
    if (state.settings.check2) MarkUpPageLinks(state.DocumentText, state.pageTemplate);
    // The page also stays in the undo snapshot, so Undo can bring it into the editor.
    SetUndoText(state, state.DocumentText);
    const std::string page = PageFileNameFor(shown);
    const WriteResult written =
        WriteDocumentFile(page, state.DocumentText, state.settings.charset, DocumentKind::Page);
    if (written.ok()) return BatchOutcome::Written;
    state.ui.showNotice(PageNotWrittenMessage(page, written.error));
    return BatchOutcome::NotWritten;
}

// The files of the batch whose pages are there and would be written over, as indexes into
// files. A page refused anyway, or that of a text not there or empty (which the conversion
// refuses), is not written, so the user is not asked about it.
std::vector<size_t> pagesToReplace(const std::vector<std::filesystem::path>& files,
                                   const std::vector<int>& refused) {
    std::vector<size_t> found;
    for (size_t i = 0; i < files.size(); ++i) {
        std::error_code ec;
        if (refused[i] != 0 || !std::filesystem::is_regular_file(files[i], ec)) continue;
        if (std::filesystem::file_size(files[i], ec) == 0 || ec) continue;
        if (std::filesystem::is_regular_file(PageFileNameFor(files[i].string()), ec))
            found.push_back(i);
    }
    return found;
}

// The dialog's list: each chosen file's whole path, separated by CR. Exactly those files are
// converted, whichever folders they are in. Pages that are there are replaced only when the
// user says so, once for all of them.
void convertMany(ProgramState& state, std::string_view list) {
    std::vector<std::filesystem::path> files;
    for (const std::string& file : SplitFileList(list)) files.emplace_back(file);
    // No page replaces one of the chosen files, and no two of them write one page.
    const std::vector<int> refused = PagesRefusedInBatch(files);
    std::vector<bool> skip(files.size(), false);
    if (const std::vector<size_t> there = pagesToReplace(files, refused); !there.empty()) {
        std::vector<std::string> pages;
        for (const size_t i : there) pages.push_back(PageFileNameFor(files[i].string()));
        const int answer = state.ui.askChoice(ReplacePagesQuestion(pages), ReplacePagesAnswers());
        // Cancelled, or the question closed: nothing is converted.
        if (answer != kReplacePagesAnswer && answer != kSkipPagesAnswer) return;
        if (answer == kSkipPagesAnswer)
            for (const size_t i : there) skip[i] = true;
    }
    size_t written = 0, skipped = 0, notWritten = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        // The list is used up file by file; the file last taken stays behind.
        state.SourceFileName = files[i].string();
        if (skip[i]) {
            ++skipped;
            continue;
        }
        switch (convertOneOfMany(state, files[i], i + 1 == files.size(), refused[i])) {
            case BatchOutcome::Written:
                ++written;
                break;
            case BatchOutcome::NotWritten:
                ++notWritten;
                break;
            case BatchOutcome::Passed:
                break;
        }
    }
    state.ui.setStatusText(" ");
    state.ui.showNotice(BatchDoneMessage(written, skipped, notWritten));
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
    ParagraphLayout layout = ParagraphLayout::Indent;
    if (!TextToHtmlPage(text, state.settings, state.pageTemplate, page, progress, &layout)) {
        state.ui.showNotice(kNotConvertibleMessage);
        return false;
    }
    state.ui.setParagraphsText(state.settings.pre ? std::string_view() : paragraphsCaption(layout));
    state.DocumentText = std::move(page);
    if (!state.settings.pre) state.ui.setProgress(0);
    return true;
}

// The form of a Russian noun phrase after the number n: one for 1, 21, 31...; few for 2-4,
// 22-24...; many for 0, 5-20, 25-30... (11-14 among them).
std::string_view numberForm(size_t n, std::string_view one, std::string_view few,
                            std::string_view many) {
    const size_t tens = n % 100, units = n % 10;
    if (tens >= 11 && tens <= 14) return many;
    if (units == 1) return one;
    if (units >= 2 && units <= 4) return few;
    return many;
}

// At most this many pages are named in the question; the rest are counted.
constexpr size_t kPagesNamed = 10;

}  // namespace

std::string ReplacePagesQuestion(const std::vector<std::string>& pages) {
    const size_t n = pages.size();
    std::string question =
        "Заменить " + std::to_string(n) + " " +
        std::string(numberForm(n, "существующую страницу", "существующие страницы",
                               "существующих страниц")) +
        "?";
    for (size_t i = 0; i < n && i < kPagesNamed; ++i) (question += '\n') += pages[i];
    if (n > kPagesNamed) question += "\nи ещё " + std::to_string(n - kPagesNamed);
    return question;
}

std::vector<std::string> ReplacePagesAnswers() { return {"Заменить", "Пропустить", "Отмена"}; }

std::string BatchDoneMessage(size_t written, size_t skipped, size_t notWritten) {
    std::string message =
        std::string(kBatchDoneMessage) + " Страниц записано: " + std::to_string(written);
    if (skipped > 0) message += ", пропущено: " + std::to_string(skipped);
    if (notWritten > 0) message += ", не записано: " + std::to_string(notWritten);
    return message + ".";
}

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

std::string CodePageHint(std::string_view text) {
    const TextEncoding found = RecogniseEncoding(text);
    if (found.kind != TextEncoding::CyrillicPage) return {};
    const CodePageInfo& page = CodePageInfoFor(found.page);
    // Short enough for the status line of the window at its first size.
    return "Похоже, текст в " + std::string(page.shownName) + ". Перекодируйте: «Кодировка» ▸ «" +
           std::string(page.menuCaption) + "»";
}

bool OpenOneTextFile(ProgramState& state, const std::string& path) {
    ReadResult read = ReadTextFileAsText(path, state.settings.check1);
    if (!read.ok()) {
        // Nothing is set before the file is read: the editor keeps the user's work, and the
        // document its file name.
        state.ui.showNotice(CannotReadMessage(path, read.error));
        return false;
    }
    state.SourceFileName = path;
    state.TextFileName = path;
    state.CurrentFileName = PageFileNameFor(path);
    state.DocumentText = std::move(read.bytes);
    state.editor.setText(state.DocumentText);
    StartFreshHistory(state);
    state.documentChanged = false;
    state.ui.noteOpenedFile(path);
    // Automatic re-encoding is off, so the text stays as it is; the user is told what it seems
    // to be in rather than left with a garbled page.
    if (!state.settings.check1) {
        if (const std::string hint = CodePageHint(state.DocumentText); !hint.empty())
            state.ui.setStatusText(hint);
    }
    return true;
}

void OpenTextFiles(ProgramState& state) {
    DeletePreviewFile(state.locations);
    const FileDialogResult chosen = state.ui.runFileDialog(FileDialogMode::Open, kTextFileFilter);
    if (!chosen.confirmed) return;
    if (chosen.text.find('\r') == std::string::npos) {
        OpenOneTextFile(state, chosen.text);
        return;
    }
    state.SourceFileName = chosen.text;
    convertMany(state, chosen.text);
}

}  // namespace vantorel
