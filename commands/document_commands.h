// The document-file, editing and preview commands of the "Файл" and "Редактор" menus and
// the "Браузер" button. Each is a plain function over the program state; problems reach the
// user through state.ui.
#pragma once

#include <string_view>

#include "core/files.h"

namespace vantorel {

struct ProgramState;

inline constexpr std::string_view kHtmlFileFilter =
    "Файлы HTML|*.htm;*.html;*.dhtml;*.shtml;*.phtml";
inline constexpr std::string_view kSaveAsFilter = "Текстовый файл|*.txt|Файл HTML|*.htm";
inline constexpr std::string_view kNoHtmlTextMessage = "Отсутствует HTML текст!";

// True when name can be written to as one file: more than four characters and not the
// CR-separated list that choosing several files leaves.
bool NamesSingleFile(std::string_view name);

// "Открыть файл HTML": reads the chosen file (lines end at CR LF, CR or LF; joined with
// CR LF) into DocumentText and the editor and records BodyStart. Several files chosen: only
// CurrentFileName changes. A file that cannot be read (or is no regular file: a pipe or a
// device would never end) leaves the document as it is and says so. No snapshot.
void OpenHtmlFileCommand(ProgramState& state);

// "Сохранить": refuses a document that is not HTML; writes the document to CurrentFileName,
// or runs Save as when CurrentFileName names no single file.
void SaveCommand(ProgramState& state);

// "Сохранить как...": writes the document to the file chosen in the save dialog.
// CurrentFileName is not changed.
void SaveAsCommand(ProgramState& state);

// "Отменить" / "Отмена (Undo)": puts the snapshot back. Before any snapshot was taken the
// document stays as it is.
void UndoCommand(ProgramState& state);

// "Вырезать", "Копировать", "Вставить", "Удалить", "Выделить все".
void CutCommand(ProgramState& state);
void CopyCommand(ProgramState& state);
void PasteCommand(ProgramState& state);
void DeleteCommand(ProgramState& state);
void SelectAllCommand(ProgramState& state);

// "Браузер": writes the page to the preview file and opens it in the default browser.
void PreviewCommand(ProgramState& state);

}  // namespace vantorel
