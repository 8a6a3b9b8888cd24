// SPDX-License-Identifier: GPL-2.0-or-later
// Spelling: the words taken from a line, the Russian and English dictionaries (hunspell-ru and
// hunspell-en-us, which the test command installs), only the text between the tags checked,
// the underlines on screen, the context menu's head over a misspelt word, the personal word
// list, the switch, and the window without any dictionary.
#include "app/spelling.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <functional>

#include "app/access_letters.h"
#include "app/document_editor.h"
#include "app/main_window.h"
#include "app/page_highlighter.h"
#include "app/qt_ui.h"
#include "app/spell_checker.h"
#include "app/window_preferences.h"
#include "commands/program_state.h"
#include "core/cp1251.h"
#include "core/files.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

// Exercises spell checking at three depths: SpellChecker on plain strings, PageHighlighter on
// single lines of markup with a given start state, and a shown MainWindow whose underlines and
// context menu are read back. The strings are written in UTF-8 and pass through q() for Qt or
// Utf8ToCp1251() for the editor. Tests that rely on the installed dictionaries begin with
// REQUIRE_DICTIONARIES and share one read-only checker. The window tests build a Window, act on it
// as a user would, and poll with waitFor(), because underlines come and go while the event loop
// runs.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The dictionaries the system has; a missing Russian one fails every test that needs it.
const SpellChecker& systemChecker() {
    // The checker is built on the first call and shared by the later ones, so the dictionaries are
    // read once for these tests. It is const: a test that adds words has to build a checker of its
    // own.
    static const SpellChecker checker(SpellChecker::DictionaryFolders(), QString());
    return checker;
}

// A macro and not a function, because ASSERT_TRUE returns from the function it stands in: inside a
// helper it would leave only the helper, and the test would run on.
#define REQUIRE_DICTIONARIES()                                                \
    ASSERT_TRUE(systemChecker().hasRussian() && systemChecker().hasEnglish()) \
        << "hunspell-ru and hunspell-en-us are needed (scripts/install-deps.sh installs them)"

// Sets an environment variable for as long as it lives.
class ScopedVariable {
public:
    // Members are initialised in the order they are declared, so the old state is read before the
    // body overwrites the variable. Only the pointer to the name is kept; the string must outlive
    // the object, as a literal does.
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedVariable() {
        // A variable that was unset must be removed again. Putting back the empty value that
        // qgetenv() gave for it could leave it defined but empty, which is a different state.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after someone else had set it.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Runs the event loop in turns of 10 ms until done() holds or the time is up. It returns the
// outcome instead of failing, so that the caller can print what it found.
bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QTest::qWait(10);
    // Asked once more after the loop, so a condition that came true during the last wait still
    // counts. As done() is called many times over, it must only look and change nothing.
    return done();
}

// Cuts each word out of the line by its start and length, so the tests compare the exact extent
// reported, soft hyphens included.
QStringList wordsOf(const QString& line) {
    QStringList out;
    for (const SpellChecker::Word& w :
         SpellChecker::WordsIn(line, 0, static_cast<int>(line.size())))
        out << line.mid(w.start, w.length);
    return out;
}

// An empty list means that the whole piece is passed over: "конец.Начало" has a full stop with no
// space after it and gives no words, just as the site names do. Hyphens count only between
// letters, so "кто-то" stays one word while "слово-" and "-слово" lose theirs. Roman numerals in
// capitals are skipped even where they spell a word, as MIX does.
TEST(SpellChecker, TakesWordsButNotAddressesNumbersOrSingleLetters) {
    const struct {
        const char* line;
        QStringList words;
    } cases[] = {
        {"Мороз и солнце; день чудесный!", {q("Мороз"), q("солнце"), q("день"), q("чудесный")}},
        {"кто-то сказал: «don’t» — и ушёл", {q("кто-то"), q("сказал"), q("don’t"), q("ушёл")}},
        {"ivan@mail.ru и www.site.com/page", {}},
        {"https://site.org, mailto:ivan и ftp:/x", {}},
        {"5-й дом, 2х4, a_b, т. е.", {q("дом")}},
        {"слово- и -слово", {q("слово"), q("слово")}},
        {"конец.Начало", {}},
        {"пре\u00ADкрас\u00ADно -\u00ADслово", {q("пре\u00ADкрас\u00ADно"), q("слово")}},
        {"в XIX веке, глава IV, MIX", {q("веке"), q("глава")}},
    };
    for (const auto& c : cases) EXPECT_EQ(wordsOf(q(c.line)), c.words) << c.line;
}

// Two alphabets may meet across a hyphen but not inside one part: "Windows-версия" passes, while
// "cлово" with its Latin first letter fails. "colour" counts as wrong because the English
// dictionary is the American one.
TEST(SpellChecker, ChecksRussianAndEnglishWithTheirDictionaries) {
    REQUIRE_DICTIONARIES();
    const SpellChecker& checker = systemChecker();
    const struct {
        const char* word;
        bool right;
    } cases[] = {
        {"солнце", true},
        {"сонлце", false},
        {"Москва", true},
        {"ещё", true},
        {"кто-то", true},
        {"colour", false},
        {"color", true},
        {"Windows-версия", true},
        {"cлово", false},                 // a Latin "c"
        {"αβγδ", true},                   // no dictionary of these letters
        {"пре\u00ADкрас\u00ADно", true},  // with soft hyphens
    };
    for (const auto& c : cases) EXPECT_EQ(checker.isCorrect(q(c.word)), c.right) << c.word;
}

// The table asks only that the right word be somewhere among the five, so its rank may differ
// between dictionaries. The rank is fixed just for the look-alike case at the end, where value(0)
// gives an empty string, not a crash, if there are no suggestions.
TEST(SpellChecker, SuggestsAtMostFiveWordsBestFirst) {
    REQUIRE_DICTIONARIES();
    const SpellChecker& checker = systemChecker();
    const struct {
        const char* word;
        const char* expected;  // among the suggestions
    } cases[] = {
        {"сонлце", "солнце"},
        {"харошо", "хорошо"},
        {"Извените", "Извините"},
        {"helo", "hello"},
    };
    for (const auto& c : cases) {
        const QStringList s = checker.suggestions(q(c.word), 5);
        EXPECT_LE(s.size(), 5) << c.word;
        EXPECT_TRUE(s.contains(q(c.expected))) << c.word << ": " << s.join(u' ').toStdString();
    }
    // A word typed with a Latin look-alike gets its Russian form first.
    EXPECT_EQ(checker.suggestions(q("cлово"), 5).value(0), q("слово"));
}

// Needs no installed dictionaries: the checker is given only the temporary folder. That is also
// why "слива", a real Russian word, must be refused here, since the dictionary holds a single
// word.
TEST(SpellChecker, ReadsADictionaryInItsOwnEncoding) {
    // A KOI8-R dictionary, as older Russian dictionaries are made.
    test::TempDir dir;
    const std::string koi = "\xd3\xcc\xcf\xd7\xcf";  // "слово" in KOI8-R
    // SET names the encoding in which hunspell expects both files and the words passed to it, so
    // it has to agree with the bytes of the .dic file. TRY lists the letters hunspell may put in
    // when it makes up suggestions.
    test::WriteBytes(dir / "ru_RU.aff", "SET KOI8-R\nTRY \xcf\xc1\xc5\xc9\xcc\xd3\xd7\n");
    // The first line of a .dic file is the number of words, not a word.
    test::WriteBytes(dir / "ru_RU.dic", "1\n" + koi + "\n");
    const SpellChecker checker({QString::fromStdString(dir.path().string())}, QString());
    ASSERT_TRUE(checker.hasRussian());
    EXPECT_TRUE(checker.isCorrect(q("слово")));
    EXPECT_FALSE(checker.isCorrect(q("слива")));
    EXPECT_EQ(checker.suggestions(q("слова"), 5).value(0), q("слово"));
}

// The start state stands for what the lines above left open, so a line can begin inside a comment,
// a tag, a quoted value or a style block. In the case that opens a comment within <style>, the
// comment's end leads back to the style and not to the text: "сонлце" is still passed over, and
// only the word after </STYLE> is reported.
TEST(SpellChecker, IgnoresTagsAttributesReferencesCommentsStyleAndScript) {
    REQUIRE_DICTIONARIES();
    using H = PageHighlighter;
    const struct {
        const char* line;
        H::State start;
        QStringList misspelt;
    } cases[] = {
        {"<p class=\"ошибкка\">Мороз и сонлце</p>", H::Text, {q("сонлце")}},
        {"<img alt='сонлце' src=\"картинкка.png\" title=ашибка>", H::Text, {}},
        {"<ошибкка атрибут>текст</ошибкка>", H::Text, {}},
        {"&laquo;сонлце&raquo; &nbsp;&#1078;", H::Text, {q("сонлце")}},
        {"<!-- сонлце --> и ашибка", H::Text, {q("ашибка")}},
        {"сонлце --> ашибка", H::InComment, {q("ашибка")}},
        {"<STYLE TYPE=\"text/css\">p {font-sise:12pt; colr:red}", H::Text, {}},
        {"body {ашибка:1} </style> сонлце", H::InStyle, {q("сонлце")}},
        {"<style><!-- ашибка --> сонлце</STYLE>ашибка", H::Text, {q("ашибка")}},
        {"<script>var ашибка = \"сонлце\";</script>", H::Text, {}},
        {"значение\" class=x>сонлце", H::InDoubleQuoted, {q("сонлце")}},
        {"дальше> сонлце", H::InTag, {q("сонлце")}},
    };
    for (const auto& c : cases) {
        const QString line = q(c.line);
        QStringList found;
        for (const auto& [from, length] : H::MisspeltWords(line, c.start, systemChecker()))
            found << line.mid(from, length);
        EXPECT_EQ(found, c.misspelt) << c.line;
    }
}

// The state a line ends in is what the next line starts from, so style and script must survive in
// it beside the tag or comment state. A "<" inside either element opens no tag, only the exact
// closing name ends it ("</styles>" does not), and a self-closed <script/> opens nothing.
TEST(SpellChecker, StyleAndScriptElementsCarryOverTheirLines) {
    using H = PageHighlighter;
    // Combining two enumerators with | gives an integer, hence the casts back to State.
    const auto inStyle = static_cast<H::State>(H::Text | H::InStyle);
    const auto inScript = static_cast<H::State>(H::Text | H::InScript);
    const struct {
        const char* line;
        H::State start, end;
    } cases[] = {
        {"<STYLE TYPE=\"text/css\">", H::Text, inStyle},
        {"<style", H::Text, static_cast<H::State>(H::InTag | H::InStyle)},
        {" type=\"text/css\">", static_cast<H::State>(H::InTag | H::InStyle), inStyle},
        {"p {color:red} <b> <!-- h1 {}", inStyle, static_cast<H::State>(H::InComment | H::InStyle)},
        {"--> </STYLE>", static_cast<H::State>(H::InComment | H::InStyle), H::Text},
        {"</styles> и дальше", inStyle, inStyle},
        {"<script src=\"a.js\"/> текст", H::Text, H::Text},
        {"<script>if (a < b) {", H::Text, inScript},
        {"}</script><p>", inScript, H::Text},
        {"<styles>текст", H::Text, H::Text},
    };
    for (const auto& c : cases) {
        // Filled by the call but not examined: this test is about the returned state.
        QList<QTextLayout::FormatRange> ranges;
        EXPECT_EQ(H::HighlightLine(q(c.line), c.start, H::DefaultFormats(), ranges), c.end)
            << c.line;
    }
}

// The test does not create data/Vantorel itself, so the first addToPersonal() must manage without
// the folder being there.
TEST(SpellChecker, ThePersonalWordListIsKeptAndReadBack) {
    REQUIRE_DICTIONARIES();
    test::TempDir dir;
    const QString file = QString::fromStdString((dir / "data/Vantorel/dictionary.txt").string());
    {
        SpellChecker checker(SpellChecker::DictionaryFolders(), file);
        EXPECT_FALSE(checker.isCorrect(q("Вантореля")));
        EXPECT_TRUE(checker.addToPersonal(q("Вантореля")).ok());
        EXPECT_TRUE(checker.addToPersonal(q("зыбр")).ok());
        EXPECT_TRUE(checker.isCorrect(q("Вантореля")));
        EXPECT_TRUE(checker.isCorrect(q("ЗЫБР")));  // as the dictionary takes case
    }
    // Words are kept in the order they were added, in UTF-8, each ended by a newline.
    EXPECT_EQ(ReadFileBytes((dir / "data/Vantorel/dictionary.txt")).bytes, "Вантореля\nзыбр\n");
    SpellChecker again(SpellChecker::DictionaryFolders(), file);
    EXPECT_TRUE(again.isCorrect(q("Вантореля")));
    EXPECT_TRUE(again.isCorrect(q("Зыбр")));
    EXPECT_FALSE(again.isCorrect(q("сонлце")));

    // Two windows adding words: neither loses the other's.
    SpellChecker other(SpellChecker::DictionaryFolders(), file);
    // Both checkers read the file while it held two words, so "other" was built without knowing of
    // "первое". Its own addition must still leave that word in the file, which writing out just
    // the words it had read would not do.
    EXPECT_TRUE(again.addToPersonal(q("первое")).ok());
    EXPECT_TRUE(other.addToPersonal(q("второе")).ok());
    EXPECT_EQ(ReadFileBytes(dir / "data/Vantorel/dictionary.txt").bytes,
              "Вантореля\nзыбр\nпервое\nвторое\n");
}

// A window with a page whose second line has a misspelt word in its text, and misspelt words
// in a tag name, an attribute and the style block that must not count.
const char* const kPage =
    "<html><head><style>p {colr: red}</style></head><body>\r\n"
    "<p class=\"ашибка\">Мороз и сонлце; день чудесный!</p>\r\n"
    "</body></html>";

struct Window {
    test::TempDir dir;
    // Built from dir, so dir must be declared first; members are destroyed in reverse order, and
    // the window is gone before its folder object. The preferences go into the same folder, which
    // keeps the switch's state from passing between tests.
    MainWindow window{Locations::ForProgramDir(dir.path()), nullptr,
                      QString::fromStdString((dir / "window.conf").string())};
    // The order matters: the window is shown so that the editor has a visible part, the text is
    // set, and loading is finished before the visible part is highlighted, so that a checker is
    // there to use. Rarely is all the underlining done on return; tests wait for it with
    // waitFor().
    explicit Window(const char* page = kPage) {
        window.resize(800, 500);
        window.show();
        window.documentEditor()->setText(Utf8ToCp1251(page));
        window.spelling()->finishLoading();
        QApplication::processEvents();
        window.highlighter()->highlightVisible();
    }
    DocumentEditor* editor() const { return window.documentEditor(); }
    // The widget position of the first occurrence of utf8.
    int at(const char* utf8) const {
        // A widget position counts a line break as one character, whereas textView() holds "\r\n",
        // so the two must not be mixed. A missing text gives -1, and of several occurrences the
        // first is taken: "ашибка" in kPage is the one in the attribute.
        return static_cast<int>(editor()->toPlainText().indexOf(q(utf8)));
    }
    // What is underlined as misspelt on screen.
    QStringList underlined() const {
        // Reads the formats laid over each block's layout, not the document's own character
        // formats. Their starts are relative to the block, hence the cut from b.text().
        QStringList out;
        for (QTextBlock b = editor()->document()->firstBlock(); b.isValid(); b = b.next())
            for (const auto& r : b.layout()->formats())
                if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                    out << b.text().mid(r.start, r.length);
        return out;
    }
    // Right-clicks the editor on the character at widget position p.
    void rightClick(int p) {
        // The cursor's rectangle stands at the left edge of the character at p, and two pixels
        // further right the point falls on the character itself. The place must be scrolled into
        // view, since the point is in viewport coordinates.
        QTextCursor c(editor()->document());
        c.setPosition(p);
        const QPoint point = editor()->cursorRect(c).center() + QPoint(2, 0);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                editor()->viewport()->mapToGlobal(point));
        QApplication::sendEvent(editor()->viewport(), &event);
        QApplication::processEvents();
    }
    // Separators become "---", so comparing two heads compares where the separators stand as well
    // as the captions.
    QStringList menuHead(int count) const {
        QStringList out;
        for (QAction* a : window.contextMenu()->actions().mid(0, count))
            out << (a->isSeparator() ? QStringLiteral("---") : a->text());
        return out;
    }
};

TEST(WindowSpelling, UnderlinesMisspeltWordsOfTheTextOnly) {
    REQUIRE_DICTIONARIES();
    Window w;
    EXPECT_TRUE(waitFor([&] { return w.underlined() == QStringList{q("сонлце")}; }))
        << w.underlined().join(u' ').toStdString();
    EXPECT_EQ(w.editor()->textView(), Utf8ToCp1251(kPage));  // no byte changed

    // Off: the underline goes; on: it comes back.
    w.window.spelling()->switchAction()->trigger();
    EXPECT_TRUE(waitFor([&] { return w.underlined().isEmpty(); }));
    w.window.spelling()->switchAction()->trigger();
    EXPECT_TRUE(waitFor([&] { return w.underlined() == QStringList{q("сонлце")}; }));

    // A word typed wrong is underlined once the typing pauses.
    QTextCursor c(w.editor()->document());
    // Two letters into "день", so that the typed "ж" makes "дежнь".
    c.setPosition(w.at("день") + 2);
    w.editor()->setTextCursor(c);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, q("ж"));
    QApplication::sendEvent(w.editor(), &press);
    EXPECT_TRUE(waitFor([&] { return w.underlined().contains(q("дежнь")); }));
}

TEST(WindowSpelling, ALongLineIsCheckedWholeWhileItsPartOnScreenComesFirst) {
    REQUIRE_DICTIONARIES();
    // A page saved as one line: a misspelt word at each end, 200 000 characters apart.
    std::string line = "<p>ашибка ";
    while (line.size() < 200000) line += "Мороз и солнце; день чудесный! ";
    // The loop above measures UTF-8 bytes, and its phrase of 31 characters takes 55 of them, so
    // the widget gets one line of roughly 113 000 characters.
    line += "сонлце</p>";
    Window w(line.c_str());
    const QStringList both{q("ашибка"), q("сонлце")};
    EXPECT_TRUE(waitFor([&] { return w.underlined() == both; }))
        << w.underlined().join(u' ').toStdString();
    const int far = w.at("сонлце");
    // One past the first letter, to ask from inside the word. The assertion has to stop the test
    // before the result is dereferenced on the next line.
    ASSERT_TRUE(w.window.highlighter()->misspeltWordAt(far + 1));
    EXPECT_EQ(w.window.highlighter()->misspeltWordAt(far + 1)->text, q("сонлце"));

    // Typed into at its end, the line is checked again there first.
    QTextCursor end(w.editor()->document());
    end.movePosition(QTextCursor::End);
    w.editor()->setTextCursor(end);
    w.editor()->ensureCursorVisible();
    // Spelt unlike the "ашибка" at the line's start, so finding it among the underlines can only
    // mean this end was checked.
    w.editor()->insertPlainText(q(" ашыбка"));
    w.window.highlighter()->recolourTypedNow();
    // Looked at without waiting, right after recolourTypedNow(): the place of the edit must be
    // done already. The remaining words of the line may follow later, which is what the wait for
    // three underlines allows.
    EXPECT_TRUE(w.underlined().contains(q("ашыбка"))) << w.underlined().join(u' ').toStdString();
    EXPECT_TRUE(waitFor([&] { return w.underlined().size() == 3; }))
        << w.underlined().join(u' ').toStdString();
}

TEST(WindowSpelling, TheSwitchIsInTheEditorMenuAndRemembered) {
    REQUIRE_DICTIONARIES();
    test::TempDir dir;
    const QString prefs = QString::fromStdString((dir / "window.conf").string());
    {
        // Lives in a block of its own so that it is closed before the preferences are read back
        // and a second window starts from them.
        MainWindow window(Locations::ForProgramDir(dir.path()), nullptr, prefs);
        QAction* entry =
            FindMenuAction(window.menuBar()->actions(), {"Редактор", Spelling::kSwitchCaption});
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isCheckable());
        EXPECT_TRUE(entry->isChecked());  // on at first
        entry->trigger();
        EXPECT_FALSE(window.spelling()->isOn());
    }
    EXPECT_FALSE(WindowPreferences(prefs).spellingOn());
    MainWindow again(Locations::ForProgramDir(dir.path()), nullptr, prefs);
    EXPECT_FALSE(again.spelling()->switchAction()->isChecked());
    EXPECT_EQ(again.spelling()->finishLoading(), nullptr);  // off: nothing read
}

TEST(WindowSpelling, TheContextMenuOverAMisspeltWordBeginsWithItsSuggestions) {
    REQUIRE_DICTIONARIES();
    Window w;
    // Taken before any right click, as the measure for the menu without spelling entries.
    const QStringList plainHead = w.menuHead(3);
    // Over a word spelt right, in a tag's attribute or on the style block: the menu as it is.
    for (const char* place : {"Мороз", "ашибка", "colr"}) {
        w.rightClick(w.at(place) + 1);
        EXPECT_EQ(w.menuHead(3), plainHead) << place;
        w.window.contextMenu()->hide();
    }
    // Over the misspelt word: the suggestions, "Добавить в словарь", a separator, the rest.
    w.rightClick(w.at("сонлце") + 2);
    ASSERT_TRUE(w.window.contextMenu()->isVisible());
    const QList<QAction*> actions = w.window.contextMenu()->actions();
    // Ends up as both the number of suggestions and the index of the "add" entry. With three
    // suggestions that entry is at 3, the separator at 4, and the usual menu starts at 5, so
    // menuHead(8).mid(5) below gives its first three entries.
    int added = 0;
    while (added < actions.size() && actions[added]->text() != q(Spelling::kAddWordCaption))
        ++added;
    ASSERT_LT(added, actions.size());
    EXPECT_GE(added, 1);
    EXPECT_LE(added, 5);
    EXPECT_TRUE(actions[added + 1]->isSeparator());
    EXPECT_EQ(w.menuHead(added + 2 + 3).mid(added + 2), plainHead);
    QAction* sun = nullptr;
    for (QAction* a : actions.mid(0, added))
        if (a->text() == q("солнце")) sun = a;
    ASSERT_NE(sun, nullptr);
    // The entry is triggered after the menu has hidden, as can happen when a user picks it, so the
    // entries and the word they apply to must not be dropped on hiding. They go when the next
    // popup opens.
    w.window.contextMenu()->hide();

    // Choosing it puts it in place, as an edit of the document.
    w.window.state().documentChanged = false;
    sun->trigger();
    // The whole page is compared, which shows that the misspelt attribute and the line breaks were
    // left alone.
    EXPECT_EQ(w.editor()->textView(),
              Utf8ToCp1251("<html><head><style>p {colr: red}</style></head><body>\r\n"
                           "<p class=\"ашибка\">Мороз и солнце; день чудесный!</p>\r\n"
                           "</body></html>"));
    EXPECT_TRUE(w.window.state().documentChanged);
    EXPECT_TRUE(waitFor([&] { return w.underlined().isEmpty(); }));

    // The next popup over a right word takes the entries away again.
    w.rightClick(w.at("Мороз") + 1);
    EXPECT_EQ(w.menuHead(3), plainHead);
    w.window.contextMenu()->hide();
}

TEST(WindowSpelling, AddingAWordKeepsItInThePersonalListAndTakesTheUnderlineAway) {
    REQUIRE_DICTIONARIES();
    // The list lives in the user's data folder, which the tests point at a folder of their own.
    const QString file = SpellChecker::DefaultPersonalFile();
    // Must stay ahead of the removal below: it ends the test if the list's path does not begin
    // with the folder the tests set.
    ASSERT_TRUE(file.startsWith(qEnvironmentVariable("XDG_DATA_HOME"))) << file.toStdString();
    // A list left by an earlier run would make "Вантореля" a right word, and the underline waited
    // for would not come.
    QFile::remove(file);
    Window w("<p>Вантореля пишет страницы</p>");
    EXPECT_TRUE(waitFor([&] { return w.underlined() == QStringList{q("Вантореля")}; }));
    w.rightClick(w.at("Вантореля") + 3);
    QAction* add = nullptr;
    for (QAction* a : w.window.contextMenu()->actions())
        if (a->text() == q(Spelling::kAddWordCaption)) add = a;
    ASSERT_NE(add, nullptr);
    w.window.contextMenu()->hide();
    add->trigger();
    EXPECT_TRUE(waitFor([&] { return w.underlined().isEmpty(); }));
    EXPECT_EQ(ReadFileBytes(QFile::encodeName(file).toStdString()).bytes, "Вантореля\n");
    EXPECT_EQ(w.editor()->textView(), Utf8ToCp1251("<p>Вантореля пишет страницы</p>"));
    // The file is at the default place, where other windows would read it too, so the word must
    // not stay behind.
    QFile::remove(file);
}

TEST(WindowSpelling, AWordListThatCannotBeWrittenIsToldAndTheWordTakenForTheRun) {
    REQUIRE_DICTIONARIES();
    test::TempDir dir;
    test::WriteBytes(dir / "file", "not a folder");
    // No folder can be created beneath a plain file, so the write fails whatever rights the user
    // has. The variable is set before the window is built and restored after it is destroyed.
    const ScopedVariable data("XDG_DATA_HOME", QByteArray::fromStdString((dir / "file").string()));
    Window w("<p>Вантореля пишет страницы</p>");
    w.rightClick(w.at("Вантореля") + 3);
    // Starts from the first entry, so that if the caption is not found the assertion below has an
    // action whose text it can compare and print.
    QAction* add = w.window.contextMenu()->actions().value(0);
    for (QAction* a : w.window.contextMenu()->actions())
        if (a->text() == q(Spelling::kAddWordCaption)) add = a;
    ASSERT_EQ(add->text(), q(Spelling::kAddWordCaption));
    w.window.contextMenu()->hide();
    add->trigger();
    EXPECT_TRUE(w.window.statusBar()->currentMessage().startsWith(q("Не удалось записать файл ")))
        << w.window.statusBar()->currentMessage().toStdString();
    // The failed write costs only the saving: the word is still accepted in memory, and its
    // underline goes.
    EXPECT_TRUE(waitFor([&] { return w.underlined().isEmpty(); }));
}

// Runs without the dictionaries installed, since the variable points the search at an empty
// folder. It has to be set before the window is built, because loading is finished in the
// constructor of Window.
TEST(WindowSpelling, WithoutADictionaryTheWindowWorksAndSaysOnceWhereToGetIt) {
    test::TempDir empty;
    const ScopedVariable folders("VANTOREL_DICTIONARIES",
                                 QByteArray::fromStdString(empty.path().string()));
    Window w;
    // A checker exists even when no dictionary was found; callers must ask hasRussian() and not
    // take a non-null pointer as a sign that one is loaded.
    ASSERT_NE(w.window.spelling()->checker(), nullptr);
    EXPECT_FALSE(w.window.spelling()->checker()->hasRussian());
    EXPECT_EQ(w.window.statusBar()->currentMessage(), q(Spelling::kNoDictionaryNotice));
    // Connected after the window has given its notice, so the count covers repeats only and has to
    // stay at zero through the typing, the right click and the new text.
    int told = 0;
    QObject::connect(w.window.spelling(), &Spelling::notice, [&](const QString&) { ++told; });

    // Typing, the colours and the context menu as before, and nothing more is said.
    QTextCursor c(w.editor()->document());
    c.setPosition(w.at("сонлце"));
    w.editor()->setTextCursor(c);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, q("ж"));
    QApplication::sendEvent(w.editor(), &press);
    w.window.highlighter()->recolourTypedNow();
    EXPECT_NE(w.editor()->textView().find(Utf8ToCp1251("жсонлце")), std::string::npos);
    EXPECT_TRUE(w.underlined().isEmpty());
    // The highlighter's other formats are still laid over the first line, so colouring does not
    // depend on a dictionary.
    EXPECT_FALSE(w.editor()->document()->firstBlock().layout()->formats().isEmpty());
    const QString undo = w.window.contextMenu()->actions().value(0)->text();
    w.rightClick(w.at("жсонлце") + 2);
    EXPECT_EQ(w.window.contextMenu()->actions().value(0)->text(), undo);
    w.window.contextMenu()->hide();
    w.editor()->setText(Utf8ToCp1251("<p>ашибка</p>"));
    QApplication::processEvents();
    EXPECT_EQ(told, 0);
    // The note gives way to the next status text of a command.
    w.window.ui().setStatusText("Готово");
    EXPECT_TRUE(w.window.statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(w.window.statusLabel()->text(), q("Готово"));
}

}  // namespace
}  // namespace vantorel
