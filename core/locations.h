// Where the program's own files live.
#pragma once

#include <filesystem>
#include <vector>

namespace vantorel {

struct Locations {
    std::filesystem::path programDir;    // the directory of the running executable
    std::filesystem::path settingsFile;  // "vtrl.ini"
    std::filesystem::path previewFile;   // "mytempfile.htm"
    // Folders searched for the help documents, in order.
    std::vector<std::filesystem::path> helpDirs;

    // The program directory holds the settings and the preview file when it is writable;
    // otherwise they go to the user's own configuration and cache folders (XDG).
    static Locations ForProgramDir(const std::filesystem::path& programDir);
    // The same, for the directory of the running executable.
    static Locations ForRunningProgram();
};

// The directory of the running executable.
std::filesystem::path RunningProgramDir();

}  // namespace vantorel
