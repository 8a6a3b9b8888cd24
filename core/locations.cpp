#include "core/locations.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#ifndef VANTOREL_DATA_DIR
#define VANTOREL_DATA_DIR "/usr/local/share/vantorel"
#endif

namespace vantorel {
namespace {

std::filesystem::path xdgDir(const char* variable, const char* fallbackUnderHome) {
    if (const char* v = std::getenv(variable); v && *v == '/') return v;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / fallbackUnderHome;
}

}  // namespace

std::filesystem::path RunningProgramDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

Locations Locations::ForProgramDir(const std::filesystem::path& programDir) {
    Locations l;
    l.programDir = programDir;
    if (::access(programDir.c_str(), W_OK) == 0) {
        l.settingsFile = programDir / "vtrl.ini";
        l.previewFile = programDir / "mytempfile.htm";
    } else {
        const auto config = xdgDir("XDG_CONFIG_HOME", ".config") / "Vantorel";
        const auto cache = xdgDir("XDG_CACHE_HOME", ".cache") / "Vantorel";
        std::error_code ec;
        std::filesystem::create_directories(config, ec);
        std::filesystem::create_directories(cache, ec);
        l.settingsFile = config / "vtrl.ini";
        l.previewFile = cache / "mytempfile.htm";
    }
    l.helpDirs = {programDir, VANTOREL_DATA_DIR};
    return l;
}

Locations Locations::ForRunningProgram() { return ForProgramDir(RunningProgramDir()); }

}  // namespace vantorel
