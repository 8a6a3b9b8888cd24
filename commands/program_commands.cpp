#include "commands/program_commands.h"

#include "commands/program_state.h"
#include "convert/page_template.h"
#include "core/files.h"
#include "core/help_documents.h"
#include "core/rtf_reader.h"
#include "settings/settings.h"

namespace vantorel {

void StartUp(ProgramState& state) {
    state.settings = LoadSettings(state.locations.settingsFile);
    state.pageTemplate = BuildPageTemplate();
    state.ui.setStatusText(kWelcomeStatus);
    state.editor.setText({});
    state.SourceFileName.clear();
    state.CurrentFileName.clear();
}

std::optional<std::string> CloseProgram(ProgramState& state) {
    DeletePreviewFile(state.locations);
    const WriteResult written = SaveSettings(state.settings, state.locations.settingsFile);
    if (written.ok()) return std::nullopt;
    return CannotWriteMessage(state.locations.settingsFile.string(), written.error);
}

void SettingsCommand(ProgramState& state) { state.ui.runSettingsDialog(state.settings); }

void ShowHelpCommand(ProgramState& state, std::string_view fileName) {
    const auto path = FindHelpDocument(state.locations, fileName);
    if (!path) {
        state.ui.showNotice(MissingHelpDocumentMessage(fileName));
        return;
    }
    const ReadResult file = ReadFileBytes(*path);
    state.ui.showHelpDocument(ReadRtf(file.bytes));
}

}  // namespace vantorel
