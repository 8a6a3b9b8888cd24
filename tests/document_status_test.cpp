// SPDX-License-Identifier: GPL-2.0-or-later
// What the window shows of the document and asks before it goes: the title with its changed
// mark, the question before a changed document is replaced or the program closes, files given
// from outside, the recent files, the recovery file, the browser's failure and the preview's
// page.
#include <gtest/gtest.h>

#include "commands/conversion_commands.h"
#include "commands/document_commands.h"
#include "commands/menus.h"
#include "commands/program_commands.h"
#include "commands/program_state.h"
#include "convert/text_files.h"
#include "convert/text_to_html.h"
#include "core/files.h"
#include "core/text_buffer.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

// The leading "x" keeps "<html>" off the very first character, where the check for a page does not
// look. The text already ends in CR LF, as text read from a file does in the editor.
constexpr std::string_view kPage = "x<html><head></head><body>page</body></html>\r\n";

// One program per test, in a temporary folder of its own, with a fake window. The members are
// built in the order they stand, and the initializer of state uses dir, editor and ui, so these
// must stay above it. A test queues the answers in ui, runs a command on state, then looks at the
// editor, the state, the folder and what ui recorded.
struct Fixture {
    test::TempDir dir;
    TextBuffer editor;
    test::FakeUi ui;
    ProgramState state{editor, ui, Locations::ForProgramDir(dir.path())};

    Fixture() {
        state.settings = DefaultSettings();
        state.pageTemplate = BuildPageTemplate();
    }
    std::string path(std::string_view name) const { return (dir / name).string(); }
    // Queues the answer before the command that asks for it. Answers are used up in the order
    // queued; an entry pushed as {} stands for a cancelled dialog.
    void chooseFile(const std::string& text) { ui.files.push_back({true, text}); }
    // The document as typed into: changed since it was opened.
    void edit(std::string_view text) {
        // Setting the text does not mark the document as changed, so the mark is set by hand.
        // Tests that need an unchanged document call editor.setText directly.
        editor.setText(text);
        state.documentChanged = true;
    }
};

TEST(WindowTitle, NamesTheFileSaveWritesAndMarksAChangedDocument) {
    struct Row {
        const char *current, *savedAs;
        bool changed;
        const char* title;
    };
    const Row rows[] = {
        {"", "", false, "Vantorel v1.03"},
        {"", "", true, "Без имени* — Vantorel"},
        {"/home/u/story.htm", "", false, "story.htm — Vantorel"},
        {"/home/u/story.htm", "", true, "story.htm* — Vantorel"},
        // Save writes to the file opened, whatever Save as wrote since.
        {"/home/u/story.htm", "/tmp/copy.htm", false, "story.htm — Vantorel"},
        {"", "/tmp/copy.htm", true, "copy.htm* — Vantorel"},
        // Several files chosen in the open dialog: no name Save could write to.
        {"/a/one.htm\r/a/two.htm", "", false, "Vantorel v1.03"},
    };
    // The fields are set directly, so the title depends on nothing but these three. With
    // "/home/u/story.htm" changed, the folder is dropped and the mark follows the name:
    // "story.htm*". Without a name, only a changed document is called "Без имени"; an unchanged
    // one gives the version title.
    for (const Row& r : rows) {
        Fixture f;
        f.state.CurrentFileName = r.current;
        f.state.SavedAsFileName = r.savedAs;
        f.state.documentChanged = r.changed;
        EXPECT_EQ(WindowTitle(f.state), r.title) << r.current << " " << r.savedAs;
    }
}

TEST(Changed, OpeningAndSavingMakeTheDocumentUnchanged) {
    Fixture f;
    test::WriteBytes(f.dir / "page.htm", std::string(kPage));
    f.edit("typed");
    f.chooseFile(f.path("page.htm"));
    // The typed text counts as changed, so opening asks first, and this answer lets it go on to
    // the dialog.
    f.ui.choices.push_back(kDiscardAnswer);
    OpenHtmlFileCommand(f.state);
    EXPECT_FALSE(f.state.documentChanged);
    EXPECT_EQ(f.ui.openedFiles, std::vector<std::string>{f.path("page.htm")});

    // Only the mark is set and the text stays the page just opened: Save would refuse text that is
    // no page. It needs no dialog, since opening set CurrentFileName.
    f.state.documentChanged = true;
    SaveCommand(f.state);
    EXPECT_FALSE(f.state.documentChanged);

    f.state.documentChanged = true;
    f.chooseFile(f.path("copy.htm"));
    SaveAsCommand(f.state);
    EXPECT_FALSE(f.state.documentChanged);
    // Save as records its file apart and leaves CurrentFileName alone, so a later Save still goes
    // to page.htm. The title follows the same rule.
    EXPECT_EQ(f.state.SavedAsFileName, f.path("copy.htm"));
    EXPECT_EQ(f.state.CurrentFileName, f.path("page.htm"));

    // Refused, cancelled: still changed.
    f.edit("plain text");
    SaveCommand(f.state);
    EXPECT_TRUE(f.state.documentChanged);
    f.edit(kPage);
    // Nothing is queued for this dialog: the two names queued above were used by the opening and
    // the first Save as.
    SaveAsCommand(f.state);  // the dialog is cancelled
    EXPECT_TRUE(f.state.documentChanged);
}

// Each answer of "Сохранить изменения?" before "Открыть файл HTML": whether the file is opened
// and what is written.
TEST(SaveChangesQuestion, EachAnswerBeforeOpening) {
    struct Row {
        const char* what;
        std::string document;
        // Whether Save has a file to write to. Without one, the answer "save" leads to the save
        // dialog.
        bool hasName;
        int answer;
        bool opened, savedToName;
        // How many messages the user gets: only the refused save gives one, while cancelling stays
        // silent.
        size_t notices;
    };
    const Row rows[] = {
        {"save to the current file", std::string(kPage), true, kSaveAnswer, true, true, 0},
        {"save a page without a name: the save dialog, cancelled", std::string(kPage), false,
         kSaveAnswer, false, false, 0},
        {"save plain text: refused, so not opened", "plain", true, kSaveAnswer, false, false, 1},
        {"discard", std::string(kPage), true, kDiscardAnswer, true, false, 0},
        {"cancel", std::string(kPage), true, kCancelAnswer, false, false, 0},
        {"question closed", std::string(kPage), true, -1, false, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fixture f;
        test::WriteBytes(f.dir / "other.htm", "<html>other\r\n");
        // Only the name is set and no file is made, so current.htm existing afterwards proves that
        // the answer saved it.
        if (r.hasName) f.state.CurrentFileName = f.path("current.htm");
        f.edit(r.document);
        f.ui.choices.push_back(r.answer);
        // This must be queued before other.htm, because the save dialog comes before the open
        // dialog. The other way round, the save dialog would take the name meant for opening.
        if (!r.hasName) f.ui.files.push_back({});  // the save dialog: cancelled
        f.chooseFile(f.path("other.htm"));
        OpenHtmlFileCommand(f.state);
        ASSERT_EQ(f.ui.choiceQuestions,
                  std::vector<std::string>{std::string(kSaveChangesQuestion)});
        // A row that opens must end unchanged with the new text, and one that does not must keep
        // its mark. For "plain" with the answer "save", the save is refused, so other.htm stays
        // unopened, the mark stays and no current.htm appears.
        EXPECT_EQ(f.editor.text() == "<html>other\r\n", r.opened);
        EXPECT_EQ(f.state.documentChanged, !r.opened);
        EXPECT_EQ(IsExistingFile(f.dir / "current.htm"), r.savedToName);
        if (r.savedToName) {
            EXPECT_EQ(test::ReadBytes(f.dir / "current.htm"), r.document);
        }
        EXPECT_EQ(f.ui.notices.size(), r.notices);
    }
}

TEST(SaveChangesQuestion, NotAskedForAnUnchangedDocumentAndAskedBeforeTheTextDialog) {
    Fixture f;
    f.editor.setText("opened and not edited");
    // No answer is queued, and the empty list of questions shows that the true result came from
    // the missing mark and not from an answer.
    EXPECT_TRUE(MayDiscardDocument(f.state));
    EXPECT_TRUE(f.ui.choiceQuestions.empty());

    f.edit("edited");
    f.ui.choices.push_back(kCancelAnswer);
    OpenTextFileCommand(f.state);
    EXPECT_EQ(f.ui.choiceQuestions.size(), 1u);
    EXPECT_TRUE(f.ui.fileDialogs.empty());  // cancelled before the dialog
    EXPECT_EQ(f.editor.text(), "edited");
}

TEST(GivenFiles, AnHtmlNameOpensAsAPageAnyOtherAsOneTextFile) {
    struct Row {
        const char* name;
        bool page;
    };
    const Row rows[] = {{"story.htm", true},
                        {"Story.HTML", true},
                        {"story.txt", false},
                        {"story", false},
                        {"story.htm.txt", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Fixture f;
        // Recoding is switched off, so the only change to the text is the line end: "line\n"
        // becomes "line\r\n". All rows hold the same bytes, which leaves the name alone to decide;
        // "story.htm.txt" goes by its last extension.
        f.state.settings.check1 = false;
        test::WriteBytes(f.dir / r.name, "line\n");
        OpenGivenFiles(f.state, {f.path(r.name)});
        EXPECT_EQ(f.editor.text(), "line\r\n");
        EXPECT_FALSE(f.state.documentChanged);
        if (r.page) {
            EXPECT_EQ(f.state.CurrentFileName, f.path(r.name));
            EXPECT_TRUE(f.state.SourceFileName.empty());
        } else {
            // Save writes to CurrentFileName, so a text file gets a page's name there, and its own
            // name is kept in SourceFileName.
            EXPECT_EQ(f.state.CurrentFileName, PageFileNameFor(f.path(r.name)));
            EXPECT_EQ(f.state.SourceFileName, f.path(r.name));
        }
        EXPECT_TRUE(f.ui.fileDialogs.empty());
    }
}

TEST(GivenFiles, SeveralOpenTheFirstAndSayTheOthersWereNotOpened) {
    Fixture f;
    // Each file holds its own name, so the editor's text tells which one was opened.
    for (const char* name : {"a.txt", "b.txt", "c.htm"}) test::WriteBytes(f.dir / name, name);
    OpenGivenFiles(f.state, {f.path("a.txt"), f.path("b.txt"), f.path("c.htm")});
    EXPECT_EQ(f.editor.text(), "a.txt\r\n");
    ASSERT_FALSE(f.ui.statuses.empty());
    EXPECT_EQ(f.ui.statuses.back(), OthersNotOpenedStatus(2));
    // No page was written beside any of them: no batch.
    EXPECT_FALSE(IsExistingFile(f.dir / "a.htm"));
    EXPECT_FALSE(IsExistingFile(f.dir / "b.htm"));
    EXPECT_TRUE(f.ui.notices.empty());
}

TEST(GivenFiles, TextFilesAreReencodedWhenAutomaticRecodingIsOn) {
    Fixture f;
    f.state.settings.check1 = true;
    // "Привет, мир! Это проверка." in KOI8-R.
    const std::string koi =
        "\xf0\xd2\xc9\xd7\xc5\xd4, \xcd\xc9\xd2! \xfc\xd4\xcf "
        "\xd0\xd2\xcf\xd7\xc5\xd2\xcb\xc1.\n";
    test::WriteBytes(f.dir / "koi.txt", koi);
    OpenGivenFiles(f.state, {f.path("koi.txt")});
    // The bytes have to change, not just the line end: "П" is F0 in KOI8-R but CF in the editor's
    // Windows-1251.
    EXPECT_EQ(f.editor.text(), W("Привет, мир! Это проверка.\r\n"));
}

TEST(GivenFiles, AChangedDocumentIsAskedAboutFirst) {
    Fixture f;
    test::WriteBytes(f.dir / "a.txt", "new");
    f.edit("mine");
    f.ui.choices.push_back(kCancelAnswer);
    OpenGivenFiles(f.state, {f.path("a.txt")});
    EXPECT_EQ(f.editor.text(), "mine");
    // The cancelled attempt left the document marked as changed, so the second one asks again and
    // needs an answer of its own.
    f.ui.choices.push_back(kDiscardAnswer);
    OpenGivenFiles(f.state, {f.path("a.txt")});
    EXPECT_EQ(f.editor.text(), "new\r\n");
}

TEST(RecentFiles, NewestFirstNoNameTwiceAtMostTen) {
    std::vector<std::string> recent;
    for (int i = 0; i < 12; ++i) recent = WithRecentFile(recent, "/f" + std::to_string(i));
    // Of the twelve names "/f0" to "/f11" the two oldest fall off the end, which leaves "/f11"
    // down to "/f2".
    ASSERT_EQ(recent.size(), kRecentFilesKept);
    EXPECT_EQ(recent.front(), "/f11");
    EXPECT_EQ(recent.back(), "/f2");
    // A name already in the list moves to the front. The list was full and stays at ten, so no
    // other name is pushed out.
    recent = WithRecentFile(recent, "/f5");
    EXPECT_EQ(recent.size(), kRecentFilesKept);
    EXPECT_EQ(recent.front(), "/f5");
    EXPECT_EQ(std::count(recent.begin(), recent.end(), "/f5"), 1);
}

TEST(Recovery, AChangedDocumentIsWrittenAndOfferedAtTheNextStart) {
    Fixture f;
    f.edit(W("несохранённый текст\r\n"));
    // std::nullopt means that nothing went wrong; a failure returns a message for the user.
    ASSERT_EQ(WriteRecoveryFile(f.state), std::nullopt);
    EXPECT_EQ(test::ReadBytes(f.state.locations.recoveryFile), W("несохранённый текст\r\n"));

    // The next start, in the same folders.
    TextBuffer editor2;
    test::FakeUi ui2;
    // The same folder gives the same recovery path, while the editor and the window are new, so
    // the text can only come back through the file.
    ProgramState next{editor2, ui2, Locations::ForProgramDir(f.dir.path())};
    ui2.choices.push_back(kRestoreAnswer);
    StartWithFiles(next, {});
    EXPECT_EQ(ui2.choiceQuestions, std::vector<std::string>{std::string(kRecoveryQuestion)});
    EXPECT_EQ(editor2.text(), W("несохранённый текст\r\n"));
    // The restored text is in no file the user chose, so it must count as changed, or closing
    // would lose it without a question.
    EXPECT_TRUE(next.documentChanged);
    EXPECT_FALSE(IsExistingFile(next.locations.recoveryFile));
}

TEST(Recovery, EachAnswerOfTheOffer) {
    struct Row {
        int answer;
        bool restored, kept;
    };
    const Row rows[] = {{kRestoreAnswer, true, false},
                        {kDeleteRecoveryAnswer, false, false},
                        {kLaterAnswer, false, true},
                        {-1, false, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answer);
        Fixture f;
        test::WriteBytes(f.state.locations.recoveryFile, "kept");
        f.ui.choices.push_back(r.answer);
        // Only an explicit answer removes the file. Closing the question (-1) works like "later":
        // nothing is restored and the file waits for the next start.
        OfferRecoveredDocument(f.state);
        EXPECT_EQ(f.editor.text() == "kept", r.restored);
        EXPECT_EQ(IsExistingFile(f.state.locations.recoveryFile), r.kept);
    }
}

TEST(Recovery, NothingForAnUnchangedDocumentAndAnEarlierFileIsNeverWrittenOver) {
    Fixture f;
    f.editor.setText("saved already");
    // No message does not mean that a file was written: for an unchanged document the call
    // succeeds and writes none.
    ASSERT_EQ(WriteRecoveryFile(f.state), std::nullopt);
    EXPECT_FALSE(IsExistingFile(f.state.locations.recoveryFile));

    test::WriteBytes(f.state.locations.recoveryFile, "from an earlier run");
    f.edit("this run");
    ASSERT_EQ(WriteRecoveryFile(f.state), std::nullopt);
    EXPECT_EQ(test::ReadBytes(f.state.locations.recoveryFile), "from an earlier run");
    // This run's text went to a second file beside the earlier one, which the list gives first.
    const auto waiting = WaitingRecoveryFiles(f.state.locations);
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(test::ReadBytes(waiting[1]), "this run");
    // Written again in the same run: the same file.
    f.edit("this run, later");
    ASSERT_EQ(WriteRecoveryFile(f.state), std::nullopt);
    EXPECT_EQ(WaitingRecoveryFiles(f.state.locations).size(), 2u);
    // The path comes from the list taken before the second write, so finding the later text there
    // shows that the run keeps to its own file.
    EXPECT_EQ(test::ReadBytes(waiting[1]), "this run, later");
    // Closed in order afterwards: this run's file goes, the earlier one stays.
    DiscardOwnRecoveryFile(f.state);
    EXPECT_EQ(WaitingRecoveryFiles(f.state.locations),
              std::vector<std::filesystem::path>{f.state.locations.recoveryFile});
}

TEST(Recovery, AFileThatCannotBeWrittenIsTold) {
    Fixture f;
    // The path leads through "file", which the next line makes an ordinary file, so no folder can
    // be created there and the write must fail.
    f.state.locations.recoveryFile = f.dir / "file" / "unsaved-document";
    test::WriteBytes(f.dir / "file", "a file where the folder should be");
    f.edit("text");
    const auto message = WriteRecoveryFile(f.state);
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find("unsaved-document"), std::string::npos);
    // An empty path is reported as a failure too, not passed over as nothing to do.
    f.state.locations.recoveryFile.clear();
    EXPECT_TRUE(WriteRecoveryFile(f.state).has_value());
}

TEST(Preview, SaysWhenNoBrowserCouldBeOpened) {
    Fixture f;
    f.editor.setText(kPage);
    f.ui.browserStarts = false;
    PreviewCommand(f.state);
    EXPECT_EQ(f.ui.notices, std::vector<std::string>{std::string(kBrowserFailedMessage)});
    f.ui.browserStarts = true;
    // The fake window keeps adding to its list, so the first message has to go before the second
    // preview is judged.
    f.ui.notices.clear();
    PreviewCommand(f.state);
    EXPECT_TRUE(f.ui.notices.empty());
}

TEST(PreviewPage, APageAsItStandsATextAsItWouldConvert) {
    Fixture f;
    EXPECT_EQ(PreviewPage(kPage, f.state.settings, f.state.pageTemplate), kPage);
    const std::string text = W("Первый абзац текста.\r\nВторой абзац.\r\n");
    const std::string shown = PreviewPage(text, f.state.settings, f.state.pageTemplate);
    // The expected page comes from the converter itself, so this checks that preview and
    // conversion agree, not what the converter writes.
    EXPECT_EQ(shown, TextFileToPage(text, f.state.settings, f.state.pageTemplate).value());
    EXPECT_EQ(PreviewPage("one line", f.state.settings, f.state.pageTemplate), "one line");
}

TEST(PreviewPage, ALongPageIsShownByItsHeadAndThePartAroundTheCursor) {
    std::string page = "<html><head><style>p {}</style></head>\r\n<body bgcolor=\"#fff\">\r\n";
    const size_t head = page.size() - 2;  // up to the body tag's ">"
    for (int i = 0; i < 1000; ++i) page += "<p>paragraph " + std::to_string(i) + "</p>\r\n";
    const size_t around = page.find("paragraph 500");
    // A paragraph here takes about 22 characters, so 2000 hold some 90 of the 1000. The limit
    // counts only the part after the head, which is kept in full.
    const PreviewExcerpt e = ExcerptForPreview(page, around, 2000);
    EXPECT_EQ(e.page.substr(0, head), page.substr(0, head));  // the head and the body tag
    EXPECT_LE(e.page.size(), head + 2000);
    EXPECT_NE(e.page.find("paragraph 500"), std::string::npos);
    // The "<" ends the number, so that paragraphs such as 10 or 100 do not match.
    EXPECT_EQ(e.page.find("paragraph 1<"), std::string::npos);
    EXPECT_EQ(e.page[head], '<');  // cut before a tag
    // The place is a fraction of the page. Paragraph 500 stands near the middle, and the wide
    // bounds leave room for where the cut falls.
    EXPECT_GT(e.place, 0.3);
    EXPECT_LT(e.place, 0.7);
    // A short page is shown whole, the place in proportion.
    const PreviewExcerpt whole = ExcerptForPreview(page, page.size() / 2, page.size());
    // The limit equals the page's size, so nothing is cut, and a cursor at half the size gives
    // 0.5.
    EXPECT_EQ(whole.page, page);
    EXPECT_NEAR(whole.place, 0.5, 0.001);
}

}  // namespace
}  // namespace vantorel
