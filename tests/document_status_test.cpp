// SPDX-License-Identifier: GPL-2.0-or-later
// What the window shows of the document and asks before it goes: the title with its changed
// mark, the question before a changed document is replaced or the program closes, files given
// from outside, the recent files, the recovery file, the browser's failure and the preview's
// page.
#include <gtest/gtest.h>
#include <unistd.h>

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

// Ends in CRLF because opening a file gives the text CRLF line ends and adds a missing last one
// (see GivenFiles). With the ending already there, a test can write this page to a file, open it
// and compare the editor with the same constant.
constexpr std::string_view kPage = "x<html><head></head><body>page</body></html>\r\n";

// Member order matters. Members are built in the order they are declared, and state is built from
// editor, ui and the path of dir, so those three must stand before it. They are also destroyed
// after it.
struct Fixture {
    test::TempDir dir;
    TextBuffer editor;
    test::FakeUi ui;
    ProgramState state{editor, ui, Locations::ForProgramDir(dir.path())};

    // Tests start from the default settings and the built page template, then change single
    // settings such as check1 before they run a command.
    Fixture() {
        state.settings = DefaultSettings();
        state.pageTemplate = BuildPageTemplate();
    }
    std::string path(std::string_view name) const { return (dir / name).string(); }
    // Queues the answer for a coming file dialog. Entries are taken in the order they were pushed,
    // an empty entry {} is a cancelled dialog, and so is a dialog that finds the queue empty.
    void chooseFile(const std::string& text) { ui.files.push_back({true, text}); }
    // The document as typed into: changed since it was opened.
    void edit(std::string_view text) {
        // Setting the text does not raise the changed mark by itself, so a test that wants an
        // edited document has to set the flag as well. Calling editor.setText alone gives the
        // state of a document just opened.
        editor.setText(text);
        state.documentChanged = true;
    }
};

// The title names the file Save writes, or the text file of a text that Save refuses.
TEST(WindowTitle, NamesTheDocumentsFileAndMarksAChangedDocument) {
    // page chooses the editor's contents, because the title depends on what the text is as well as
    // on the two names. With both names set, plain text is titled by its text file and a page by
    // its page file.
    struct Row {
        const char *current, *textFile;
        bool page, changed;
        const char* title;
    };
    // Without a usable name the changed mark decides: an unchanged document shows the program's
    // name and version, a changed one shows "Без имени*". "a.ht" counts as no name, so its title
    // is that of the first row.
    const Row rows[] = {
        {"", "", true, false, "Vantorel v1.03"},
        {"", "", false, true, "Без имени* — Vantorel"},
        {"/home/u/story.htm", "", true, false, "story.htm — Vantorel"},
        {"/home/u/story.htm", "", true, true, "story.htm* — Vantorel"},
        // A text opened from a file: its text file, until it is a page.
        {"/home/u/рассказ.htm", "/home/u/рассказ.txt", false, false, "рассказ.txt — Vantorel"},
        {"/home/u/рассказ.htm", "/home/u/рассказ.txt", true, true, "рассказ.htm* — Vantorel"},
        // A page made a text again keeps its page's name: no text file is its own.
        {"/home/u/story.htm", "", false, true, "story.htm* — Vantorel"},
        // No name Save could write to.
        {"a.ht", "", true, false, "Vantorel v1.03"},
    };
    for (const Row& r : rows) {
        // A new fixture for each row, so that no name, text or flag is left over from the row
        // before.
        Fixture f;
        f.editor.setText(r.page ? kPage : "a text\r\n");
        f.state.CurrentFileName = r.current;
        f.state.TextFileName = r.textFile;
        f.state.documentChanged = r.changed;
        EXPECT_EQ(WindowTitle(f.state), r.title) << r.current << " " << r.textFile;
    }
}

// Convert an untitled text, Save as page.htm: the title, Ctrl+S and the recent files all name
// page.htm from then on.
TEST(WindowTitle, AfterSaveAsTheTitleSaveAndTheRecentFilesAgree) {
    Fixture f;
    f.edit(W("Первый абзац.\r\nВторой абзац.\r\n"));
    // Converting gives the document no name: it stays untitled and changed until Save as has
    // chosen a file.
    TextToHtmlCommand(f.state);
    EXPECT_EQ(WindowTitle(f.state), "Без имени* — Vantorel");
    f.chooseFile(f.path("page"));  // typed without its extension
    SaveCommand(f.state);          // no file yet: Save as
    ASSERT_EQ(f.ui.fileDialogs.size(), 1u);
    EXPECT_EQ(WindowTitle(f.state), "page.htm — Vantorel");
    // The whole vector is compared, so the save must report one file, once, under the name with
    // the added extension and not as "page", the way it was typed.
    EXPECT_EQ(f.ui.openedFiles, std::vector<std::string>{f.path("page.htm")});

    // Moves the selection to the end of the text, so that replaceSelection adds the comment there
    // instead of replacing part of the page.
    f.editor.setSelectionStart(f.editor.textLength());
    f.editor.replaceSelection("<!-- more -->");
    f.state.documentChanged = true;
    EXPECT_EQ(WindowTitle(f.state), "page.htm* — Vantorel");
    SaveCommand(f.state);
    EXPECT_EQ(f.ui.fileDialogs.size(), 1u);  // no dialog again
    // The second save has to put the edited text into the same file. Comparing it with the
    // editor's text would show a save that only cleared the mark.
    EXPECT_EQ(test::ReadBytes(f.dir / "page.htm"), f.editor.text());
    EXPECT_EQ(WindowTitle(f.state), "page.htm — Vantorel");
}

// A text opened from a file is titled with it; converted, with its page, which Save writes.
TEST(WindowTitle, ATextIsTitledWithItsTextFileAndSaveKeepsItsRefusal) {
    Fixture f;
    // With check1 off the file's bytes are not recoded, so the test does not depend on how the
    // encoding of such a short text is detected.
    f.state.settings.check1 = false;
    test::WriteBytes(f.dir / "рассказ.txt", W("Первый абзац.\nВторой абзац.\n"));
    // Opening the .txt file also gives the document a page name, рассказ.htm, beside it. That is
    // the name the later save writes to without a dialog.
    OpenGivenFiles(f.state, {f.path("рассказ.txt")});
    EXPECT_EQ(WindowTitle(f.state), "рассказ.txt — Vantorel");
    SaveCommand(f.state);
    EXPECT_EQ(f.ui.notices, std::vector<std::string>{"Отсутствует HTML текст!"});
    // A refused save must leave nothing behind, not even an empty page file.
    EXPECT_FALSE(IsExistingFile(f.dir / "рассказ.htm"));

    TextToHtmlCommand(f.state);
    // Set by hand so that the star in the next title does not depend on whether the conversion
    // raises the mark.
    f.state.documentChanged = true;
    EXPECT_EQ(WindowTitle(f.state), "рассказ.htm* — Vantorel");
    SaveCommand(f.state);
    EXPECT_EQ(test::ReadBytes(f.dir / "рассказ.htm"), f.editor.text());
    EXPECT_EQ(WindowTitle(f.state), "рассказ.htm — Vantorel");
    // Saved as a page, the document is the page, whatever it becomes later.
    HtmlToTextCommand(f.state);
    // The text is no page any more, yet the title does not go back to рассказ.txt: saving the page
    // ended the tie to the text file. There is no star either, so HtmlToTextCommand leaves the
    // changed mark as it was.
    EXPECT_EQ(WindowTitle(f.state), "рассказ.htm — Vantorel");
}

// Goes through the three ways the mark is cleared (open, save, save as) in one document, then two
// ways a save can end without clearing it.
TEST(Changed, OpeningAndSavingMakeTheDocumentUnchanged) {
    Fixture f;
    test::WriteBytes(f.dir / "page.htm", std::string(kPage));
    f.edit("typed");
    f.chooseFile(f.path("page.htm"));
    // The document was just edited, so opening asks first. Answers to questions and to file
    // dialogs are queued separately, so the order of these two pushes does not matter.
    f.ui.choices.push_back(kDiscardAnswer);
    OpenHtmlFileCommand(f.state);
    EXPECT_FALSE(f.state.documentChanged);
    EXPECT_EQ(f.ui.openedFiles, std::vector<std::string>{f.path("page.htm")});

    f.state.documentChanged = true;
    SaveCommand(f.state);
    EXPECT_FALSE(f.state.documentChanged);

    f.state.documentChanged = true;
    f.chooseFile(f.path("copy.htm"));
    SaveAsCommand(f.state);
    EXPECT_FALSE(f.state.documentChanged);
    // After Save as the new file is both the last one saved and the current one, so the next plain
    // Save goes to copy.htm and not back to page.htm.
    EXPECT_EQ(f.state.lastSavedFile, f.path("copy.htm"));
    EXPECT_EQ(f.state.CurrentFileName, f.path("copy.htm"));

    // Refused, cancelled: still changed.
    f.edit("plain text");
    // Plain text is no page, so the save is refused although the document has a file name.
    SaveCommand(f.state);
    EXPECT_TRUE(f.state.documentChanged);
    f.edit(kPage);
    SaveAsCommand(f.state);  // the dialog is cancelled
    EXPECT_TRUE(f.state.documentChanged);
}

// Each answer of "Сохранить изменения?" before "Открыть файл HTML": whether the file is opened
// and what is written.
TEST(SaveChangesQuestion, EachAnswerBeforeOpening) {
    // opened and savedToName are separate results: saving first gives both, discarding opens the
    // other file without writing, and a refused or cancelled save gives neither. notices counts
    // the messages shown, which is 1 for the refusal.
    struct Row {
        const char* what;
        std::string document;
        bool hasName;
        int answer;
        bool opened, savedToName;
        size_t notices;
    };
    // The answer -1 stands for a question closed without choosing a button, and must act like
    // kCancelAnswer: nothing is written and nothing is opened.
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
        if (r.hasName) f.state.CurrentFileName = f.path("current.htm");
        f.edit(r.document);
        f.ui.choices.push_back(r.answer);
        // Must be queued before other.htm. In this row the save dialog comes first and takes the
        // first entry; without the empty one it would take other.htm as the name to save under.
        if (!r.hasName) f.ui.files.push_back({});  // the save dialog: cancelled
        // Queued for every row, also where the command should stop before the open dialog. If it
        // went on by mistake, other.htm would be opened and the comparison of the text below would
        // fail.
        f.chooseFile(f.path("other.htm"));
        OpenHtmlFileCommand(f.state);
        // Comparing the whole list also shows that the question is asked once, even when the save
        // that follows is refused or cancelled.
        ASSERT_EQ(f.ui.choiceQuestions,
                  std::vector<std::string>{std::string(kSaveChangesQuestion)});
        EXPECT_EQ(f.editor.text() == "<html>other\r\n", r.opened);
        // The mark goes exactly when the other file has replaced the document. In the refused and
        // cancelled rows the user's edits are still unsaved, so it has to stay.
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
    // An unchanged document may be replaced at once: the function returns true without putting a
    // question.
    EXPECT_TRUE(MayDiscardDocument(f.state));
    EXPECT_TRUE(f.ui.choiceQuestions.empty());

    f.edit("edited");
    f.ui.choices.push_back(kCancelAnswer);
    OpenTextFileCommand(f.state);
    EXPECT_EQ(f.ui.choiceQuestions.size(), 1u);
    // The order of question and dialog matters: the user should not pick a file and only then be
    // asked whether it may be opened.
    EXPECT_TRUE(f.ui.fileDialogs.empty());  // cancelled before the dialog
    EXPECT_EQ(f.editor.text(), "edited");
}

// The last extension decides, whatever its case: "Story.HTML" is a page, "story.htm.txt" is a
// text, and so is a name without an extension.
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
        f.state.settings.check1 = false;
        // All rows get the same contents, which are no HTML, so the difference between the results
        // can come only from the name.
        test::WriteBytes(f.dir / r.name, "line\n");
        OpenGivenFiles(f.state, {f.path(r.name)});
        // Both routes turn the LF of the file into the CRLF the editor holds.
        EXPECT_EQ(f.editor.text(), "line\r\n");
        EXPECT_FALSE(f.state.documentChanged);
        if (r.page) {
            EXPECT_EQ(f.state.CurrentFileName, f.path(r.name));
            EXPECT_TRUE(f.state.SourceFileName.empty());
            EXPECT_TRUE(f.state.TextFileName.empty());
        } else {
            // A text file sets three names: itself as source and as text file, and the page name
            // made from it as the file Save would write. A page sets the current name alone.
            EXPECT_EQ(f.state.CurrentFileName, PageFileNameFor(f.path(r.name)));
            EXPECT_EQ(f.state.SourceFileName, f.path(r.name));
            EXPECT_EQ(f.state.TextFileName, f.path(r.name));
        }
        EXPECT_TRUE(f.ui.fileDialogs.empty());
    }
}

TEST(GivenFiles, SeveralOpenTheFirstAndSayTheOthersWereNotOpened) {
    Fixture f;
    // Each file contains its own name, so the editor's text tells which of them was opened.
    for (const char* name : {"a.txt", "b.txt", "c.htm"}) test::WriteBytes(f.dir / name, name);
    OpenGivenFiles(f.state, {f.path("a.txt"), f.path("b.txt"), f.path("c.htm")});
    EXPECT_EQ(f.editor.text(), "a.txt\r\n");
    // Stops the test here if no status was shown, because back() on an empty vector is undefined.
    ASSERT_FALSE(f.ui.statuses.empty());
    // Three names were given and one was opened, so the status speaks of 3 - 1 = 2 others.
    EXPECT_EQ(f.ui.statuses.back(), OthersNotOpenedStatus(2));
    // No page was written beside any of them: no batch.
    EXPECT_FALSE(IsExistingFile(f.dir / "a.htm"));
    EXPECT_FALSE(IsExistingFile(f.dir / "b.htm"));
    EXPECT_TRUE(f.ui.notices.empty());
}

TEST(GivenFiles, TextFilesAreReencodedWhenAutomaticRecodingIsOn) {
    Fixture f;
    // The counterpart of the tests that switch check1 off: here the bytes in the editor must
    // differ from those in the file and equal the same sentence in the editor's own encoding.
    f.state.settings.check1 = true;
    // "Привет, мир! Это проверка." in KOI8-R.
    const std::string koi =
        "\xf0\xd2\xc9\xd7\xc5\xd4, \xcd\xc9\xd2! \xfc\xd4\xcf "
        "\xd0\xd2\xcf\xd7\xc5\xd2\xcb\xc1.\n";
    test::WriteBytes(f.dir / "koi.txt", koi);
    OpenGivenFiles(f.state, {f.path("koi.txt")});
    EXPECT_EQ(f.editor.text(), W("Привет, мир! Это проверка.\r\n"));
}

TEST(GivenFiles, AChangedDocumentIsAskedAboutFirst) {
    Fixture f;
    test::WriteBytes(f.dir / "a.txt", "new");
    f.edit("mine");
    f.ui.choices.push_back(kCancelAnswer);
    OpenGivenFiles(f.state, {f.path("a.txt")});
    EXPECT_EQ(f.editor.text(), "mine");
    // The cancelled attempt left the document changed, so the second attempt asks again and needs
    // an answer of its own.
    f.ui.choices.push_back(kDiscardAnswer);
    OpenGivenFiles(f.state, {f.path("a.txt")});
    EXPECT_EQ(f.editor.text(), "new\r\n");
}

// A file that cannot be opened, from each route: said with its cause, and nothing changes (the
// document, its names, the title); a file given from outside is not asked about first, and one
// from the recent files leaves them.
TEST(FailedOpen, EachRouteSaysWhyAndChangesNothing) {
    // The route appears in the trace as its number, from 0 for HtmlDialog to 3 for Recent.
    enum Route { HtmlDialog, TextDialog, CommandLine, Recent };
    struct Cause {
        const char* name;
        const char* words;
    };
    const Cause causes[] = {
        {"missing.htm", "файл не найден"},    {"missing.txt", "файл не найден"},
        {"folder.htm", "это папка"},          {"folder.txt", "это папка"},
        {"locked.htm", "нет прав на чтение"}, {"locked.txt", "нет прав на чтение"}};
    // Permissions do not stop root, so the "locked" causes could not fail there and are skipped
    // below. The other causes still run.
    const bool root = ::geteuid() == 0;  // root reads a file without permission all the same
    for (const Route route : {HtmlDialog, TextDialog, CommandLine, Recent}) {
        for (const Cause& c : causes) {
            const std::string_view name = c.name;
            if (name.starts_with("locked") && root) continue;
            SCOPED_TRACE(std::to_string(route) + " " + c.name);
            Fixture f;
            // A folder with a file's name exists and so passes a plain check for existence, yet it
            // cannot be read as a file. It needs a message different from that for a missing name.
            std::filesystem::create_directory(f.dir / "folder.htm");
            std::filesystem::create_directory(f.dir / "folder.txt");
            test::WriteBytes(f.dir / "locked.htm", kPage);
            test::WriteBytes(f.dir / "locked.txt", "text");
            std::filesystem::permissions(f.dir / "locked.htm", std::filesystem::perms::none);
            std::filesystem::permissions(f.dir / "locked.txt", std::filesystem::perms::none);
            // Names unlike any of the files tried, so a route that takes over the new name before
            // reading has succeeded would show up in the checks below.
            f.state.CurrentFileName = f.path("mine.htm");
            f.state.SourceFileName = f.path("source.txt");
            f.edit(kPage);  // an edited page
            const std::string titleBefore = WindowTitle(f.state);
            const std::string chosen = f.path(c.name);
            switch (route) {
                case HtmlDialog:
                    // Only the dialog routes get an answer queued, since they ask before a file is
                    // known. On the other routes a question would be a mistake, and the count of
                    // choiceQuestions below would show it.
                    f.ui.choices.push_back(kDiscardAnswer);
                    f.chooseFile(chosen);
                    OpenHtmlFileCommand(f.state);
                    break;
                case TextDialog:
                    f.ui.choices.push_back(kDiscardAnswer);
                    f.chooseFile(chosen);
                    OpenTextFileCommand(f.state);
                    break;
                case CommandLine:
                    StartWithFiles(f.state, {chosen});
                    break;
                case Recent:
                    OpenRecentFile(f.state, chosen);
                    break;
            }
            // One notice and no more, with the full path and the cause. The words must be the same
            // whichever route led to the file.
            EXPECT_EQ(f.ui.notices, std::vector<std::string>{"Не удалось прочитать файл " + chosen +
                                                             ": " + c.words});
            EXPECT_EQ(f.editor.text(), kPage);
            EXPECT_TRUE(f.state.documentChanged);
            EXPECT_EQ(f.state.CurrentFileName, f.path("mine.htm"));
            EXPECT_EQ(f.state.TextFileName, "");
            EXPECT_EQ(f.state.SourceFileName, f.path("source.txt"));
            EXPECT_EQ(WindowTitle(f.state), titleBefore);
            EXPECT_TRUE(f.ui.openedFiles.empty());
            // From outside, nothing to ask about: the file is looked at first.
            const bool viaDialog = route == HtmlDialog || route == TextDialog;
            EXPECT_EQ(f.ui.choiceQuestions.size(), viaDialog ? 1u : 0u);
            // Only the recent files route asks for the name to be dropped, and it does so for all
            // three causes, not just for a missing file.
            EXPECT_EQ(f.ui.forgottenFiles, route == Recent ? std::vector<std::string>{chosen}
                                                           : std::vector<std::string>{});
        }
    }
}

// Only a failed read takes a name off the list. Here the file can be read and the user declines,
// first by cancelling and then by closing the question, so the name stays.
TEST(FailedOpen, ARecentFileKeptAtTheQuestionStaysInTheList) {
    Fixture f;
    test::WriteBytes(f.dir / "there.htm", kPage);
    f.edit("mine");
    f.ui.choices.push_back(kCancelAnswer);
    OpenRecentFile(f.state, f.path("there.htm"));
    EXPECT_EQ(f.editor.text(), "mine");
    EXPECT_TRUE(f.ui.forgottenFiles.empty());
    OpenRecentFile(f.state, f.path("there.htm"));  // the question closed: the same
    EXPECT_TRUE(f.ui.forgottenFiles.empty());
    // With the mark gone there is no question, so this third attempt opens the file without an
    // answer queued.
    f.state.documentChanged = false;
    OpenRecentFile(f.state, f.path("there.htm"));
    EXPECT_EQ(f.editor.text(), kPage);
    EXPECT_TRUE(f.ui.forgottenFiles.empty());
    EXPECT_TRUE(f.ui.notices.empty());
}

TEST(RecentFiles, NewestFirstNoNameTwiceAtMostTen) {
    std::vector<std::string> recent;
    // Adds /f0 to /f11, each at the front. Twelve names with room for ten push out the two oldest,
    // /f0 and /f1, which leaves /f11 first and /f2 last.
    for (int i = 0; i < 12; ++i) recent = WithRecentFile(recent, "/f" + std::to_string(i));
    ASSERT_EQ(recent.size(), kRecentFilesKept);
    EXPECT_EQ(recent.front(), "/f11");
    EXPECT_EQ(recent.back(), "/f2");
    // /f5 is already in the list, so it moves to the front instead of being added: the size stays
    // the same and the name is found once.
    recent = WithRecentFile(recent, "/f5");
    EXPECT_EQ(recent.size(), kRecentFilesKept);
    EXPECT_EQ(recent.front(), "/f5");
    EXPECT_EQ(std::count(recent.begin(), recent.end(), "/f5"), 1);
}

TEST(Recovery, AChangedDocumentIsWrittenAndOfferedAtTheNextStart) {
    Fixture f;
    f.edit(W("несохранённый текст\r\n"));
    // An empty result means there is nothing to tell the user; a failure comes back as a message.
    ASSERT_EQ(WriteRecoveryFile(f.state), std::nullopt);
    EXPECT_EQ(test::ReadBytes(f.state.locations.recoveryFile), W("несохранённый текст\r\n"));

    // The next start, in the same folders.
    TextBuffer editor2;
    test::FakeUi ui2;
    // Built on the same folder as the first state, so both have the same recovery file path. That
    // is how the second program finds what the first one left.
    ProgramState next{editor2, ui2, Locations::ForProgramDir(f.dir.path())};
    ui2.choices.push_back(kRestoreAnswer);
    StartWithFiles(next, {});
    EXPECT_EQ(ui2.choiceQuestions, std::vector<std::string>{std::string(kRecoveryQuestion)});
    EXPECT_EQ(editor2.text(), W("несохранённый текст\r\n"));
    // A restored text is still saved nowhere, so it must come back as changed, or it could be lost
    // without a question.
    EXPECT_TRUE(next.documentChanged);
    EXPECT_FALSE(IsExistingFile(next.locations.recoveryFile));
}

// The recovery file keeps which file the document was; a restored document comes back under
// that name, changed. A recovery file without that note (an older program's) comes back
// without a name.
TEST(Recovery, TheDocumentComesBackUnderItsName) {
    // current and textFile are the names when the recovery file is written; current2, textFile2
    // and title are what the next start must show.
    struct Row {
        const char* what;
        std::string current, textFile;
        bool noteRemoved;
        std::string current2, textFile2, title;
    };
    // The name with a line break has to come back whole, although the note itself separates its
    // parts by line breaks. In the last row the note is deleted, so the text returns but its name
    // does not.
    const Row rows[] = {
        {"a page", "/home/u/story.htm", "", false, "/home/u/story.htm", "",
         "story.htm* — Vantorel"},
        {"a text from its file", "/home/u/рассказ.htm", "/home/u/рассказ.txt", false,
         "/home/u/рассказ.htm", "/home/u/рассказ.txt", "рассказ.txt* — Vantorel"},
        {"a name with a line break", "/home/u/two\nlines.htm", "", false, "/home/u/two\nlines.htm",
         "", "two\nlines.htm* — Vantorel"},
        {"untitled", "", "", false, "", "", "Без имени* — Vantorel"},
        {"an older program's file", "/home/u/story.htm", "", true, "", "", "Без имени* — Vantorel"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fixture f;
        f.edit(W("несохранённый текст\r\n"));
        f.state.CurrentFileName = r.current;
        f.state.TextFileName = r.textFile;
        ASSERT_EQ(WriteRecoveryFile(f.state), std::nullopt);
        const auto note = RecoveryNameFile(f.state.locations.recoveryFile);
        // The note is written only for a document that has a name; an untitled one leaves just the
        // recovery file.
        EXPECT_EQ(IsExistingFile(note), !r.current.empty());
        if (r.noteRemoved) std::filesystem::remove(note);
        // The note is no recovery file of its own.
        EXPECT_EQ(WaitingRecoveryFiles(f.state.locations),
                  std::vector<std::filesystem::path>{f.state.locations.recoveryFile});

        TextBuffer editor2;
        test::FakeUi ui2;
        ProgramState next{editor2, ui2, Locations::ForProgramDir(f.dir.path())};
        ui2.choices.push_back(kRestoreAnswer);
        StartWithFiles(next, {});
        EXPECT_EQ(editor2.text(), W("несохранённый текст\r\n"));
        EXPECT_EQ(next.CurrentFileName, r.current2);
        EXPECT_EQ(next.TextFileName, r.textFile2);
        EXPECT_TRUE(next.documentChanged);
        EXPECT_EQ(WindowTitle(next), r.title);
        EXPECT_FALSE(IsExistingFile(next.locations.recoveryFile));
        // Restoring removes the note together with the recovery file. In the rows without a note
        // this holds as well.
        EXPECT_FALSE(IsExistingFile(note));
    }
}

// Closing the offer (-1) acts like kLaterAnswer: the text is not restored and both files wait for
// another start. Restoring and deleting both remove them.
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
        const auto note = RecoveryNameFile(f.state.locations.recoveryFile);
        test::WriteBytes(note, "page\n/home/u/kept.htm");
        f.ui.choices.push_back(r.answer);
        OfferRecoveredDocument(f.state);
        // The recovered text is put back byte for byte. Unlike an opened file, it gets no line end
        // added: "kept" stays "kept".
        EXPECT_EQ(f.editor.text() == "kept", r.restored);
        EXPECT_EQ(IsExistingFile(f.state.locations.recoveryFile), r.kept);
        EXPECT_EQ(IsExistingFile(note), r.kept);  // the note goes with its file
    }
}

TEST(Recovery, NothingForAnUnchangedDocumentAndAnEarlierFileIsNeverWrittenOver) {
    Fixture f;
    f.editor.setText("saved already");
    // With nothing unsaved the call succeeds without creating a file, so the next start has
    // nothing to offer.
    ASSERT_EQ(WriteRecoveryFile(f.state), std::nullopt);
    EXPECT_FALSE(IsExistingFile(f.state.locations.recoveryFile));

    // Stands for a document left by an earlier run and not yet dealt with. This run must choose
    // another name, or that text would be lost.
    test::WriteBytes(f.state.locations.recoveryFile, "from an earlier run");
    f.edit("this run");
    ASSERT_EQ(WriteRecoveryFile(f.state), std::nullopt);
    EXPECT_EQ(test::ReadBytes(f.state.locations.recoveryFile), "from an earlier run");
    const auto waiting = WaitingRecoveryFiles(f.state.locations);
    // Guards the indexing below. The earlier file comes first in the list and this run's file
    // second.
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(test::ReadBytes(waiting[1]), "this run");
    // Written again in the same run: the same file.
    f.edit("this run, later");
    // The state remembers which file it wrote, so a later write replaces that one and the list
    // stays at two instead of growing with each write.
    ASSERT_EQ(WriteRecoveryFile(f.state), std::nullopt);
    EXPECT_EQ(WaitingRecoveryFiles(f.state.locations).size(), 2u);
    EXPECT_EQ(test::ReadBytes(waiting[1]), "this run, later");
    // Closed in order afterwards: this run's file goes, the earlier one stays.
    f.state.CurrentFileName = f.path("named.htm");
    ASSERT_EQ(WriteRecoveryFile(f.state), std::nullopt);
    EXPECT_TRUE(IsExistingFile(RecoveryNameFile(waiting[1])));
    DiscardOwnRecoveryFile(f.state);
    EXPECT_EQ(WaitingRecoveryFiles(f.state.locations),
              std::vector<std::filesystem::path>{f.state.locations.recoveryFile});
    EXPECT_FALSE(IsExistingFile(RecoveryNameFile(waiting[1])));
}

TEST(Recovery, AFileThatCannotBeWrittenIsTold) {
    Fixture f;
    // The parent of this path is a regular file, so the recovery file cannot be created there
    // whoever runs the test. Taking away permissions would not stop root.
    f.state.locations.recoveryFile = f.dir / "file" / "unsaved-document";
    test::WriteBytes(f.dir / "file", "a file where the folder should be");
    f.edit("text");
    const auto message = WriteRecoveryFile(f.state);
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find("unsaved-document"), std::string::npos);
    // An empty path is a failure too and must give a message, not pass silently as if the document
    // had been kept.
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
    // Notices pile up in the fake, so the first failure has to be cleared before the second run
    // can show that a browser that starts gives none.
    f.ui.notices.clear();
    PreviewCommand(f.state);
    EXPECT_TRUE(f.ui.notices.empty());
}

TEST(PreviewPage, APageAsItStandsATextAsItWouldConvert) {
    Fixture f;
    EXPECT_EQ(PreviewPage(kPage, f.state.settings, f.state.pageTemplate), kPage);
    const std::string text = W("Первый абзац текста.\r\nВторой абзац.\r\n");
    const std::string shown = PreviewPage(text, f.state.settings, f.state.pageTemplate);
    EXPECT_EQ(shown, TextFileToPage(text, f.state.settings, f.state.pageTemplate).value());
    // A single line without a line end is shown as it stands instead of being converted to a page.
    EXPECT_EQ(PreviewPage("one line", f.state.settings, f.state.pageTemplate), "one line");
}

TEST(PreviewPage, MarksStandWhereTheTextOfABlockBegins) {
    // "@" stands for a mark; spacing 0 marks every block.
    const struct {
        // The rows cover where a mark goes and where it does not. Blanks and inline tags such as b
        // and font are passed over to reach the text; an empty block or one that starts with an
        // image gets no mark. pre and param are not taken for p, and tags inside comments, style
        // and title are ignored. A tag or style element that never closes gives no marks.
        std::string_view page, marked;
        // The least distance between marks. With 10, the texts of the four paragraphs begin at 3,
        // 16, 20 and 33: 16 is 13 after the first mark and gets one, 20 is only 4 further and does
        // not, 33 is 17 after 16 and does.
        size_t spacing;
    } rows[] = {
        {"<body><p>a</p><H2 class=x>b</H2></body>", "<body><p>@a</p><H2 class=x>@b</H2></body>", 0},
        {"<p title=\"a>b\">c", "<p title=\"a>b\">@c", 0},
        {"<p>\r\n  <b><FONT color=red>x</font></b>", "<p>\r\n  <b><FONT color=red>@x</font></b>",
         0},
        {"<p>&nbsp;</p><p></p><div>\r\n<p>y</p></div><p><img src=a.png>z",
         "<p>@&nbsp;</p><p></p><div>\r\n<p>@y</p></div><p><img src=a.png>z", 0},
        {"<pre>x</pre><param>x<P\r\nclass=a>y", "<pre>x</pre><param>x<P\r\nclass=a>@y", 0},
        {"<!-- <p>no --><style>p {}</style><p>yes", "<!-- <p>no --><style>p {}</style><p>@yes", 0},
        {"<title><p>t</title><td>a<li>b", "<title><p>t</title><td>@a<li>@b", 0},
        {"<p>0123456789<p>x<p>0123456789<p>y", "<p>@0123456789<p>@x<p>0123456789<p>@y", 10},
        {"<p class=\"never closed", "<p class=\"never closed", 0},
        {"<style>p {} <p>x", "<style>p {} <p>x", 0},
    };
    for (const auto& row : rows) {
        const MarkedPreviewPage m = MarkPreviewPage(row.page, row.spacing);
        std::string expected;
        std::vector<size_t> unmarked;
        for (const char c : row.marked) {
            if (c != '@') {
                expected += c;
                continue;
            }
            // Takes off the marks already inserted, to get the place in the unmarked page. In the
            // first row the texts begin at 9 and 26; when the second is reached, expected is 26
            // plus one mark long, and one mark is subtracted. It must run before the mark is
            // appended.
            unmarked.push_back(expected.size() - unmarked.size() * kPreviewMark.size());
            expected += kPreviewMark;
        }
        EXPECT_EQ(m.page, expected) << row.page;
        EXPECT_EQ(m.marks, unmarked) << row.page;  // where each mark stands in the page as it was
    }
    // In a style element an address without quotes gets them; the marks keep the page's places.
    const std::string_view styled =
        "<STYLE>body {background-image:URL( a%20b.png )} p {x:url('c')} q {y:url(\"d\")}</style>"
        "<p>url(e)";
    const MarkedPreviewPage quoted = MarkPreviewPage(styled, 0);
    // Quotes go inside the parentheses, right around the address, so the blanks and the capitals
    // of URL stay. Addresses already in single or double quotes are left alone, and so is url(e),
    // which is ordinary text outside the style element.
    EXPECT_EQ(quoted.page,
              "<STYLE>body {background-image:URL( \"a%20b.png\" )} p {x:url('c')} q {y:url(\"d\")}"
              "</style><p>" +
                  std::string(kPreviewMark) + "url(e)");
    // The two quotes added in the style element lie before this mark and make the page longer, yet
    // the reported place is still the one in the page as passed in.
    EXPECT_EQ(quoted.marks, std::vector<size_t>{styled.find("url(e)")});
}

}  // namespace
}  // namespace vantorel
