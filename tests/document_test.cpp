// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cerrno>

#include "commands/program_state.h"
#include "core/files.h"
#include "core/text_buffer.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

// The initializer of state uses dir, editor and ui, so these must be declared before it.
struct Fixture {
    test::TempDir dir;
    TextBuffer editor;
    test::FakeUi ui;
    ProgramState state{editor, ui, Locations::ForProgramDir(dir.path())};
};

TEST(Document, IsHtmlDocumentNeedsATagAfterTheFirstCharacter) {
    struct Row {
        std::string text;
        bool html;
    };
    const Row rows[] = {
        {"<html>no head tags", false}, {" <html>", true},     {"x<HEAD>", true},
        {"page </Head> end", true},    {"plain text", false}, {"", false},
        {"<body>only", false},
    };
    for (const auto& r : rows) {
        Fixture f;
        f.editor.setText(r.text);
        // The file is put there anew for each row, so that its absence afterwards proves the
        // removal, whether the answer was yes or no.
        test::WriteBytes(f.state.locations.previewFile, "old preview");
        EXPECT_EQ(IsHtmlDocument(f.state), r.html) << r.text;
        // Asking always removes the preview file.
        EXPECT_FALSE(std::filesystem::exists(f.state.locations.previewFile));
    }
}

TEST(Document, FindBodySkipsTheFirstCharacter) {
    TextBuffer e("<body>");
    EXPECT_EQ(FindBody(e), -1);
    // "<p>" and CR LF take five characters, so the tag starts at 5; its case does not matter.
    e.setText("<p>\r\n<BODY bgcolor>");
    EXPECT_EQ(FindBody(e), 5);
}

TEST(Document, UndoSnapshotIsTheWholeDocumentAsItWas) {
    Fixture f;
    TakeUndoSnapshot(f.state);
    // A snapshot of an empty document still counts as taken, which its text alone could not tell.
    EXPECT_TRUE(UndoSnapshotTaken(f.state));
    EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), "");
    f.editor.setText("one\r\ntwo");
    // The selection covers only "e", CR and LF, so a snapshot made from the selected text would
    // come out short.
    f.editor.setSelectionStart(2);
    f.editor.setSelectionLength(3);
    TakeUndoSnapshot(f.state);
    EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), "one\r\ntwo");
    EXPECT_EQ(f.editor.selectionStart(), 2);  // the selection is not touched
    EXPECT_EQ(f.editor.selectionLength(), 3);
}

TEST(Document, DeletePreviewFileLeavesADirectoryAlone) {
    Fixture f;
    // A folder under the preview's name must survive, even though it is empty and could be
    // removed.
    std::filesystem::create_directory(f.state.locations.previewFile);
    DeletePreviewFile(f.state.locations);
    EXPECT_TRUE(std::filesystem::is_directory(f.state.locations.previewFile));
}

TEST(Files, LinesEndAtCrLfCrAndLf) {
    struct Row {
        std::string raw, joined;
    };
    const Row rows[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\rb", "a\r\nb\r\n"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\n\r\nb", "a\r\n\r\nb\r\n"},
        {"\r\r", "\r\n\r\n"},
        {"\n\ra\r", "\r\n\r\na\r\n"},
        {"x\r\r\ny\n\n", "x\r\n\r\ny\r\n\r\n"},
        {std::string("a\0b\n", 4), std::string("a\0b\r\n", 5)},
    };
    // CR LF is one line end, but LF CR is two, so "\n\ra\r" gives two empty lines and "a". A last
    // line without an end gets one, and empty input stays empty. The row with a zero byte gives
    // its length, as the literal would otherwise stop there.
    for (const auto& r : rows) EXPECT_EQ(JoinLinesCrLf(r.raw), r.joined) << r.raw;
}

TEST(Files, ReadAndWriteOutcomes) {
    test::TempDir dir;
    EXPECT_EQ(ReadFileBytes(dir / "none").status, ReadStatus::Missing);
    EXPECT_EQ(ReadFileBytes(dir.path()).status, ReadStatus::IsDirectory);
    ASSERT_TRUE(WriteFile(dir / "page.htm", "new\r\n").ok());
    EXPECT_EQ(ReadTextFile(dir / "page.htm").bytes, "new\r\n");
    // The file is now read-only, and the next write must still succeed.
    std::filesystem::permissions(dir / "page.htm", std::filesystem::perms::owner_read);
    ASSERT_TRUE(WriteFile(dir / "page.htm", "again").ok());
    // The replaced file keeps its permissions.
    EXPECT_EQ(std::filesystem::status(dir / "page.htm").permissions(),
              std::filesystem::perms::owner_read);
    // A failed write leaves nothing behind.
    EXPECT_EQ(WriteFile(dir / "page.htm" / "x", "y").error, ENOTDIR);
    // The two failures differ: above, an ordinary file stands where a folder is needed; here the
    // target is itself a folder.
    EXPECT_EQ(WriteFile(dir.path(), "y").error, EISDIR);
    // One entry, page.htm, means that neither the failed writes nor the replacement left a
    // temporary file in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace vantorel
