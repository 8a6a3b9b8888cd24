// SPDX-License-Identifier: GPL-2.0-or-later
// Reading and writing the files a user has: documents, pages, the settings file.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "core/big_buffer.h"

namespace vantorel {

enum class ReadStatus { Ok, Missing, IsDirectory, Unreadable };

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;
    // Why the file could not be read: an errno (ENOENT for Missing, EISDIR for IsDirectory,
    // ENOMEM for a file larger than the memory the program may take), kNotRegularFile, or 0.
    int error = 0;
    bool ok() const { return status == ReadStatus::Ok; }
};

// Reading a file: the one way the program reads the files a user names (documents, text
// files, the settings file, the help documents). Only a regular file is read, a symbolic link
// followed to one; a FIFO, a device or a socket is Unreadable with kNotRegularFile. Such a
// name is not opened, and one that takes a file's place meanwhile is opened without waiting
// for a writer and never read from. A name that is not there, or whose folder part is not a
// folder, is Missing; a folder is IsDirectory. A file larger than MemoryForInput() allows, or
// one that grows past it while read, is Unreadable with ENOMEM, as is a file the program finds
// no memory for: a read never ends the program.

// The whole file as bytes, as described above.
ReadResult ReadFileBytes(const std::filesystem::path& path);

// ReadFileBytes, then change(bytes) on the bytes read. No memory for the change is Unreadable
// with ENOMEM and no text.
template <class Change>
ReadResult ReadFileBytesThen(const std::filesystem::path& path, Change change) {
    ReadResult result = ReadFileBytes(path);
    if (!result.ok()) return result;
    try {
        change(result.bytes);
    } catch (const std::bad_alloc&) {
        result.bytes = std::string();
        result.status = ReadStatus::Unreadable;
        result.error = ENOMEM;
    }
    return result;
}

// The first step of that reading, for readers that keep the bytes elsewhere: path opened as
// ReadFileBytes opens it. fd is -1 when it was refused, with status and error saying why;
// size is the file's size as it was opened.
struct FileToRead {
    int fd = -1;
    size_t size = 0;
    ReadStatus status = ReadStatus::Ok;
    int error = 0;
};
FileToRead OpenFileToRead(const std::filesystem::path& path);

// The second step: everything fd still gives, appended to bytes (a std::string or a
// ByteBuffer, which grows without zeros written first) after room for expected bytes is made
// at once. Stops at limit bytes. Returns 0, the errno of a failed read, or ENOMEM when more
// than limit comes or no memory can be had.
int ReadAllInto(int fd, size_t expected, size_t limit, std::string& bytes);
int ReadAllInto(int fd, size_t expected, size_t limit, ByteBuffer& bytes);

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

// Reads a file as a text file or an HTML file is read: ReadFileBytes, then the lines joined
// by JoinLinesCrLf. A missing, directory or unreadable file gives its status and no text; no
// memory for the joined text is ENOMEM.
ReadResult ReadTextFile(const std::filesystem::path& path);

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

// Writing a file. A regular file, or a name not yet taken, is replaced atomically: the bytes
// go to a new file in the target's folder, which is made durable and then renamed over the
// target, and the folder is synced. A failed write leaves the old file as it was. The new
// file has no name while it is written (O_TMPFILE), so that nothing is left of it whatever
// ends the program; it gets a short temporary name only for the rename over an old file,
// and only a kill -9 landing in that moment leaves the name behind, holding the whole new
// file. On a file system without O_TMPFILE the new file has a short temporary name from the
// start, removed on every failure and on SIGINT, SIGTERM and SIGHUP (where the program
// leaves those signals to their default action); VANTOREL_NO_O_TMPFILE set in the
// environment makes every write go that way, for the tests. A symbolic link stays: the file at the
// end of its chain of links gets the bytes, and a dangling link makes the file it names. A replaced
// file keeps its mode, and its owner and group where the program may set them. A folder is never
// written.

// Where a write failed: error is 0 when the bytes are in place, otherwise the errno of the
// step that failed, or kNotRegularFile.
struct [[nodiscard]] WriteResult {
    int error = 0;
    bool ok() const { return error == 0; }
};

// Not an errno: the name stands for a device, a pipe or a socket and the caller did not
// allow writing into one.
inline constexpr int kNotRegularFile = -1;

// What a write does with a name that stands for something other than a regular file (a
// device such as /dev/null, a FIFO, /dev/stdout).
enum class NonRegularTarget {
    Refuse,     // fails with kNotRegularFile and opens nothing
    WriteInto,  // opens it (truncating) and writes the bytes straight in, with no temporary file
};

// The mode a write gives a file it makes, less the umask; a file it replaces keeps its own.
enum class NewFileMode {
    Shared,   // 0666, as programs make documents and pages
    Private,  // 0600, for what only its user should read: the unsaved document kept for
              // recovery, the preview of the document, the settings file
};

// Writes bytes to path as described above.
WriteResult WriteFile(const std::filesystem::path& path, std::string_view bytes,
                      NonRegularTarget nonRegular = NonRegularTarget::Refuse,
                      NewFileMode mode = NewFileMode::Shared);

// How many file descriptors this process may have open at once (its soft limit).
size_t DescriptorLimit();

// Grows this process's table of file descriptors to hold count of them, before threads are
// started. Growing it while other threads run makes the kernel wait for a grace period
// (milliseconds), and every thread opening a file waits with it.
void ReserveDescriptors(size_t count);

// Holds on to a file without reading or writing it: while it is held, a name put over it
// does not free its storage, nor does closing it elsewhere; that work is done when it is let
// go, on the thread that lets it go. A batch that puts many pages over old ones one after
// another so leaves that work to its other threads. Holds nothing where there is no file.
class HeldFile {
public:
    HeldFile() = default;
    // The file at path itself (a symbolic link there is held, not what it names), when it
    // is at most mostBytes long: a large file's storage is better freed when it is replaced.
    explicit HeldFile(const std::filesystem::path& path, size_t mostBytes = SIZE_MAX);
    HeldFile(HeldFile&& other) noexcept;
    HeldFile& operator=(HeldFile&& other) noexcept;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile();

private:
    friend class StagedFile;
    explicit HeldFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// WriteFile in steps, for many files at once: stage() writes the bytes to the temporary
// file, sync() makes them durable, place() puts the file at its target. Syncing a run of
// staged files together costs far less than syncing each right after its own write, and
// the steps may run on different threads. place() does not sync the folder: call
// SyncFolder(folder()) once for all the files placed in a folder. A failed step, discard()
// and the destructor remove the temporary file; the old file stays as it was. Names that
// are not regular files are refused (kNotRegularFile). Each staged file holds a file
// descriptor until it is placed or discarded.
class StagedFile {
public:
    StagedFile() = default;
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    WriteResult stage(const std::filesystem::path& path, std::string_view bytes,
                      NewFileMode mode = NewFileMode::Shared);
    // Adds bytes to the staged file, for a file written in pieces after stage(). A failed
    // write discards the file.
    WriteResult append(std::string_view bytes);
    WriteResult sync();
    // With keep, the file's descriptor goes to keep instead of being closed, and the work of
    // closing it is done where keep is let go.
    WriteResult place(HeldFile* keep = nullptr);
    // For a file written alone: sync(), place() and the folder synced, as WriteFile does.
    WriteResult commit();
    void discard();

    // True between a successful stage() and place() or a failure.
    bool staged() const { return fd_ >= 0; }
    // The file that place() replaces: path, or the end of its chain of links.
    const std::filesystem::path& target() const { return target_; }
    // The target's folder ("." for a name without one).
    std::filesystem::path folder() const;

private:
    int fd_ = -1;
    bool targetExisted_ = false;  // a new target is linked straight to its name
    int tempSlot_ = -1;           // the named temporary file's place among the names to
                                  // remove on a signal; -1 for an unnamed one
    std::filesystem::path temp_;  // the named temporary file; empty for an unnamed one
    std::filesystem::path target_;
};

// Makes the names placed in folder durable.
WriteResult SyncFolder(const std::filesystem::path& folder);

// Makes folder and the folders above it that are missing, each with mode 0777 less the umask,
// as mkdir -p does, and makes each new name durable (the folder holding it synced). Returns 0,
// also for a folder that is there, or the errno of the step that failed: ENOTDIR when a name
// on the way is not a folder.
int MakeFolders(const std::filesystem::path& folder);

// A folder kept open to make the names placed in it durable, again and again.
class FolderToSync {
public:
    explicit FolderToSync(const std::filesystem::path& folder);
    FolderToSync(const FolderToSync&) = delete;
    FolderToSync& operator=(const FolderToSync&) = delete;
    ~FolderToSync();

    // As SyncFolder(folder).
    WriteResult sync() const;

private:
    int fd_;
    int openError_;
};

// The cause of ENOMEM, also said when the program itself runs out of memory.
inline constexpr std::string_view kOutOfMemoryCause = "не хватает памяти";

// A short Russian text saying why a write failed, for WriteResult::error: "это папка",
// "нет прав на запись", "нет места на диске" and so on; "ошибка записи (код N)" for an errno
// without a text of its own.
std::string WriteErrorCause(int error);

// A short Russian text saying why a read failed: as WriteErrorCause, but a missing permission
// is "нет прав на чтение".
std::string ReadErrorCause(int error);

// The messages for a file that cannot be read or written, naming it; the second form of the
// write message adds the cause: "Не удалось записать файл NAME: CAUSE".
std::string CannotReadMessage(std::string_view file);
std::string CannotReadMessage(std::string_view file, int error);
std::string CannotWriteMessage(std::string_view file);
std::string CannotWriteMessage(std::string_view file, int error);

// True when a file (not a directory) exists at path.
bool IsExistingFile(const std::filesystem::path& path);

// True when path, its links followed, is a regular file that is not to be written over:
// its mode lets no one write it, or this process may not write it. Writing replaces a file by
// renaming a new one over it, which the folder's permission alone allows, and root writes
// any file; so a file that its owner has made read-only would be replaced without this
// test. The batch leaves such a page alone, and so does the command line's -o.
bool IsWriteProtected(const std::filesystem::path& path);

// True when path, its links followed, stands for something that is neither a regular file
// nor a folder: a device, a FIFO, a socket. Such a name is best not opened, since opening
// some devices does something of itself or waits.
bool NamesNoRegularFile(const std::filesystem::path& path);

}  // namespace vantorel
