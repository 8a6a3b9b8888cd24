// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/text_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "commands/conversion_commands.h"
#include "commands/program_state.h"
#include "convert/page_charset.h"
#include "convert/recode.h"
#include "convert/text_to_html.h"
#include "core/code_pages.h"
#include "core/cp1251.h"
#include "core/memory.h"
#include "core/text_buffer.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// The part after the last "." in the file's own name gives way to "htm". So "report.final.text"
// loses just ".text", and a name ending in a bare "." gets its extension after that dot instead of
// a second one. Dots in folder names don't count: "/my.texts/README" must not be cut at "/my".
TEST(TextFiles, PageFileNameFor) {
    struct Row {
        const char* name;
        const char* page;
    };
    const Row rows[] = {
        {"/texts/story.txt", "/texts/story.htm"},
        {"report.final.text", "report.final.htm"},
        {"/texts/story.", "/texts/story.htm"},
        // No "." in the file's own name: the whole name and ".htm", in the same folder.
        {"/texts/README", "/texts/README.htm"},
        {"/my.texts/README", "/my.texts/README.htm"},
        {"README", "README.htm"},
        {"/a.b/c.d/e", "/a.b/c.d/e.htm"},
    };
    for (const auto& r : rows) EXPECT_EQ(PageFileNameFor(r.name), r.page) << r.name;
}

TEST(TextFiles, TextFromFileBytes) {
    struct Row {
        std::string bytes;
        bool recognise;
        std::string text;
    };
    const Row rows[] = {
        {"", false, ""},
        {"one", false, "one\r\n"},
        {"a\r\nb\rc\nd\r\n", false, "a\r\nb\r\nc\r\nd\r\n"},
        {std::string("nul\0inside\n", 11), false, std::string("nul\0inside\r\n", 12)},
        // UTF-8 is read as Windows-1251 whether or not recognition is on.
        {"\xEF\xBB\xBFЗдравствуй\nмир ≈\n", false, test::W("Здравствуй\r\nмир &#8776;\r\n")},
        {"joined\r\nalready\r\n", false, "joined\r\nalready\r\n"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(TextFromFileBytes(r.bytes, r.recognise), r.text);
        EXPECT_EQ(TextFromFileBytes(r.bytes, r.recognise, 4), r.text);
    }
}

// A state with a temporary program folder and a folder of text files.
struct Fixture {
    // Member order matters here: state takes references to editor and ui and builds its locations
    // from program, so all three must be declared before it.
    test::TempDir program;
    test::TempDir texts;
    // A known text that no test file contains, so a test can tell that an operation left the
    // editor alone.
    TextBuffer editor{"what the editor showed"};
    test::FakeUi ui;
    ProgramState state{editor, ui, Locations::ForProgramDir(program.path())};

    // Tests change state.settings after this point, so each one starts from the defaults and
    // alters just what it is about.
    Fixture() {
        state.settings = DefaultSettings();
        state.pageTemplate = BuildPageTemplate();
    }
    // Returns the whole path, ready for choose() or a direct conversion. An existing file of that
    // name is replaced.
    fs::path file(std::string_view name, std::string_view bytes) const {
        test::WriteBytes(texts / name, bytes);
        return texts / name;
    }
    // Queues the answer the file dialog will give. A test that queues nothing gets a cancelled
    // dialog, which is what CancellingChangesNothing relies on.
    void choose(std::string text) { ui.files.push_back({true, std::move(text)}); }
    // Files of the text folder, as the dialog gives several: whole paths separated by CR.
    void chooseMany(std::initializer_list<std::string> names) {
        // The CR goes before every name but the first, so the list has no empty entry at either
        // end. One name alone makes a list without CR, which OpenTextFiles treats as a single file
        // for the editor, not as a batch.
        std::string list;
        for (const auto& n : names) list += (list.empty() ? "" : "\r") + (texts / n).string();
        choose(list);
    }
    // The page expected for a text, made in memory with the settings as they stand at the call.
    // The text must already be in the form the reader produces, Windows-1251 with CRLF ends, since
    // nothing here normalises it. A refused text fails the test at this point.
    std::string page(const std::string& text) const {
        std::string p;
        EXPECT_TRUE(TextToHtmlPage(text, state.settings, state.pageTemplate, p));
        return p;
    }
};

// Ends in a single LF, which the tests replace with CRLF to get the text as read. It has no "ё",
// because koi() does not convert that letter.
const std::string kKoiText =
    "Широкая электрификация южных губерний даст мощный толчок "
    "подъему сельского хозяйства. Съешь же этих мягких булок.\n";

// Gives the KOI8-R bytes of a UTF-8 text, built from the program's own table so that the tests
// need no second copy of it. It suits texts of ASCII and the letters А to я; other characters of
// the upper half would keep their Windows-1251 bytes.
std::string koi(std::string_view utf8) {
    std::string bytes = test::W(utf8);
    // Windows-1251 to KOI8-R: each letter to the byte the registry's KOI8-R half reads as it.
    const UpperHalf& half = CodePageInfoFor(CodePage::Koi).upperHalf;
    for (char& c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // In Windows-1251 the letters А to я fill 0xC0 to 0xFF. Everything below, line ends
        // included, passes through unchanged.
        if (b < 0xC0) continue;
        // The position in the half plus 0x80 is the byte. "А" is 0xC0 in Windows-1251 and U+0410
        // in Unicode; KOI8-R has it at position 0x61, so the byte written is 0xE1. The search
        // relies on KOI8-R having every letter from А to я.
        const auto at = std::find(half.begin(), half.end(), Cp1251ToUnicode(b));
        c = static_cast<char>(0x80 + (at - half.begin()));
    }
    return bytes;
}

// A choice without CR takes the single-file path: the text goes to the editor as text, and the
// conversion is left for later.
TEST(TextFiles, OpeningOneFileLoadsItIntoTheEditor) {
    Fixture f;
    const fs::path story = f.file("story.txt", "first\nsecond");
    f.choose(story.string());
    OpenTextFiles(f.state);
    ASSERT_EQ(f.ui.fileDialogs.size(), 1u);
    EXPECT_EQ(f.ui.fileDialogs[0].first, FileDialogMode::Open);
    EXPECT_EQ(f.ui.fileDialogs[0].second, "Текстовые файлы TXT|*.txt|Все файлы|*.*");
    EXPECT_EQ(f.editor.text(), "first\r\nsecond\r\n");
    EXPECT_EQ(f.state.DocumentText, f.editor.text());
    // The current name is already that of the page, so that a later save does not land on the text
    // file, whose own name is kept apart in SourceFileName.
    EXPECT_EQ(f.state.CurrentFileName, (f.texts / "story.htm").string());
    EXPECT_EQ(f.state.SourceFileName, story.string());
    // Nothing is converted, snapshotted or shown.
    EXPECT_FALSE(UndoSnapshotTaken(f.state));
    EXPECT_TRUE(f.ui.notices.empty());
    EXPECT_TRUE(f.ui.statuses.empty());
}

// Windows-1251 text in another Cyrillic code page: each letter as the registry's half of that
// code page has it.
std::string inCodePage(CodePage page, std::string_view utf8) {
    std::string bytes = test::W(utf8);
    const UpperHalf& half = CodePageInfoFor(page).upperHalf;
    for (char& c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0xC0) continue;
        const auto at = std::find(half.begin(), half.end(), Cp1251ToUnicode(b));
        c = static_cast<char>(0x80 + (at - half.begin()));
    }
    return bytes;
}

// With automatic re-encoding on, a text in another code page is re-encoded as it is read; with
// it off, it is opened as it is and the status line names its code page and the menu item that
// re-encodes it.
TEST(TextFiles, OpeningOneFileRecognisesTheCodePageOrSaysWhichItSeemsToBe) {
    struct Row {
        const char* what;
        std::string bytes;
        bool check1;
        std::string text, status;
    };
    const std::string windows = test::W(kKoiText);
    const std::string hint = "Похоже, текст в ";
    const Row rows[] = {
        {"KOI8-R, off", koi(kKoiText), false, koi(kKoiText),
         hint + "KOI8-R. Перекодируйте: «Кодировка» ▸ «KOI-->Windows-1251»"},
        {"KOI8-R, on", koi(kKoiText), true, windows, ""},
        {"CP866, off", inCodePage(CodePage::Dos, kKoiText), false,
         inCodePage(CodePage::Dos, kKoiText),
         hint + "CP866. Перекодируйте: «Кодировка» ▸ «DOS-->Windows-1251»"},
        {"ISO-8859-5, off", inCodePage(CodePage::Iso, kKoiText), false,
         inCodePage(CodePage::Iso, kKoiText),
         hint + "ISO-8859-5. Перекодируйте: «Кодировка» ▸ «ISO-->Windows-1251»"},
        {"Windows-1251, off", windows, false, windows, ""},
        {"ASCII, off", "Plain Latin text.\n", false, "Plain Latin text.\n", ""},
        {"UTF-8, off: converted on reading", kKoiText, false, windows, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fixture f;
        f.state.settings.check1 = r.check1;
        f.choose(f.file("text.txt", r.bytes).string());
        OpenTextFiles(f.state);
        std::string expected = r.text;
        expected.replace(expected.size() - 1, 1, "\r\n");
        EXPECT_EQ(f.editor.text(), expected);
        EXPECT_EQ(f.ui.statuses, r.status.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{r.status});
    }
}

TEST(TextFiles, OpeningOneFileThatCannotBeLoaded) {
    Fixture f;
    fs::create_directory(f.texts / "folder.txt");
    const test::UnwrittenFifo fifo(f.texts / "fifo.txt");
    fs::create_symlink("/dev/zero", f.texts / "zero.txt");
    struct Row {
        std::string name, cause;
    };
    const Row rows[] = {{"missing.txt", "файл не найден"},
                        {"folder.txt", "это папка"},
                        {"fifo.txt", "это не обычный файл"},
                        {"zero.txt", "это не обычный файл"}};
    f.state.CurrentFileName = "kept.htm";
    f.state.SourceFileName = "kept.txt";
    for (const auto& r : rows) {
        f.ui.notices.clear();
        const std::string chosen = (f.texts / r.name).string();
        f.choose(chosen);
        OpenTextFiles(f.state);
        // Said with its cause; the editor keeps its text and the document its names.
        EXPECT_EQ(f.state.CurrentFileName, "kept.htm");
        EXPECT_EQ(f.state.SourceFileName, "kept.txt");
        EXPECT_EQ(f.state.TextFileName, "");
        EXPECT_EQ(f.editor.text(), "what the editor showed") << r.name;
        EXPECT_EQ(f.ui.notices,
                  std::vector<std::string>{"Не удалось прочитать файл " + chosen + ": " + r.cause});
    }
    EXPECT_FALSE(fifo.waited());
}

// No answer is queued, so the dialog comes back cancelled.
TEST(TextFiles, CancellingChangesNothing) {
    Fixture f;
    f.state.CurrentFileName = "kept.htm";
    test::WriteBytes(f.state.locations.previewFile, "preview");
    OpenTextFiles(f.state);
    EXPECT_EQ(f.state.CurrentFileName, "kept.htm");
    EXPECT_EQ(f.editor.text(), "what the editor showed");
    EXPECT_FALSE(fs::exists(f.state.locations.previewFile));  // deleted first
}

TEST(TextFiles, BatchWritesAPageBesideEachFile) {
    Fixture f;
    f.state.settings.check1 = true;
    f.file("one.txt", "Hello.\r\nWorld\r\n");
    f.file("two.txt", koi(kKoiText));
    f.file("README", "no dot\n");
    f.state.CurrentFileName = "kept.htm";
    f.chooseMany({"one.txt", "two.txt", "README"});
    OpenTextFiles(f.state);

    EXPECT_EQ(test::ReadBytes(f.texts / "one.htm"), f.page("Hello.\r\nWorld\r\n"));
    std::string two = test::W(kKoiText);
    two.replace(two.size() - 1, 1, "\r\n");
    EXPECT_EQ(test::ReadBytes(f.texts / "two.htm"), f.page(two));
    EXPECT_EQ(test::ReadBytes(f.texts / "README.htm"), f.page("no dot\r\n"));
    // The editor and the file Save writes to are as they were; the last page stays behind.
    EXPECT_EQ(f.editor.text(), "what the editor showed");
    EXPECT_EQ(f.state.CurrentFileName, "kept.htm");
    EXPECT_EQ(f.state.SourceFileName, (f.texts / "README").string());
    EXPECT_EQ(f.state.DocumentText, f.page("no dot\r\n"));
    EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), f.state.DocumentText);

    const std::string folder = f.texts.path().string();
    const std::vector<std::string> statuses = {
        "Обработка файла " + folder + "/one.txt",
        "Обработка файла " + folder + "/one.txt размером 15 байт",
        "Обработка файла " + folder + "/two.txt",
        "Обработка файла " + folder + "/two.txt размером " + std::to_string(two.size()) + " байт",
        "Обработка файла " + folder + "/README размером 8 байт",
        " ",
    };
    EXPECT_EQ(f.ui.statuses, statuses);
    EXPECT_EQ(f.ui.notices,
              std::vector<std::string>{"Обработка файлов закончена. Страниц записано: 3."});
    EXPECT_TRUE(f.ui.choiceQuestions.empty());  // no page was there to be replaced
}

// The dialog's list names each file by its whole path: files from two folders are converted
// each in its own folder, and a file of the same name beside the first is left alone.
TEST(TextFiles, BatchConvertsExactlyTheChosenFilesWhereverTheyAre) {
    Fixture f;
    const test::TempDir other;
    f.file("first.txt", "First.\r\n");
    f.file("same.txt", "Not chosen.\r\n");
    f.file("same.htm", "the page of the file not chosen");
    test::WriteBytes(other / "same.txt", "Chosen.\r\n");
    f.choose((f.texts / "first.txt").string() + "\r" + (other / "same.txt").string());
    OpenTextFiles(f.state);
    EXPECT_EQ(test::ReadBytes(f.texts / "first.htm"), f.page("First.\r\n"));
    EXPECT_EQ(test::ReadBytes(other / "same.htm"), f.page("Chosen.\r\n"));
    EXPECT_EQ(test::ReadBytes(f.texts / "same.htm"), "the page of the file not chosen");
    EXPECT_EQ(f.state.SourceFileName, (other / "same.txt").string());
    EXPECT_EQ(f.ui.notices,
              std::vector<std::string>{"Обработка файлов закончена. Страниц записано: 2."});
    // The page beside the file not chosen is not one the batch would write over.
    EXPECT_TRUE(f.ui.choiceQuestions.empty());
}

TEST(TextFiles, BatchGoesOnPastFilesItCannotConvert) {
    Fixture f;
    f.file("good.txt", "Text.\r\n");
    f.file("empty.txt", "");
    f.file("empty.htm", "a page the user already has");
    fs::create_directory(f.texts / "folder.txt");
    ASSERT_EQ(::mkfifo((f.texts / "fifo.txt").c_str(), 0600), 0);
    f.file("nul.txt", std::string("a\0b\r\n", 5));
    f.file("last.txt", "Last.\r\n");
    f.chooseMany(
        {"missing.txt", "empty.txt", "folder.txt", "fifo.txt", "good.txt", "nul.txt", "last.txt"});
    OpenTextFiles(f.state);

    EXPECT_EQ(test::ReadBytes(f.texts / "good.htm"), f.page("Text.\r\n"));
    EXPECT_EQ(test::ReadBytes(f.texts / "nul.htm"), f.page(std::string("a\0b\r\n", 5)));
    EXPECT_EQ(test::ReadBytes(f.texts / "last.htm"), f.page("Last.\r\n"));
    // A refused file writes no page, so the old one is kept.
    EXPECT_EQ(test::ReadBytes(f.texts / "empty.htm"), "a page the user already has");
    EXPECT_FALSE(fs::exists(f.texts / "missing.htm"));
    EXPECT_FALSE(fs::exists(f.texts / "folder.htm"));
    EXPECT_FALSE(fs::exists(f.texts / "fifo.htm"));
    const std::vector<std::string> notices = {
        "Этот текст не годится для перевода в HTML",
        "Не удалось прочитать файл " + (f.texts / "fifo.txt").string() + ": это не обычный файл",
        "Обработка файлов закончена. Страниц записано: 3, не записано: 2.",
    };
    EXPECT_EQ(f.ui.notices, notices);
    // The page of the empty text is not written over, so it is not asked about.
    EXPECT_TRUE(f.ui.choiceQuestions.empty());
}

// A page that is one of the chosen files, or that two chosen files would write, is not
// written: the old file stays and each such file is named.
TEST(TextFiles, BatchNeverWritesOverItsOwnFiles) {
    Fixture f;
    f.file("x.txt", "Text.\r\n");
    f.file("x.htm", "<html><body>old page</body></html>");
    f.file("y.txt", "One.\r\n");
    f.file("y.text", "Two.\r\n");
    f.file("ok.txt", "Fine.\r\n");
    f.chooseMany({"x.txt", "x.htm", "y.txt", "y.text", "ok.txt"});
    OpenTextFiles(f.state);
    EXPECT_EQ(test::ReadBytes(f.texts / "x.htm"), "<html><body>old page</body></html>");
    EXPECT_FALSE(fs::exists(f.texts / "y.htm"));
    EXPECT_EQ(test::ReadBytes(f.texts / "ok.htm"), f.page("Fine.\r\n"));
    const std::string x = "Не удалось записать файл " + (f.texts / "x.htm").string();
    const std::string y = "Не удалось записать файл " + (f.texts / "y.htm").string();
    const std::vector<std::string> notices = {
        x + ": это один из входных файлов",
        x + ": это один из входных файлов",
        y + ": в этот файл пишется и страница другого файла",
        y + ": в этот файл пишется и страница другого файла",
        "Обработка файлов закончена. Страниц записано: 1, не записано: 4.",
    };
    EXPECT_EQ(f.ui.notices, notices);
    // x.htm is there, but refused: no question about it.
    EXPECT_TRUE(f.ui.choiceQuestions.empty());
}

TEST(TextFiles, BatchSaysWhenAPageCannotBeWritten) {
    Fixture f;
    f.file("a.txt", "Text.\r\n");
    // A folder where the page should go cannot be replaced by a file, even by root.
    fs::create_directory(f.texts / "a.htm");
    f.file("b.txt", "More.\r\n");
    f.chooseMany({"a.txt", "b.txt"});
    OpenTextFiles(f.state);
    EXPECT_TRUE(fs::is_directory(f.texts / "a.htm"));
    EXPECT_EQ(test::ReadBytes(f.texts / "b.htm"), f.page("More.\r\n"));
    const std::vector<std::string> notices = {
        "Не удалось записать файл " + (f.texts / "a.htm").string() + ": это папка",
        "Обработка файлов закончена. Страниц записано: 1, не записано: 1.",
    };
    EXPECT_EQ(f.ui.notices, notices);
}

// Pages that are there already are asked about once, before anything is converted; the
// answer decides for all of them.
TEST(TextFiles, BatchAsksOnceBeforeReplacingPages) {
    const std::string kept = "<html><body>edited by hand</body></html>";
    const struct {
        const char* name;
        int answer;  // -1: the question closed
        bool replaced, converted;
        const char* done;  // the message at the end; nullptr: none
    } rows[] = {
        {"Заменить", 0, true, true, "Обработка файлов закончена. Страниц записано: 3."},
        {"Пропустить", 1, false, true,
         "Обработка файлов закончена. Страниц записано: 1, пропущено: 2."},
        {"Отмена", 2, false, false, nullptr},
        {"closed", -1, false, false, nullptr},
    };
    for (const auto& r : rows) {
        Fixture f;
        f.file("a.txt", "First.\r\n");
        f.file("a.htm", kept);
        f.file("b.txt", "Second.\r\n");
        f.file("b.htm", kept);
        f.file("c.txt", "Third.\r\n");
        f.chooseMany({"a.txt", "b.txt", "c.txt"});
        f.ui.choices.push_back(r.answer);
        OpenTextFiles(f.state);

        const std::string question = "Заменить 2 существующие страницы?\n" +
                                     (f.texts / "a.htm").string() + "\n" +
                                     (f.texts / "b.htm").string();
        EXPECT_EQ(f.ui.choiceQuestions, std::vector<std::string>{question}) << r.name;
        EXPECT_EQ(f.ui.choiceAnswers,
                  (std::vector<std::vector<std::string>>{{"Заменить", "Пропустить", "Отмена"}}))
            << r.name;
        for (const char* page : {"a.htm", "b.htm"}) {
            const std::string text = page[0] == 'a' ? "First.\r\n" : "Second.\r\n";
            EXPECT_EQ(test::ReadBytes(f.texts / page), r.replaced ? f.page(text) : kept)
                << r.name << " " << page;
        }
        EXPECT_EQ(fs::exists(f.texts / "c.htm"), r.converted) << r.name;
        if (r.converted) {
            EXPECT_EQ(test::ReadBytes(f.texts / "c.htm"), f.page("Third.\r\n")) << r.name;
        }
        EXPECT_EQ(f.ui.notices,
                  r.done ? std::vector<std::string>{r.done} : std::vector<std::string>{})
            << r.name;
        if (!r.converted) {
            // Nothing was read or converted: no status, no snapshot, the editor as it was.
            EXPECT_TRUE(f.ui.statuses.empty()) << r.name;
            EXPECT_FALSE(UndoSnapshotText(f.state).has_value()) << r.name;
        }
        EXPECT_EQ(f.editor.text(), "what the editor showed") << r.name;
    }
}

// Only pages the batch would write over are asked about: not one it refuses (read-only,
// even for root), nor that of a text that is not there; a page reached through a link is.
TEST(TextFiles, BatchAsksOnlyAboutPagesItWouldWriteOver) {
    Fixture f;
    f.file("gone.htm", "the page of a text since removed");
    f.file("ro.txt", "Locked.\r\n");
    f.file("ro.htm", "read-only page");
    fs::permissions(f.texts / "ro.htm", fs::perms::owner_read | fs::perms::group_read);
    f.file("link.txt", "Linked.\r\n");
    f.file("elsewhere.htm", "the page the link names");
    fs::create_symlink("elsewhere.htm", f.texts / "link.htm");
    f.file("new.txt", "New.\r\n");
    f.chooseMany({"gone.txt", "ro.txt", "link.txt", "new.txt"});
    f.ui.choices.push_back(1);  // Пропустить
    OpenTextFiles(f.state);

    EXPECT_EQ(f.ui.choiceQuestions, std::vector<std::string>{"Заменить 1 существующую страницу?\n" +
                                                             (f.texts / "link.htm").string()});
    EXPECT_EQ(test::ReadBytes(f.texts / "gone.htm"), "the page of a text since removed");
    EXPECT_EQ(test::ReadBytes(f.texts / "ro.htm"), "read-only page");
    EXPECT_EQ(test::ReadBytes(f.texts / "elsewhere.htm"), "the page the link names");
    EXPECT_EQ(test::ReadBytes(f.texts / "new.htm"), f.page("New.\r\n"));
    const std::vector<std::string> notices = {
        "Не удалось записать файл " + (f.texts / "ro.htm").string() + ": нет прав на запись",
        "Обработка файлов закончена. Страниц записано: 1, пропущено: 1, не записано: 1.",
    };
    EXPECT_EQ(f.ui.notices, notices);
}

// The question's number agrees with its words, and a long list of pages is cut short.
TEST(TextFiles, ReplacePagesQuestion) {
    const struct {
        size_t pages;
        const char* first;  // the question's first line
        const char* last;   // its last line when the list is cut; nullptr: the last page
    } rows[] = {
        {1, "Заменить 1 существующую страницу?", nullptr},
        {2, "Заменить 2 существующие страницы?", nullptr},
        {4, "Заменить 4 существующие страницы?", nullptr},
        {5, "Заменить 5 существующих страниц?", nullptr},
        {10, "Заменить 10 существующих страниц?", nullptr},
        {11, "Заменить 11 существующих страниц?", "и ещё 1"},
        {12, "Заменить 12 существующих страниц?", "и ещё 2"},
        {14, "Заменить 14 существующих страниц?", "и ещё 4"},
        {21, "Заменить 21 существующую страницу?", "и ещё 11"},
        {22, "Заменить 22 существующие страницы?", "и ещё 12"},
        {25, "Заменить 25 существующих страниц?", "и ещё 15"},
        {101, "Заменить 101 существующую страницу?", "и ещё 91"},
        {111, "Заменить 111 существующих страниц?", "и ещё 101"},
        {112, "Заменить 112 существующих страниц?", "и ещё 102"},
        {1000, "Заменить 1000 существующих страниц?", "и ещё 990"},
    };
    for (const auto& r : rows) {
        std::vector<std::string> pages;
        for (size_t i = 0; i < r.pages; ++i) pages.push_back("/t/p" + std::to_string(i) + ".htm");
        std::vector<std::string> lines;
        const std::string question = ReplacePagesQuestion(pages);
        for (size_t from = 0;;) {
            const size_t nl = question.find('\n', from);
            lines.push_back(question.substr(from, nl - from));
            if (nl == std::string::npos) break;
            from = nl + 1;
        }
        std::vector<std::string> expected = {r.first};
        const size_t named = r.last ? 10 : r.pages;
        expected.insert(expected.end(), pages.begin(), pages.begin() + named);
        if (r.last) expected.push_back(r.last);
        EXPECT_EQ(lines, expected) << r.pages;
    }
}

TEST(TextFiles, PagesCannotBeWrittenIntoALockedFolder) {
    // Permissions do not stop root, who runs the tests in CI; the folder case above does.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    Fixture f;
    fs::create_directory(f.texts / "locked");
    test::WriteBytes(f.texts / "locked" / "x.txt", "Text.\r\n");
    // Read and search rights remain, so x.txt can still be opened and the failure comes from
    // writing the page. TempDir gives the write permission back before it removes the folder.
    fs::permissions(f.texts / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(
        ConvertTextFileToPage(f.texts / "locked" / "x.txt", f.state.settings, f.state.pageTemplate)
            .outcome,
        PageOutcome::WriteFailed);
    EXPECT_FALSE(fs::exists(f.texts / "locked" / "x.htm"));
}

TEST(TextFiles, ConvertTextFileToPageOutcomes) {
    Fixture f;
    const ConversionSettings s = DefaultSettings();
    f.file("ok.txt", "Text.\n");
    f.file("empty.txt", "");
    fs::create_directory(f.texts / "dir.txt");
    // This folder and the file "blocked" share the page name blocked.htm. The folder is reported
    // as Missing and not as WriteFailed, because the input is judged before the place for the
    // page.
    fs::create_directory(f.texts / "blocked.txt");
    f.file("blocked", "Text.\n");
    fs::create_directory(f.texts / "blocked.htm");
    ASSERT_EQ(::mkfifo((f.texts / "fifo").c_str(), 0600), 0);
    // A page name that is a FIFO is no place for a page: the batch never writes into one.
    f.file("piped.txt", "Text.\n");
    ASSERT_EQ(::mkfifo((f.texts / "piped.htm").c_str(), 0600), 0);
    // writeError is 0 unless the outcome is WriteFailed. Then it is an errno value, or
    // kNotRegularFile when something other than a regular file stands in the page's place.
    struct Row {
        const char* name;
        PageOutcome outcome;
        int writeError;
    };
    const Row rows[] = {
        {"ok.txt", PageOutcome::Written, 0},
        {"empty.txt", PageOutcome::Refused, 0},
        {"dir.txt", PageOutcome::Missing, 0},
        {"missing.txt", PageOutcome::Missing, 0},
        {"fifo", PageOutcome::Unreadable, 0},
        {"blocked", PageOutcome::WriteFailed, EISDIR},
        {"blocked.txt", PageOutcome::Missing, 0},
        {"piped.txt", PageOutcome::WriteFailed, kNotRegularFile},
    };
    // Written whole, and staged (the page streamed into the staged file) then placed.
    const auto staged = [&](const fs::path& file) {
        StagedFile page;
        // Staging alone leaves nothing under the page's name; the page appears there with place(),
        // after sync(). For any other outcome nothing may remain staged.
        PageResult result =
            StageTextFilePage(file, s, f.state.pageTemplate, page, MemoryForInput());
        if (result.outcome == PageOutcome::Written) {
            EXPECT_TRUE(page.staged());
            EXPECT_TRUE(page.sync().ok() && page.place().ok());
        } else {
            EXPECT_FALSE(page.staged());
        }
        return result;
    };
    const auto whole = [&](const fs::path& file) {
        return ConvertTextFileToPage(file, s, f.state.pageTemplate);
    };
    // Wrapping both lambdas in std::function gives them one type, so the same rows check that the
    // two ways agree on outcome, error and page name.
    for (const auto& way : {std::function<PageResult(const fs::path&)>(whole), {staged}}) {
        for (const auto& r : rows) {
            // Removes the page made by the first way, so the second has to produce its own. On the
            // first pass there is nothing to remove, which fs::remove accepts.
            if (r.outcome == PageOutcome::Written) fs::remove(f.texts / "ok.htm");
            const PageResult result = way(f.texts / r.name);
            EXPECT_EQ(result.outcome, r.outcome) << r.name;
            EXPECT_EQ(result.writeError, r.writeError) << r.name;
            // The page name is filled in whatever the outcome, so a caller can name the page in a
            // message about a failure.
            EXPECT_EQ(result.page, PageFileNameFor((f.texts / r.name).string())) << r.name;
        }
    }
    EXPECT_EQ(test::ReadBytes(f.texts / "ok.htm"), f.page("Text.\r\n"));  // the staged one
    // A text as long as the limit a batch reads with, or longer, is refused for want of memory.
    StagedFile page;
    // ok.txt holds "Text." and an LF, 6 bytes. A limit of 6 refuses it and 7 lets it through, so a
    // file's size must stay below the limit. The same StagedFile can be used again after a
    // refusal.
    const PageResult tooLong =
        StageTextFilePage(f.texts / "ok.txt", s, f.state.pageTemplate, page, 6);
    EXPECT_EQ(tooLong.outcome, PageOutcome::Unreadable);
    EXPECT_EQ(tooLong.readError, ENOMEM);
    EXPECT_FALSE(page.staged());
    EXPECT_EQ(StageTextFilePage(f.texts / "ok.txt", s, f.state.pageTemplate, page, 7).outcome,
              PageOutcome::Written);
    EXPECT_FALSE(fs::exists(f.texts / "empty.htm"));
    // "blocked" has no dot, so its page is blocked.htm: a folder here, which stays.
    EXPECT_TRUE(fs::is_directory(f.texts / "blocked.htm"));
    EXPECT_EQ(fs::status(f.texts / "piped.htm").type(), fs::file_type::fifo);
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

TEST(TextFiles, StagedPagesAreThePagesWrittenWhole) {
    // The batch streams each page into its staged file from the text as read; the page is
    // the one made from the whole joined text, whatever the line ends and the code page.
    Fixture f;
    // Mixes CR CR LF, a lone CR, a lone LF and runs of blank lines with a word split by a hyphen
    // at a line end and a web address, the places where working from the text as read could differ
    // from working on the joined text.
    const std::string prose =
        "Глава\r\r\nНачало. продолжение\rслово-\nперенос http://a.ru/x\n\n\r  Конец.";
    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {
        {"mixed.txt", test::W(prose)},
        {"utf8.txt", "\xEF\xBB\xBF" + prose},
        {"koi.txt", koi(kKoiText + kKoiText + kKoiText + prose)},
        {"long.txt",
         [&] {
             // Repeats the prose up to 300000 bytes or more, so that a long text goes through the
             // streaming as well as the short ones.
             std::string text;
             while (text.size() < 300000) text += test::W(prose);
             return text;
         }()},
    };
    for (const auto& [links, charset] :
         {std::pair{false, PageCharset::Windows1251}, std::pair{true, PageCharset::Windows1251},
          std::pair{true, PageCharset::Utf8}}) {
        ConversionSettings s = DefaultSettings();
        // koi.txt needs recognition in both ways; utf8.txt is recognised with or without it.
        s.check1 = true;
        s.check2 = links;
        s.charset = charset;
        for (const auto& r : rows) {
            const fs::path file = f.file(r.name, r.bytes);
            const PageResult whole = ConvertTextFileToPage(file, s, f.state.pageTemplate);
            ASSERT_EQ(whole.outcome, PageOutcome::Written) << r.name;
            const std::string expected = test::ReadBytes(whole.page);
            // Both ways write to the same name. With the first page gone, the read after place()
            // can only find the streamed one.
            fs::remove(whole.page);
            StagedFile page;
            const PageResult streamed =
                StageTextFilePage(file, s, f.state.pageTemplate, page, MemoryForInput());
            ASSERT_EQ(streamed.outcome, PageOutcome::Written) << r.name;
            EXPECT_EQ(streamed.textBytes, whole.textBytes) << r.name;
            ASSERT_TRUE(page.sync().ok() && page.place().ok()) << r.name;
            EXPECT_EQ(test::ReadBytes(streamed.page), expected) << r.name << ", links " << links;
            // Makes sure the pages compared hold what the setting is about, so that two pages
            // equally lacking the address would not pass.
            EXPECT_NE(expected.find(links ? "<a href=" : "http://a.ru/x"), std::string::npos);
            // With Windows-1251 chosen, the Russian letters in the page must not form valid UTF-8;
            // with Utf8 they must.
            EXPECT_EQ(IsMultiByteUtf8(expected), charset == PageCharset::Utf8) << r.name;
        }
    }
}

// The pages of a batch follow the pages' charset; the document stays Windows-1251.
TEST(TextFiles, BatchWritesUtf8PagesWhenAsked) {
    Fixture f;
    f.state.settings.charset = PageCharset::Utf8;
    // In Windows-1251 "≈" can only stand as a reference. two.txt holds the same text in UTF-8 with
    // a lone LF, so both files come down to this one string and must give equal pages.
    const std::string text = test::W("Ёлка ") + "&#8776;" + test::W(" ёж.\r\n");
    f.file("one.txt", text);
    f.file("two.txt", "\xEF\xBB\xBFЁлка ≈ ёж.\n");
    f.chooseMany({"one.txt", "two.txt"});
    OpenTextFiles(f.state);
    for (const char* name : {"one.htm", "two.htm"}) {
        const std::string written = test::ReadBytes(f.texts / name);
        // page() gives the Windows-1251 document whatever the charset setting, so the expected
        // file is that document converted afterwards. In it the reference has become the character
        // itself.
        EXPECT_EQ(written, DocumentInCharset(f.page(text), PageCharset::Utf8)) << name;
        EXPECT_NE(written.find("Ёлка ≈ ёж."), std::string::npos) << name;
        EXPECT_NE(written.find("charset=utf-8"), std::string::npos) << name;
    }
    EXPECT_EQ(f.state.DocumentText, f.page(text));
    EXPECT_EQ(
        ConvertTextFileToPage(f.texts / "one.txt", f.state.settings, f.state.pageTemplate).outcome,
        PageOutcome::Written);
    // The single-file conversion has just written over the batch's page, so this reads its result
    // and not the earlier one.
    EXPECT_EQ(test::ReadBytes(f.texts / "one.htm"),
              DocumentInCharset(f.page(text), PageCharset::Utf8));
}

TEST(TextFiles, BatchMarksUpLinksWhenAsked) {
    for (const bool check2 : {false, true}) {
        Fixture f;
        f.state.settings.check2 = check2;
        // Addresses far enough apart for each to be found after the link before it.
        const std::string filler(120, 'x');
        f.file("links.txt", "See http://example.org here\r\n" + filler +
                                "\r\nThen ftp://example.org/pub there\r\n" + filler +
                                "\r\nWrite to mailto:someone@example.org today.\r\n");
        // A second file makes this a batch; links.txt alone would be loaded into the editor and no
        // page written.
        f.file("other.txt", "Nothing here.\r\n");
        f.chooseMany({"links.txt", "other.txt"});
        OpenTextFiles(f.state);
        // Read before the conversion below, which writes to the same file.
        const std::string page = test::ReadBytes(f.texts / "links.htm");
        for (const char* link :
             {"<a href=\"http://example.org\">", "<a href=\"ftp://example.org/pub\">",
              "<a href=\"mailto:someone@example.org\">"})
            EXPECT_EQ(page.find(link) != std::string::npos, check2) << link;
        // The one-file conversion of the command line makes the same page.
        const PageResult r =
            ConvertTextFileToPage(f.texts / "links.txt", f.state.settings, f.state.pageTemplate);
        EXPECT_EQ(r.outcome, PageOutcome::Written);
        EXPECT_EQ(test::ReadBytes(f.texts / "links.htm"), page);
    }
}

}  // namespace
}  // namespace vantorel
