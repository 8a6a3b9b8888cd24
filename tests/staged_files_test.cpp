// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/files.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// The names in a folder other than the ones a test made itself: temporary files left behind.
size_t leftovers(const fs::path& folder) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with(".")) ++n;
    return n;
}

size_t entries(const fs::path& folder) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(StagedFiles, StagedBytesReachTheTargetOnlyWhenPlaced) {
    test::TempDir dir;
    const fs::path page = dir / "page.htm";
    test::WriteBytes(page, "old");
    ASSERT_EQ(::chmod(page.c_str(), 0640), 0);

    StagedFile staged;
    ASSERT_TRUE(staged.stage(page, "new page").ok());
    EXPECT_TRUE(staged.staged());
    EXPECT_EQ(staged.target(), page);
    EXPECT_EQ(staged.folder(), dir.path());
    EXPECT_EQ(test::ReadBytes(page), "old");  // not yet in place
    ASSERT_TRUE(staged.sync().ok());
    EXPECT_EQ(test::ReadBytes(page), "old");
    ASSERT_TRUE(staged.place().ok());
    EXPECT_FALSE(staged.staged());
    ASSERT_TRUE(SyncFolder(staged.folder()).ok());
    EXPECT_EQ(test::ReadBytes(page), "new page");
    struct stat st {};
    ASSERT_EQ(::stat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);  // the old file's mode is kept
    EXPECT_EQ(entries(dir.path()), 1u);

    // Discarded, by discard() or by the destructor: the old file stays.
    ASSERT_TRUE(staged.stage(page, "discarded").ok());
    staged.discard();
    EXPECT_FALSE(staged.staged());
    {
        StagedFile dropped;
        ASSERT_TRUE(dropped.stage(page, "dropped").ok());
    }
    EXPECT_EQ(test::ReadBytes(page), "new page");
    EXPECT_EQ(entries(dir.path()), 1u);

    // Moved, the staged file goes with its new owner.
    StagedFile first;
    ASSERT_TRUE(first.stage(dir / "moved.htm", "moved").ok());
    StagedFile second(std::move(first));
    EXPECT_FALSE(first.staged());
    ASSERT_TRUE(second.staged());
    first = std::move(second);
    ASSERT_TRUE(first.sync().ok() && first.place().ok());
    EXPECT_EQ(test::ReadBytes(dir / "moved.htm"), "moved");
    EXPECT_EQ(entries(dir.path()), 2u);
}

// What this process holds open in folder, as /proc/self/fd names it.
std::vector<std::string> heldIn(const fs::path& folder) {
    std::vector<std::string> held;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string name = fs::read_symlink(e.path(), ec).string();
        if (name.starts_with(folder.string() + "/"))
            held.push_back(name.substr(folder.string().size() + 1));
    }
    std::sort(held.begin(), held.end());
    return held;
}

TEST(StagedFiles, HeldFilesKeepTheReplacedPageAndThePlacedOneUntilLetGo) {
    test::TempDir dir;
    const fs::path page = dir / "page.htm";
    test::WriteBytes(page, "old");
    HeldFile old(page);
    HeldFile placed;
    {
        StagedFile staged;
        ASSERT_TRUE(staged.stage(page, "new page").ok());
        ASSERT_TRUE(staged.place(&placed).ok());
        EXPECT_FALSE(staged.staged());
    }
    EXPECT_EQ(test::ReadBytes(page), "new page");
    EXPECT_EQ(entries(dir.path()), 1u);
    // The old page is gone from the folder but still held, and so is the new one.
    const std::vector<std::string> held = heldIn(dir.path());
    ASSERT_EQ(held.size(), 2u);
    EXPECT_NE(std::find(held.begin(), held.end(), "page.htm (deleted)"), held.end());
    old = HeldFile();
    placed = HeldFile();
    EXPECT_TRUE(heldIn(dir.path()).empty());
    // Nothing there, nothing held.
    HeldFile none(dir / "missing.htm");
    EXPECT_TRUE(heldIn(dir.path()).empty());
    // A file longer than the most asked for is not held either.
    HeldFile large(page, 3);
    EXPECT_TRUE(heldIn(dir.path()).empty());
    HeldFile small(page, 8);
    EXPECT_EQ(heldIn(dir.path()).size(), 1u);
}

TEST(StagedFiles, ReservingDescriptorsGrowsTheTableAndLeavesNothingOpen) {
    // FDSize in /proc/self/status is the size of the table of descriptors.
    const auto tableAndOpen = [] {
        std::ifstream status("/proc/self/status");
        size_t table = 0;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("FDSize:", 0) == 0) table = std::stoul(line.substr(7));
        const auto open = std::distance(fs::directory_iterator("/proc/self/fd"), {});
        return std::pair(table, open);
    };
    const auto [tableBefore, openBefore] = tableAndOpen();
    const size_t wanted = std::max<size_t>(tableBefore, 64) * 4;
    if (DescriptorLimit() <= wanted) GTEST_SKIP() << "a limit of open files below " << wanted;
    ReserveDescriptors(wanted);
    const auto [table, open] = tableAndOpen();
    EXPECT_GT(table, wanted);
    EXPECT_EQ(open, openBefore);
}

TEST(StagedFiles, WrittenInPieces) {
    test::TempDir dir;
    const fs::path page = dir / "page.htm";
    test::WriteBytes(page, "old");
    StagedFile staged;
    ASSERT_TRUE(staged.stage(page, "").ok());
    for (const char* piece : {"first ", "", "second ", "third"})
        ASSERT_TRUE(staged.append(piece).ok()) << piece;
    EXPECT_EQ(test::ReadBytes(page), "old");
    ASSERT_TRUE(staged.sync().ok() && staged.place().ok());
    EXPECT_EQ(test::ReadBytes(page), "first second third");
    EXPECT_EQ(staged.append("late").error, EBADF);  // placed: nothing staged any more

    // A piece the file system refuses discards the file; the old one stays.
    ASSERT_TRUE(staged.stage(page, "begun ").ok());
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    rlimit small = oldLimit;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const WriteResult tooLong = staged.append("more than the limit allows");
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(tooLong.error, EFBIG);
    EXPECT_FALSE(staged.staged());
    EXPECT_EQ(test::ReadBytes(page), "first second third");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(StagedFiles, PagesForOneNamePlacedInTurnLeaveTheLast) {
    // Both staged while the name is free: the second finds it taken when placed, and
    // replaces the first.
    test::TempDir dir;
    StagedFile a, b;
    ASSERT_TRUE(a.stage(dir / "same.htm", "first").ok());
    ASSERT_TRUE(b.stage(dir / "same.htm", "second").ok());
    ASSERT_TRUE(a.sync().ok() && b.sync().ok());
    ASSERT_TRUE(a.place().ok());
    EXPECT_EQ(test::ReadBytes(dir / "same.htm"), "first");
    ASSERT_TRUE(b.place().ok());
    EXPECT_EQ(test::ReadBytes(dir / "same.htm"), "second");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(StagedFiles, FailuresSayWhyAndLeaveNothingBehind) {
    test::TempDir dir;
    fs::create_directory(dir / "folder.htm");
    test::WriteBytes(dir / "file", "x");
    ASSERT_EQ(::mkfifo((dir / "pipe.htm").c_str(), 0600), 0);
    const struct {
        const char* name;
        int error;
    } rows[] = {
        {"folder.htm", EISDIR},
        {"no/such.htm", ENOENT},
        {"file/page.htm", ENOTDIR},
        {"pipe.htm", kNotRegularFile},
    };
    for (const auto& r : rows) {
        StagedFile staged;
        EXPECT_EQ(staged.stage(dir / r.name, "x").error, r.error) << r.name;
        EXPECT_FALSE(staged.staged()) << r.name;
        // Nothing staged: nothing to sync or place.
        EXPECT_EQ(staged.sync().error, EBADF) << r.name;
        EXPECT_EQ(staged.place().error, EBADF) << r.name;
    }
    // The target turned into a folder after staging: placing fails and the file goes.
    StagedFile late;
    ASSERT_TRUE(late.stage(dir / "late.htm", "x").ok());
    fs::create_directory(dir / "late.htm");
    fs::create_directory(dir / "late.htm" / "inside");
    ASSERT_TRUE(late.sync().ok());
    EXPECT_EQ(late.place().error, EISDIR);
    EXPECT_TRUE(fs::is_directory(dir / "late.htm" / "inside"));
    EXPECT_EQ(leftovers(dir.path()), 0u);
    EXPECT_EQ(entries(dir.path()), 4u);
}

}  // namespace
}  // namespace vantorel
