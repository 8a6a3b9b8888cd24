// SPDX-License-Identifier: GPL-2.0-or-later
// The program's own steps: start-up, the close sequence, "Установки" and the "Справка" entries.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

struct Locations;
struct ProgramState;

// The status text after start-up.
inline constexpr std::string_view kWelcomeStatus = "Добро пожаловать!";

// Start-up: reads the settings file (the defaults when there is none), builds the page
// template, greets in the status line and starts with an empty document and no file names.
void StartUp(ProgramState& state);

// The close sequence: deletes the preview file (with the private folder it may be in) and
// writes the settings file, making its folder first. Returns the message naming the settings
// file when it could not be written or has no place.
std::optional<std::string> CloseProgram(ProgramState& state);

// The window's title: the name (without its folder) of the document's file (DocumentFileName:
// the file Save writes to, or the text file a text was read from), a "*" after it while the
// document has changed since it was last opened or saved, then " — Vantorel";
// "Vantorel v1.03" for an unchanged document without a file, "Без имени* — Vantorel" for a
// changed one.
std::string WindowTitle(const ProgramState& state);

// What starts the program after its window is shown: a document left unsaved at the last end
// is offered back (OfferRecoveredDocument), then the files given on the command line are
// opened (OpenGivenFiles).
void StartWithFiles(ProgramState& state, const std::vector<std::string>& files);

// The question that offers a recovered document, and its answers in the order of the buttons.
inline constexpr std::string_view kRecoveryQuestion =
    "При прошлом завершении программы документ не был сохранён. Восстановить его?";
enum RecoveryAnswer { kRestoreAnswer, kDeleteRecoveryAnswer, kLaterAnswer };
std::vector<std::string> RecoveryAnswers();
inline constexpr std::string_view kRestoredStatus = "Восстановлен несохранённый документ";

// The recovery files waiting in the folder of locations.recoveryFile, oldest name first: the
// recovery file's own name, and that name with "-2", "-3"... when a later run found one waiting.
std::vector<std::filesystem::path> WaitingRecoveryFiles(const Locations& locations);

// The small file beside a recovery file that says which file the document was: its name with
// ".name" appended.
std::filesystem::path RecoveryNameFile(const std::filesystem::path& recoveryFile);

// Offers the first waiting recovery file: Восстановить puts it into the editor as a changed
// document under the file name kept beside it (none when there is no such note) and deletes
// both; Удалить deletes them; Позже, or closing the question, keeps them for the next start.
// A file that cannot be read is kept and the reason shown.
void OfferRecoveredDocument(ProgramState& state);

// The end with no one to ask (a signal, the end of the session): a changed document is
// written to the recovery file, a fresh name when one from an earlier run still waits, and
// which file the document is (a page's CurrentFileName, or the text file of a text) beside it
// (RecoveryNameFile). Returns the message when either could not be written.
std::optional<std::string> WriteRecoveryFile(ProgramState& state);

// An ordinary close, after the user has answered for the document: a recovery file this run
// wrote (at a session end that was then cancelled) is no longer needed.
void DiscardOwnRecoveryFile(ProgramState& state);

// "Установки": the settings dialog on the program's settings.
void SettingsCommand(ProgramState& state);

// A "Справка" entry: finds fileName in the program directory and then in the help folders and
// shows it; when no folder holds it as a regular file (a FIFO or a device of that name is
// none), the three-line message naming it, and no viewer. A file that cannot be read (no
// permission, more than the memory for input) gives "Не удалось прочитать файл" with its path
// and the cause, and no viewer; one that is not RTF shows as whatever text the reader finds.
void ShowHelpCommand(ProgramState& state, std::string_view fileName);

}  // namespace vantorel
