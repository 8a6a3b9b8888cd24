// Reading and writing the files a user has: documents, pages, the settings file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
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

// True when every line break of raw is CR LF: no CR without an LF after it, no LF without
// a CR before it. The last line may lack its break.
bool HasOnlyCrLfBreaks(std::string_view raw);

// Reads a file as a text file or an HTML file is read: the bytes, lines joined by
// JoinLinesCrLf. A missing, directory or unreadable file gives its status and no text.
ReadResult ReadTextFile(const std::filesystem::path& path);

// Writes bytes to path atomically: a temporary file in the same folder renamed over the
// target. A failed write leaves the old file as it was. An existing file keeps its
// permissions. Returns false when the file could not be written.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Writes all of bytes to the file descriptor, going on after an interrupted or partial
// write. Returns false when the descriptor takes no more.
bool WriteAll(int fd, std::string_view bytes);

// Writes many pieces to a file descriptor through one buffer of fixed size, so that a long
// text made of many short parts costs neither a call per part nor a copy of the whole text.
// A piece at least as large as the buffer goes out directly. After the first failed write
// further pieces are dropped; finish() says whether everything was written.
class BufferedWriter {
public:
    static constexpr size_t kDefaultCapacity = size_t{1} << 20;

    explicit BufferedWriter(int fd, size_t capacity = kDefaultCapacity);
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;

    void put(std::string_view bytes) {
        if (bytes.size() <= capacity_ - used_) {
            std::char_traits<char>::copy(buffer_.get() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
        } else {
            putLarge(bytes);
        }
    }
    // Writes what the buffer holds. True when every piece put so far has been written.
    bool finish();

private:
    void putLarge(std::string_view bytes);

    int fd_;
    size_t capacity_;
    size_t used_ = 0;
    bool failed_ = false;
    std::unique_ptr<char[]> buffer_;
};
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

// The messages for a file that cannot be read or written, naming it.
std::string CannotReadMessage(std::string_view file);
std::string CannotWriteMessage(std::string_view file);

// True when a file (not a directory) exists at path.
bool IsExistingFile(const std::filesystem::path& path);

// A path held as Windows-1251 text (in a document or the settings file) as a file-system
// path, and back. File names on this platform are UTF-8.
std::filesystem::path PathFromCp1251(std::string_view text);
std::string PathToCp1251(const std::filesystem::path& path);

}  // namespace vantorel
