#include "commands/program_commands.h"

#include <cerrno>

#include "commands/program_state.h"
#include "convert/page_template.h"
#include "core/files.h"
#include "core/help_documents.h"
#include "core/locations.h"
#include "core/rtf_reader.h"
#include "settings/settings.h"

namespace vantorel {

void StartUp(ProgramState& state) {
    const auto& settingsFile = state.locations.settingsFile;
    state.settings = settingsFile.empty() ? DefaultSettings() : LoadSettings(settingsFile);
    state.pageTemplate = BuildPageTemplate();
    state.ui.setStatusText(kWelcomeStatus);
    state.editor.setText({});
    state.SourceFileName.clear();
    state.CurrentFileName.clear();
}

std::optional<std::string> CloseProgram(ProgramState& state) {
    DeletePreviewFile(state.locations);
    RemovePrivatePreviewFolder(state.locations);
    const auto& settingsFile = state.locations.settingsFile;
    // Without a user folder there is no place for the settings: the same message, naming
    // the settings file.
    if (settingsFile.empty()) return CannotWriteMessage(kSettingsFileName);
    // The user's configuration folder is made only now, when something is written to it.
    if (!EnsureParentFolder(settingsFile)) return CannotWriteMessage(settingsFile.string(), errno);
    const WriteResult written = SaveSettings(state.settings, settingsFile);
    if (written.ok()) return std::nullopt;
    return CannotWriteMessage(settingsFile.string(), written.error);
}

void SettingsCommand(ProgramState& state) { state.ui.runSettingsDialog(state.settings); }

void ShowHelpCommand(ProgramState& state, std::string_view fileName) {
    const auto path = FindHelpDocument(state.locations, fileName);
    if (!path) {
        state.ui.showNotice(MissingHelpDocumentMessage(fileName));
        return;
    }
    const ReadResult file = ReadFileBytes(*path);
    // Replaced by something that is no file since it was found: as good as missing.
    if (file.error == kNotRegularFile) {
        state.ui.showNotice(MissingHelpDocumentMessage(fileName));
        return;
    }
    state.ui.showHelpDocument(ReadRtf(file.bytes));
}

}  // namespace vantorel
