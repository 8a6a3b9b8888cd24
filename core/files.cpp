#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "core/big_buffer.h"
#include "core/cp1251.h"

namespace vantorel {
namespace {

mode_t defaultFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

}  // namespace

ReadResult ReadFileBytes(const std::filesystem::path& path) {
    ReadResult result;
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(st)) {
        result.status = ReadStatus::Missing;
        return result;
    }
    if (std::filesystem::is_directory(st)) {
        result.status = ReadStatus::IsDirectory;
        return result;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.status = ReadStatus::Unreadable;
        return result;
    }
    // A regular file is read straight into a buffer of its size; anything else grows as it
    // comes. One byte more than the size lets the read that sees the end need no growth.
    struct stat sb {};
    const size_t expected = ::fstat(fd, &sb) == 0 && S_ISREG(sb.st_mode) && sb.st_size > 0
                                ? static_cast<size_t>(sb.st_size)
                                : 0;
    std::string& bytes = result.bytes;
    bytes.reserve(expected + 1);
    AdviseHugePages(bytes);
    size_t used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(used < expected ? expected + 1
                                         : used + std::max<size_t>(used / 2, size_t{1} << 16));
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            bytes.clear();
            result.status = ReadStatus::Unreadable;
            return result;
        }
        used += static_cast<size_t>(n);
    }
    bytes.resize(used);
    ::close(fd);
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
    ReadResult result = ReadFileBytes(path);
    if (result.ok()) result.bytes = JoinLinesCrLf(result.bytes);
    return result;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    const std::optional<StagedFile> staged = StageFile(path, bytes);
    return staged && CommitStagedFile(*staged);
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // an error, or a descriptor that takes nothing more
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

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

std::optional<StagedFile> StageFile(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::nullopt;
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string tmpl = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return std::nullopt;
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : defaultFileMode();
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes);
    // Start writing the bytes out now, so that the commit's sync finds them on disk.
    if (ok) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ok = (::close(fd) == 0) && ok;
    if (ok) return StagedFile{tmpl, path};
    ::unlink(tmpl.c_str());
    return std::nullopt;
}

bool SyncStagedFile(const StagedFile& staged) {
    const int fd = ::open(staged.temp.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    if (!ok) ::unlink(staged.temp.c_str());
    return ok;
}

bool PlaceStagedFile(const StagedFile& staged) {
    if (std::rename(staged.temp.c_str(), staged.target.c_str()) == 0) return true;
    ::unlink(staged.temp.c_str());
    return false;
}

bool CommitStagedFile(const StagedFile& staged) {
    return SyncStagedFile(staged) && PlaceStagedFile(staged);
}

void DiscardStagedFile(const StagedFile& staged) { ::unlink(staged.temp.c_str()); }

std::string CannotReadMessage(std::string_view file) {
    return "Не удалось прочитать файл " + std::string(file);
}

std::string CannotWriteMessage(std::string_view file) {
    return "Не удалось записать файл " + std::string(file);
}

bool IsExistingFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

std::filesystem::path PathFromCp1251(std::string_view text) {
    return std::filesystem::path(Cp1251ToUtf8(text));
}

std::string PathToCp1251(const std::filesystem::path& path) { return Utf8ToCp1251(path.string()); }

}  // namespace vantorel
