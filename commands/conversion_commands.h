// SPDX-License-Identifier: GPL-2.0-or-later
// The conversions of the document: the "Text-->Html" and "Html-->Text" buttons and their hidden
// menu items, "Кодировка", and "Файл" > "Открыть текстовый файл" with its batch of pages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert/recode.h"
#include "core/text.h"

namespace vantorel {

class Editor;
struct ProgramState;

// The message of the "Text-->Html" button for a document that is already HTML.
inline constexpr std::string_view kAlreadyHtmlMessage = "Этот текст является текстом HTML!";
// The filter list of the "Открыть текстовый файл" dialog.
inline constexpr std::string_view kTextFileFilter = "Текстовые файлы TXT|*.txt|Все файлы|*.*";
inline constexpr std::string_view kBatchDoneMessage = "Обработка файлов закончена.";

// The batch's question when pages it would write are there already (UTF-8 paths, one a
// line): "Заменить 3 существующие страницы?", the number with the words' own form, then the
// pages, the first ten of many named and the rest counted ("и ещё 5"). Asked once, before
// anything is converted.
std::string ReplacePagesQuestion(const std::vector<std::string>& pages);
enum ReplacePagesAnswer { kReplacePagesAnswer, kSkipPagesAnswer, kCancelBatchAnswer };
std::vector<std::string> ReplacePagesAnswers();

// What the batch says at its end: kBatchDoneMessage, then how many pages were written, and
// how many were skipped (kept at the user's word) and not written, when there were any:
// "Обработка файлов закончена. Страниц записано: 3, пропущено: 2, не записано: 1."
std::string BatchDoneMessage(size_t written, size_t skipped, size_t notWritten);

// Converts state.DocumentText in place. Deletes the preview file and takes the undo
// snapshot first; on refusal shows the message and leaves DocumentText as it was.
// Returns whether the text was converted.
bool ConvertTextToHtml(ProgramState& state);

// The "Text-->Html" button: refuses HTML, converts the editor's text, puts the page back,
// marks up links when check2 is on, and records BodyStart.
void TextToHtmlCommand(ProgramState& state);

// What "Преобразовать Text-->Html" ran while the entry was hidden: converts DocumentText as it
// stands. The entry, now shown, runs TextToHtmlCommand, as the button does.
void ConvertDocumentTextCommand(ProgramState& state);

// Replaces the editor's page by its text.
void ConvertHtmlToText(ProgramState& state);

// The "Html-->Text" button and its menu entry: snapshot and convert when the document is
// HTML, otherwise the message.
void HtmlToTextCommand(ProgramState& state);

// The four "Кодировка" commands: snapshot, convert the editor's whole text from source, and
// put it back into the editor.
void RecodeCommand(ProgramState& state, CodePage source);

// MarkUpLinksInPlace on the editor's document; sets the editor's text only when something
// changed, and puts the caret after the last link.
void MarkUpLinks(Editor& editor, Pos start);

// "Файл" > "Открыть текстовый файл": one chosen file is loaded into the editor, and Save will
// write its page under PageFileNameFor; several chosen files are converted one by one into
// pages beside them with the current settings, the editor left as it was. Pages that are
// there already are asked about once (ReplacePagesQuestion): Заменить writes over them,
// Пропустить keeps them and makes the rest, Отмена or a closed question converts nothing.
void OpenTextFiles(ProgramState& state);

// Opening one text file: path is read (re-encoded when check1 is on) into DocumentText and
// the editor; it becomes TextFileName and SourceFileName, and Save will write its page under
// PageFileNameFor. A file that cannot be read is said with its cause and changes nothing.
// With check1 off, a text recognised for certain as being in another Cyrillic code page is
// opened as it is, and the status line says so (CodePageHint). Returns whether it was read.
bool OpenOneTextFile(ProgramState& state, const std::string& path);

// What the status line says of a text that recognition names for certain as being in one of
// the Cyrillic code pages the "Кодировка" menu converts from: which one, and the menu item
// that re-encodes it. Empty for Windows-1251, ASCII, UTF-8 and a text not recognised.
std::string CodePageHint(std::string_view text);

}  // namespace vantorel
