// SPDX-License-Identifier: GPL-2.0-or-later
// The document-file, editing and preview commands of the "Файл" and "Редактор" menus and
// the "Браузер" button. Each is a plain function over the program state; problems reach the
// user through state.ui.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/files.h"

namespace vantorel {

class Editor;
struct ConversionSettings;
struct PageTemplate;
struct ProgramState;

inline constexpr std::string_view kHtmlFileFilter =
    "Файлы HTML|*.htm;*.html;*.dhtml;*.shtml;*.phtml";
// The filter lists of "Сохранить как...": the entry for what the document is comes first.
inline constexpr std::string_view kSavePageFilter = "Файл HTML|*.htm|Текстовый файл|*.txt";
inline constexpr std::string_view kSaveTextFilter = "Текстовый файл|*.txt|Файл HTML|*.htm";
inline constexpr std::string_view kNoHtmlTextMessage = "Отсутствует HTML текст!";
inline constexpr std::string_view kBrowserFailedMessage = "Не удалось открыть браузер";

// The question before a changed document is replaced or the program closes, and its answers
// in the order of the buttons.
inline constexpr std::string_view kSaveChangesQuestion = "Сохранить изменения?";
enum SaveChangesAnswer { kSaveAnswer, kDiscardAnswer, kCancelAnswer };
std::vector<std::string> SaveChangesAnswers();

// Whether the document may go: yes at once when it has not changed since it was last opened
// or saved; otherwise the question. Сохранить runs "Сохранить" and lets the document go only
// when it wrote it; Не сохранять lets it go; Отмена, or closing the question, keeps it.
bool MayDiscardDocument(ProgramState& state);

// True when name can be written to as one file: more than four characters and not the
// CR-separated list that choosing several files leaves.
bool NamesSingleFile(std::string_view name);

// The file the document is, as the title names it: the text file it was read from while it
// is a text (TextFileName), otherwise the file Save writes to (CurrentFileName when it names
// a single file); empty when neither.
const std::string& DocumentFileName(const ProgramState& state);

// "Открыть файл HTML": asks first when the document has changed (MayDiscardDocument), then
// reads the chosen file (OpenHtmlFile). Of several files chosen the first is opened and the
// status line says the others were not.
void OpenHtmlFileCommand(ProgramState& state);

// Reads path (lines end at CR LF, CR or LF; joined with CR LF) into DocumentText and the
// editor, records BodyStart and makes path CurrentFileName. A file that cannot be read (one
// missing, a folder, no permission, no regular file: a pipe or a device would never end) is
// said with its cause and changes nothing: neither the document nor its file name. No
// snapshot. Returns whether the file was read.
bool OpenHtmlFile(ProgramState& state, const std::string& path);

// "Открыть текстовый файл": asks first when the document has changed, then OpenTextFiles.
void OpenTextFileCommand(ProgramState& state);

// Yes for a name ending in ".htm" or ".html", letter case ignored.
bool IsHtmlFileName(std::string_view path);

// Files given from outside (the command line, a drop): opens the first one as "Открыть файл
// HTML" opens an .htm or .html file and as "Открыть текстовый файл" opens any other single
// file, asking first when the document has changed; the others are not opened, and the status
// line says so. Never the batch. A first file that cannot be opened is said before anything
// is asked, and the document stays as it is.
void OpenGivenFiles(ProgramState& state, const std::vector<std::string>& paths);
// The status text when more files were given than the one opened.
std::string OthersNotOpenedStatus(size_t others);

// A file chosen from "Недавние файлы": opened as OpenGivenFiles opens it; one that cannot be
// opened is said and leaves the list (Ui::forgetRecentFile).
void OpenRecentFile(ProgramState& state, const std::string& path);

// "Сохранить": refuses a document that is not HTML; writes the document to CurrentFileName,
// or runs Save as when CurrentFileName names no single file. A document written counts as
// unchanged, and its file goes to the top of the recent files.
void SaveCommand(ProgramState& state);

// "Сохранить как...": the save dialog opens in the folder of the document's file (else of the
// file last saved), with the document's own name in it and the filter entry of what the
// document is (a page or a text) first. A name without an extension gets that of the entry
// chosen, and replacing a file of that name is asked first. The document is written to the
// file, and the file is the document's from then on: a page's CurrentFileName, a text's
// TextFileName (with CurrentFileName the page made of it). A page put into another folder
// than its file's says which pictures named from its folder are not found from there.
void SaveAsCommand(ProgramState& state);

// After "Сохранить как..." has put a page into another folder: the pictures the page names
// from its folder (RelativePicturePaths) that are not found from folder, each on a line after
// kPicturesNotFoundMessage; empty when every one is found. SayPicturesNotFound shows it.
inline constexpr std::string_view kPicturesNotFoundMessage =
    "Из новой папки страницы не найдутся рисунки, записанные от её прежней папки (скопируйте "
    "их рядом со страницей):";
std::string PicturesNotFoundMessage(std::string_view page, const std::filesystem::path& folder);
void SayPicturesNotFound(ProgramState& state, const std::filesystem::path& folder);

// The extension of an entry of a filter list, from its first pattern: ".htm" for
// "*.htm"; empty for a pattern such as "*.*" or an entry that is not there. entry is 0-based.
std::string FilterExtension(std::string_view filterList, int entry);
// name with FilterExtension(filterList, entry) appended when its own part (after the last
// "/") holds no "."; otherwise name as it is.
std::string NameWithFilterExtension(std::string_view name, std::string_view filterList, int entry);
// The question before Save as replaces a file whose extension it added itself, and its answers.
std::string ReplaceFileQuestion(std::string_view file);
enum ReplaceFileAnswer { kReplaceAnswer, kKeepFileAnswer };
std::vector<std::string> ReplaceFileAnswers();

// "Отменить" / "Отмена (Undo)": puts the snapshot back (RestoreUndoSnapshot). Before any
// snapshot was taken the document stays as it is.
void UndoCommand(ProgramState& state);
// "Отменить шаг" and "Повторить": one step back or forth in the document's history.
void UndoStepCommand(ProgramState& state);
void RedoStepCommand(ProgramState& state);

// "Вырезать", "Копировать", "Вставить", "Удалить", "Выделить все".
void CutCommand(ProgramState& state);
void CopyCommand(ProgramState& state);
void PasteCommand(ProgramState& state);
void DeleteCommand(ProgramState& state);
void SelectAllCommand(ProgramState& state);

// "Браузер": writes the page to the preview file and opens it in the default browser; says
// so when no browser could be started.
void PreviewCommand(ProgramState& state);

// "Просмотр": shows or hides the preview pane beside the editor.
void PreviewPaneCommand(ProgramState& state);

// What the preview pane shows for document: a page as it stands, a text as "Text-->Html" (with
// its links when check2 is on) would make it, a text that cannot be converted as it stands.
// Touches no state, so it may run on any thread.
std::string PreviewPage(std::string_view document, const ConversionSettings& settings,
                        const PageTemplate& pageTemplate);

// The page the preview pane lays out, with marks that tie what it shows to the page's bytes:
// where the text of a block element (p, h1 to h6, div, li, td, th, dd, dt, blockquote) begins
// (after the opening tag, blanks and the opening tags of inline elements such as b, i, font or
// a), and the last mark is at least spacing bytes back, the reference kPreviewMark of a
// character no page shows. A block whose content does not begin with text gets none, nor do
// comments and the contents of style, script, title and textarea. In a style element an
// address of url(...) without quotes is put in double quotes (Qt's stylesheet reader drops an
// unquoted one holding a "%", as a picture path with a blank is written). marks[i]: the byte
// position in the unmarked page where mark i stands.
inline constexpr std::string_view kPreviewMark = "&#57344;";  // U+E000, of private use
inline constexpr char16_t kPreviewMarkCharacter = 0xE000;
struct MarkedPreviewPage {
    std::string page;
    std::vector<size_t> marks;
};
MarkedPreviewPage MarkPreviewPage(std::string_view page, size_t spacing);

}  // namespace vantorel
