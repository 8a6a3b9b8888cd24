// SPDX-License-Identifier: GPL-2.0-or-later
// The window around the document: the title and its changed mark, the question at close and
// before opening, the recovery file on a signal and its offer at the next start, shortcuts,
// files from the command line and dropped on the window, the recent files, Qt's dialogs in
// Russian, the preview pane and the colours of the source ("Браузер": browser_test.cpp).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/access_letters.h"
#include "app/document_editor.h"
#include "app/main_window.h"
#include "app/page_highlighter.h"
#include "app/preview_pane.h"
#include "app/qt_translations.h"
#include "app/qt_ui.h"
#include "app/window_preferences.h"
#include "commands/document_commands.h"
#include "commands/program_commands.h"
#include "commands/program_state.h"
#include "core/cp1251.h"
#include "core/files.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

// Every line ends in CRLF, and the tests that read the page back expect those same bytes. The
// paragraph sits on the third line, so it is block number 2 in the editor, counted from 0. The
// reference and the comment give the preview and the highlighter something to show.
constexpr std::string_view kPage =
    "<html><head><title>t</title></head>\r\n<body>\r\n<p class=\"a\">Первый &amp; второй</p>\r\n"
    "<!-- note -->\r\n</body></html>\r\n";

// One program folder with a main window on top of it. The folder is declared before the window, so
// the window is destroyed first, while the folder still exists.
struct Window {
    test::TempDir dir;
    std::unique_ptr<MainWindow> window;
    explicit Window(bool show = true) { open(show); }
    // Calling this again plays the next start of the program: the new window gets the same folder
    // and the same window.conf, so whatever the earlier one left there is found. The new window is
    // built before the assignment destroys the old one. Pointers taken earlier from editor(),
    // state() or the menus are dead afterwards and must be fetched again.
    void open(bool show = true) {
        window =
            std::make_unique<MainWindow>(Locations::ForProgramDir(dir.path()), nullptr,
                                         QString::fromStdString((dir / "window.conf").string()));
        if (show) {
            window->show();
            window->activateWindow();
            // Focus and shortcuts depend on the window being active, so the tests go no further
            // before that.
            EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
    }
    MainWindow& w() const { return *window; }
    DocumentEditor* editor() const { return window->documentEditor(); }
    ProgramState& state() const { return window->state(); }
    std::string path(std::string_view name) const { return (dir / name).string(); }
    QString title() const { return window->windowTitle(); }
};

// Runs action and answers the question box it opens with the button captioned answer (none:
// Escape); returns the questions' texts.
QStringList answering(const char* answer, const std::function<void()>& action) {
    // A box that stayed open would be recorded again at each tick, so the size of the list also
    // tells how many boxes there were. An empty list means that no box was shown.
    QStringList asked;
    QTimer timer;
    timer.setInterval(5);
    // The action blocks in the box's own event loop, and the timer keeps firing inside that loop,
    // which is how the box gets answered. Ticks with no message box in front do nothing, so an
    // action that opens none passes through unaffected.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        asked << box->text();
        if (!answer) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        // The caption must match exactly, a "&" included.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QString::fromUtf8(answer)) {
                b->click();
                return;
            }
        // A box without such a button is dismissed, so that a follow-up notice cannot hang the
        // test. Answering "Сохранить" to the question and then meeting a notice gives two entries
        // in the list.
        box->reject();
    });
    timer.start();
    action();
    return asked;
}

// Presses keys ("Ctrl+S") as the window system delivers them, shortcuts and all, to the
// window's focus widget.
void press(const Window& w, const char* keys) {
    // A question or dialog shown before may have left another window active.
    if (QApplication::activeWindow() != w.window.get()) {
        w.w().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        w.editor()->setFocus();
    }
    // Only the first key combination of the sequence is sent; a shortcut made of several strokes
    // in a row would need more.
    const QKeyCombination k = QKeySequence(QString::fromLatin1(keys))[0];
    // The key goes to the native window's handle and not straight to the editor, so that the
    // shortcuts see it first.
    QTest::keyClick(w.w().windowHandle(), k.key(), k.keyboardModifiers());
}

// Waits, turning the event loop, until done() holds or a few seconds pass.
bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QTest::qWait(10);
    // The condition is asked once more here, even after the loop has seen it hold, so it has to
    // stay true once reached and must have no side effects.
    return done();
}

// Types text into the editor key by key, Cyrillic too (QTest's own typing knows only ASCII).
void type(DocumentEditor* editor, const QString& text) {
    editor->setFocus();
    for (const QChar c : text) {
        // The event carries the character as text with an unknown key code, so the editor inserts
        // it at the cursor and no shortcut can match it. One UTF-16 unit is sent at a time.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &release);
    }
}

// The title goes through four states: the program's name and version with nothing open, no name
// with the mark, the file's name, and the file's name with the mark. Saving takes the mark off
// again.
TEST(WindowTitle, NamesTheFileAndMarksEditsUntilSaved) {
    Window w;
    EXPECT_EQ(w.title(), u"Vantorel v1.03");
    type(w.editor(), QStringLiteral("x"));
    EXPECT_EQ(w.title(), QString::fromUtf8("Без имени* — Vantorel"));

    test::WriteBytes(w.dir / "story.htm", W(kPage));
    // The "x" typed above is unsaved, so opening asks first; this answer lets the opening go on.
    answering("Не сохранять", [&] { OpenGivenFiles(w.state(), {w.path("story.htm")}); });
    w.w().startWithFiles({});  // updates the title as a command does
    EXPECT_EQ(w.title(), QString::fromUtf8("story.htm — Vantorel"));
    type(w.editor(), QStringLiteral("y"));
    EXPECT_EQ(w.title(), QString::fromUtf8("story.htm* — Vantorel"));
    press(w, "Ctrl+S");
    EXPECT_EQ(w.title(), QString::fromUtf8("story.htm — Vantorel"));
    // The typing went in at the start of the opened page, so the first byte on disk shows that
    // Ctrl+S wrote the edited text.
    EXPECT_EQ(test::ReadBytes(w.dir / "story.htm").substr(0, 1), "y");

    // A conversion changes the document too.
    w.editor()->setText(W("Абзац.\r\n"));
    // Cleared by hand, so that a set flag after the click can come only from the conversion.
    w.state().documentChanged = false;
    w.w().textToHtmlButton()->click();
    EXPECT_TRUE(w.state().documentChanged);
    EXPECT_EQ(w.title(), QString::fromUtf8("story.htm* — Vantorel"));
}

// Closing the window with a changed document: each answer, and what stays.
TEST(CloseQuestion, EachAnswer) {
    // What is expected for each answer: whether the window goes away, and whether the page reaches
    // the disk.
    struct Row {
        const char* answer;
        bool closes, saved;
    };
    const Row rows[] = {
        {"Сохранить", true, true},
        {"Не сохранять", true, false},
        {"Отмена", false, false},
        {nullptr, false, false},  // Escape
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answer ? r.answer : "Escape");
        Window w;
        // With a name already set, saving has no need to ask for one. The text is a real page
        // because saving refuses plain text, as the test below shows.
        w.state().CurrentFileName = w.path("page.htm");
        w.editor()->setText(W(kPage));
        type(w.editor(), QStringLiteral("z"));
        const QStringList asked = answering(r.answer, [&] { w.w().close(); });
        EXPECT_EQ(asked, QStringList{QString::fromUtf8("Сохранить изменения?")});
        EXPECT_EQ(w.w().isVisible(), !r.closes);
        EXPECT_EQ(IsExistingFile(w.dir / "page.htm"), r.saved);
        EXPECT_EQ(IsExistingFile(w.dir / "vtrl.ini"), r.closes);  // the close sequence ran
        // Closing only hides the window here; the object and its text are still there whichever
        // answer was given.
        EXPECT_EQ(w.editor()->textView().substr(0, 1), "z");
    }
}

TEST(CloseQuestion, SaveThatWritesNothingCancelsTheClose) {
    Window w;
    type(w.editor(), QStringLiteral("plain text, no page"));
    // Сохранить refuses a text that is not HTML; its notice is answered too.
    QStringList asked = answering("Сохранить", [&] { w.w().close(); });
    // Checked with ASSERT because the second entry is read next: the first is the question, the
    // second the refusal.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], QString::fromUtf8("Отсутствует HTML текст!"));
    EXPECT_TRUE(w.w().isVisible());
    // An unchanged document closes without a word.
    w.state().documentChanged = false;
    // Were the question asked, this answer would keep the window open, so a hidden window and an
    // empty list both show that it was not.
    asked = answering("Отмена", [&] { w.w().close(); });
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(w.w().isVisible());
}

TEST(OpenQuestion, OpeningAskedFirstAndCancelKeepsTheDocument) {
    Window w;
    test::WriteBytes(w.dir / "other.htm", "<html>other\r\n");
    type(w.editor(), QStringLiteral("mine"));
    // The action is found by its path of captions through the menu bar and then triggered, so the
    // question is reached the way a user reaches it.
    QAction* open = FindMenuAction(w.w().menuBar()->actions(), {"Файл", "Открыть файл HTML"});
    ASSERT_NE(open, nullptr);
    // Cancelling ends the command at the question, before a file is chosen. The call would
    // otherwise sit in the file dialog, which this helper does not answer.
    const QStringList asked = answering("Отмена", [&] { open->trigger(); });
    EXPECT_EQ(asked, QStringList{QString::fromUtf8("Сохранить изменения?")});
    EXPECT_EQ(w.editor()->textView(), "mine");
}

// The document passes from one window to the next through the file unsaved-document in the program
// folder. The first window writes it on the quiet close, and the second offers it at start and
// removes it once restored.
TEST(Recovery, ASignalWritesTheDocumentAndTheNextStartOffersIt) {
    Window w;
    type(w.editor(), QString::fromUtf8("не сохранено"));
    const auto shown = answering("Отмена", [&] { w.w().closeQuietly(); });
    EXPECT_TRUE(shown.isEmpty());  // no one is asked
    EXPECT_EQ(test::ReadBytes(w.dir / "unsaved-document"), W("не сохранено"));

    // Same folder, new window: the recovery file is all that carries the text over.
    w.open();
    const QStringList asked = answering("Восстановить", [&] { w.w().startWithFiles({}); });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].toStdString(), kRecoveryQuestion);
    EXPECT_EQ(w.editor()->textView(), W("не сохранено"));
    // The restored text still counts as unsaved, hence the mark, and a document that never had a
    // name comes back without one.
    EXPECT_EQ(w.title(), QString::fromUtf8("Без имени* — Vantorel"));
    EXPECT_FALSE(IsExistingFile(w.dir / "unsaved-document"));
    EXPECT_EQ(w.w().statusLabel()->text().toStdString(), kRestoredStatus);
}

// A document read from a file comes back under the file's name, and Save writes it there.
TEST(Recovery, ARestoredDocumentKeepsItsFilesName) {
    Window w;
    test::WriteBytes(w.dir / "story.htm", W(kPage));
    w.w().startWithFiles({w.path("story.htm")});
    type(w.editor(), QStringLiteral("z"));
    // The quiet close leaves story.htm itself alone; the edit is in the recovery file only until
    // Ctrl+S below.
    w.w().closeQuietly();

    w.open();
    answering("Восстановить", [&] { w.w().startWithFiles({}); });
    EXPECT_EQ(w.title(), QString::fromUtf8("story.htm* — Vantorel"));
    press(w, "Ctrl+S");
    // Exactly one byte more than the original page: neither the round trip through the recovery
    // file nor the save altered the rest.
    EXPECT_EQ(test::ReadBytes(w.dir / "story.htm"), "z" + W(kPage));
    EXPECT_EQ(w.title(), QString::fromUtf8("story.htm — Vantorel"));
}

// Two ways to leave nothing behind: a quiet close with no edits, and an ordinary close where the
// user chose not to save. Text that was knowingly given up must not be offered again.
TEST(Recovery, AnUnchangedDocumentLeavesNoFileAndAnOrdinaryCloseNone) {
    Window w;
    w.w().closeQuietly();
    EXPECT_FALSE(IsExistingFile(w.dir / "unsaved-document"));
    w.open();
    type(w.editor(), QStringLiteral("x"));
    answering("Не сохранять", [&] { w.w().close(); });
    EXPECT_FALSE(IsExistingFile(w.dir / "unsaved-document"));
}

// HOME and XDG_CONFIG_HOME as given (null: unset) for the life of the object, then as they were.
class UserFolders {
public:
    UserFolders(const char* home, const char* config) {
        set("HOME", home);
        set("XDG_CONFIG_HOME", config);
    }
    // The pointer is used only while the delegated constructor runs, so a temporary string is fine
    // here.
    UserFolders(const std::string& home, const char* config) : UserFolders(home.c_str(), config) {}
    // A variable that was unset is unset again and not left empty, because the two are different
    // to the code that looks for the user's folder.
    ~UserFolders() {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    void set(const char* name, const char* value) {
        // The old value is kept before the new one replaces it. qgetenv() gives an empty array for
        // an unset variable as well, so the separate test is what tells unset from empty.
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name)
                                      ? std::optional<QByteArray>(qgetenv(name))
                                      : std::nullopt);
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

// On a fresh HOME the first F5 keeps the pane shown in ~/.config/Vantorel/window.conf, and
// the folders made for it are the user's alone (0700) whatever the umask, as the program's
// other folders are: the file names the documents opened.
TEST(Shortcuts, TheFirstF5OnAFreshHomeMakesAPrivateSettingsFolder) {
    test::TempDir home, program;
    const UserFolders fresh(home.path().string(), nullptr);
    // With this mask a folder made with the usual 0777 would come out as 0755, so 0700 below can
    // only be a mode that was asked for.
    const mode_t mask = ::umask(022);
    // Gives 0 for a path that is not there, so a missing folder fails the comparison with 0700
    // too.
    const auto modeOf = [](const std::filesystem::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    {
        // No settings file is passed, so the window picks its own default, which the fresh HOME
        // leads into the temporary folder.
        MainWindow window(Locations::ForProgramDir(program.path()));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Starting the window creates nothing under HOME; the folder appears only when there is a
        // preference to keep.
        EXPECT_FALSE(std::filesystem::exists(home / ".config"));
        QTest::keyClick(window.windowHandle(), Qt::Key_F5);
        EXPECT_TRUE(window.previewPane()->isVisible());
        // QSettings writes on a later turn of the event loop.
        ASSERT_TRUE(waitFor([&] { return IsExistingFile(home / ".config/Vantorel/window.conf"); }));
        EXPECT_EQ(modeOf(home / ".config"), 0700u);
        EXPECT_EQ(modeOf(home / ".config/Vantorel"), 0700u);
        window.close();
    }
    ::umask(mask);
    EXPECT_EQ(modeOf(home / ".config/Vantorel"), 0700u);
}

// Without a user folder the window's preferences have no file, and last for the run: Qt
// would put them under the root folder.
TEST(Shortcuts, WindowPreferencesHaveAFileOnlyInAUserFolder) {
    const struct {
        const char *home, *config, *file;
    } rows[] = {
        {"/home/u", nullptr, "/home/u/.config/Vantorel/window.conf"},
        {"/home/u", "/cfg", "/cfg/Vantorel/window.conf"},
        {"/home/u", "cfg", "/home/u/.config/Vantorel/window.conf"},
        {nullptr, "/cfg", "/cfg/Vantorel/window.conf"},
        {nullptr, nullptr, ""},
        {"home", nullptr, ""},
        {"", "cfg", ""},
    };
    for (const auto& r : rows) {
        const UserFolders folders(r.home, r.config);
        EXPECT_EQ(WindowPreferences::DefaultFile().toStdString(), r.file)
            << (r.home ? r.home : "(no HOME)") << " " << (r.config ? r.config : "(none)");
    }
}

TEST(Shortcuts, ReachTheirCommands) {
    Window w;

    w.editor()->setText(W(kPage));
    // The file does not exist yet; Ctrl+S creates it under this name without a dialog.
    w.state().CurrentFileName = w.path("saved.htm");
    press(w, "Ctrl+S");
    EXPECT_EQ(test::ReadBytes(w.dir / "saved.htm"), W(kPage));

    press(w, "F5");
    EXPECT_TRUE(w.w().previewPane()->isVisible());
    press(w, "F5");
    EXPECT_FALSE(w.w().previewPane()->isVisible());

    // Sizes are compared with the one the window started with: one step up gives size + 1, and two
    // steps down from there give size - 1.
    const qreal size = w.editor()->font().pointSizeF();
    press(w, "Ctrl++");
    EXPECT_EQ(w.editor()->font().pointSizeF(), size + 1);
    press(w, "Ctrl+-");
    press(w, "Ctrl+-");
    EXPECT_EQ(w.editor()->font().pointSizeF(), size - 1);
    // An angle delta of 240 is two notches of 120, and each notch with Ctrl held is worth one
    // point, so size - 1 becomes size + 1. The event goes to the viewport, where a scroll area
    // receives its wheel events.
    QWheelEvent wheel(QPointF(10, 10), w.editor()->viewport()->mapToGlobal(QPointF(10, 10)),
                      QPoint(), QPoint(0, 240), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.editor()->viewport(), &wheel);
    EXPECT_EQ(w.editor()->font().pointSizeF(), size + 1);

    // Ctrl+Z takes back the typing, a step of the history; "Отменить" has no key.
    w.editor()->setText("abc");
    w.editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.editor(), QStringLiteral("d"));
    press(w, "Ctrl+Z");
    EXPECT_EQ(w.editor()->textView(), "abc");

    // Both shortcuts use this one dialog object, so its mode has to be set anew each time it
    // opens.
    QFileDialog* dialog = w.w().ui().fileDialog();
    // Ctrl+O and Ctrl+Shift+S open the file dialog in their modes; it is cancelled.
    const struct {
        const char* keys;
        QFileDialog::AcceptMode mode;
    } dialogs[] = {{"Ctrl+O", QFileDialog::AcceptOpen}, {"Ctrl+Shift+S", QFileDialog::AcceptSave}};
    for (const auto& d : dialogs) {
        std::vector<QFileDialog::AcceptMode> seen;
        QTimer timer;
        timer.setInterval(5);
        // Runs inside the dialog's own event loop, which would otherwise never end. The mode is
        // noted before the dialog is cancelled.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (dialog->isVisible()) {
                seen.push_back(dialog->acceptMode());
                dialog->reject();
            }
        });
        timer.start();
        // With unsaved changes Ctrl+O would stop at the save question, which nothing answers here.
        w.state().documentChanged = false;
        press(w, d.keys);
        // Comparing the whole list also checks that the dialog came up exactly once.
        EXPECT_EQ(seen, std::vector<QFileDialog::AcceptMode>{d.mode}) << d.keys;
    }
}

// Opening a text file changes its LF line ends to CRLF in the editor and sets the document's name
// to the page it will become: story.txt gives story.htm. Two files are given and one is opened, so
// the status line speaks of one other.
TEST(GivenFiles, TheCommandLinesFileOpensAndTheOthersAreNamedInTheStatusLine) {
    Window w;
    test::WriteBytes(w.dir / "story.txt", W("Текст рассказа.\n"));
    test::WriteBytes(w.dir / "two.txt", "2");
    w.w().startWithFiles({w.path("story.txt"), w.path("two.txt")});
    EXPECT_EQ(w.editor()->textView(), W("Текст рассказа.\r\n"));
    EXPECT_EQ(w.state().CurrentFileName, w.path("story.htm"));
    EXPECT_EQ(w.w().statusLabel()->text().toStdString(), OthersNotOpenedStatus(1));
    // A text is titled with its text file until it is converted.
    EXPECT_EQ(w.title(), QString::fromUtf8("story.txt — Vantorel"));
    // Had the second file been converted as well, its page would be here.
    EXPECT_FALSE(IsExistingFile(w.dir / "two.htm"));  // never the batch
    w.w().textToHtmlButton()->click();
    EXPECT_EQ(w.title(), QString::fromUtf8("story.htm* — Vantorel"));
}

// The failure must leave no trace in the state: no text, no name, and the title of an empty
// window.
TEST(GivenFiles, AFileThatCannotBeOpenedIsSaidAndTheWindowStaysEmpty) {
    Window w;
    const QStringList shown =
        answering(nullptr, [&] { w.w().startWithFiles({"/nonexistent/рассказ.txt"}); });
    EXPECT_EQ(shown, QStringList{QString::fromUtf8(
                         "Не удалось прочитать файл /nonexistent/рассказ.txt: файл не найден")});
    EXPECT_EQ(w.editor()->textView(), "");
    EXPECT_EQ(w.title(), u"Vantorel v1.03");
    EXPECT_EQ(w.state().CurrentFileName, "");
}

TEST(GivenFiles, AFileDroppedOnTheEditorOpensAsAPage) {
    Window w;
    test::WriteBytes(w.dir / "dropped.htm", W(kPage));
    // The events hold only a pointer to this data, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(w.path("dropped.htm")))});
    // Drags over a text edit are delivered to its viewport, so the events are sent there and not
    // to the editor itself.
    QWidget* target = w.editor()->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_EQ(w.editor()->textView(), W(kPage));  // opened, not its address inserted
    EXPECT_EQ(w.state().CurrentFileName, w.path("dropped.htm"));
    EXPECT_FALSE(w.state().documentChanged);
}

TEST(RecentFiles, OpenedFilesComeBackInTheMenuAndAtTheNextStart) {
    Window w;
    // Each file holds its own name as text, which makes it easy to see below which one was opened.
    for (const char* name : {"a.htm", "b.txt"}) {
        test::WriteBytes(w.dir / name, name);
        OpenGivenFiles(w.state(), {w.path(name)});
    }
    QMenu* recent = w.w().recentFilesMenu();
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->actions().size(), 2);
    // The latest file comes first, and the number is its access key.
    EXPECT_EQ(recent->actions()[0]->text(), u"&1 b.txt");
    EXPECT_EQ(recent->actions()[1]->text(), u"&2 a.htm");
    recent->actions()[1]->trigger();
    // The file has no line end of its own; the editor's text gets one.
    EXPECT_EQ(w.editor()->textView(), "a.htm\r\n");

    w.open();
    // Still two entries: choosing a.htm again moved it to the front and did not add it a second
    // time. The new window reads that order from what the old one kept.
    ASSERT_EQ(w.w().recentFilesMenu()->actions().size(), 2);
    EXPECT_EQ(w.w().recentFilesMenu()->actions()[0]->text(), u"&1 a.htm");
}

// A recent file deleted since: chosen, it is said, leaves the menu (at the next start too), and
// the edited document stays under its own name.
TEST(RecentFiles, AFileThatCannotBeOpenedIsSaidAndLeavesTheMenu) {
    Window w;
    // The order matters: gone.htm is opened first, so it is the second entry and mine.htm is the
    // current document.
    for (const char* name : {"gone.htm", "mine.htm"}) {
        test::WriteBytes(w.dir / name, W(kPage));
        OpenGivenFiles(w.state(), {w.path(name)});
    }
    w.w().startWithFiles({});  // updates the title as a command does
    type(w.editor(), QStringLiteral("edit "));
    std::filesystem::remove(w.dir / "gone.htm");
    QMenu* recent = w.w().recentFilesMenu();
    ASSERT_EQ(recent->actions().size(), 2);
    ASSERT_EQ(recent->actions()[1]->text(), u"&2 gone.htm");
    const QStringList shown = answering(nullptr, [&] { recent->actions()[1]->trigger(); });
    // The document has unsaved edits, yet this notice is the only box: a file that cannot be read
    // is reported without the question about saving.
    EXPECT_EQ(shown, QStringList{QString::fromUtf8("Не удалось прочитать файл ") +
                                 QString::fromStdString(w.path("gone.htm")) +
                                 QString::fromUtf8(": файл не найден")});
    EXPECT_EQ(w.title(), QString::fromUtf8("mine.htm* — Vantorel"));
    EXPECT_EQ(w.editor()->textView().substr(0, 5), "edit ");
    ASSERT_EQ(w.w().recentFilesMenu()->actions().size(), 1);
    EXPECT_EQ(w.w().recentFilesMenu()->actions()[0]->text(), u"&1 mine.htm");
    w.state().documentChanged = false;
    w.open();
    EXPECT_EQ(w.w().recentFilesMenu()->actions().size(), 1);
}

// "Сохранить как..." through the window's own dialog: it opens on the document's folder and
// name, a name typed without an extension gets the page's, and the file is the document's from
// then on: the title names it and Ctrl+S writes it without the dialog.
TEST(SaveAs, TheFileSavedIsTheDocumentsFromThenOn) {
    Window w;
    // A folder apart from the program's own, so that the dialog starting in the right place cannot
    // be a coincidence.
    test::TempDir folder;
    test::WriteBytes(folder / "рассказ.txt", W("Первый абзац.\nВторой абзац.\n"));
    w.w().startWithFiles({(folder / "рассказ.txt").string()});
    w.w().textToHtmlButton()->click();
    QFileDialog* dialog = w.w().ui().fileDialog();
    QString shownFolder, shownName, shownFilter;
    int dialogs = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // This is the object name that Qt's own, non-native file dialog gives its name field.
        // Ticks before the dialog is shown are skipped.
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!dialog->isVisible() || !nameBox) return;
        ++dialogs;
        shownFolder = dialog->directory().absolutePath();
        shownName = nameBox->text();
        shownFilter = dialog->selectedNameFilter();
        nameBox->setText(QString::fromUtf8("страница"));
        // The slot is protected in QFileDialog, so it is called by name. It is queued so that the
        // dialog closes after this handler has returned.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    timer.start();
    press(w, "Ctrl+Shift+S");
    ASSERT_TRUE(waitFor([&] { return IsExistingFile(folder / "страница.htm"); }));
    EXPECT_EQ(shownFolder, QString::fromStdString(folder.path().string()));
    // The suggestion is the text file's name with the page's extension, and at that point it is
    // only a suggestion: no рассказ.htm is written, as checked further down.
    EXPECT_EQ(shownName, QString::fromUtf8("рассказ.htm"));
    EXPECT_EQ(shownFilter, QString::fromUtf8("Файл HTML (*.htm)"));
    EXPECT_EQ(w.title(), QString::fromUtf8("страница.htm — Vantorel"));

    type(w.editor(), QStringLiteral("z"));
    press(w, "Ctrl+S");
    // The timer is still running, so a dialog opened by the Ctrl+S above would have been counted,
    // and its name field overwritten.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(test::ReadBytes(folder / "страница.htm").substr(0, 1), "z");
    EXPECT_FALSE(IsExistingFile(folder / "рассказ.htm"));
    EXPECT_EQ(w.title(), QString::fromUtf8("страница.htm — Vantorel"));
    EXPECT_EQ(w.w().recentFilesMenu()->actions()[0]->text(), QString::fromUtf8("&1 страница.htm"));
}

TEST(QtDialogs, SpeakRussianWhenNoLanguageIsSet) {
    // LC_ALL overrides the other locale variables, so the result does not depend on the machine's
    // settings. "C" counts as no language, and Russian is taken; a real locale such as de_DE.UTF-8
    // is kept, without its encoding.
    qputenv("LC_ALL", "C");
    EXPECT_EQ(QtTranslationLocale(), u"ru");
    qputenv("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(QtTranslationLocale(), u"de_DE");
    qunsetenv("LC_ALL");

    ASSERT_TRUE(InstallQtTranslations(*QCoreApplication::instance(), QStringLiteral("ru")));
    // Made after the translators are installed, so that its captions come from them. Qt's own
    // dialog is required because the buttons are looked up among its child widgets.
    QFileDialog dialog(nullptr);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QStringList captions;
    for (QAbstractButton* b : box->buttons()) captions << b->text().remove(u'&');
    EXPECT_TRUE(captions.contains(QString::fromUtf8("Открыть")))
        << captions.join(u',').toStdString();
    EXPECT_TRUE(captions.contains(QString::fromUtf8("Отмена")))
        << captions.join(u',').toStdString();
    // The translators are children of the application and would stay active for the tests that
    // follow.
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>())
        QCoreApplication::removeTranslator(t);
}

TEST(PreviewPane, ShowsThePageAfterAnEditAndTheEditorKeepsFocusAndText) {
    Window w;
    w.editor()->setText(W(kPage));
    press(w, "F5");
    PreviewPane* pane = w.w().previewPane();
    ASSERT_TRUE(pane->isVisible());
    // pagesShown() counts the pages drawn so far, so waiting for a number tells a fresh page from
    // the one already there.
    ASSERT_TRUE(waitFor([&] { return pane->pagesShown() == 1; }));
    EXPECT_TRUE(pane->view()->toPlainText().contains(QString::fromUtf8("Первый & второй")));

    QTextCursor c = w.editor()->textCursor();
    // Positions in toPlainText() count one character for a line end, as the cursor does. An index
    // into the text with CRLF would be off by one for each line before it.
    c.setPosition(static_cast<int>(w.editor()->toPlainText().indexOf(QStringLiteral("второй"))));
    w.editor()->setTextCursor(c);
    type(w.editor(), QString::fromUtf8("новый "));
    // A copy, to compare with the text after the preview has redrawn.
    const std::string typed = std::string(w.editor()->textView());
    // The word and its space are six key presses, yet the count goes from 1 to 2: quick typing is
    // gathered into one redraw.
    ASSERT_TRUE(waitFor([&] { return pane->pagesShown() == 2; }));
    EXPECT_TRUE(pane->view()->toPlainText().contains(QString::fromUtf8("Первый & новый второй")));
    EXPECT_TRUE(w.editor()->hasFocus());
    EXPECT_EQ(w.editor()->textView(), typed);
    EXPECT_NE(typed.find(W("новый второй")), std::string::npos);
}

TEST(PreviewPane, ATextShowsAsItWouldConvertAndLinksOnlyShowTheirAddress) {
    Window w;
    w.editor()->setText(W("Первый абзац.\r\nВторой абзац.\r\n"));
    w.w().togglePreviewPane();
    PreviewPane* pane = w.w().previewPane();
    ASSERT_TRUE(waitFor([&] { return pane->pagesShown() == 1; }));
    EXPECT_TRUE(pane->view()->toPlainText().contains(QString::fromUtf8("Второй абзац.")));
    // The paragraphs are shown as paragraphs and not as their markup.
    EXPECT_FALSE(pane->view()->toPlainText().contains(u"<p"));
    // Emitting the signal stands in for a click on a link. The address only goes to the status
    // line, and the empty source shows that the view loaded nothing.
    emit pane->view()->anchorClicked(QUrl(QStringLiteral("http://example.org/")));
    EXPECT_EQ(w.w().statusLabel()->text(), u"http://example.org/");
    EXPECT_EQ(pane->view()->source(), QUrl());  // nothing was followed
}

TEST(PreviewPane, StaysShownAtTheNextStart) {
    Window w;
    w.w().togglePreviewPane();
    w.open();
    EXPECT_TRUE(w.w().previewPane()->isVisible());
    // The pane takes its room from the editor, so a full-width editor would mean that it is not
    // really laid out.
    EXPECT_LT(w.editor()->width(), w.w().clientArea()->width());
}

TEST(Highlighter, ColoursTagsAttributesValuesReferencesAndComments) {
    const auto f = PageHighlighter::DefaultFormats();
    QList<QTextLayout::FormatRange> ranges;
    const QString line = QStringLiteral("<p class=\"a\">x &amp; y<!-- c -->");
    // The highlighter's line function takes the state at the line's start, fills the ranges and
    // returns the state at its end, so it can be tested without a document or a window.
    const auto end = PageHighlighter::HighlightLine(line, PageHighlighter::Text, f, ranges);
    EXPECT_EQ(end, PageHighlighter::Text);
    // Returns an invalid colour where no range covers the position, which is how plain text is
    // recognised. Should ranges overlap, the last one counts.
    const auto colourAt = [&](int pos) {
        QColor c;
        for (const auto& r : ranges)
            if (pos >= r.start && pos < r.start + r.length) c = r.format.foreground().color();
        return c;
    };
    EXPECT_EQ(colourAt(0), f.tag.foreground().color());         // <p
    EXPECT_EQ(colourAt(3), f.attribute.foreground().color());   // class
    EXPECT_EQ(colourAt(9), f.value.foreground().color());       // "a"
    EXPECT_EQ(colourAt(12), f.tag.foreground().color());        // >
    EXPECT_FALSE(colourAt(13).isValid());                       // x
    // The reference takes positions 15 to 19, and the comment 22 to 31, so 16 and 25 lie inside
    // them and not at their edges.
    EXPECT_EQ(colourAt(16), f.reference.foreground().color());  // &amp;
    EXPECT_EQ(colourAt(25), f.comment.foreground().color());

    // States carry over the line's end.
    ranges.clear();
    EXPECT_EQ(PageHighlighter::HighlightLine(QStringLiteral("a <!-- open"), PageHighlighter::Text,
                                             f, ranges),
              PageHighlighter::InComment);
    ranges.clear();
    EXPECT_EQ(PageHighlighter::HighlightLine(QStringLiteral("<img src=\"a"), PageHighlighter::Text,
                                             f, ranges),
              PageHighlighter::InDoubleQuoted);
    ranges.clear();
    // The line starts inside the value left open above: its first quote closes the value, the
    // bracket ends the tag, and the state is back to plain text.
    EXPECT_EQ(PageHighlighter::HighlightLine(QStringLiteral("b.png\">"),
                                             PageHighlighter::InDoubleQuoted, f, ranges),
              PageHighlighter::Text);
}

TEST(Highlighter, ColoursWhatIsShownAndChangesNoByte) {
    Window w;
    int changes = 0;
    // The document reports changes of formatting through this signal too, so a count of zero shows
    // that the colours were put on the layout only and that no edit or undo step could come from
    // them.
    QObject::connect(w.editor()->document(), &QTextDocument::contentsChange,
                     [&](int, int, int) { ++changes; });
    w.editor()->setText(W(kPage));
    // Setting the text fires the signal itself, so counting starts only after it.
    changes = 0;
    w.state().documentChanged = false;
    w.w().highlighter()->highlightVisible();
    QApplication::processEvents();
    // Blocks are counted from 0, so this is the line with the paragraph and its tag.
    const QTextBlock third = w.editor()->document()->findBlockByNumber(2);
    EXPECT_FALSE(third.layout()->formats().isEmpty());
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(w.state().documentChanged);
    EXPECT_EQ(w.editor()->textView(), W(kPage));
    EXPECT_EQ(w.editor()->textFromWidget(), W(kPage));

    // Typing is coloured once it pauses.
    QTextCursor c(third);
    c.movePosition(QTextCursor::EndOfBlock);
    w.editor()->setTextCursor(c);
    type(w.editor(), QStringLiteral("<b>"));
    const auto colouredAtEnd = [&] {
        // The block is fetched anew at every poll, with its current length and formats. Its length
        // includes the line separator, so length() - 1 is the end of the text, just after the
        // typed tag.
        const QTextBlock b = w.editor()->document()->findBlockByNumber(2);
        for (const auto& r : b.layout()->formats())
            if (r.start + r.length == b.length() - 1) return true;
        return false;
    };
    EXPECT_TRUE(waitFor(colouredAtEnd));
    EXPECT_TRUE(w.state().documentChanged);  // the typing, not the colours

    // Off: the colours go.
    w.w().highlighter()->setEnabled(false);
    // Checked without turning the event loop: switching off clears the formats at once.
    EXPECT_TRUE(third.layout()->formats().isEmpty());
}

}  // namespace
}  // namespace vantorel
