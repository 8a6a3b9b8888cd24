// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/document_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "commands/program_state.h"
#include "convert/page_charset.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/text_buffer.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

// Ends with CR LF because opening a file ends its last line that way. This text therefore comes
// back from a file byte for byte and can be compared directly.
constexpr std::string_view kPage = "x<html><head></head><body>page</body></html>\r\n";

// The order of the members matters: they are constructed from top to bottom, and state is built
// from the editor, the ui and the folder, so it has to come last. Tests change the editor and the
// ui directly and then run a command on state, which works on the same objects.
struct Fixture {
    test::TempDir dir;
    TextBuffer editor;
    test::FakeUi ui;
    ProgramState state{editor, ui, Locations::ForProgramDir(dir.path())};

    std::string path(std::string_view name) const { return (dir / name).string(); }
    // Queues one answer for the next file dialog. A dialog that finds no answer queued counts as
    // cancelled, which many tests below use on purpose. Several paths in one answer are separated
    // by a carriage return.
    void chooseFile(const std::string& text) { ui.files.push_back({true, text}); }
    void select(Pos start, Pos length) {
        editor.setSelectionStart(start);
        editor.setSelectionLength(length);
    }
};

// LF and a lone CR both end a line and become CR LF, and a last line without an ending gets one,
// while an empty file stays empty. BodyStart is an offset into the joined text, not into the bytes
// of the file.
TEST(OpenHtmlFile, ReadsLinesJoinedWithCrLfAndRecordsBodyStart) {
    struct Row {
        std::string bytes, text;
        Pos bodyStart;
    };
    // In the first row "<html>" takes 6 characters and CR LF takes 2, so the body tag is at 8. In
    // the last row "a", the zero byte, "b" and CR LF make 5, and the tag is found in capitals.
    // That row gives its lengths because a plain literal would end at the zero byte.
    const Row rows[] = {
        {"<html>\n<body>\nx", "<html>\r\n<body>\r\nx\r\n", 8},
        {"a\rb\r", "a\r\nb\r\n", -1},
        {"<body> first", "<body> first\r\n", -1},  // a body tag at the first character
        {"", "", -1},
        {std::string("a\0b\n<BODY>", 10), std::string("a\0b\r\n<BODY>\r\n", 13), 5},
    };
    for (const auto& r : rows) {
        Fixture f;
        test::WriteBytes(f.dir / "page.htm", r.bytes);
        f.chooseFile(f.path("page.htm"));
        OpenHtmlFileCommand(f.state);
        EXPECT_EQ(f.editor.text(), r.text);
        EXPECT_EQ(f.state.DocumentText, r.text);
        EXPECT_EQ(f.state.BodyStart, r.bodyStart);
        EXPECT_EQ(f.state.CurrentFileName, f.path("page.htm"));
        // Opening takes no snapshot, so Undo cannot bring back the text that the opened page
        // replaced.
        EXPECT_FALSE(UndoSnapshotTaken(f.state));
        ASSERT_EQ(f.ui.fileDialogs.size(), 1u);
        EXPECT_EQ(f.ui.fileDialogs[0].first, FileDialogMode::Open);
        EXPECT_EQ(f.ui.fileDialogs[0].second, kHtmlFileFilter);
        EXPECT_TRUE(f.ui.notices.empty());
    }
}

TEST(OpenHtmlFile, CancelMissingAndFolderLeaveTheDocumentAndItsName) {
    Fixture f;
    std::filesystem::create_directory(f.dir / "folder");
    f.editor.setText("kept");
    // The 7 and mine.htm are marks that fit no real page here; a command that reset them before it
    // knew the file was readable would show.
    f.state.BodyStart = 7;
    f.state.CurrentFileName = f.path("mine.htm");

    // Nothing is queued for the dialog, and a cancelled dialog must not produce a notice either.
    OpenHtmlFileCommand(f.state);  // cancelled
    EXPECT_EQ(f.state.CurrentFileName, f.path("mine.htm"));
    EXPECT_TRUE(f.ui.notices.empty());

    const struct {
        std::string chosen, cause;
    } rows[] = {{f.path("missing.htm"), "файл не найден"}, {f.path("folder"), "это папка"}};
    for (const auto& r : rows) {
        // Cleared on each pass, since the whole list is compared below and should hold just this
        // file's notice.
        f.ui.notices.clear();
        f.chooseFile(r.chosen);
        OpenHtmlFileCommand(f.state);
        EXPECT_EQ(f.editor.text(), "kept") << r.chosen;
        EXPECT_EQ(f.state.BodyStart, 7);
        EXPECT_EQ(f.state.CurrentFileName, f.path("mine.htm"));
        EXPECT_EQ(f.ui.notices, std::vector<std::string>{"Не удалось прочитать файл " + r.chosen +
                                                         ": " + r.cause});
    }
}

TEST(OpenHtmlFile, OfSeveralFilesTheFirstIsOpenedAndTheOthersAreNamedInTheStatusLine) {
    Fixture f;
    test::WriteBytes(f.dir / "a.htm", kPage);
    test::WriteBytes(f.dir / "b.htm", "<html>b");
    // Both files exist and can be read, so b.htm is left out because it comes second, not because
    // it failed.
    f.chooseFile(f.path("a.htm") + "\r" + f.path("b.htm"));
    OpenHtmlFileCommand(f.state);
    EXPECT_EQ(f.editor.text(), kPage);
    EXPECT_EQ(f.state.CurrentFileName, f.path("a.htm"));
    // The number counts the files left over: two chosen, less the one opened.
    EXPECT_EQ(f.ui.statuses, std::vector<std::string>{OthersNotOpenedStatus(1)});
}

TEST(OpenHtmlFile, AFileThatCannotBeReadKeepsTheDocument) {
    Fixture f;
    const test::UnwrittenFifo fifo(f.dir / "pipe.htm");  // reading would wait for a writer
    std::filesystem::create_symlink("/dev/zero", f.dir / "zero.htm");  // and would never end
    f.editor.setText("unsaved work");
    f.state.BodyStart = 3;
    // The device is tried through a link and by its own path: what counts is the kind of file at
    // the end of the link, found out before anything is read.
    for (const std::string& chosen :
         {f.path("pipe.htm"), f.path("zero.htm"), std::string("/dev/zero")}) {
        f.ui.notices.clear();
        f.chooseFile(chosen);
        OpenHtmlFileCommand(f.state);
        EXPECT_EQ(f.editor.text(), "unsaved work") << chosen;
        EXPECT_EQ(f.state.BodyStart, 3);
        EXPECT_EQ(f.ui.notices, std::vector<std::string>{"Не удалось прочитать файл " + chosen +
                                                         ": это не обычный файл"});
    }
    // The right notice is not enough: a read that waited on the pipe first would hang the program
    // when no writer comes.
    EXPECT_FALSE(fifo.waited());

    // A file larger than the program may hold.
    ASSERT_GT(test::MakeMemorySizedFile(f.dir / "huge.htm"), MemoryForInput());
    // The size is asserted first because a file within the limit would simply be read, and the
    // notice expected below would never come.
    f.ui.notices.clear();
    f.chooseFile(f.path("huge.htm"));
    OpenHtmlFileCommand(f.state);
    EXPECT_EQ(f.editor.text(), "unsaved work");
    EXPECT_EQ(f.ui.notices, std::vector<std::string>{"Не удалось прочитать файл " +
                                                     f.path("huge.htm") + ": не хватает памяти"});
}

// The text is checked before the file name is used. Plain text reaches neither the current file
// nor the save dialog, although a usable name is set here.
TEST(Save, RefusesTextThatIsNotHtmlAndRemovesThePreview) {
    Fixture f;
    f.editor.setText("plain text");
    f.state.CurrentFileName = f.path("page.htm");
    // An older preview has to exist beforehand, or its removal could not be seen.
    test::WriteBytes(f.state.locations.previewFile, "old");
    SaveCommand(f.state);
    EXPECT_EQ(f.ui.notices, std::vector<std::string>{std::string(kNoHtmlTextMessage)});
    EXPECT_FALSE(std::filesystem::exists(f.dir / "page.htm"));
    EXPECT_FALSE(std::filesystem::exists(f.state.locations.previewFile));
    EXPECT_TRUE(f.ui.fileDialogs.empty());
}

TEST(Save, WritesTheDocumentToTheCurrentFile) {
    Fixture f;
    test::WriteBytes(f.dir / "page.htm", "old content that is longer");
    f.state.CurrentFileName = f.path("page.htm");
    f.editor.setText(kPage);
    // With one usable file name set, Save replaces the whole content of that file without asking.
    SaveCommand(f.state);
    EXPECT_EQ(test::ReadBytes(f.dir / "page.htm"), kPage);
    EXPECT_TRUE(f.ui.notices.empty());
    EXPECT_TRUE(f.ui.fileDialogs.empty());
    EXPECT_EQ(f.state.CurrentFileName, f.path("page.htm"));
}

TEST(Save, RunsSaveAsWhenTheCurrentNameIsNoSingleFile) {
    // These three names send Save to the dialog: none at all, "a.ht", and two paths joined by a
    // carriage return, which is what choosing several files gives.
    for (const std::string& current :
         {std::string(), std::string("a.ht"), std::string("/tmp/a.htm\r/tmp/b.htm")}) {
        Fixture f;
        f.editor.setText(kPage);
        f.state.CurrentFileName = current;
        f.chooseFile(f.path("new.htm"));
        SaveCommand(f.state);
        ASSERT_EQ(f.ui.fileDialogs.size(), 1u);
        EXPECT_EQ(f.ui.fileDialogs[0].first, FileDialogMode::Save);
        EXPECT_EQ(f.ui.fileDialogs[0].second, kSavePageFilter);
        EXPECT_EQ(test::ReadBytes(f.dir / "new.htm"), kPage);
        // The page is that file now: the next Save writes there without a dialog.
        EXPECT_EQ(f.state.CurrentFileName, f.path("new.htm"));
        // The text is changed so that the second Save can be told from the first, and the count of
        // dialogs must stay at one.
        f.editor.setText(std::string(kPage) + "more");
        SaveCommand(f.state);
        EXPECT_EQ(f.ui.fileDialogs.size(), 1u);
        EXPECT_EQ(test::ReadBytes(f.dir / "new.htm"), std::string(kPage) + "more");
    }
}

// Save as differs from Save in two ways seen here: it writes text that is not HTML, and it leaves
// the preview file alone.
TEST(SaveAs, WritesTheChosenFileAndMakesItTheDocuments) {
    Fixture f;
    f.editor.setText("not even html");  // Save as does not ask
    f.state.CurrentFileName = f.path("opened.htm");
    test::WriteBytes(f.state.locations.previewFile, "preview");
    f.chooseFile(f.path("other.txt"));
    SaveAsCommand(f.state);
    EXPECT_EQ(test::ReadBytes(f.dir / "other.txt"), "not even html");
    // A text is the text file now, and Save would write its page beside it.
    EXPECT_EQ(f.state.TextFileName, f.path("other.txt"));
    // The page name is the text file's name with .htm in place of .txt. Both names are kept, so
    // converting the text to a page later already has a name for it.
    EXPECT_EQ(f.state.CurrentFileName, f.path("other.htm"));
    // Which of the two names counts depends on what the editor holds now: this is plain text, so
    // it is the text file's.
    EXPECT_EQ(DocumentFileName(f.state), f.path("other.txt"));
    EXPECT_TRUE(std::filesystem::exists(f.state.locations.previewFile));

    // The first call used up the queued answer, so this dialog comes back cancelled.
    SaveAsCommand(f.state);  // cancelled: nothing written
    EXPECT_EQ(test::ReadBytes(f.dir / "other.txt"), "not even html");
    EXPECT_EQ(f.state.TextFileName, f.path("other.txt"));

    // Two files are no one name to write: neither is written.
    f.editor.setText("changed");
    // The editor was changed just before, so writing to other.txt would show in its content.
    f.chooseFile(f.path("other.txt") + "\r" + f.path("new.txt"));
    SaveAsCommand(f.state);
    EXPECT_EQ(test::ReadBytes(f.dir / "other.txt"), "not even html");
    EXPECT_FALSE(std::filesystem::exists(f.dir / "new.txt"));
    EXPECT_TRUE(f.ui.notices.empty());
}

// What the save dialog opens with: the filter entry of what the document is first and chosen,
// the document's own name, the folder of its file or else of the file saved last.
TEST(SaveAs, TheDialogStartsFromTheDocumentsOwnFile) {
    struct Row {
        const char* what;
        std::string document, current, textFile, lastSaved;
        std::string_view filters;
        std::string folder, name;
    };
    const std::string text = "a text\r\n";
    // The same pair of names gives рассказ.txt for a text and рассказ.htm for a page, as the
    // document's present content decides. Without a text file name, a text takes the page's name
    // with its extension changed, story.htm to story.txt. The file saved last lends only its
    // folder, never its name, and only to a document with no file of its own.
    const Row rows[] = {
        {"an untitled page", std::string(kPage), "", "", "", kSavePageFilter, "", ""},
        {"an untitled text", text, "", "", "", kSaveTextFilter, "", ""},
        {"a page opened", std::string(kPage), "/home/u/site/story.html", "", "", kSavePageFilter,
         "/home/u/site", "story.html"},
        {"a text opened", text, "/home/u/texts/рассказ.htm", "/home/u/texts/рассказ.txt", "",
         kSaveTextFilter, "/home/u/texts", "рассказ.txt"},
        {"a text opened and converted: the page name of its text file", std::string(kPage),
         "/home/u/texts/рассказ.htm", "/home/u/texts/рассказ.txt", "", kSavePageFilter,
         "/home/u/texts", "рассказ.htm"},
        {"a page made a text again", text, "/home/u/site/story.htm", "", "", kSaveTextFilter,
         "/home/u/site", "story.txt"},
        {"untitled after another document was saved", std::string(kPage), "", "",
         "/home/u/out/last.htm", kSavePageFilter, "/home/u/out", ""},
        {"the own folder before the last saved one", std::string(kPage), "/home/u/a/p.htm", "",
         "/home/u/out/last.htm", kSavePageFilter, "/home/u/a", "p.htm"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fixture f;
        f.editor.setText(r.document);
        f.state.CurrentFileName = r.current;
        f.state.TextFileName = r.textFile;
        f.state.lastSavedFile = r.lastSaved;
        // Cancelled, so the test sees how the dialog was opened and can check that opening it
        // changed no names.
        SaveAsCommand(f.state);  // cancelled
        ASSERT_EQ(f.ui.fileDialogs.size(), 1u);
        EXPECT_EQ(f.ui.fileDialogs[0].first, FileDialogMode::Save);
        EXPECT_EQ(f.ui.fileDialogs[0].second, r.filters);
        const FileDialogStart& start = f.ui.fileDialogStarts[0];
        EXPECT_EQ(start.folder, r.folder);
        EXPECT_EQ(start.name, r.name);
        // Always the first entry, because a page and a text have lists of their own, each with its
        // own kind in front.
        EXPECT_EQ(start.filter, 0);
        // Cancelled: the names stay.
        EXPECT_EQ(f.state.CurrentFileName, r.current);
        EXPECT_EQ(f.state.TextFileName, r.textFile);
    }
    // A picture chosen before leaves nothing in the save dialog's name box: each dialog says
    // what it starts with, and the picture dialogs start empty.
    Fixture f;
    f.editor.setText(kPage);
    SaveAsCommand(f.state);
    EXPECT_EQ(f.ui.fileDialogStarts.at(0).name, "");
}

// A name typed without an extension gets the one of the filter entry chosen; the file the
// extension makes is asked about before it is replaced, as the dialog asks about the name typed.
TEST(SaveAs, ANameWithoutAnExtensionGetsTheChosenEntrysOne) {
    struct Row {
        const char* what;
        std::string document;
        std::string typed;
        // Counts from 0 in the list that fits the document. Entry 0 therefore means .htm for a
        // page but .txt for a text.
        int filter;
        bool exists;
        // A value of -1 stands for a question closed without an answer, and must have the same
        // effect as refusing.
        int answer;  // to the question, when one is asked
        // Relative to the test's folder; empty when nothing may be written.
        std::string written;
        bool asked;
    };
    const std::string text = "a text\r\n";
    // In "my.dir/рассказ" the only dot is in the folder's name, so .htm is still added. A name
    // that already ends in .html stays as typed, although the entry chosen would give .htm.
    const Row rows[] = {
        {"a page, the page entry", std::string(kPage), "рассказ", 0, false, -1, "рассказ.htm",
         false},
        {"a page, the text entry", std::string(kPage), "рассказ", 1, false, -1, "рассказ.txt",
         false},
        {"a text, the text entry", text, "рассказ", 0, false, -1, "рассказ.txt", false},
        {"a text, the page entry", text, "рассказ", 1, false, -1, "рассказ.htm", false},
        {"an extension of its own stays", std::string(kPage), "рассказ.html", 0, false, -1,
         "рассказ.html", false},
        {"a dot in the folder is no extension", std::string(kPage), "my.dir/рассказ", 0, false, -1,
         "my.dir/рассказ.htm", false},
        {"replacing is asked: Заменить", std::string(kPage), "рассказ", 0, true, kReplaceAnswer,
         "рассказ.htm", true},
        {"replacing is asked: Отмена", std::string(kPage), "рассказ", 0, true, kKeepFileAnswer, "",
         true},
        {"replacing is asked: closed", std::string(kPage), "рассказ", 0, true, -1, "", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fixture f;
        std::filesystem::create_directory(f.dir / "my.dir");
        // The file that exists is the name with .htm added, not the name typed. The dialog could
        // not have asked about it, so the command has to.
        if (r.exists) test::WriteBytes(f.dir / (r.typed + ".htm"), "old");
        f.editor.setText(r.document);
        f.ui.files.push_back({true, f.path(r.typed), r.filter});
        // Queued in every row, also where no question should come; the count of questions below
        // tells whether it was used.
        f.ui.choices.push_back(r.answer);
        SaveAsCommand(f.state);
        EXPECT_EQ(f.ui.choiceQuestions.size(), r.asked ? 1u : 0u);
        if (r.asked) {
            EXPECT_EQ(f.ui.choiceQuestions[0],
                      "Файл " + f.path(r.typed + ".htm") + " уже существует. Заменить его?");
        }
        // Nothing may be left under the bare name. The row whose name has its own extension is
        // skipped, as there the name typed is the file written.
        if (r.written != r.typed) {
            EXPECT_FALSE(std::filesystem::exists(f.dir / r.typed));  // the name as typed
        }
        // Refusing or closing the question counts as no save at all: the old file keeps its
        // content, the document gets no name and the ui is told of no file.
        if (r.written.empty()) {
            EXPECT_EQ(test::ReadBytes(f.dir / (r.typed + ".htm")), "old");
            EXPECT_TRUE(f.state.CurrentFileName.empty());
            EXPECT_TRUE(f.ui.openedFiles.empty());
        } else {
            EXPECT_EQ(test::ReadBytes(f.dir / r.written), r.document);
            EXPECT_EQ(DocumentFileName(f.state), f.path(r.written));
            // A successful save reports the file to the ui once, under its final name with the
            // extension added.
            EXPECT_EQ(f.ui.openedFiles, std::vector<std::string>{f.path(r.written)});
        }
    }
}

// A filter list is made of pairs, a label and its patterns, separated by "|", and the entry number
// counts pairs. An entry outside the list, here 2 or -1, gives no extension, and neither does a
// pattern whose extension has a wildcard, since no real name could be made from it.
TEST(SaveAs, FilterExtensions) {
    struct Row {
        std::string_view list;
        int entry;
        const char* extension;
    };
    const Row rows[] = {
        {kSavePageFilter, 0, ".htm"}, {kSavePageFilter, 1, ".txt"},
        {kSavePageFilter, 2, ""},     {kSavePageFilter, -1, ""},
        {kHtmlFileFilter, 0, ".htm"},  // the first of its patterns
        {"Все файлы|*.*", 0, ""},     {"Любые|*", 0, ""},
        {"Странные|*.h?m", 0, ""},    {"", 0, ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FilterExtension(r.list, r.entry), r.extension) << r.list << " " << r.entry;
}

TEST(SaveAs, ReportsAFileThatCannotBeWrittenAndKeepsTheOldOne) {
    Fixture f;
    f.editor.setText(kPage);
    std::filesystem::create_directory(f.dir / "folder");
    std::filesystem::create_directory(f.dir / "pages.htm");
    // An ordinary file that the third row uses as if it were a folder. Its content is checked at
    // the end, as a failed save must not damage anything on its path.
    test::WriteBytes(f.dir / "folder" / "keep.htm", "old");
    // Three ways to fail: the folder is missing, the target is itself a folder, and a part of the
    // path is a file. Each has its own cause in the notice.
    const struct {
        std::string target, cause;
    } rows[] = {
        {f.path("no such folder/page.htm"), "файл не найден"},
        {f.path("pages.htm"), "это папка"},
        {f.path("folder/keep.htm/page.htm"), "часть пути не папка"},
    };
    for (const auto& r : rows) {
        f.ui.notices.clear();
        f.chooseFile(r.target);
        SaveAsCommand(f.state);
        EXPECT_EQ(f.ui.notices, std::vector<std::string>{"Не удалось записать файл " + r.target +
                                                         ": " + r.cause});
    }
    EXPECT_EQ(test::ReadBytes(f.dir / "folder" / "keep.htm"), "old");
    EXPECT_TRUE(std::filesystem::is_directory(f.dir / "folder"));

    // Save to a current file that cannot be written says so too.
    f.ui.notices.clear();
    // This is one single name, so Save does not turn to the dialog but tries to write there and
    // reports the failure itself.
    f.state.CurrentFileName = f.path("folder");
    SaveCommand(f.state);
    EXPECT_EQ(f.ui.notices, std::vector<std::string>{"Не удалось записать файл " +
                                                     f.path("folder") + ": это папка"});
}

// A save that put a new file in the place of the chosen name would turn the link into an ordinary
// file and leave real.htm old. One that made real.htm anew could lose its mode, which is why 0640
// is set first.
TEST(SaveAs, WritesThroughLinksAndKeepsTheFilesMode) {
    Fixture f;
    f.editor.setText(kPage);
    test::WriteBytes(f.dir / "real.htm", "old");
    ASSERT_EQ(::chmod((f.dir / "real.htm").c_str(), 0640), 0);
    // The first link is relative and the second absolute, pointing at the first, so both forms and
    // a chain of two have to be followed.
    std::filesystem::create_symlink("real.htm", f.dir / "link.htm");
    std::filesystem::create_symlink(f.dir / "link.htm", f.dir / "chain.htm");
    for (const char* name : {"link.htm", "chain.htm"}) {
        // Put back to "old" on each pass, or the second name would pass on what the first one
        // wrote.
        test::WriteBytes(f.dir / "real.htm", "old");
        f.chooseFile(f.path(name));
        SaveAsCommand(f.state);
        EXPECT_TRUE(std::filesystem::is_symlink(f.dir / "link.htm")) << name;
        EXPECT_TRUE(std::filesystem::is_symlink(f.dir / "chain.htm")) << name;
        EXPECT_EQ(test::ReadBytes(f.dir / "real.htm"), kPage) << name;
        struct stat st {};
        ASSERT_EQ(::stat((f.dir / "real.htm").c_str(), &st), 0);
        // The mask drops the bits for the file type and keeps the permissions, with the set-id and
        // sticky bits.
        EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
    }
    // Save goes the same way to the current file.
    test::WriteBytes(f.dir / "real.htm", "old");
    f.state.CurrentFileName = f.path("chain.htm");
    SaveCommand(f.state);
    EXPECT_EQ(test::ReadBytes(f.dir / "real.htm"), kPage);
    EXPECT_TRUE(std::filesystem::is_symlink(f.dir / "chain.htm"));
    EXPECT_TRUE(f.ui.notices.empty());
}

TEST(SaveAs, RefusesADeviceOrAPipeAndWritesNothingIntoIt) {
    Fixture f;
    f.editor.setText(kPage);
    ASSERT_EQ(::mkfifo((f.dir / "pipe.htm").c_str(), 0600), 0);
    // A FIFO with a reader waiting: a save that wrote into it would hand the reader the page.
    const int reader = ::open((f.dir / "pipe.htm").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // O_NONBLOCK lets the open for reading return at once although no writer exists.
    ASSERT_GE(reader, 0);
    // The second name is a link to the pipe, so the refusal must look at what the link leads to. A
    // third name is added only where the system lets the program make a device, and its check
    // below depends on that.
    std::vector<std::string> names = {"pipe.htm", "chain-to-pipe.htm"};
    std::filesystem::create_symlink("pipe.htm", f.dir / "chain-to-pipe.htm");
    // A device like /dev/null, where the program may make one.
    if (::mknod((f.dir / "null.htm").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0)
        names.push_back("null.htm");
    for (const std::string& name : names) {
        // Both commands are tried on each name, Save as through the dialog and Save through the
        // current name, and both must give the same notice.
        for (const bool save : {false, true}) {
            f.ui.notices.clear();
            if (save) {
                f.state.CurrentFileName = f.path(name);
                SaveCommand(f.state);
            } else {
                f.chooseFile(f.path(name));
                SaveAsCommand(f.state);
            }
            EXPECT_EQ(f.ui.notices,
                      std::vector<std::string>{"Не удалось записать файл " + f.path(name) +
                                               ": это не обычный файл"})
                << name;
        }
    }
    char byte;
    // Three outcomes are possible: 1 if a byte had been written, -1 if a writer still held the
    // pipe open, and 0 when there is no writer and no data.
    EXPECT_EQ(::read(reader, &byte, 1), 0);  // no writer ever opened it, nothing came
    ::close(reader);
    // Refusing also means not putting an ordinary file in the pipe's place.
    EXPECT_EQ(std::filesystem::status(f.dir / "pipe.htm").type(), std::filesystem::file_type::fifo);
    if (names.size() == 3) {
        EXPECT_EQ(std::filesystem::status(f.dir / "null.htm").type(),
                  std::filesystem::file_type::character);
    }
    // No reader now: a save that opened the FIFO for writing would wait here for ever.
    f.ui.notices.clear();
    f.chooseFile(f.path("pipe.htm"));
    SaveAsCommand(f.state);
    EXPECT_EQ(f.ui.notices.size(), 1u);
}

// Having no snapshot is not the same as having an empty one: here Undo must do nothing, while in
// the next test the empty snapshot does clear the document.
TEST(Undo, KeepsTheDocumentBeforeAnySnapshot) {
    Fixture f;
    f.editor.setText("typed text");
    UndoCommand(f.state);
    EXPECT_EQ(f.editor.text(), "typed text");
}

TEST(Undo, PutsTheSnapshotBackEvenAnEmptyOneAndTwiceGivesTheSame) {
    Fixture f;
    TakeUndoSnapshot(f.state);  // of the empty document
    f.editor.setText("typed later");
    UndoCommand(f.state);
    EXPECT_EQ(f.editor.text(), "");

    f.editor.setText("one\r\ntwo");
    f.select(0, 3);
    // Delete takes its snapshot before it removes the selection, so the snapshot holds the full
    // "one\r\ntwo".
    DeleteCommand(f.state);
    EXPECT_EQ(f.editor.text(), "\r\ntwo");
    // Typing takes no snapshot, so the one Undo that follows goes back over both the typing and
    // the deletion.
    f.editor.replaceSelection("typing");
    UndoCommand(f.state);
    EXPECT_EQ(f.editor.text(), "one\r\ntwo");
    f.editor.setText("changed");
    // Undo leaves the snapshot in place, so it can be used again after any later change.
    UndoCommand(f.state);
    EXPECT_EQ(f.editor.text(), "one\r\ntwo");
    EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), "one\r\ntwo");
}

// The editing commands on "a[bc]d" (brackets: the selection), with the clipboard before.
TEST(Editing, CutCopyPasteDeleteWithTheirSnapshotRules) {
    struct Row {
        void (*command)(ProgramState&);
        std::string text;
        Pos start, length;
        std::string clipboardBefore;
        std::string textAfter, clipboardAfter;
        bool snapshot;
        Pos caretAfter;
    };
    // Cut and Copy without a selection empty the clipboard, and Delete takes a snapshot even when
    // it removes nothing. Pasted line ends become CR LF, while the clipboard keeps its own: "1\n2"
    // at 1 goes in as 4 characters and leaves the caret at 5. An ending that is CR LF already is
    // not doubled, so "x\r\n" at 2 also ends at 5.
    const Row rows[] = {
        {CutCommand, "abcd", 1, 2, "old", "ad", "bc", false, 1},
        {CutCommand, "abcd", 1, 0, "old", "abcd", "", false, 1},
        {CopyCommand, "abcd", 1, 2, "old", "abcd", "bc", false, 1},
        {CopyCommand, "abcd", 2, 0, "old", "abcd", "", false, 2},
        {PasteCommand, "abcd", 1, 2, "XY", "aXYd", "XY", false, 3},
        {PasteCommand, "abcd", 1, 2, "", "ad", "", false, 1},
        {PasteCommand, "ab", 1, 0, "1\n2", "a1\r\n2b", "1\n2", false, 5},
        {PasteCommand, "ab", 2, 0, "x\r\n", "abx\r\n", "x\r\n", false, 5},
        {DeleteCommand, "abcd", 1, 2, "old", "ad", "old", true, 1},
        {DeleteCommand, "abcd", 1, 0, "old", "abcd", "old", true, 1},
    };
    for (const auto& r : rows) {
        Fixture f;
        f.editor.setText(r.text);
        f.select(r.start, r.length);
        f.ui.clipboard = r.clipboardBefore;
        r.command(f.state);
        EXPECT_EQ(f.editor.text(), r.textAfter) << r.text << " " << r.textAfter;
        EXPECT_EQ(f.ui.clipboard, r.clipboardAfter) << r.textAfter;
        EXPECT_EQ(UndoSnapshotTaken(f.state), r.snapshot) << r.textAfter;
        // The snapshot must hold the text from before the command, not its result.
        if (r.snapshot) {
            EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), r.text);
        }
        EXPECT_EQ(f.editor.selectionStart(), r.caretAfter) << r.textAfter;
        EXPECT_TRUE(f.ui.notices.empty());
    }
}

TEST(Editing, ClipboardCarriesCyrillicAsUtf8) {
    Fixture f;
    f.editor.setText(W("Привет, мир"));
    // The editor's text is Windows-1251, one byte for a letter, so a length of 6 is the whole
    // word; in UTF-8 it would be only half of it.
    f.select(0, 6);
    CopyCommand(f.state);
    EXPECT_EQ(f.ui.clipboard, "Привет");
    // The sign ≈ is not in Windows-1251, so pasting writes it as the numeric reference &#8776;,
    // which a page shows as the same sign.
    f.ui.clipboard = "Пока≈";
    f.select(0, 6);
    PasteCommand(f.state);
    EXPECT_EQ(f.editor.text(), W("Пока&#8776;, мир"));
}

TEST(Editing, SelectAllSelectsTheWholeText) {
    Fixture f;
    SelectAllCommand(f.state);
    EXPECT_EQ(f.editor.selectionLength(), 0);
    f.editor.setText("one\r\ntwo");
    // The caret is moved off the start, so that selecting only from the caret to the end would be
    // noticed.
    f.editor.setSelectionStart(4);
    SelectAllCommand(f.state);
    EXPECT_EQ(f.editor.selectionStart(), 0);
    EXPECT_EQ(f.editor.selectedText(), "one\r\ntwo");
    EXPECT_TRUE(f.ui.notices.empty());
}

TEST(Preview, WritesThePageAndOpensItTwice) {
    Fixture f;
    f.editor.setText(kPage);
    PreviewCommand(f.state);
    EXPECT_EQ(test::ReadBytes(f.state.locations.previewFile), kPage);
    // The text is changed between the two calls: a preview written once and then only opened again
    // would show the old page.
    f.editor.setText(std::string(kPage) + "more");
    PreviewCommand(f.state);
    EXPECT_EQ(test::ReadBytes(f.state.locations.previewFile), std::string(kPage) + "more");
    EXPECT_EQ(f.ui.opened, (std::vector<std::filesystem::path>{f.state.locations.previewFile,
                                                               f.state.locations.previewFile}));
    // Previewing only reads the document, so it must not replace the snapshot that Undo would use.
    EXPECT_FALSE(UndoSnapshotTaken(f.state));
    EXPECT_TRUE(f.ui.notices.empty());
}

TEST(Preview, RefusesPlainTextAndLeavesNoPreviewFile) {
    Fixture f;
    f.editor.setText("plain text");
    // An older preview is there on purpose. It must be removed as well as not opened, so that it
    // cannot be mistaken for the present text.
    test::WriteBytes(f.state.locations.previewFile, "older preview");
    PreviewCommand(f.state);
    EXPECT_EQ(f.ui.notices, std::vector<std::string>{"Этот текст не является текстом HTML!"});
    EXPECT_FALSE(std::filesystem::exists(f.state.locations.previewFile));
    EXPECT_TRUE(f.ui.opened.empty());
}

// With UTF-8 chosen, Save, Save as and the preview write the document converted, and opening
// the page again gives the document back; in Windows-1251 the declarations say so again.
TEST(PagesInUtf8, WrittenByEveryCommandAndOpenedAgainUnchanged) {
    // Holds the cases that convert differently. The sign behind &#8776; can be written directly in
    // UTF-8, but &amp; and &#38; must stay, as a bare "&" could change the meaning of the markup.
    const std::string page =
        W("x<html><head>\r\n"
          "<META http-equiv=Content-Type content=\"text/html; charset=windows-1251\">\r\n"
          "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; Charset=Windows-1251\">\r\n"
          "</head><body>Ёжик, ёлка ") +
        "&#8776; &amp; &#38;" + W(" конец.</body></html>\r\n");
    // A declaration follows the letter case of the one it replaces: windows-1251 becomes utf-8,
    // and Windows-1251 becomes UTF-8. That is how the way back can restore the page exactly.
    const std::string utf8 =
        "x<html><head>\r\n"
        "<META http-equiv=Content-Type content=\"text/html; charset=utf-8\">\r\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; Charset=UTF-8\">\r\n"
        "</head><body>Ёжик, ёлка ≈ &amp; &#38; конец.</body></html>\r\n";
    Fixture f;
    f.state.settings.charset = PageCharset::Utf8;
    f.editor.setText(page);
    f.state.CurrentFileName = f.path("page.htm");
    SaveCommand(f.state);
    EXPECT_EQ(test::ReadBytes(f.dir / "page.htm"), utf8);
    f.chooseFile(f.path("copy.htm"));
    SaveAsCommand(f.state);
    EXPECT_EQ(test::ReadBytes(f.dir / "copy.htm"), utf8);
    PreviewCommand(f.state);
    // The preview names the page's folder, where the pictures it names from there are.
    std::string preview = utf8;
    // Goes before the first declaration, and only in the preview: page.htm and copy.htm were
    // compared above without it.
    preview.insert(preview.find("<META"),
                   "<base href=\"file://" + f.dir.path().string() + "/\">\r\n");
    EXPECT_EQ(test::ReadBytes(f.state.locations.previewFile), preview);
    EXPECT_EQ(f.editor.text(), page);  // the editor keeps Windows-1251

    // Emptied first, so the text compared below can only have come from the file.
    f.editor.setText("");
    f.chooseFile(f.path("page.htm"));
    OpenHtmlFileCommand(f.state);
    EXPECT_EQ(f.editor.text(), page);
    EXPECT_EQ(f.state.DocumentText, page);
    // Counted in the converted text. In the file the tag stands 14 bytes earlier, because each of
    // the two declarations is 7 characters shorter in UTF-8.
    EXPECT_EQ(f.state.BodyStart, static_cast<Pos>(page.find("<body")));

    // A text follows the setting too, without declarations to set.
    f.editor.setText(W("Ёж &#8776; <meta charset=koi8-r>\r\n"));
    // The document is a text here, so the letters and the reference are converted, but a charset
    // named in it is plain content and stays koi8-r.
    f.chooseFile(f.path("text.txt"));
    SaveAsCommand(f.state);
    EXPECT_EQ(test::ReadBytes(f.dir / "text.txt"), "Ёж ≈ <meta charset=koi8-r>\r\n");

    // A UTF-8 page saved in the default mode is Windows-1251 and says so.
    f.state.settings.charset = PageCharset::Windows1251;
    test::WriteBytes(f.dir / "other.htm", "x<html><meta charset=\"UTF-8\">\n<body>ё ≈\n");
    f.chooseFile(f.path("other.htm"));
    OpenHtmlFileCommand(f.state);
    // Opening already makes the change: the declaration gets the editor's charset in its own
    // letter case, ≈ becomes a reference and LF becomes CR LF. Saving then writes these bytes as
    // they are.
    const std::string opened = W("x<html><meta charset=\"Windows-1251\">\r\n<body>ё &#8776;\r\n");
    EXPECT_EQ(f.editor.text(), opened);
    SaveCommand(f.state);
    EXPECT_EQ(test::ReadBytes(f.dir / "other.htm"), opened);
    // A wrong declaration can also be typed into the editor. Saving corrects it, or the file would
    // claim UTF-8 while its letters are Windows-1251.
    f.editor.setText(W("x<html><meta charset=utf-8><body>ё</body>"));
    SaveCommand(f.state);
    EXPECT_EQ(test::ReadBytes(f.dir / "other.htm"),
              W("x<html><meta charset=windows-1251><body>ё</body>"));
    EXPECT_TRUE(f.ui.notices.empty());
}

// A page saved into another folder says which pictures named from its folder are not found
// from there; one saved beside its pictures, or in its own folder, says nothing.
TEST(SaveAs, SaysWhichPicturesNamedFromTheFolderAreNotFoundFromTheNewOne) {
    Fixture f;
    std::filesystem::create_directories(f.dir / "old" / "pics");
    std::filesystem::create_directories(f.dir / "new");
    std::filesystem::create_directories(f.dir / "beside" / "pics");
    for (const char* folder : {"old", "beside"})
        test::WriteBytes(f.dir / folder / "pics" / "a.png", "png");
    test::WriteBytes(f.dir / "old" / "фон.gif", "gif");
    // Only pics/a.png and фон.gif depend on the page's folder, and one of them is named in a style
    // rule. The path from the root and the web address mean the same from any folder, so they must
    // not be reported.
    f.editor.setText(
        test::W("<html><head><style>body {background-image:url(фон.gif)}</style></head><body>\r\n"
                "<img src=\"pics/a.png\"><img src=\"/abs/b.png\"><img src=\"http://e.org/c.png\">"
                "</body></html>"));
    // The folder of this name is where the pictures are looked for first; the page file itself
    // does not have to exist.
    f.state.CurrentFileName = f.path("old/page.htm");
    f.chooseFile(f.path("old/copy.htm"));
    SaveAsCommand(f.state);
    EXPECT_TRUE(f.ui.notices.empty());
    // The folder "new" has neither picture. The notice lists both, pics/a.png first although the
    // page names фон.gif earlier.
    f.chooseFile(f.path("new/page.htm"));
    SaveAsCommand(f.state);
    EXPECT_EQ(f.ui.notices,
              std::vector<std::string>{
                  "Из новой папки страницы не найдутся рисунки, записанные от её прежней папки "
                  "(скопируйте их рядом со страницей):\r\npics/a.png\r\nфон.gif"});
    // The notice is only a warning: the page was saved and now belongs to the new folder.
    EXPECT_EQ(f.state.CurrentFileName, f.path("new/page.htm"));
    f.ui.notices.clear();
    // Completes the folder "beside", which already has pics/a.png. The page now comes from "new",
    // where both pictures are missing, yet nothing is reported, because both are found from the
    // folder it goes to.
    test::WriteBytes(f.dir / "beside" / "фон.gif", "gif");
    f.chooseFile(f.path("beside/page.htm"));
    SaveAsCommand(f.state);
    EXPECT_TRUE(f.ui.notices.empty());
}

}  // namespace
}  // namespace vantorel
