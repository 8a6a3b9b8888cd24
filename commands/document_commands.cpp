// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/document_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "commands/conversion_commands.h"
#include "commands/program_state.h"
#include "convert/html_to_text.h"
#include "convert/page_charset.h"
#include "convert/text_files.h"
#include "convert/text_to_html.h"
#include "core/cp1251.h"
#include "core/files.h"
#include "core/picture_path.h"

namespace vantorel {
namespace {

// Writes the whole document to file in the pages' charset, as a page or a text; on failure
// tells the user why and leaves the old file. A name that stands for a device or a pipe is
// refused without being opened: a document is kept in files. A document written is no longer
// changed, and its file heads the recent files.
bool writeDocument(ProgramState& state, const std::string& file, DocumentKind kind) {
    const WriteResult written = WriteDocumentFile(
        std::filesystem::path(file), state.editor.textView(), state.settings.charset, kind);
    if (!written.ok()) {
        state.ui.showNotice(CannotWriteMessage(file, written.error));
        return false;
    }
    state.documentChanged = false;
    state.lastSavedFile = file;
    state.ui.noteOpenedFile(file);
    return true;
}

// Why path cannot be opened as a document (an errno, or kNotRegularFile), or 0 when it can:
// it is opened as a read would open it and closed again, so that a missing file, a folder or
// one without permission is said before the user is asked anything.
int whyUnopenable(const std::string& path) {
    const FileToRead file = OpenFileToRead(std::filesystem::path(path));
    if (file.fd >= 0) {
        ::close(file.fd);
        return 0;
    }
    return file.error != 0 ? file.error : ENOENT;
}

// The folder part of path made whole, or empty for an empty path.
std::string folderOf(const std::string& path) {
    if (path.empty()) return {};
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(path, ec);
    return ec ? std::string() : whole.parent_path().string();
}

// The name the save dialog suggests: the document's own file's, its extension that of what
// the document is; empty for a document without a file.
std::string suggestedSaveName(const ProgramState& state, bool page) {
    const std::string& own = DocumentFileName(state);
    if (own.empty()) return {};
    std::filesystem::path name = std::filesystem::path(own).filename();
    // A page's own file, whatever its extension; a text's own text file.
    if (page || own == state.TextFileName) return name.string();
    return name.replace_extension(".txt").string();
}

// Makes file the document's from now on, as opening it would.
void adoptSavedFile(ProgramState& state, const std::string& file, bool page) {
    if (page) {
        state.CurrentFileName = file;
        state.TextFileName.clear();
    } else {
        state.TextFileName = file;
        state.CurrentFileName = PageFileNameFor(file);
    }
}

// How opening a file given from outside went: opened; the document kept at the question; or
// the file could not be opened (and that was said).
enum class Opening { Opened, Kept, Failed };

// OpenGivenFiles, saying how it went.
Opening openGivenFiles(ProgramState& state, const std::vector<std::string>& paths) {
    if (paths.empty()) return Opening::Kept;
    const std::string& first = paths.front();
    if (const int error = whyUnopenable(first); error != 0) {
        state.ui.showNotice(CannotReadMessage(first, error));
        return Opening::Failed;
    }
    if (!MayDiscardDocument(state)) return Opening::Kept;
    bool opened = false;
    if (IsHtmlFileName(first)) {
        opened = OpenHtmlFile(state, first);
    } else {
        DeletePreviewFile(state.locations);
        opened = OpenOneTextFile(state, first);
    }
    if (!opened) return Opening::Failed;
    if (paths.size() > 1) {
        std::string status = OthersNotOpenedStatus(paths.size() - 1);
        // What the text file's opening said of its code page stays said.
        if (!IsHtmlFileName(first) && !state.settings.check1) {
            if (const std::string hint = CodePageHint(state.DocumentText); !hint.empty())
                status += ". " + hint;
        }
        state.ui.setStatusText(status);
    }
    return Opening::Opened;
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
    static const std::string kNone;
    if (!state.TextFileName.empty() && !HoldsPage(state.editor)) return state.TextFileName;
    return NamesSingleFile(state.CurrentFileName) ? state.CurrentFileName : kNone;
}

std::string FilterExtension(std::string_view filterList, int entry) {
    // The patterns of entry i are the (2i + 1)-th field of "description|patterns|...".
    std::string_view rest = filterList;
    for (int field = 0; entry >= 0 && field < 2 * entry + 1; ++field) {
        const size_t bar = rest.find('|');
        if (bar == std::string_view::npos) return {};
        rest.remove_prefix(bar + 1);
    }
    if (entry < 0) return {};
    const std::string_view pattern = rest.substr(0, rest.find_first_of("|;"));
    if (!pattern.starts_with("*.") || pattern.size() == 2) return {};
    const std::string_view extension = pattern.substr(1);
    if (extension.find_first_of("*?[") != std::string_view::npos) return {};
    return std::string(extension);
}

std::string NameWithFilterExtension(std::string_view name, std::string_view filterList, int entry) {
    const size_t slash = name.rfind('/');
    const std::string_view own = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (own.empty() || own.find('.') != std::string_view::npos) return std::string(name);
    return std::string(name) + FilterExtension(filterList, entry);
}

std::string ReplaceFileQuestion(std::string_view file) {
    return "Файл " + std::string(file) + " уже существует. Заменить его?";
}

std::vector<std::string> ReplaceFileAnswers() { return {"Заменить", "Отмена"}; }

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
    if (!chosen.confirmed || chosen.text.empty()) return;
    // The window holds one document: of several files the first, as when they are given.
    const std::vector<std::string> files = SplitFileList(chosen.text);
    if (OpenHtmlFile(state, files.front()) && files.size() > 1)
        state.ui.setStatusText(OthersNotOpenedStatus(files.size() - 1));
}

bool OpenHtmlFile(ProgramState& state, const std::string& path) {
    ReadResult read = ReadHtmlFile(std::filesystem::path(path));
    if (!read.ok()) {
        // Nothing is set before the file is read: the document, its name and the title stay.
        state.ui.showNotice(CannotReadMessage(path, read.error));
        return false;
    }
    state.CurrentFileName = path;
    state.TextFileName.clear();
    state.DocumentText = std::move(read.bytes);
    state.editor.setText(state.DocumentText);
    StartFreshHistory(state);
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
    openGivenFiles(state, paths);
}

void OpenRecentFile(ProgramState& state, const std::string& path) {
    if (openGivenFiles(state, {path}) == Opening::Failed) state.ui.forgetRecentFile(path);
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
    // The page written is the document's file now, not the text it was made from.
    if (writeDocument(state, state.CurrentFileName, DocumentKind::Page)) state.TextFileName.clear();
}

void SaveAsCommand(ProgramState& state) {
    // The preview file stays: Save as does not test the document as Save does.
    const bool page = HoldsPage(state.editor);
    const std::string_view filters = page ? kSavePageFilter : kSaveTextFilter;
    FileDialogStart start;
    start.folder = folderOf(DocumentFileName(state));
    if (start.folder.empty()) start.folder = folderOf(state.lastSavedFile);
    start.name = suggestedSaveName(state, page);
    start.filter = 0;
    const FileDialogResult chosen = state.ui.runFileDialog(FileDialogMode::Save, filters, start);
    if (!chosen.confirmed || chosen.text.empty() || chosen.text.find('\r') != std::string::npos)
        return;
    // The dialog adds the extension where it can, and asks before it replaces that file; where
    // it did not, the extension is added here, and so is the question.
    const std::string file = NameWithFilterExtension(chosen.text, filters, chosen.filter);
    std::error_code ec;
    if (file != chosen.text && std::filesystem::exists(std::filesystem::symlink_status(file, ec)) &&
        state.ui.askChoice(ReplaceFileQuestion(file), ReplaceFileAnswers()) != kReplaceAnswer)
        return;
    const std::string oldFolder = folderOf(DocumentFileName(state));
    // A text saved from the editor follows the pages' charset too.
    if (!writeDocument(state, file, page ? DocumentKind::Page : DocumentKind::Text)) return;
    adoptSavedFile(state, file, page);
    if (page && folderOf(file) != oldFolder) SayPicturesNotFound(state, folderOf(file));
}

std::string PicturesNotFoundMessage(std::string_view page, const std::filesystem::path& folder) {
    std::string list;
    for (const std::string& path : RelativePicturePaths(page)) {
        std::error_code error;
        if (std::filesystem::exists(folder / PicturePathFromPage(path), error)) continue;
        list.append(LineBreak).append(Cp1251ToUtf8(path));
    }
    return list.empty() ? list : std::string(kPicturesNotFoundMessage) + list;
}

void SayPicturesNotFound(ProgramState& state, const std::filesystem::path& folder) {
    const std::string message = PicturesNotFoundMessage(state.editor.textView(), folder);
    if (!message.empty()) state.ui.showNotice(message);
}

void UndoCommand(ProgramState& state) { RestoreUndoSnapshot(state); }

void UndoStepCommand(ProgramState& state) { state.editor.undoStep(); }

void RedoStepCommand(ProgramState& state) { state.editor.redoStep(); }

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
    // program adds no message of its own. The copy is the user's alone, as the document is.
    PreparePreviewFile(state.locations);
    // The preview lies elsewhere: pictures named from the page's folder are found from there.
    std::error_code error;
    const std::string& name = DocumentFileName(state);
    const std::filesystem::path file =
        name.empty() ? std::filesystem::path() : std::filesystem::absolute(name, error);
    const std::string page =
        file.empty() ? std::string(state.editor.textView())
                     : PageWithBase(state.editor.textView(), FolderAddress(file.parent_path()));
    static_cast<void>(WriteDocumentFile(state.locations.previewFile, page, state.settings.charset,
                                        DocumentKind::Page, NewFileMode::Private));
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

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// True when the tag name at page[at] is name, letter case ignored, and ends there.
bool isTagName(std::string_view page, size_t at, std::string_view name) {
    if (at + name.size() > page.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (lowerAscii(page[at + i]) != name[i]) return false;
    if (at + name.size() == page.size()) return true;
    const char next = page[at + name.size()];
    return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' ||
           next == '\n';
}

// One past the ">" of the tag that opens at page[at], a ">" in a quoted value skipped; npos
// when the tag does not end.
size_t tagEnd(std::string_view page, size_t at) {
    char quote = 0;
    for (size_t i = at + 1; i < page.size(); ++i) {
        const char c = page[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// Where the closing tag of name begins at or after from; the page's size when there is none.
size_t closingTag(std::string_view page, size_t from, std::string_view name) {
    for (size_t at = page.find("</", from); at != std::string_view::npos;
         at = page.find("</", at + 2))
        if (isTagName(page, at + 2, name)) return at;
    return page.size();
}

// Appends css with each address of url(...) that stands without quotes put in double quotes:
// Qt's stylesheet reader drops an unquoted one that holds a "%", as the program writes a blank.
void appendQuotingAddresses(std::string_view css, std::string& out) {
    size_t copied = 0;
    for (size_t at = 0; at + 4 <= css.size(); ++at) {
        if (lowerAscii(css[at]) != 'u' || lowerAscii(css[at + 1]) != 'r' ||
            lowerAscii(css[at + 2]) != 'l' || css[at + 3] != '(')
            continue;
        size_t from = at + 4;
        while (from < css.size() && (css[from] == ' ' || css[from] == '\t')) ++from;
        const size_t close = css.find(')', from);
        if (close == std::string_view::npos) break;
        size_t to = close;
        while (to > from && (css[to - 1] == ' ' || css[to - 1] == '\t')) --to;
        const std::string_view address = css.substr(from, to - from);
        if (!address.empty() && address.front() != '"' && address.front() != '\'' &&
            address.find('"') == std::string_view::npos) {
            out.append(css.substr(copied, from - copied)).append("\"").append(address);
            out.append("\"");
            copied = to;
        }
        at = close;
    }
    out.append(css.substr(copied));
}

}  // namespace

MarkedPreviewPage MarkPreviewPage(std::string_view page, size_t spacing) {
    static constexpr std::string_view kMarked[] = {
        "p", "h1", "h2", "h3", "h4", "h5", "h6", "div", "li", "td", "th", "dd", "dt", "blockquote"};
    // Inline elements a block's text may begin inside.
    static constexpr std::string_view kInline[] = {
        "b",     "i",      "u",   "s",   "em", "strong", "font", "span", "a",    "big",
        "small", "strike", "sub", "sup", "tt", "code",   "q",    "cite", "nobr", "abbr"};
    // Elements whose contents are not markup.
    static constexpr std::string_view kRaw[] = {"style", "script", "title", "textarea"};
    const auto named = [page](size_t at, const auto& names) {
        for (std::string_view name : names)
            if (isTagName(page, at, name)) return name;
        return std::string_view();
    };
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // Where the text of a block whose opening tag ends at from begins, or npos.
    const auto textStart = [&](size_t from) {
        for (size_t at = from; at < page.size();) {
            if (isBlank(page[at])) {
                ++at;
            } else if (page[at] != '<') {
                return at;
            } else if (!named(at + 1, kInline).empty()) {
                at = tagEnd(page, at);
            } else {
                break;
            }
        }
        return std::string_view::npos;
    };
    MarkedPreviewPage out;
    out.page.reserve(page.size() + page.size() / 16);
    size_t copied = 0;
    for (size_t at = page.find('<'); at != std::string_view::npos; at = page.find('<', at)) {
        if (page.substr(at, 4) == "<!--") {
            const size_t close = page.find("-->", at + 4);
            if (close == std::string_view::npos) break;
            at = close + 3;
            continue;
        }
        const size_t end = tagEnd(page, at);
        if (end == std::string_view::npos) break;
        if (const std::string_view raw = named(at + 1, kRaw); !raw.empty()) {
            at = closingTag(page, end, raw);
            if (raw == "style") {
                out.page.append(page.substr(copied, end - copied));
                appendQuotingAddresses(page.substr(end, at - end), out.page);
                copied = at;
            }
            continue;
        }
        const bool block = !named(at + 1, kMarked).empty();
        at = end;
        if (!block || (!out.marks.empty() && end - out.marks.back() < spacing)) continue;
        const size_t text = textStart(end);
        if (text == std::string_view::npos) continue;
        out.page.append(page.substr(copied, text - copied));
        out.page.append(kPreviewMark);
        copied = text;
        out.marks.push_back(text);
        at = text;
    }
    out.page.append(page.substr(copied));
    return out;
}

}  // namespace vantorel
