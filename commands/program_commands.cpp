// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/program_commands.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "commands/document_commands.h"
#include "commands/program_state.h"
#include "convert/page_template.h"
#include "convert/text_files.h"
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
    state.TextFileName.clear();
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

std::string WindowTitle(const ProgramState& state) {
    const std::string& file = DocumentFileName(state);
    const std::string_view mark = state.documentChanged ? "*" : "";
    if (file.empty()) return state.documentChanged ? "Без имени* — Vantorel" : "Vantorel v1.03";
    return std::filesystem::path(file).filename().string().append(mark) + " — Vantorel";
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

namespace {

// The words of a document name file that say which kind of file the name is.
constexpr std::string_view kPageNameWord = "page";
constexpr std::string_view kTextNameWord = "text";

// Yes for the name of a recovery file: the base name itself, or the base name, "-" and a
// number (a later run's while an earlier one's waits). Its document name file is none.
bool isRecoveryFileName(std::string_view name, std::string_view base) {
    if (!name.starts_with(base)) return false;
    name.remove_prefix(base.size());
    if (name.empty()) return true;
    if (name.size() < 2 || name[0] != '-') return false;
    return std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the document name file of a recovery file says: "page" or "text", a line break, then
// the file's name as it stands (a name may hold a line break itself).
struct RecoveredName {
    bool text = false;
    std::string file;
};

std::optional<RecoveredName> readRecoveredName(const std::filesystem::path& recoveryFile) {
    const ReadResult read = ReadFileBytes(RecoveryNameFile(recoveryFile));
    if (!read.ok()) return std::nullopt;
    const std::string_view bytes = read.bytes;
    const size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos || lf + 1 == bytes.size()) return std::nullopt;
    const std::string_view word = bytes.substr(0, lf);
    if (word != kPageNameWord && word != kTextNameWord) return std::nullopt;
    return RecoveredName{word == kTextNameWord, std::string(bytes.substr(lf + 1))};
}

// The recovery file and its document name file go together.
void removeRecoveryFile(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::filesystem::remove(RecoveryNameFile(file), ec);
}

// Writes beside the recovery file which file the document is, or removes an old note when it
// is none. Returns the message when it could not be written.
std::optional<std::string> writeRecoveredName(const ProgramState& state,
                                              const std::filesystem::path& recoveryFile) {
    const std::filesystem::path nameFile = RecoveryNameFile(recoveryFile);
    std::string note;
    if (!state.TextFileName.empty())
        note.append(kTextNameWord).append("\n").append(state.TextFileName);
    else if (NamesSingleFile(state.CurrentFileName))
        note.append(kPageNameWord).append("\n").append(state.CurrentFileName);
    if (note.empty()) {
        std::error_code ec;
        std::filesystem::remove(nameFile, ec);
        return std::nullopt;
    }
    const WriteResult written =
        WriteFile(nameFile, note, NonRegularTarget::Refuse, NewFileMode::Private);
    if (!written.ok()) return CannotWriteMessage(nameFile.string(), written.error);
    return std::nullopt;
}

}  // namespace

std::filesystem::path RecoveryNameFile(const std::filesystem::path& recoveryFile) {
    std::filesystem::path named = recoveryFile;
    named += ".name";
    return named;
}

std::vector<std::filesystem::path> WaitingRecoveryFiles(const Locations& locations) {
    std::vector<std::filesystem::path> found;
    if (locations.recoveryFile.empty()) return found;
    std::error_code ec;
    const std::string base = locations.recoveryFile.filename().string();
    for (const auto& entry :
         std::filesystem::directory_iterator(locations.recoveryFile.parent_path(), ec)) {
        if (isRecoveryFileName(entry.path().filename().string(), base) && entry.is_regular_file(ec))
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

void OfferRecoveredDocument(ProgramState& state) {
    const std::vector<std::filesystem::path> waiting = WaitingRecoveryFiles(state.locations);
    if (waiting.empty()) return;
    const std::filesystem::path& file = waiting.front();
    const int answer = state.ui.askChoice(kRecoveryQuestion, RecoveryAnswers());
    if (answer == kDeleteRecoveryAnswer) {
        removeRecoveryFile(file);
        return;
    }
    if (answer != kRestoreAnswer) return;
    ReadResult read = ReadFileBytes(file);
    if (!read.ok()) {
        state.ui.showNotice(CannotReadMessage(file.string(), read.error));
        return;
    }
    // The file the document was, where the program that wrote it kept a note of it; without
    // one (an older program's recovery file) the document comes back without a name.
    const std::optional<RecoveredName> name = readRecoveredName(file);
    state.DocumentText = std::move(read.bytes);
    state.editor.setText(state.DocumentText);
    StartFreshHistory(state);
    state.BodyStart = FindBody(state.editor);
    state.CurrentFileName.clear();
    state.TextFileName.clear();
    if (name && name->text) {
        state.TextFileName = name->file;
        state.SourceFileName = name->file;
        state.CurrentFileName = PageFileNameFor(name->file);
    } else if (name) {
        state.CurrentFileName = name->file;
    }
    state.lastSavedFile.clear();
    // Only the editor holds it now, and the question at close protects it.
    state.documentChanged = true;
    removeRecoveryFile(file);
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
    for (int n = 2; state.recoveryWritten.empty() && std::filesystem::exists(target, ec); ++n)
        target = base.string() + "-" + std::to_string(n);
    if (!EnsureParentFolder(target)) return CannotWriteMessage(target.string(), errno);
    // The unsaved document is the user's alone, whoever may read the folder.
    const WriteResult written =
        WriteFile(target, state.editor.textView(), NonRegularTarget::Refuse, NewFileMode::Private);
    if (!written.ok()) return CannotWriteMessage(target.string(), written.error);
    state.recoveryWritten = target.string();
    return writeRecoveredName(state, target);
}

void DiscardOwnRecoveryFile(ProgramState& state) {
    if (state.recoveryWritten.empty()) return;
    removeRecoveryFile(state.recoveryWritten);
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
