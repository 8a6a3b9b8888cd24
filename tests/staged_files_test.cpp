#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/files.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Dot files left in a folder: the temporary files of staging.
size_t leftovers(const fs::path& folder) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with(".")) ++n;
    return n;
}

TEST(StagedFiles, StagedBytesReachTheTargetOnlyWhenCommitted) {
    test::TempDir dir;
    const fs::path page = dir / "page.htm";
    test::WriteBytes(page, "old");
    ::chmod(page.c_str(), 0640);

    auto staged = StageFile(page, "new page");
    ASSERT_TRUE(staged);
    EXPECT_EQ(staged->target, page);
    EXPECT_EQ(staged->temp.parent_path(), dir.path());
    EXPECT_EQ(test::ReadBytes(page), "old");  // not yet in place
    ASSERT_TRUE(CommitStagedFile(*staged));
    EXPECT_EQ(test::ReadBytes(page), "new page");
    struct stat st {};
    ASSERT_EQ(::stat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions are kept
    EXPECT_EQ(leftovers(dir.path()), 0u);

    // Synced and placed in two steps, as the batch does.
    staged = StageFile(page, "newer");
    ASSERT_TRUE(staged && SyncStagedFile(*staged) && PlaceStagedFile(*staged));
    EXPECT_EQ(test::ReadBytes(page), "newer");

    staged = StageFile(page, "discarded");
    ASSERT_TRUE(staged);
    DiscardStagedFile(*staged);
    EXPECT_EQ(test::ReadBytes(page), "newer");
    EXPECT_EQ(leftovers(dir.path()), 0u);
}

TEST(StagedFiles, FailuresLeaveNothingBehind) {
    test::TempDir dir;
    // A folder at the target, or no folder for it: nothing staged.
    fs::create_directory(dir / "folder.htm");
    EXPECT_FALSE(StageFile(dir / "folder.htm", "x"));
    EXPECT_FALSE(StageFile(dir / "no" / "such.htm", "x"));
    // The target turned into a folder after staging: placing fails and the temporary goes.
    const auto staged = StageFile(dir / "late.htm", "x");
    ASSERT_TRUE(staged);
    fs::create_directory(dir / "late.htm");
    fs::create_directory(dir / "late.htm" / "inside");
    EXPECT_FALSE(CommitStagedFile(*staged));
    EXPECT_TRUE(fs::is_directory(dir / "late.htm"));
    EXPECT_EQ(leftovers(dir.path()), 0u);
}

}  // namespace
}  // namespace vantorel
