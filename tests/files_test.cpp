// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/memory.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using namespace std::string_literals;

// JoinLinesCrLf is the reference here: a text counts as joined exactly when joining leaves it
// unchanged, so each expected value is computed, not listed.
TEST(Files, IsJoinedCrLfAgreesWithJoinLinesCrLf) {
    // The s suffix keeps the NUL of the last text, which a plain C string would end at. "a\r\r\n"
    // is a near miss: its first CR is a lone break, so joining changes the text although it ends
    // in CR LF.
    for (const std::string& raw : {""s, "\r\n"s, "a\r\n"s, "a"s, "\n"s, "\r"s, "a\r\nb"s,
                                   "a\nb\r\n"s, "\n\r\n"s, "a\r\r\n"s, "a\0\r\n"s}) {
        EXPECT_EQ(IsJoinedCrLf(raw), JoinLinesCrLf(raw) == raw) << raw;
    }
    // Random texts of CR, LF and letters around the lengths where the blocks change, with
    // one odd byte put anywhere into an otherwise well-joined text.
    std::mt19937 rng(7);
    // The generator starts from a fixed seed, so the round number in a failure message is enough
    // to find the same text again.
    for (int round = 0; round < 3000; ++round) {
        std::string raw;
        const int lines = static_cast<int>(rng() % 40);
        // Lines hold 0 to 8 letters, so empty lines, and with them runs of CR LF, occur too.
        for (int i = 0; i < lines; ++i) raw += std::string(rng() % 9, 'x') + "\r\n";
        // Odd rounds only, and not for an empty text, where the modulo would divide by zero. In
        // "xx\r\n", an x put at index 2 leaves "xxx\n", a lone LF. The byte put in may equal the
        // one it replaces; the comparison holds either way, since the reference sees the same
        // text.
        if (round % 2 && !raw.empty()) raw[rng() % raw.size()] = "\r\nx"[rng() % 3];
        EXPECT_EQ(IsJoinedCrLf(raw), JoinLinesCrLf(raw) == raw) << round;
        // Without the rule for the last line: a text whose last line lacks its break.
        const std::string open = raw + "x";
        // The added x leaves the last line open, so if every other break is CR LF, joining adds
        // exactly one break: "xx\r\nx" becomes "xx\r\nx\r\n". If raw ends in a bare CR, the x
        // after it makes that a lone break and both sides are false.
        EXPECT_EQ(HasOnlyCrLfBreaks(open), JoinLinesCrLf(open) == open + "\r\n") << round;
    }
}

TEST(Files, JoinLinesCrLfOnLongTextsOfEveryLineEnd) {
    std::string raw, joined;
    for (int i = 0; i < 100000; ++i) {
        const std::string line = "line " + std::to_string(i);
        // The three line ends take turns. Each is followed by the "l" of the next line, so a lone
        // CR never meets an LF and turns into a pair by accident.
        raw += line + (i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r" : "\r\n");
        joined += line + "\r\n";
    }
    EXPECT_EQ(JoinLinesCrLf(raw), joined);
    // Many of one line end and few of the other.
    EXPECT_EQ(JoinLinesCrLf(std::string(50000, '\r') + "a\n"), [] {
        std::string s;
        for (int i = 0; i < 50000; ++i) s += "\r\n";
        return s + "a\r\n";
    }());
}

TEST(Files, ReadFileBytesReadsLargeAndEmptyFilesWhole) {
    test::TempDir dir;
    std::string big;
    // Just over 9 MiB, with a NUL after every number: reading that stopped at a NUL, or after one
    // short read, would give fewer bytes.
    for (int i = 0; big.size() < (9u << 20); ++i) big += std::to_string(i) + '\0';
    test::WriteBytes(dir / "big", big);
    test::WriteBytes(dir / "empty", "");
    const ReadResult r = ReadFileBytes(dir / "big");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.bytes, big);
    const ReadResult e = ReadFileBytes(dir / "empty");
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(e.bytes, "");
}

TEST(Files, ReadFileBytesReadsRegularFilesOnly) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    test::WriteBytes(dir / "real.txt", "text");
    fs::create_symlink(dir / "real.txt", dir / "link.txt");
    // A relative target is resolved from the folder of the link, so this leads to link.txt beside
    // it and from there to real.txt.
    fs::create_symlink("link.txt", dir / "chain.txt");
    const test::UnwrittenFifo fifo(dir / "fifo.txt");
    fs::create_symlink(fifo.path(), dir / "to-fifo.txt");
    // This device never comes to an end, so a reader that did not check the file type would go on
    // until memory ran out.
    fs::create_symlink("/dev/zero", dir / "zero.txt");
    fs::create_symlink(dir / "none", dir / "dangling.txt");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "folder", dir / "to-folder");
    struct Row {
        fs::path name;
        ReadStatus status;
        int error;
        const char* bytes;
    };
    // The error is expected along with the status. For real.txt/x the system's own code is
    // ENOTDIR, as the path goes through a regular file, but the reader has to report it as a
    // missing file with ENOENT.
    const Row rows[] = {
        {dir / "real.txt", ReadStatus::Ok, 0, "text"},
        {dir / "link.txt", ReadStatus::Ok, 0, "text"},
        {dir / "chain.txt", ReadStatus::Ok, 0, "text"},
        // Neither waited on nor read from: a FIFO, a device and links to them.
        {fifo.path(), ReadStatus::Unreadable, kNotRegularFile, ""},
        {dir / "to-fifo.txt", ReadStatus::Unreadable, kNotRegularFile, ""},
        {dir / "zero.txt", ReadStatus::Unreadable, kNotRegularFile, ""},
        {"/dev/zero", ReadStatus::Unreadable, kNotRegularFile, ""},
        {"/dev/null", ReadStatus::Unreadable, kNotRegularFile, ""},
        {dir / "none", ReadStatus::Missing, ENOENT, ""},
        {dir / "dangling.txt", ReadStatus::Missing, ENOENT, ""},
        {dir / "real.txt" / "x", ReadStatus::Missing, ENOENT, ""},
        {dir / "folder", ReadStatus::IsDirectory, EISDIR, ""},
        {dir / "to-folder", ReadStatus::IsDirectory, EISDIR, ""},
    };
    for (const auto& r : rows) {
        // Both functions have the same type, so one loop runs them, and comparing the pointer
        // below tells which one is running. Only ReadTextFile ends the last line: "text" comes
        // back as "text\r\n", while the rows that fail stay empty in both.
        for (const auto read : {ReadFileBytes, ReadTextFile}) {
            const ReadResult result = read(r.name);
            EXPECT_EQ(result.status, r.status) << r.name;
            EXPECT_EQ(result.error, r.error) << r.name;
            EXPECT_EQ(result.bytes, read == ReadTextFile && *r.bytes ? r.bytes + "\r\n"s : r.bytes)
                << r.name;
        }
    }
    EXPECT_FALSE(fifo.waited());

    // A FIFO that has a writer is not read from either: what was written stays in it.
    const int reader = ::open(fifo.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // This open would block if the FIFO had no reader. The descriptor opened before it is that
    // reader, and O_NONBLOCK let it open without waiting for a writer in turn.
    const int writer = ::open(fifo.path().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "kept", 4), 4);
    EXPECT_EQ(ReadFileBytes(fifo.path()).error, kNotRegularFile);
    char left[8] = {};
    // Had ReadFileBytes taken the bytes, this read would fail at once with EAGAIN and not hang,
    // because the descriptor is non-blocking. The zeroed buffer is longer than the four bytes,
    // which ends the string for the comparison below.
    EXPECT_EQ(::read(reader, left, sizeof left), 4);
    EXPECT_STREQ(left, "kept");
    ::close(writer);
    ::close(reader);

    // Root may read a file whatever its mode, so EACCES can be expected of other users only.
    if (::geteuid() != 0) {
        fs::permissions(dir / "real.txt", fs::perms::none);
        const ReadResult locked = ReadFileBytes(dir / "real.txt");
        EXPECT_EQ(locked.status, ReadStatus::Unreadable);
        EXPECT_EQ(locked.error, EACCES);
    }
}

TEST(Files, ReadFileBytesRefusesAFileLargerThanTheMemoryForInput) {
    test::TempDir dir;
    // The limit is a quarter of what is available, at least 64 MiB.
    const auto file = dir / "huge.txt";
    // Checked first, because a file within the limit would be read whole and the refusals below
    // would prove nothing.
    ASSERT_GT(test::MakeMemorySizedFile(file), MemoryForInput());
    for (const auto read : {ReadFileBytes, ReadTextFile}) {
        const ReadResult result = read(file);
        EXPECT_EQ(result.status, ReadStatus::Unreadable);
        EXPECT_EQ(result.error, ENOMEM);
        EXPECT_TRUE(result.bytes.empty());
    }
    EXPECT_EQ(CannotReadMessage("huge.txt", ENOMEM),
              "Не удалось прочитать файл huge.txt: не хватает памяти");
}

TEST(Files, ThreadsUnderAnAddressSpaceLimitLeaveHalfOfItForTheWork) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &saved), 0);
    if (saved.rlim_cur != RLIM_INFINITY) GTEST_SKIP() << "the tests run under ulimit -v";
    // With no limit on the address space, the number asked for comes back unchanged.
    EXPECT_EQ(ThreadsThatFit(256), 256u);
    // 1 GiB more than the process takes: half of it for threads of 8 MiB stacks and 64 MiB
    // heaps, so 7 at most, and at least one.
    size_t taken = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) taken = std::stoul(line.substr(7)) * 1024;
    ASSERT_GT(taken, 0u);
    // Only the soft limit is lowered. The hard one keeps its value, so the process can raise the
    // soft limit again without privileges.
    rlimit tight = saved;
    // RLIMIT_AS counts what is mapped already, so the room has to be added to the present size.
    // Half of 1 GiB is 512 MiB, and 512 / (8 + 64) gives 7 whole threads.
    tight.rlim_cur = taken + (size_t{1} << 30);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    // The result is kept and the old limit put back before anything is checked, so that the checks
    // and later tests do not run short of address space.
    const size_t fit = ThreadsThatFit(256);
    ::setrlimit(RLIMIT_AS, &saved);
    EXPECT_GE(fit, 1u);
    EXPECT_LE(fit, 7u);
}

// Writes pieces through a BufferedWriter of the given capacity into a file and reads it back.
std::string throughWriter(const test::TempDir& dir, size_t capacity,
                          const std::vector<std::string>& pieces) {
    const auto file = dir / ("out" + std::to_string(capacity));
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    // The writer works on a descriptor that this function opened and closes itself. The close must
    // come after finish(), which sends out what is still in the buffer.
    BufferedWriter out(fd, capacity);
    for (const std::string& p : pieces) out.put(p);
    EXPECT_TRUE(out.finish());
    ::close(fd);
    return test::ReadBytes(file);
}

TEST(Files, BufferedWriterWritesEveryPieceInOrder) {
    test::TempDir dir;
    // Pieces just under, at and over the buffer's size, empty ones, and many small ones
    // that fill it up across its edge; several buffer sizes.
    for (const size_t capacity : {size_t{1}, size_t{2}, size_t{7}, size_t{64}}) {
        std::vector<std::string> pieces;
        std::string whole;
        std::mt19937 rng(static_cast<unsigned>(capacity));
        // For a capacity of 7 these are 0, 1, 6, 7, 8 and 23 bytes. For a capacity of 1 the third
        // is 0 again, never negative.
        const size_t sizes[] = {0, 1, capacity - 1, capacity, capacity + 1, 3 * capacity + 2};
        for (int i = 0; i < 400; ++i) {
            // Every third piece takes one of the edge sizes, the others any length up to twice the
            // buffer, so the fill level at which an edge size arrives keeps changing.
            const size_t n = i % 3 == 0 ? sizes[rng() % 6] : rng() % (2 * capacity + 1);
            std::string piece;
            for (size_t k = 0; k < n; ++k) piece += static_cast<char>(rng());
            whole += piece;
            pieces.push_back(std::move(piece));
        }
        EXPECT_EQ(throughWriter(dir, capacity, pieces), whole) << capacity;
    }
    // With no piece at all finish() still succeeds and the file is empty.
    EXPECT_EQ(throughWriter(dir, 16, {}), "");
}

TEST(Files, BufferedWriterReportsAWriteThatFails) {
    // A descriptor opened for reading takes nothing: the failure shows at the first write,
    // whether that comes with a large piece or only at the end.
    test::TempDir dir;
    test::WriteBytes(dir / "in", "x");
    // With a buffer of 10, the 3 bytes and "more" make 7 and stay in it, so the failure can only
    // come from finish(). The 100 bytes do not fit and fail in put(); finish() must still report
    // that after a later put().
    for (const size_t piece : {size_t{3}, size_t{100}}) {
        const int fd = ::open((dir / "in").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        BufferedWriter out(fd, 10);
        out.put(std::string(piece, 'a'));
        out.put("more");
        EXPECT_FALSE(out.finish()) << piece;
        ::close(fd);
    }
    EXPECT_FALSE(WriteAll(-1, "x"));
    // With nothing to write even an invalid descriptor is no failure.
    EXPECT_TRUE(WriteAll(-1, ""));
}

namespace fs = std::filesystem;

// The names in a folder, sorted: what a write left there.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    // A directory is listed in no particular order, so the names are sorted before they can be
    // compared with a fixed list. A temporary file left by a write would show up here as an extra
    // name.
    std::sort(names.begin(), names.end());
    return names;
}

struct stat statOf(const fs::path& file) {
    // lstat describes a link itself and does not follow it. The word struct is needed because a
    // function named stat exists as well.
    struct stat st {};
    EXPECT_EQ(::lstat(file.c_str(), &st), 0) << file;
    return st;
}

TEST(WriteFile, ReplacesAFileByANewOneWithTheOldMode) {
    test::TempDir dir;
    const fs::path page = dir / "page.htm";
    // 0444 is among them because a rename needs write permission on the folder, not on the file it
    // replaces.
    for (const mode_t mode : {0640u, 0600u, 0444u, 0755u, 0604u}) {
        test::WriteBytes(page, "old page, longer than the new one");
        ASSERT_EQ(::chmod(page.c_str(), mode), 0);
        // Taken before the write. The old and the new file exist side by side until the rename, so
        // their inode numbers cannot be equal by chance.
        const ino_t old = statOf(page).st_ino;
        ASSERT_TRUE(WriteFile(page, "new").ok()) << std::oct << mode;
        EXPECT_EQ(test::ReadBytes(page), "new");
        const struct stat st = statOf(page);
        // The mask drops the file type and keeps the permissions together with the setuid, setgid
        // and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
        // A new file renamed into place, not the old one written over.
        EXPECT_NE(st.st_ino, old) << std::oct << mode;
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"page.htm"});
    }
    // A new file gets the mode open gives, 0666 less the umask.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteFile(dir / "new.htm", "x").ok());
    ::umask(mask);
    // 0666 less 022 is 0644. The umask belongs to the whole process, which is why it is put back
    // as soon as the file is made.
    EXPECT_EQ(statOf(dir / "new.htm").st_mode & 07777, 0644u);
}

// The mode a write gives a file it makes, whatever the umask lets through; one it replaces
// keeps its own, private or not.
TEST(WriteFile, NewFilesGetTheModeAskedForAndOldOnesKeepTheirs) {
    const struct {
        NewFileMode mode;
        mode_t umask;
        mode_t old;  // the mode of the file there before, 0 for none
        mode_t expected;
    } rows[] = {
        {NewFileMode::Shared, 022, 0, 0644},     {NewFileMode::Shared, 0, 0, 0666},
        {NewFileMode::Shared, 077, 0, 0600},     {NewFileMode::Private, 022, 0, 0600},
        {NewFileMode::Private, 0, 0, 0600},      {NewFileMode::Private, 027, 0, 0600},
        {NewFileMode::Private, 022, 0644, 0644}, {NewFileMode::Private, 022, 0640, 0640},
        {NewFileMode::Shared, 077, 0604, 0604},
    };
    for (const auto& r : rows) {
        test::TempDir dir;
        const fs::path file = dir / "file";
        if (r.old != 0) {
            test::WriteBytes(file, "old");
            ASSERT_EQ(::chmod(file.c_str(), r.old), 0);
        }
        const mode_t mask = ::umask(r.umask);
        const WriteResult written = WriteFile(file, "new", NonRegularTarget::Refuse, r.mode);
        StagedFile staged;
        WriteResult placed = staged.stage(dir / "staged", "new", r.mode);
        ::umask(mask);
        // A staged file is made when staged, with the umask of that moment.
        if (placed.ok()) placed = staged.commit();
        const std::string row = "mode " + std::to_string(static_cast<int>(r.mode)) + ", umask 0" +
                                std::to_string(r.umask) + ", old 0" + std::to_string(r.old);
        ASSERT_TRUE(written.ok()) << row;
        ASSERT_TRUE(placed.ok()) << row;
        EXPECT_EQ(test::ReadBytes(file), "new") << row;
        EXPECT_EQ(statOf(file).st_mode & 07777, r.expected) << row;
        if (r.old == 0) {
            EXPECT_EQ(statOf(dir / "staged").st_mode & 07777, r.expected) << row;
        }
    }
}

// The one rule of a file not to be written over, which the batch and -o share: no write bit
// at all (root included), or none this process has.
TEST(WriteFile, IsWriteProtected) {
    test::TempDir dir;
    const struct {
        const char* name;
        bool made;
        mode_t mode;
        bool forRoot, forOwner;  // protected for root, for the file's owner
    } rows[] = {
        {"ro", true, 0444, true, true},
        {"owner-read", true, 0400, true, true},
        {"none", true, 0000, true, true},
        {"rw", true, 0644, false, false},
        {"write-only", true, 0200, false, false},
        // The group may write, the owner may not: root writes it.
        {"group-write", true, 0464, false, true},
        {"missing", false, 0, false, false},
    };
    for (const auto& r : rows) {
        if (!r.made) continue;
        test::WriteBytes(dir / r.name, "x");
        ASSERT_EQ(::chmod((dir / r.name).c_str(), r.mode), 0);
    }
    for (const auto& r : rows)
        EXPECT_EQ(IsWriteProtected(dir / r.name), ::geteuid() == 0 ? r.forRoot : r.forOwner)
            << r.name;
    fs::create_symlink("ro", dir / "link-to-ro");
    fs::create_symlink("rw", dir / "link-to-rw");
    fs::create_directory(dir / "folder");
    EXPECT_TRUE(IsWriteProtected(dir / "link-to-ro"));
    EXPECT_FALSE(IsWriteProtected(dir / "link-to-rw"));
    // Only a regular file: a folder is never written as a file anyway, a device is written into.
    EXPECT_FALSE(IsWriteProtected(dir / "folder"));
    EXPECT_FALSE(IsWriteProtected("/dev/null"));

    // Another user's file that its mode lets only that user write: this process may replace it
    // by renaming a new file over it, but is not to.
    if (::geteuid() == 0) {
        test::WriteBytes(dir / "theirs", "x");
        ASSERT_EQ(::chmod((dir / "theirs").c_str(), 0644), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(255);
            ::_exit(IsWriteProtected(dir / "theirs") ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 255) << "could not become nobody";
        EXPECT_EQ(WEXITSTATUS(status), 1);
    }
}

TEST(WriteFile, KeepsTheOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    test::TempDir dir;
    const fs::path page = dir / "page.htm";
    test::WriteBytes(page, "old");
    ASSERT_EQ(::chown(page.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(WriteFile(page, "new").ok());
    // The new file is created by root and would stay root's unless the write handed it over to the
    // old owner.
    EXPECT_EQ(statOf(page).st_uid, 65534u);
    EXPECT_EQ(statOf(page).st_gid, 65534u);
}

TEST(WriteFile, WritesTheFileAtTheEndOfItsLinks) {
    test::TempDir dir;
    fs::create_directory(dir / "sub");
    fs::create_symlink("real.htm", dir / "link");        // relative, beside it
    fs::create_symlink(dir / "link", dir / "chain");     // absolute, to a link
    // The longest way of the test: sub/up leads to chain, chain to link, and link to real.htm,
    // each relative target being taken from the folder of its own link.
    fs::create_symlink("../chain", dir / "sub" / "up");  // relative, from a subfolder
    fs::create_symlink("made.htm", dir / "dangling");    // to no file yet
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    const struct {
        const char* name;
        const char* written;  // the file that gets the bytes
        int error;
    } rows[] = {
        {"link", "real.htm", 0},     {"chain", "real.htm", 0},  {"sub/up", "real.htm", 0},
        {"dangling", "made.htm", 0}, {"loop1", nullptr, ELOOP},
    };
    for (const auto& r : rows) {
        // Set back for every row, so that the bytes left by the row before cannot pass for this
        // one's.
        test::WriteBytes(dir / "real.htm", "old");
        const WriteResult result = WriteFile(dir / r.name, std::string("via ") + r.name);
        EXPECT_EQ(result.error, r.error) << r.name;
        // Renaming onto the name that was given would put a regular file in place of the link.
        EXPECT_TRUE(fs::is_symlink(dir / r.name)) << r.name;
        if (r.written) {
            EXPECT_EQ(test::ReadBytes(dir / r.written), std::string("via ") + r.name);
        }
    }
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"chain", "dangling", "link", "loop1", "loop2", "made.htm",
                                        "real.htm", "sub"}));
}

TEST(WriteFile, WritesIntoDevicesAndPipesOnlyWhenAllowed) {
    test::TempDir dir;
    const fs::path fifo = dir / "fifo.htm";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path device = dir / "null.htm";
    // Making a device node takes privileges. Without them the device's checks are left out and the
    // rest of the test still runs.
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    // A link in /proc stands for an open file, as /dev/stdout does: it is written into.
    const fs::path procLink = "/proc/self/fd/" + std::to_string(pipeFds[1]);
    // The text of such a /proc link is no path that could be opened by name, so following links by
    // their text has to stop there. This link adds one ordinary step before it.
    fs::create_symlink(procLink, dir / "stdout.htm");

    std::vector<fs::path> names = {fifo, procLink, dir / "stdout.htm"};
    if (haveDevice) names.push_back(device);
    for (const fs::path& name : names) {
        // Refused: never opened, so the FIFO without a reader does not block.
        EXPECT_EQ(WriteFile(name, "x").error, kNotRegularFile) << name;
    }
    const std::string page(3 << 20, 'p');  // more than a pipe holds at once
    std::string received;
    // The reader needs a thread of its own: opening a FIFO for writing waits for a reader, and a
    // page of 3 MiB gets through only while someone empties the pipe. The loop ends when read
    // returns 0, once the writing end is closed.
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[1 << 16];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<size_t>(n));
        ::close(fd);
    });
    // An EXPECT, not an ASSERT: returning here would destroy a thread that was not joined, which
    // ends the whole program.
    EXPECT_TRUE(WriteFile(fifo, page, NonRegularTarget::WriteInto).ok());
    // received belongs to the thread until this join and may be looked at only after it.
    reader.join();
    EXPECT_EQ(received.size(), page.size());
    // Compared as a bool, so that a failure does not print two texts of 3 MiB.
    EXPECT_EQ(received == page, true);
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);

    for (const fs::path& name : {procLink, dir / "stdout.htm"}) {
        // An ASSERT, because after a failed write the pipe would be empty and the read below would
        // wait forever. Five bytes fit into the pipe, so no second thread is needed.
        ASSERT_TRUE(WriteFile(name, "piped", NonRegularTarget::WriteInto).ok()) << name;
        char buffer[8] = {};
        EXPECT_EQ(::read(pipeFds[0], buffer, sizeof buffer), 5);
        EXPECT_EQ(std::string(buffer), "piped");
    }
    EXPECT_TRUE(fs::is_symlink(dir / "stdout.htm"));
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);

    if (haveDevice) {
        EXPECT_TRUE(WriteFile(device, page, NonRegularTarget::WriteInto).ok());
        EXPECT_EQ(fs::symlink_status(device).type(), fs::file_type::character);
    }
    // A folder is never written, whatever the caller allows.
    EXPECT_EQ(WriteFile(dir.path(), "x", NonRegularTarget::WriteInto).error, EISDIR);
    // fifo.htm and stdout.htm, and null.htm where it could be made; a temporary file would raise
    // the count.
    const size_t expected = haveDevice ? 3 : 2;
    EXPECT_EQ(namesIn(dir.path()).size(), expected);
}

TEST(WriteFile, SaysWhyAWriteFailedAndLeavesNothingBehind) {
    test::TempDir dir;
    fs::create_directory(dir / "folder");
    test::WriteBytes(dir / "file", "x");
    const struct {
        std::string name;
        int error;
    } rows[] = {
        {"folder", EISDIR},
        {"no/such.htm", ENOENT},
        {"file/page.htm", ENOTDIR},
        {std::string(256, 'n'), ENAMETOOLONG},
    };
    // A path through a regular file gives ENOTDIR here, while reading such a path counts as a
    // missing file. The name of 256 bytes is one over the usual limit of 255.
    for (const auto& r : rows) EXPECT_EQ(WriteFile(dir / r.name, "x").error, r.error) << r.name;
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"file", "folder"}));
    EXPECT_EQ(test::ReadBytes(dir / "file"), "x");
}

TEST(WriteFile, AReadOnlyFolderRefusesTheWrite) {
    test::TempDir dir;
    const fs::path folder = dir / "ro";
    fs::create_directory(folder);
    test::WriteBytes(folder / "page.htm", "old");
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    int error = 0;
    if (::geteuid() != 0) {
        error = WriteFile(folder / "page.htm", "new").error;
    } else {
        // Permissions do not stop root: the write is made by a child as nobody.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        // Giving up root cannot be undone, so a child does it and the tests go on as root.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The order matters: once the user is changed, the process may no longer change its
            // groups.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(255);
            ::_exit(WriteFile(folder / "page.htm", "new").error & 0xff);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // The child hands over its error number as the exit status, which has 8 bits; 255 is kept
        // for a child that could not change its user.
        ASSERT_NE(WEXITSTATUS(status), 255) << "could not become nobody";
        error = WEXITSTATUS(status);
    }
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(CannotWriteMessage("ro/page.htm", error),
              "Не удалось записать файл ro/page.htm: нет прав на запись");
    EXPECT_EQ(test::ReadBytes(folder / "page.htm"), "old");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"page.htm"});
}

// MakeFolders makes what is missing of a path with the umask's mode, takes a folder that is
// there, and refuses a path through a file, making nothing.
TEST(Files, MakeFoldersMakesWhatIsMissing) {
    test::TempDir dir;
    test::WriteBytes(dir / "file", "x");
    const mode_t mask = ::umask(027);
    const struct {
        const char* path;
        int error;
    } rows[] = {
        {"a/b/c", 0}, {"a/b/c", 0}, {"a/b/d/", 0}, {".", 0}, {"file", ENOTDIR}, {"file/e", ENOTDIR},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(MakeFolders(dir / r.path), r.error) << r.path;
        EXPECT_EQ(std::filesystem::is_directory(dir / r.path), r.error == 0) << r.path;
    }
    ::umask(mask);
    for (const char* made : {"a", "a/b", "a/b/c", "a/b/d"}) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / made).c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 07777, 0750u) << made;
    }
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a", "file"}));
}

TEST(WriteFile, NamesUpToTheFileSystemsLimit) {
    test::TempDir dir;
    std::string name;
    // The letter takes two bytes in UTF-8, so 127 of them and the x make 255. A temporary name
    // made by adding to this one would be too long.
    for (int i = 0; i < 127; ++i) name += "ж";
    name += "x";
    ASSERT_EQ(name.size(), 255u);
    ASSERT_TRUE(WriteFile(dir / name, "first").ok());
    ASSERT_TRUE(WriteFile(dir / name, "second").ok());  // replacing it takes a second name
    EXPECT_EQ(test::ReadBytes(dir / name), "second");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});
}

TEST(WriteFile, CausesAreShortRussianTexts) {
    const struct {
        int error;
        const char* cause;
    } rows[] = {
        {EISDIR, "это папка"},
        {ENOENT, "файл не найден"},
        {EACCES, "нет прав на запись"},
        {EPERM, "нет прав на запись"},
        {EROFS, "нет прав на запись"},
        {ENAMETOOLONG, "слишком длинное имя"},
        {ENOSPC, "нет места на диске"},
        {EDQUOT, "нет места на диске"},
        {ENOMEM, "не хватает памяти"},
        {EIO, "ошибка ввода-вывода"},
        {kNotRegularFile, "это не обычный файл"},
    };
    for (const auto& r : rows) EXPECT_EQ(WriteErrorCause(r.error), r.cause) << r.error;
    // A code without a text of its own is given by number, taken from the constant because its
    // value differs between systems.
    EXPECT_EQ(WriteErrorCause(ETIMEDOUT), "ошибка записи (код " + std::to_string(ETIMEDOUT) + ")");
    // Without an error code the message ends after the name, with no colon and no cause.
    EXPECT_EQ(CannotWriteMessage("a.htm"), "Не удалось записать файл a.htm");
    EXPECT_EQ(CannotWriteMessage("a.htm", ENOSPC),
              "Не удалось записать файл a.htm: нет места на диске");
}

}  // namespace
}  // namespace vantorel
