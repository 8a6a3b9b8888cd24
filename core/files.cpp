// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/files.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

#include "core/big_buffer.h"
#include "core/memory.h"

namespace vantorel {
namespace {

// Writes all of bytes to fd. Returns 0, or the errno of the write that failed (EIO for a
// descriptor that takes nothing more).
int writeAllOrError(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

// Set to anything, VANTOREL_NO_O_TMPFILE makes every write take the way of a file system
// that refuses O_TMPFILE: a named temporary file. Read once; it lets the tests reach that
// way on file systems that have O_TMPFILE.
bool unnamedFilesRefused() {
    static const bool refused = std::getenv("VANTOREL_NO_O_TMPFILE") != nullptr;
    return refused;
}

// The names of the temporary files this process has made and not yet renamed or removed,
// for the handler of SIGINT, SIGTERM and SIGHUP to remove before the program ends. Only
// names made here are ever listed, so a temporary file of another run is never touched.
// A slot's count is odd while the slot holds a name; the handler copies the name and uses
// it only when the count has not changed meanwhile, so a name being replaced is skipped.
// The list is zero to begin with, so that it takes no page of memory until a slot is used:
// it is over 2 MB, and touching each slot as the program starts cost every run a millisecond.
constexpr size_t kTempSlots = 512;
struct TempSlot {
    std::atomic<bool> taken{false};
    std::atomic<unsigned> count{0};
    char name[PATH_MAX]{};
};
constinit TempSlot tempSlots[kTempSlots];

std::atomic<bool> endingBySignal{false};
std::atomic<int> namingStepsUnderWay{0};

extern "C" void removeTempFilesAndRaise(int signal) {
    endingBySignal.store(true);
    // Steps under way on other threads make their names and list them first (NamingStep);
    // one stuck for a second is not waited for.
    for (int waited = 0; namingStepsUnderWay.load() > 0 && waited < 1000; ++waited) {
        const struct timespec millisecond { 0, 1000000 };
        ::nanosleep(&millisecond, nullptr);
    }
    char name[PATH_MAX];
    for (TempSlot& slot : tempSlots) {
        const unsigned count = slot.count.load(std::memory_order_acquire);
        if (count % 2 == 0) continue;
        std::memcpy(name, slot.name, sizeof name);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot.count.load(std::memory_order_relaxed) == count) ::unlink(name);
    }
    // SA_RESETHAND has put the default action back: the signal ends the program as it would
    // have without the handler once the handler returns.
    ::raise(signal);
}

// A step that makes a listed temporary name or renames it away. SIGINT, SIGTERM and SIGHUP
// are held back in this thread meanwhile, so the handler runs on another thread or after
// the step, and it waits for the steps under way before it reads the list: no name is made
// after it has looked. ended() says that a handled signal is ending the program, and that
// no name is to be made any more.
class NamingStep {
public:
    NamingStep() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &saved_);
        namingStepsUnderWay.fetch_add(1);
    }
    ~NamingStep() {
        namingStepsUnderWay.fetch_sub(1);
        ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    NamingStep(const NamingStep&) = delete;
    NamingStep& operator=(const NamingStep&) = delete;

    bool ended() const { return endingBySignal.load(); }

private:
    sigset_t saved_;
};

// Installs the handler for the signals whose action is still the default one; a program
// that handles them itself ends in its own way, and an ignored signal stays ignored.
void installTempRemoval() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = removeTempFilesAndRaise;
        sigemptyset(&action.sa_mask);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
        action.sa_flags = SA_RESETHAND;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction old {};
            if (::sigaction(signal, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) &&
                old.sa_handler == SIG_DFL)
                ::sigaction(signal, &action, nullptr);
        }
    });
}

// Lists name for removal on a signal. Returns its slot, or -1 with errno set when the
// name is too long or every slot is taken.
int rememberTemp(const std::filesystem::path& name) {
    const std::string& text = name.native();
    if (text.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    installTempRemoval();
    for (size_t i = 0; i < kTempSlots; ++i) {
        TempSlot& slot = tempSlots[i];
        bool free = false;
        if (!slot.taken.compare_exchange_strong(free, true, std::memory_order_acquire)) continue;
        std::atomic_thread_fence(std::memory_order_release);
        std::memcpy(slot.name, text.c_str(), text.size() + 1);
        slot.count.fetch_add(1, std::memory_order_release);
        return static_cast<int>(i);
    }
    errno = EMFILE;
    return -1;
}

void forgetTemp(int index) {
    if (index < 0) return;
    TempSlot& slot = tempSlots[index];
    slot.count.fetch_add(1, std::memory_order_release);
    slot.taken.store(false, std::memory_order_release);
}

// A new name for a temporary file in folder: short, so that it fits any file system's name
// limit whatever the target's name, hidden, and made of the process id and a count, so
// that no other running process makes the same name. A name left behind by a process
// that died is skipped by the caller (it exists).
std::filesystem::path tempName(const std::filesystem::path& folder) {
    static std::atomic<unsigned long> made{0};
    char name[40];
    std::snprintf(name, sizeof name, ".vt%lx.%lx", static_cast<unsigned long>(::getpid()),
                  made.fetch_add(1, std::memory_order_relaxed));
    return folder / name;
}

constexpr int kTempNameTries = 100;

std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Gives the unnamed file open at fd the name name: by its descriptor where the kernel
// allows that, otherwise through /proc. Returns 0 or the errno.
int linkUnnamed(int fd, const std::filesystem::path& name) {
    // Without CAP_DAC_READ_SEARCH the kernel may refuse AT_EMPTY_PATH; then /proc it is, from
    // then on.
    static std::atomic<bool> byDescriptorRefused{false};
    if (!byDescriptorRefused.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
        if (errno != ENOENT && errno != EPERM) return errno;
        byDescriptorRefused.store(true, std::memory_order_relaxed);
    }
    char proc[32];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// What a name to be written stands for.
struct Target {
    std::filesystem::path file;  // the regular file to replace, or the name to create
    bool exists = false;
    struct stat st {};  // of an existing file
};

// Follows path through its chain of symbolic links to the file that writing replaces.
// Returns 0 with target set, EISDIR for a folder, kNotRegularFile for anything else that is
// no regular file, or the errno of the lookup. A link in /proc (such as /dev/stdout's
// /proc/self/fd/1) stands for an open file, not a name: it is no regular file here.
int resolveTarget(const std::filesystem::path& path, Target& target) {
    std::filesystem::path name = path;
    // The kernel's own limit on links followed in one lookup.
    for (int links = 0; links <= 40; ++links) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            target.file = std::move(name);
            target.exists = false;
            return 0;
        }
        if (S_ISDIR(st.st_mode)) return EISDIR;
        if (S_ISREG(st.st_mode)) {
            target.file = std::move(name);
            target.exists = true;
            target.st = st;
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) return kNotRegularFile;
        struct statfs fs {};
        if (::statfs(folderOf(name).c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
            if (::stat(path.c_str(), &st) != 0) return errno;
            return S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        }
        char link[PATH_MAX];
        const ssize_t n = ::readlink(name.c_str(), link, sizeof link);
        if (n < 0) return errno;
        if (static_cast<size_t>(n) == sizeof link) return ENAMETOOLONG;
        std::filesystem::path next(std::string(link, static_cast<size_t>(n)));
        name = next.is_absolute() || !name.has_parent_path() ? std::move(next)
                                                             : name.parent_path() / next;
    }
    return ELOOP;
}

// Opens a non-regular file and writes bytes into it. Returns 0 or the errno.
int writeInto(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = writeAllOrError(fd, bytes);
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

}  // namespace

namespace {

// How ReadAllInto writes into each kind of buffer: room(b) is what may be written, grow(b, n)
// makes room for n, keep(b, n) leaves the first n bytes.
size_t room(const std::string& b) { return b.size(); }
void grow(std::string& b, size_t n) {
    // Advised before the pages are first touched, so that a large file gets huge pages.
    if (n > b.capacity()) {
        b.reserve(n);
        AdviseHugePages(b);
    }
    b.resize(n);
}
void keep(std::string& b, size_t n) { b.resize(n); }
size_t room(const ByteBuffer& b) { return b.capacity(); }
void grow(ByteBuffer& b, size_t n) { b.reserve(n); }
void keep(ByteBuffer& b, size_t n) { b.setSize(n); }

template <class Buffer>
int readAllInto(int fd, size_t expected, size_t limit, Buffer& bytes) {
    if (expected >= limit) return ENOMEM;
    size_t used = bytes.size();
    try {
        // One byte more than the size lets the read that sees the end need no growth; a file
        // that grows meanwhile, or one that shows no size (a pipe, a file in /proc), grows
        // the buffer as it comes, up to the limit.
        if (room(bytes) < used + expected + 1) grow(bytes, used + expected + 1);
        const size_t end = used + expected;
        for (;;) {
            if (used == room(bytes)) {
                if (used >= limit) return ENOMEM;
                grow(bytes, used < end
                                ? end + 1
                                : std::min(limit, used + std::max<size_t>(used / 2, 1 << 16)));
            }
            const ssize_t n = ::read(fd, bytes.data() + used, room(bytes) - used);
            if (n == 0) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                keep(bytes, used);
                return errno;
            }
            used += static_cast<size_t>(n);
        }
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    keep(bytes, used);
    return 0;
}

}  // namespace

int ReadAllInto(int fd, size_t expected, size_t limit, std::string& bytes) {
    return readAllInto(fd, expected, limit, bytes);
}

int ReadAllInto(int fd, size_t expected, size_t limit, ByteBuffer& bytes) {
    return readAllInto(fd, expected, limit, bytes);
}

FileToRead OpenFileToRead(const std::filesystem::path& path) {
    FileToRead file;
    const auto fail = [&file](ReadStatus status, int error) {
        file.status = status;
        file.error = error;
        return file;
    };
    // A name that stands for no regular file is refused before it is opened: opening some
    // devices does something of itself (a tape rewinds, a watchdog starts).
    if (NamesNoRegularFile(path)) return fail(ReadStatus::Unreadable, kNotRegularFile);
    // Opening does not wait either: should the name have become a FIFO without a writer, or a
    // device that would block, since it was looked at, it opens at once and is then refused
    // by what the open file is. O_NOCTTY keeps a terminal from becoming the program's own.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return fail(ReadStatus::Missing, ENOENT);
        return fail(ReadStatus::Unreadable, error);
    }
    const auto refuse = [&](ReadStatus status, int error) {
        ::close(fd);
        return fail(status, error);
    };
    struct stat sb {};
    if (::fstat(fd, &sb) != 0) return refuse(ReadStatus::Unreadable, errno);
    if (S_ISDIR(sb.st_mode)) return refuse(ReadStatus::IsDirectory, EISDIR);
    if (!S_ISREG(sb.st_mode)) return refuse(ReadStatus::Unreadable, kNotRegularFile);
    // A regular file is read as usual from here on.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.fd = fd;
    file.size = sb.st_size > 0 ? static_cast<size_t>(sb.st_size) : 0;
    return file;
}

ReadResult ReadFileBytes(const std::filesystem::path& path) {
    ReadResult result;
    const FileToRead file = OpenFileToRead(path);
    if (file.fd < 0) {
        result.status = file.status;
        result.error = file.error;
        return result;
    }
    const int error = ReadAllInto(file.fd, file.size, MemoryForInput(), result.bytes);
    ::close(file.fd);
    if (error != 0) {
        result.bytes = std::string();
        result.status = ReadStatus::Unreadable;
        result.error = error;
        return result;
    }
    result.status = ReadStatus::Ok;
    return result;
}

std::string JoinLinesCrLf(std::string_view raw) {
    std::string out;
    if (raw.empty()) return out;
    out.reserve(raw.size() + raw.size() / 32 + 2);
    AdviseHugePages(out);
    const char* const base = raw.data();
    const size_t n = raw.size();
    // The next CR and the next LF at or after the read position, found with memchr and
    // searched again only once passed, so that a file with one kind of break costs one scan.
    auto next = [&](char c, size_t from) {
        const void* hit = std::memchr(base + from, c, n - from);
        return hit ? static_cast<size_t>(static_cast<const char*>(hit) - base) : n;
    };
    size_t nextCr = next('\r', 0);
    size_t nextLf = next('\n', 0);
    size_t i = 0;
    while (i < n) {
        if (nextCr < i) nextCr = next('\r', i);
        if (nextLf < i) nextLf = next('\n', i);
        const size_t j = std::min(nextCr, nextLf);
        out.append(base + i, j - i);
        out += "\r\n";
        if (j == n) break;
        i = (j == nextCr && j + 1 == nextLf) ? j + 2 : j + 1;
    }
    return out;
}

bool IsJoinedCrLf(std::string_view raw) {
    return raw.empty() || (raw.ends_with("\r\n") && HasOnlyCrLfBreaks(raw));
}

bool HasOnlyCrLfBreaks(std::string_view raw) {
    if (raw.empty()) return true;
    const auto* s = reinterpret_cast<const unsigned char*>(raw.data());
    const size_t n = raw.size();
    if (s[0] == '\n' || s[n - 1] == '\r') return false;
    // Every CR is followed by an LF and every LF follows a CR: the places of the LFs are
    // those of the CRs moved on by one. Compared 64 places at a time as bit masks.
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    std::uint64_t carry = 0;  // a CR at the last place of the block before
    for (; i + 64 <= n; i += 64) {
        std::uint64_t crs = 0, lfs = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16 * k));
            crs |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))) << (16 * k);
            lfs |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))) << (16 * k);
        }
        if (((crs << 1) | carry) != lfs) return false;
        carry = crs >> 63;
    }
    if (i > 0) --i;  // the pair across the last block's end is checked below
#endif
    for (; i + 1 < n; ++i)
        if ((s[i] == '\r') != (s[i + 1] == '\n')) return false;
    return true;
}

ReadResult ReadTextFile(const std::filesystem::path& path) {
    return ReadFileBytesThen(path, [](std::string& bytes) { bytes = JoinLinesCrLf(bytes); });
}

bool WriteAll(int fd, std::string_view bytes) { return writeAllOrError(fd, bytes) == 0; }

BufferedWriter::BufferedWriter(int fd, size_t capacity)
    : fd_(fd), capacity_(std::max<size_t>(capacity, 1)), buffer_(new char[capacity_]) {}

void BufferedWriter::putLarge(std::string_view bytes) {
    if (failed_) return;
    // Fill the buffer up and send it, then keep the rest, or send it as it stands when it
    // would fill the buffer again.
    const size_t room = capacity_ - used_;
    std::char_traits<char>::copy(buffer_.get() + used_, bytes.data(), room);
    bytes.remove_prefix(room);
    failed_ = !WriteAll(fd_, std::string_view(buffer_.get(), capacity_));
    used_ = 0;
    if (failed_) {
        used_ = capacity_;  // every later piece comes here and is dropped
        return;
    }
    if (bytes.size() >= capacity_) {
        failed_ = !WriteAll(fd_, bytes);
        if (failed_) used_ = capacity_;
        return;
    }
    std::char_traits<char>::copy(buffer_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
}

bool BufferedWriter::finish() {
    if (failed_) return false;
    failed_ = !WriteAll(fd_, std::string_view(buffer_.get(), used_));
    used_ = failed_ ? capacity_ : 0;
    return !failed_;
}

WriteResult WriteFile(const std::filesystem::path& path, std::string_view bytes,
                      NonRegularTarget nonRegular, NewFileMode mode) {
    StagedFile staged;
    WriteResult result = staged.stage(path, bytes, mode);
    if (result.error == kNotRegularFile && nonRegular == NonRegularTarget::WriteInto)
        return {writeInto(path, bytes)};
    return result.ok() ? staged.commit() : result;
}

StagedFile::StagedFile(StagedFile&& other) noexcept { *this = std::move(other); }

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this == &other) return *this;
    discard();
    fd_ = std::exchange(other.fd_, -1);
    targetExisted_ = other.targetExisted_;
    tempSlot_ = std::exchange(other.tempSlot_, -1);
    temp_ = std::move(other.temp_);
    target_ = std::move(other.target_);
    other.temp_.clear();
    return *this;
}

StagedFile::~StagedFile() { discard(); }

std::filesystem::path StagedFile::folder() const { return folderOf(target_); }

WriteResult StagedFile::stage(const std::filesystem::path& path, std::string_view bytes,
                              NewFileMode mode) {
    discard();
    Target target;
    if (const int error = resolveTarget(path, target)) return {error};
    target_ = std::move(target.file);
    targetExisted_ = target.exists;
    const std::filesystem::path folder = folderOf(target_);
    // The new file's mode less the umask, as open gives it; an old file's mode is set below.
    // A private file is never readable by others, not even for the moment before a chmod.
    const mode_t newMode = mode == NewFileMode::Private ? 0600 : 0666;
    if (!unnamedFilesRefused()) {
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, newMode);
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return {errno};
    }
    if (fd_ < 0) {
        // No unnamed files here: a named one, listed for removal until it is renamed.
        const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
        for (int tries = 0; fd_ < 0 && tries < kTempNameTries; ++tries) {
            std::filesystem::path temp = tempName(folder);
            if (nameMax > 0 && temp.filename().native().size() > static_cast<size_t>(nameMax))
                return {ENAMETOOLONG};
            const NamingStep step;
            if (step.ended()) return {EINTR};
            tempSlot_ = rememberTemp(temp);
            if (tempSlot_ < 0) return {errno};
            fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newMode);
            if (fd_ >= 0) {
                temp_ = std::move(temp);
                break;
            }
            const int error = errno;
            forgetTemp(std::exchange(tempSlot_, -1));
            if (error != EEXIST) return {error};
        }
        if (fd_ < 0) return {EEXIST};
    }
    int error = 0;
    if (target.exists) {
        // The owner first: changing it may clear the set-user-ID and set-group-ID bits.
        if ((target.st.st_uid != ::geteuid() || target.st.st_gid != ::getegid()) &&
            ::fchown(fd_, target.st.st_uid, target.st.st_gid) != 0 && errno != EPERM)
            error = errno;
        if (error == 0 && ::fchmod(fd_, target.st.st_mode & 07777) != 0) error = errno;
    }
    if (error == 0) error = writeAllOrError(fd_, bytes);
    if (error != 0) {
        discard();
        return {error};
    }
    // Start writing the bytes out now, so that the sync finds them on disk.
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    return {};
}

WriteResult StagedFile::append(std::string_view bytes) {
    if (fd_ < 0) return {EBADF};
    const int error = writeAllOrError(fd_, bytes);
    if (error != 0) discard();
    return {error};
}

WriteResult StagedFile::sync() {
    if (fd_ < 0) return {EBADF};
    if (::fsync(fd_) == 0) return {};
    const int error = errno;
    discard();
    return {error};
}

WriteResult StagedFile::place(HeldFile* keep) {
    if (fd_ < 0) return {EBADF};
    int error = 0;
    if (!temp_.empty()) {
        const NamingStep step;
        if (::rename(temp_.c_str(), target_.c_str()) != 0) {
            error = errno;
            ::unlink(temp_.c_str());
        }
        forgetTemp(std::exchange(tempSlot_, -1));
        temp_.clear();
    } else {
        // A name not yet taken gets the file at once. Otherwise the file is named beside the
        // target and renamed over it straight away. That name lives only from the linkat to
        // the rename right after it: a handled signal waits for both (NamingStep), but a
        // kill -9 landing there, during the linkat or just after it, leaves that one name
        // behind, holding the whole new file. There is no call that links an unnamed file
        // over an existing name.
        error = targetExisted_ ? EEXIST : linkUnnamed(fd_, target_);
        for (int tries = 0; error == EEXIST && tries < kTempNameTries; ++tries) {
            const std::filesystem::path temp = tempName(folderOf(target_));
            const NamingStep step;
            if (step.ended()) {
                error = EINTR;
                break;
            }
            const int slot = rememberTemp(temp);
            if (slot < 0) {
                error = errno;
                break;
            }
            error = linkUnnamed(fd_, temp);  // EEXIST: the name is taken, another one
            if (error == 0 && ::rename(temp.c_str(), target_.c_str()) != 0) {
                error = errno;
                ::unlink(temp.c_str());
                forgetTemp(slot);
                break;
            }
            forgetTemp(slot);
        }
    }
    if (keep)
        *keep = HeldFile(std::exchange(fd_, -1));
    else
        ::close(std::exchange(fd_, -1));
    return {error};
}

WriteResult StagedFile::commit() {
    WriteResult result = sync();
    if (result.ok()) result = place();
    if (result.ok()) result = SyncFolder(folderOf(target_));
    return result;
}

void StagedFile::discard() {
    if (fd_ < 0) return;
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        forgetTemp(std::exchange(tempSlot_, -1));
        temp_.clear();
    }
    ::close(std::exchange(fd_, -1));
}

size_t DescriptorLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    return limit.rlim_cur == RLIM_INFINITY ? SIZE_MAX : static_cast<size_t>(limit.rlim_cur);
}

void ReserveDescriptors(size_t count) {
    count = std::min({count, DescriptorLimit() - 1, size_t{INT_MAX}});
    const int probe = ::open("/", O_PATH | O_CLOEXEC);
    if (probe < 0) return;
    // The lowest free descriptor from count up: the table grows to take it in.
    const int high = ::fcntl(probe, F_DUPFD_CLOEXEC, static_cast<int>(count));
    if (high >= 0) ::close(high);
    ::close(probe);
}

HeldFile::HeldFile(const std::filesystem::path& path, size_t mostBytes)
    : fd_(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)) {
    struct stat st {};
    if (fd_ >= 0 && mostBytes != SIZE_MAX &&
        (::fstat(fd_, &st) != 0 || static_cast<uint64_t>(st.st_size) > mostBytes))
        ::close(std::exchange(fd_, -1));
}

HeldFile::HeldFile(HeldFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

HeldFile::~HeldFile() {
    if (fd_ >= 0) ::close(fd_);
}

WriteResult SyncFolder(const std::filesystem::path& folder) { return FolderToSync(folder).sync(); }

int MakeFolders(const std::filesystem::path& folder) {
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) == 0)
        return folder.empty() || S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT) return errno;
    // "a/b/" names the folder "a/b": its parent is "a".
    const std::filesystem::path own = folder.has_filename() ? folder : folder.parent_path();
    const std::filesystem::path parent = own.parent_path();
    if (const int error = MakeFolders(parent)) return error;
    if (::mkdir(own.c_str(), 0777) != 0) {
        // Made meanwhile by another thread or program: as good as made here.
        if (errno == EEXIST && ::stat(own.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
        return errno;
    }
    return SyncFolder(parent.empty() ? "." : parent).error;
}

FolderToSync::FolderToSync(const std::filesystem::path& folder)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      openError_(fd_ < 0 ? errno : 0) {}

FolderToSync::~FolderToSync() {
    if (fd_ >= 0) ::close(fd_);
}

WriteResult FolderToSync::sync() const {
    if (fd_ < 0) return {openError_};
    // A file system that cannot sync a folder says EINVAL; its names are as durable as it
    // makes them.
    return {::fsync(fd_) == 0 || errno == EINVAL ? 0 : errno};
}

namespace {

// The cause texts that reads and writes share; empty for an errno without one.
std::string_view sharedCause(int error) {
    switch (error) {
        case kNotRegularFile:
            return "это не обычный файл";
        case EISDIR:
            return "это папка";
        case ENOENT:
            return "файл не найден";
        case ENOTDIR:
            return "часть пути не папка";
        case EACCES:
        case EPERM:
        case EROFS:
            return "нет прав на запись";
        case ENAMETOOLONG:
            return "слишком длинное имя";
        case ENOSPC:
        case EDQUOT:
            return "нет места на диске";
        case EFBIG:
            return "файл слишком большой";
        case ENOMEM:
            return kOutOfMemoryCause;
        case EIO:
            return "ошибка ввода-вывода";
        case ELOOP:
            return "слишком много ссылок";
        case EMFILE:
        case ENFILE:
            return "открыто слишком много файлов";
        case ETXTBSY:
        case EBUSY:
            return "файл занят";
        case ENXIO:
        case ENODEV:
            return "устройство недоступно";
        default:
            return {};
    }
}

}  // namespace

std::string WriteErrorCause(int error) {
    const std::string_view cause = sharedCause(error);
    if (!cause.empty()) return std::string(cause);
    return "ошибка записи (код " + std::to_string(error) + ")";
}

std::string CannotReadMessage(std::string_view file) {
    return "Не удалось прочитать файл " + std::string(file);
}

std::string ReadErrorCause(int error) {
    if (error == EACCES || error == EPERM || error == EROFS) return "нет прав на чтение";
    const std::string_view cause = sharedCause(error);
    if (!cause.empty()) return std::string(cause);
    return "ошибка чтения (код " + std::to_string(error) + ")";
}

std::string CannotReadMessage(std::string_view file, int error) {
    return CannotReadMessage(file) + ": " + ReadErrorCause(error);
}

std::string CannotWriteMessage(std::string_view file) {
    return "Не удалось записать файл " + std::string(file);
}

std::string CannotWriteMessage(std::string_view file, int error) {
    return CannotWriteMessage(file) + ": " + WriteErrorCause(error);
}

bool IsExistingFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

bool IsWriteProtected(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The mode bits first: the access test lets root write anything.
    if ((st.st_mode & 0222) == 0) return true;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

bool NamesNoRegularFile(const std::filesystem::path& path) {
    struct stat named {};
    return ::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode);
}

}  // namespace vantorel
