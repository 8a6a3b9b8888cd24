// The program's own steps: start-up, the close sequence, "Установки" and the "Справка" entries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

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

// "Установки": the settings dialog on the program's settings.
void SettingsCommand(ProgramState& state);

// A "Справка" entry: finds fileName in the program directory and then in the help folders and
// shows it; when no folder holds it as a regular file (a FIFO or a device of that name is
// none), the three-line message naming it, and no viewer. A file that cannot be read shows as
// an empty document, one that is not RTF as whatever text the reader finds.
void ShowHelpCommand(ProgramState& state, std::string_view fileName);

}  // namespace vantorel
