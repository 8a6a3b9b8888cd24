// SPDX-License-Identifier: GPL-2.0-or-later
// The conversions of the document: the "Text-->Html" and "Html-->Text" buttons and their hidden
// menu items, "Кодировка", and "Файл" > "Открыть текстовый файл" with its batch of pages.
#pragma once

#include <string_view>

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

// Converts state.DocumentText in place. Deletes the preview file and takes the undo
// snapshot first; on refusal shows the message and leaves DocumentText as it was.
// Returns whether the text was converted.
bool ConvertTextToHtml(ProgramState& state);

// The "Text-->Html" button: refuses HTML, converts the editor's text, puts the page back,
// marks up links when check2 is on, and records BodyStart.
void TextToHtmlCommand(ProgramState& state);

// The hidden menu item "Преобразовать Text-->Html": converts DocumentText as it stands.
void ConvertDocumentTextCommand(ProgramState& state);

// Replaces the editor's page by its text.
void ConvertHtmlToText(ProgramState& state);

// The "Html-->Text" button and its hidden menu item: snapshot and convert when the document
// is HTML, otherwise the message.
void HtmlToTextCommand(ProgramState& state);

// The four "Кодировка" commands: snapshot, convert the editor's whole text from source, and
// put it back into the editor.
void RecodeCommand(ProgramState& state, CodePage source);

// MarkUpLinksInPlace on the editor's document; sets the editor's text only when something
// changed, and puts the caret after the last link.
void MarkUpLinks(Editor& editor, Pos start);

// "Файл" > "Открыть текстовый файл": one chosen file is loaded into the editor, and Save will
// write its page under PageFileNameFor; several chosen files are converted one by one into
// pages beside them with the current settings, the editor left as it was.
void OpenTextFiles(ProgramState& state);

// Opening one text file: path is read (re-encoded when check1 is on) into DocumentText and
// the editor, and Save will write its page under PageFileNameFor. Returns whether it was read.
bool OpenOneTextFile(ProgramState& state, const std::string& path);

}  // namespace vantorel
