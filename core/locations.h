// SPDX-License-Identifier: GPL-2.0-or-later
// Where the program's own files live.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

inline constexpr std::string_view kSettingsFileName = "vtrl.ini";
inline constexpr std::string_view kPreviewFileName = "mytempfile.htm";
// The document a signal or the end of the session found unsaved, kept for the next start.
inline constexpr std::string_view kRecoveryFileName = "unsaved-document";

// The environment variables that decide the user's folders; empty when unset.
struct UserEnvironment {
    std::string home;        // HOME
    std::string configHome;  // XDG_CONFIG_HOME
    std::string cacheHome;   // XDG_CACHE_HOME
    std::string tempDir;     // TMPDIR

    static UserEnvironment FromProcess();
};

struct Locations {
    std::filesystem::path programDir;  // the directory of the running executable
    // "vtrl.ini"; empty when there is no folder to keep the settings in.
    std::filesystem::path settingsFile;
    // "mytempfile.htm"; with a private preview folder, empty until that folder is made.
    std::filesystem::path previewFile;
    // When set, the preview goes to a private folder made under it when first needed
    // (PreparePreviewFile) and removed at close (RemovePrivatePreviewFolder).
    std::filesystem::path privateTempRoot;
    // Where an unsaved document is kept when the program is ended without asking (the user's
    // cache folder); empty when there is no such folder.
    std::filesystem::path recoveryFile;
    // Folders searched for the help documents, in order.
    std::vector<std::filesystem::path> helpDirs;

    // The settings and the preview file in the program directory itself.
    static Locations ForProgramDir(const std::filesystem::path& programDir);
    // A program directory that holds the help documents beside the executable (the build
    // tree, a copied program folder) keeps the settings and the preview file; otherwise
    // (an installed program) they go to the user's XDG configuration and cache folders.
    // A variable that is not an absolute path counts as unset. Without a user folder the
    // settings have no place and the preview goes to a private temporary folder.
    // Creates nothing.
    static Locations ForProgram(const std::filesystem::path& programDir,
                                const UserEnvironment& environment);
    // The same, for the directory of the running executable and the process environment.
    static Locations ForRunningProgram();
};

// The directory of the running executable.
std::filesystem::path RunningProgramDir();

// Yes when dir holds all three help documents as files.
bool HoldsHelpDocuments(const std::filesystem::path& dir);

// Creates the folder of file, and the folders above it, where missing (mode 0700, as the
// XDG folders are made). Yes when the folder exists afterwards.
bool EnsureParentFolder(const std::filesystem::path& file);

// Makes sure the preview file has a folder to be written in: its own folder, or the first
// time with a private temporary folder, a fresh one made with mkdtemp (mode 0700). Yes when
// previewFile can be written to.
bool PreparePreviewFile(Locations& locations);

// Removes the private preview folder with what it holds, if one was made.
void RemovePrivatePreviewFolder(Locations& locations);

}  // namespace vantorel
