// Reading and writing the files a user has: documents, pages, the settings file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

enum class ReadStatus { Ok, Missing, IsDirectory, Unreadable };

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;
    bool ok() const { return status == ReadStatus::Ok; }
};

// The whole file as bytes.
ReadResult ReadFileBytes(const std::filesystem::path& path);

// Cuts text into lines and joins them again with CR LF after every line, the last one
// included: a line ends at CR LF, at CR and at LF alone. Empty text stays empty.
// Zero bytes are ordinary characters.
std::string JoinLinesCrLf(std::string_view raw);

// True when JoinLinesCrLf would give raw back unchanged: every line ends with CR LF, there
// is no lone CR or LF, and a non-empty text ends with CR LF. Lets a reader use such a text
// as it stands instead of copying it.
bool IsJoinedCrLf(std::string_view raw);

// Reads a file as a text file or an HTML file is read: the bytes, lines joined by
// JoinLinesCrLf. A missing, directory or unreadable file gives its status and no text.
ReadResult ReadTextFile(const std::filesystem::path& path);

// Writes bytes to path atomically: a temporary file in the same folder renamed over the
// target. A failed write leaves the old file as it was. An existing file keeps its
// permissions. Returns false when the file could not be written.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// WriteFileAtomic in two steps, for many files at once. StageFile writes the bytes to a new
// temporary file in path's folder (with the permissions of an existing file at path);
// CommitStagedFile makes it durable and renames it over path. Syncing a run of staged files
// one after another costs far less than syncing each right after its own write. A failed
// step, and DiscardStagedFile, remove the temporary file; the old file stays as it was.
struct StagedFile {
    std::filesystem::path temp;
    std::filesystem::path target;
};
std::optional<StagedFile> StageFile(const std::filesystem::path& path, std::string_view bytes);
bool CommitStagedFile(const StagedFile& staged);
void DiscardStagedFile(const StagedFile& staged);
// The two halves of CommitStagedFile, for syncing many staged files on several threads:
// SyncStagedFile makes the bytes durable (the temporary file removed when it cannot);
// PlaceStagedFile renames a synced file over its target.
bool SyncStagedFile(const StagedFile& staged);
bool PlaceStagedFile(const StagedFile& staged);

// True when a file (not a directory) exists at path.
bool IsExistingFile(const std::filesystem::path& path);

// A path held as Windows-1251 text (in a document or the settings file) as a file-system
// path, and back. File names on this platform are UTF-8.
std::filesystem::path PathFromCp1251(std::string_view text);
std::string PathToCp1251(const std::filesystem::path& path);

}  // namespace vantorel
