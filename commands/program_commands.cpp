// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/program_commands.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "commands/document_commands.h"
#include "commands/program_state.h"
#include "convert/page_template.h"
#include "core/files.h"
#include "core/help_documents.h"
#include "core/locations.h"
#include "core/rtf_reader.h"
#include "settings/settings.h"

namespace vantorel {

// Carries the program from start to end: it loads settings into the state, offers back text saved
// by an interrupted run, and at close writes the settings out again. The recovery functions share
// one naming scheme, so a file written by WriteRecoveryFile is found by WaitingRecoveryFiles at a
// later start. The path in recoveryWritten marks the file that belongs to this run, which may be
// overwritten or discarded; other waiting files go only through the user's answer. Failures come
// back as messages or are shown as notices.
void StartUp(ProgramState& state) {
    const auto& settingsFile = state.locations.settingsFile;
    state.settings = settingsFile.empty() ? DefaultSettings() : LoadSettings(settingsFile);
    state.pageTemplate = BuildPageTemplate();
    state.ui.setStatusText(kWelcomeStatus);
    state.editor.setText({});
    state.SourceFileName.clear();
    state.CurrentFileName.clear();
}

// The preview file goes before its private folder, which may be what holds it. Both are removed
// even when the settings then fail to be written.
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

// A changed "/tmp/page.html" gives "page.html* — Vantorel"; an unchanged one has no asterisk.
std::string WindowTitle(const ProgramState& state) {
    const std::string& file = DocumentFileName(state);
    const std::string mark = state.documentChanged ? "*" : "";
    if (file.empty()) return state.documentChanged ? "Без имени* — Vantorel" : "Vantorel v1.03";
    return std::filesystem::path(file).filename().string() + mark + " — Vantorel";
}

// The offer comes first, so a restored document is already marked as changed when the given files
// are opened.
void StartWithFiles(ProgramState& state, const std::vector<std::string>& files) {
    OfferRecoveredDocument(state);
    OpenGivenFiles(state, files);
}

// The order must match RecoveryAnswer, because OfferRecoveredDocument compares the index of the
// chosen button with those constants.
std::vector<std::string> RecoveryAnswers() { return {"Восстановить", "Удалить", "Позже"}; }

std::vector<std::filesystem::path> WaitingRecoveryFiles(const Locations& locations) {
    std::vector<std::filesystem::path> found;
    if (locations.recoveryFile.empty()) return found;
    std::error_code ec;
    // Matching by the start of the name also catches the numbered files, such as the base name
    // followed by "-2".
    const std::string stem = locations.recoveryFile.filename().string();
    // With the error code a missing folder gives an empty loop instead of an exception.
    for (const auto& entry :
         std::filesystem::directory_iterator(locations.recoveryFile.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, stem.size(), stem) == 0 && entry.is_regular_file(ec))
            found.push_back(entry.path());
    }
    // Directory order is unspecified; sorting puts the plain base name ahead of its numbered
    // variants.
    std::sort(found.begin(), found.end());
    return found;
}

// Handles one file per start; further waiting files stay on disk for later starts.
void OfferRecoveredDocument(ProgramState& state) {
    const std::vector<std::filesystem::path> waiting = WaitingRecoveryFiles(state.locations);
    if (waiting.empty()) return;
    const std::filesystem::path& file = waiting.front();
    const int answer = state.ui.askChoice(kRecoveryQuestion, RecoveryAnswers());
    std::error_code ec;
    if (answer == kDeleteRecoveryAnswer) {
        std::filesystem::remove(file, ec);
        return;
    }
    // Both "Позже" and a closed question end here, with the file untouched.
    if (answer != kRestoreAnswer) return;
    ReadResult read = ReadFileBytes(file);
    if (!read.ok()) {
        state.ui.showNotice(CannotReadMessage(file.string(), read.error));
        return;
    }
    state.DocumentText = std::move(read.bytes);
    state.editor.setText(state.DocumentText);
    state.BodyStart = FindBody(state.editor);
    // With no file name the restored text is not tied to any earlier file.
    state.CurrentFileName.clear();
    state.SavedAsFileName.clear();
    // Only the editor holds it now, and the question at close protects it.
    state.documentChanged = true;
    // Deleted only after the editor holds the text, so a failed read never costs the user the
    // file.
    std::filesystem::remove(file, ec);
    state.ui.setStatusText(kRestoredStatus);
}

std::optional<std::string> WriteRecoveryFile(ProgramState& state) {
    if (!state.documentChanged) return std::nullopt;
    const auto& base = state.locations.recoveryFile;
    if (base.empty()) return CannotWriteMessage(kRecoveryFileName);
    // A file left by an earlier run is never written over: it is the only copy of that text.
    std::filesystem::path target =
        state.recoveryWritten.empty() ? base : std::filesystem::path(state.recoveryWritten);
    std::error_code ec;
    // Looks for a free name only on this run's first write: if the base name and "-2" are taken,
    // the target becomes "-3". Later calls reuse recoveryWritten and replace this run's own file.
    for (int n = 2; state.recoveryWritten.empty() && std::filesystem::exists(target, ec); ++n)
        target = base.string() + "-" + std::to_string(n);
    if (!EnsureParentFolder(target)) return CannotWriteMessage(target.string(), errno);
    const WriteResult written = WriteFile(target, state.editor.textView());
    if (!written.ok()) return CannotWriteMessage(target.string(), written.error);
    // Recorded only after a successful write, so DiscardOwnRecoveryFile never deletes a file this
    // run did not finish writing.
    state.recoveryWritten = target.string();
    return std::nullopt;
}

void DiscardOwnRecoveryFile(ProgramState& state) {
    if (state.recoveryWritten.empty()) return;
    std::error_code ec;
    std::filesystem::remove(state.recoveryWritten, ec);
    state.recoveryWritten.clear();
}

void SettingsCommand(ProgramState& state) { state.ui.runSettingsDialog(state.settings); }

void ShowHelpCommand(ProgramState& state, std::string_view fileName) {
    // The search and the read are separate steps, so the file can change between them; the read
    // result is checked again for that reason.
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
    // One that cannot be read (no permission, too large to hold) says why, rather than
    // opening an empty viewer.
    if (!file.ok()) {
        state.ui.showNotice(CannotReadMessage(path->string(), file.error));
        return;
    }
    state.ui.showHelpDocument(ReadRtf(file.bytes));
}

}  // namespace vantorel
