// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/locations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "core/files.h"
#include "core/help_documents.h"

// The installed data folder as seen from the folder of the installed executables, so that
// an installed program finds its help documents under whatever prefix it was installed.
#ifndef VANTOREL_DATA_DIR_FROM_BIN
#define VANTOREL_DATA_DIR_FROM_BIN "../share/vantorel"
#endif

namespace vantorel {
namespace {

std::string variable(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// An XDG base folder: the variable when it is absolute, otherwise the default under an
// absolute HOME; empty when there is neither.
std::filesystem::path userFolder(const std::string& xdgValue, const std::string& home,
                                 const char* underHome) {
    if (isAbsolute(xdgValue)) return xdgValue;
    if (isAbsolute(home)) return std::filesystem::path(home) / underHome;
    return {};
}

}  // namespace

UserEnvironment UserEnvironment::FromProcess() {
    return {variable("HOME"), variable("XDG_CONFIG_HOME"), variable("XDG_CACHE_HOME"),
            variable("TMPDIR")};
}

std::filesystem::path RunningProgramDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

bool HoldsHelpDocuments(const std::filesystem::path& dir) {
    for (const auto name : {kAboutDocument, kGuideDocument, kHtmlIntroDocument})
        if (!IsExistingFile(dir / name)) return false;
    return true;
}

Locations Locations::ForProgramDir(const std::filesystem::path& programDir) {
    Locations l;
    l.programDir = programDir;
    l.settingsFile = programDir / kSettingsFileName;
    l.previewFile = programDir / kPreviewFileName;
    l.recoveryFile = programDir / kRecoveryFileName;
    l.helpDirs = {programDir, (programDir / VANTOREL_DATA_DIR_FROM_BIN).lexically_normal()};
    return l;
}

Locations Locations::ForProgram(const std::filesystem::path& programDir,
                                const UserEnvironment& environment) {
    Locations l = ForProgramDir(programDir);
    const auto config = userFolder(environment.configHome, environment.home, ".config");
    const auto cache = userFolder(environment.cacheHome, environment.home, ".cache");
    // An unsaved document is the user's, wherever the program runs from.
    l.recoveryFile =
        cache.empty() ? std::filesystem::path() : cache / "Vantorel" / kRecoveryFileName;
    // Only a folder of the program's own writes beside the executable: an installed program
    // must not write into /usr/bin, whoever runs it.
    if (HoldsHelpDocuments(programDir)) return l;
    l.settingsFile =
        config.empty() ? std::filesystem::path() : config / "Vantorel" / kSettingsFileName;
    if (cache.empty()) {
        // A fixed name in a shared folder could be another user's file or link.
        l.previewFile.clear();
        l.privateTempRoot = isAbsolute(environment.tempDir) ? environment.tempDir : "/tmp";
    } else {
        l.previewFile = cache / "Vantorel" / kPreviewFileName;
    }
    return l;
}

Locations Locations::ForRunningProgram() {
    return ForProgram(RunningProgramDir(), UserEnvironment::FromProcess());
}

bool EnsureParentFolder(const std::filesystem::path& file) {
    const auto folder = file.parent_path();
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return true;
    if (!EnsureParentFolder(folder)) return false;
    if (::mkdir(folder.c_str(), 0700) == 0) return true;
    return errno == EEXIST && std::filesystem::is_directory(folder, ec);
}

bool PreparePreviewFile(Locations& locations) {
    if (locations.privateTempRoot.empty()) return EnsureParentFolder(locations.previewFile);
    std::error_code ec;
    if (!locations.previewFile.empty() &&
        std::filesystem::is_directory(locations.previewFile.parent_path(), ec))
        return true;
    std::string folder = (locations.privateTempRoot / "vantorel-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return false;
    locations.previewFile = std::filesystem::path(folder) / kPreviewFileName;
    return true;
}

void RemovePrivatePreviewFolder(Locations& locations) {
    if (locations.privateTempRoot.empty() || locations.previewFile.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(locations.previewFile.parent_path(), ec);
    locations.previewFile.clear();
}

}  // namespace vantorel
