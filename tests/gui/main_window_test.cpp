// SPDX-License-Identifier: GPL-2.0-or-later
// The main window: start-up, the layout rule on resize, message boxes, the context menu and
// the close sequence.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <optional>

#include "app/access_letters.h"
#include "app/document_editor.h"
#include "app/preview_pane.h"
#include "commands/conversion_commands.h"
#include "commands/program_state.h"
#include "convert/html_to_text.h"
#include "convert/text_to_html.h"
#include "core/cp1251.h"
#include "core/files.h"
#include "settings/settings.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

// Runs the main window as a user would, through its buttons, menus and events, and compares the
// editor, the program state and the files on disk with what the engines and settings functions
// give directly. Window supplies a temporary program folder and a shown window over it; tests that
// need files in place before start-up build the window themselves. A message box blocks its
// caller, so an action that may open one runs inside noticesOf, which answers from a timer and
// returns what was shown. Menu entries are reached by caption through findAction.
struct Window {
    test::TempDir dir;
    // Declared after dir, so the folder exists before the window reads it and is removed only
    // after the window is gone.
    MainWindow window{Locations::ForProgramDir(dir.path())};
    Window() {
        window.show();
        // Lets the layout settle, so tests can read geometry at once.
        QApplication::processEvents();
    }
    DocumentEditor* editor() const { return window.documentEditor(); }
};

struct Notice {
    QString title, text;
    qsizetype buttons = 0;
};

// Runs action and answers every message box it opens with OK; returns what they showed.
std::vector<Notice> noticesOf(const std::function<void()>& action) {
    std::vector<Notice> seen;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The timer goes on ticking inside the box's own event loop, so boxes that follow one
        // another are each answered. A modal window of another kind is left alone and would keep
        // action from returning.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.push_back({box->windowTitle(), box->text(), box->buttons().size()});
            // Closing the box in the same tick keeps the next tick from recording it twice.
            box->accept();
        }
    });
    timer.start();
    action();
    return seen;
}

TEST(MainWindow, StartsEmptyWithTheWelcomeAndTheSettingsFile) {
    test::TempDir dir;
    ConversionSettings s = DefaultSettings();
    s.fontname = "Verdana";
    // Saved before the window is built, because the settings are read during its construction.
    ASSERT_TRUE(SaveSettings(s, dir / "vtrl.ini").ok());
    MainWindow window(Locations::ForProgramDir(dir.path()));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vantorel v1.03"));
    EXPECT_EQ(window.statusLabel()->text(), QString::fromUtf8("Добро пожаловать!"));
    EXPECT_EQ(window.documentEditor()->text(), "");
    EXPECT_EQ(window.state().settings.fontname, "Verdana");
    EXPECT_EQ(window.state().BodyStart, 0);
    EXPECT_FALSE(UndoSnapshotTaken(window.state()));
    EXPECT_EQ(window.textToHtmlButton()->text(), QStringLiteral("Text-->Html"));
    EXPECT_EQ(window.htmlToTextButton()->text(), QStringLiteral("Html-->Text"));
    EXPECT_EQ(window.browserButton()->text(), QString::fromUtf8("Браузер"));
    EXPECT_FALSE(window.browserButton()->icon().isNull());
    EXPECT_FALSE(window.windowIcon().isNull());
}

// Each size change of the window: the editor takes exactly the height and width gained,
// the browser button keeps its distance from the right edge, the progress bar takes the
// width gained and ends 24 pixels before the browser button.
TEST(MainWindow, LayoutKeepsItsInvariantsOnResize) {
    Window w;
    const QSize sizes[] = {{700, 500}, {544, 375}, {1200, 900}, {620, 380}, {900, 640}};
    MainWindow& m = w.window;
    // The editor's place in the client area (it stands in the splitter it shares with the
    // preview pane).
    const auto editorGeometry = [&m] {
        return QRect(m.documentEditor()->mapTo(m.clientArea(), QPoint(0, 0)),
                     m.documentEditor()->size());
    };
    m.resize(sizes[0]);
    QApplication::processEvents();
    QRect editor = editorGeometry();
    QRect browser = m.browserButton()->geometry();
    QRect progress = m.progressBar()->geometry();
    const int browserMargin = m.clientArea()->width() - browser.right();
    for (const QSize& size : sizes) {
        const QSize before = m.size();
        m.resize(size);
        QApplication::processEvents();
        ASSERT_EQ(m.size(), size);
        const int dw = size.width() - before.width(), dh = size.height() - before.height();
        const QRect e = editorGeometry();
        const QRect b = m.browserButton()->geometry();
        const QRect p = m.progressBar()->geometry();
        EXPECT_EQ(e.height(), editor.height() + dh) << size.width() << "x" << size.height();
        EXPECT_EQ(e.width(), editor.width() + dw);
        EXPECT_EQ(e.width(), m.clientArea()->width());
        EXPECT_EQ(e.bottom(), m.clientArea()->height() - 1);  // docked above the status line
        EXPECT_EQ(m.clientArea()->width() - b.right(), browserMargin);
        EXPECT_EQ(b.size(), browser.size());
        EXPECT_EQ(p.width(), progress.width() + dw);
        EXPECT_EQ(b.left() - p.right() - 1, 24);
        EXPECT_EQ(p.top(), progress.top());
        EXPECT_EQ(b.top(), browser.top());
        EXPECT_EQ(m.textToHtmlButton()->geometry().topLeft(), QPoint(4, 8));
        editor = e, browser = b, progress = p;
    }
}

TEST(MainWindow, ButtonsAreWideEnoughForTheirCaptions) {
    Window w;
    for (QPushButton* b :
         {w.window.textToHtmlButton(), w.window.htmlToTextButton(), w.window.browserButton()}) {
        // The space a caption needs depends on the font in use, so the sizes are checked as lower
        // bounds and not as fixed numbers.
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        EXPECT_GE(b->height(), 25);
    }
    EXPECT_GE(w.window.textToHtmlButton()->width(), 65);
    EXPECT_GE(w.window.browserButton()->width(), 89);
    EXPECT_GE(w.window.htmlToTextButton()->x(), w.window.textToHtmlButton()->geometry().right());
    EXPECT_GE(w.window.progressBar()->x(), 160);
}

TEST(MainWindow, ACommandsMessageBoxIsTitledVantorel) {
    Window w;
    QAction* save = FindMenuAction(w.window.menuBar()->actions(), {"Файл", "Сохранить"});
    ASSERT_NE(save, nullptr);
    const auto shown = noticesOf([&] { save->trigger(); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Vantorel"));
    EXPECT_EQ(shown[0].text, QString::fromUtf8("Отсутствует HTML текст!"));
    EXPECT_EQ(shown[0].buttons, 1);
}

// The road of a typical request: text pasted into the editor, "Text-->Html" pressed.
TEST(MainWindow, TextToHtmlPutsTheEnginesPageIntoTheEditor) {
    Window w;
    const std::string text =
        test::W("Глава первая\r\n\r\nПервый абзац текста,\r\nего вторая строка.\r\n");
    QGuiApplication::clipboard()->setText(QString::fromStdString(Cp1251ToUtf8(text)));
    FindMenuAction(w.window.menuBar()->actions(), {"Редактор", "Вставить"})->trigger();
    ASSERT_EQ(w.editor()->text(), text);

    const auto shown = noticesOf([&] { w.window.textToHtmlButton()->click(); });
    EXPECT_TRUE(shown.empty());
    std::string page;
    ASSERT_TRUE(
        TextToHtmlPage(text, w.window.state().settings, w.window.state().pageTemplate, page));
    EXPECT_EQ(w.editor()->text(), page);
    EXPECT_EQ(std::string(w.editor()->textView()), w.editor()->textFromWidget());
    EXPECT_EQ(w.window.statusLabel()->text(), QString::fromUtf8("Ожидание"));
    EXPECT_EQ(w.window.state().BodyStart, FindBody(*w.editor()));
    EXPECT_GT(w.window.state().BodyStart, 0);
    EXPECT_EQ(UndoSnapshotText(w.window.state()).value_or(""), text);

    // A second press refuses the page, with the program's message box.
    const auto again = noticesOf([&] { w.window.textToHtmlButton()->click(); });
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].title, QStringLiteral("Vantorel"));
    EXPECT_EQ(again[0].text,
              QString::fromUtf8(kAlreadyHtmlMessage.data(), kAlreadyHtmlMessage.size()));
    EXPECT_EQ(w.editor()->text(), page);

    // "Html-->Text" gives the engine's text of the page; Undo brings the page back.
    w.window.htmlToTextButton()->click();
    EXPECT_EQ(w.editor()->text(), HtmlToText(page));
    FindMenuAction(w.window.contextMenu()->actions(), {"Отмена (Undo)"})->trigger();
    EXPECT_EQ(w.editor()->text(), page);
}

TEST(MainWindow, SettingsEntryOpensTheSettingsDialogAtOnce) {
    Window w;
    QString opened;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            QMetaObject::invokeMethod(modal, "reject");
        }
    });
    timer.start();
    FindMenuAction(w.window.menuBar()->actions(), {"Установки"})->trigger();
    EXPECT_EQ(opened, QStringLiteral("vantorel::SettingsDialog"));
}

TEST(MainWindow, HelpEntriesNameTheirMissingDocuments) {
    Window w;
    // Only the empty program folder: an installed copy of the documents must not answer.
    w.window.state().locations.helpDirs = {w.dir.path()};
    for (const auto& [entry, file] :
         {std::pair{"О программе", "about.rtf"}, std::pair{"Работа с программой", "helpfor.rtf"},
          std::pair{"Кратко об Html", "abouthtml.rtf"}}) {
        QAction* a = FindMenuAction(w.window.menuBar()->actions(), {"Справка", entry});
        ASSERT_NE(a, nullptr);
        const auto shown = noticesOf([&] { a->trigger(); });
        ASSERT_EQ(shown.size(), 1u) << entry;
        EXPECT_TRUE(shown[0].text.startsWith(QString::fromUtf8("К сожалению, файл ") +
                                             QString::fromUtf8(file) + QStringLiteral(" ")))
            << shown[0].text.toStdString();
    }
}

TEST(MainWindow, BrowserButtonRefusesPlainText) {
    Window w;
    w.editor()->setText("plain");
    // A preview left over from earlier: the refusal must also delete it, as the last check shows.
    test::WriteBytes(w.window.state().locations.previewFile, "old");
    const auto shown = noticesOf([&] { w.window.browserButton()->click(); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QString::fromUtf8("Этот текст не является текстом HTML!"));
    EXPECT_FALSE(std::filesystem::exists(w.window.state().locations.previewFile));
}

TEST(MainWindow, ContextMenuOpensOnRightClickAndOnTheMenuKey) {
    for (const auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
        // A new window for each reason, so a menu opened by the first cannot satisfy the second
        // check.
        Window w;
        QContextMenuEvent event(reason, QPoint(20, 20),
                                w.editor()->viewport()->mapToGlobal(QPoint(20, 20)));
        // A scroll area receives such events on its viewport. The call has to return while the
        // menu is open, so the menu may not run a blocking loop of its own.
        QApplication::sendEvent(w.editor()->viewport(), &event);
        QApplication::processEvents();
        EXPECT_TRUE(w.window.contextMenu()->isVisible()) << int(reason);
        w.window.contextMenu()->hide();
    }
}

TEST(MainWindow, CloseDeletesThePreviewAndWritesTheSettings) {
    Window w;
    // A reference into the window's state, so the paths checked below are those the close sequence
    // uses.
    const Locations& where = w.window.state().locations;
    test::WriteBytes(where.previewFile, "preview");
    w.window.state().settings.fontsize = "13";
    EXPECT_TRUE(w.window.close());
    EXPECT_FALSE(std::filesystem::exists(where.previewFile));
    const std::string written = test::ReadBytes(where.settingsFile);
    // Counts line ends: the settings file is written as 25 lines, each with its newline.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 25);
    EXPECT_EQ(LoadSettings(where.settingsFile).fontsize, "13");
    // The sequence runs once, whatever else ends the program afterwards.
    std::filesystem::remove(where.settingsFile);
    // The file has just been removed, so a second run of the sequence would show by creating it
    // again.
    w.window.runCloseSequence(false);
    EXPECT_FALSE(std::filesystem::exists(where.settingsFile));
}

TEST(MainWindow, SettingsThatCannotBeWrittenAreToldAtClose) {
    Window w;
    const Locations& where = w.window.state().locations;
    std::filesystem::create_directory(where.settingsFile);  // in the way of the file
    const auto shown = noticesOf([&] { w.window.close(); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.toStdString(),
              "Не удалось записать файл " + where.settingsFile.string() + ": это папка");
    // The failed write must not have replaced or removed the folder in its way.
    EXPECT_TRUE(std::filesystem::is_directory(where.settingsFile));
}

// A settings file that cannot be opened (a FIFO, a link to /dev/zero) does not hold the start
// up: the window starts with the settings of an empty file, and at close says the settings
// cannot be written there instead of writing into it.
TEST(MainWindow, ASettingsFileThatCannotBeOpenedStartsEmptyAndIsToldAtClose) {
    for (const bool fifo : {true, false}) {
        test::TempDir dir;
        const auto file = dir / "vtrl.ini";
        std::optional<test::UnwrittenFifo> pipe;
        // The FIFO or the link has to be in place before the window is built, since start-up is
        // what must not hang on it.
        if (fifo)
            pipe.emplace(file);
        else
            std::filesystem::create_symlink("/dev/zero", file);
        QElapsedTimer started;
        started.start();
        MainWindow window(Locations::ForProgramDir(dir.path()));
        window.show();
        QApplication::processEvents();
        // Opening a FIFO that has no writer would block, and reading /dev/zero to its end would
        // never finish; three seconds is a generous bound for a normal start.
        EXPECT_LT(started.elapsed(), 3000) << fifo;
        // If the window used another settings file, the checks that follow would prove nothing.
        ASSERT_EQ(window.state().locations.settingsFile, file);
        EXPECT_EQ(window.state().settings, ParseSettingsText("")) << fifo;
        EXPECT_EQ(window.statusLabel()->text(), QString::fromUtf8("Добро пожаловать!"));
        const auto shown = noticesOf([&] { window.close(); });
        ASSERT_EQ(shown.size(), 1u) << fifo;
        EXPECT_EQ(shown[0].text.toStdString(),
                  "Не удалось записать файл " + file.string() + ": это не обычный файл");
        if (fifo) {
            EXPECT_EQ(std::filesystem::status(file).type(), std::filesystem::file_type::fifo);
            EXPECT_FALSE(pipe->waited());
            EXPECT_FALSE(pipe->writtenTo());
        } else {
            // read_symlink() looks at the link itself, so this fails if the close replaced it with
            // a file.
            EXPECT_EQ(std::filesystem::read_symlink(file), "/dev/zero");
        }
    }
}

// Nor does a window preferences file that is a FIFO or a link to one: the window starts at
// once with the default preferences, takes changes for this run, and at close writes nothing
// into the FIFO and leaves the FIFO and the link in place. (No link to a device here: QSettings
// replaces the target of a link it writes through, and the tests may run as root.)
TEST(MainWindow, APreferencesFileThatIsNoRegularFileIsNeitherReadNorWritten) {
    for (const bool linked : {false, true}) {
        test::TempDir dir;
        const auto file = dir / "window.conf";
        // With a link, the FIFO lies beside it under its own name; without one, the FIFO is the
        // preferences file.
        const test::UnwrittenFifo fifo(linked ? dir / "fifo" : file);
        if (linked) std::filesystem::create_symlink(fifo.path(), file);
        QElapsedTimer started;
        started.start();
        {
            // The inner block destroys the window before the checks below, so anything written
            // during its destruction is caught as well.
            MainWindow window(Locations::ForProgramDir(dir.path()), nullptr,
                              QString::fromStdString(file.string()));
            window.show();
            QApplication::processEvents();
            EXPECT_LT(started.elapsed(), 3000) << linked;
            EXPECT_TRUE(window.previewPane()->isHidden()) << linked;
            // Changes a preference, so that there is something to save at close.
            window.togglePreviewPane();
            EXPECT_FALSE(window.previewPane()->isHidden()) << linked;
            window.close();
        }
        // The clock is read again because closing and destroying the window could block on the
        // FIFO as well.
        EXPECT_LT(started.elapsed(), 3000) << linked;
        if (linked) {
            EXPECT_EQ(std::filesystem::read_symlink(file), fifo.path());
        }
        // status() follows links, so this one check finds the FIFO in both cases.
        EXPECT_EQ(std::filesystem::status(file).type(), std::filesystem::file_type::fifo);
        EXPECT_FALSE(fifo.waited()) << linked;
        EXPECT_FALSE(fifo.writtenTo()) << linked;
    }
}

TEST(MainWindow, SettingsWithoutAUserFolderAreToldAtClose) {
    test::TempDir program, temp;  // a program folder without help documents, and no HOME
    // The three empty strings leave the program without a user folder, and only the temporary
    // folder is given.
    MainWindow window(Locations::ForProgram(program.path(), {"", "", "", temp.path().string()}));
    window.show();
    QApplication::processEvents();
    const auto shown = noticesOf([&] { window.close(); });
    ASSERT_EQ(shown.size(), 1u);
    // With no folder to put it in, the message names the bare file.
    EXPECT_EQ(shown[0].text.toStdString(), "Не удалось записать файл vtrl.ini");
    // Both folders staying empty shows that the settings were not written to either of them as a
    // way out.
    EXPECT_TRUE(std::filesystem::is_empty(program.path()));
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST(MainWindow, QuietCloseTellsNothing) {
    Window w;
    // The same obstacle as in the test of an unwritable settings file, where a plain close shows
    // one message; here the quiet close must show none.
    std::filesystem::create_directory(w.window.state().locations.settingsFile);
    const auto shown = noticesOf([&] { w.window.closeQuietly(); });
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(w.window.isVisible());
}

}  // namespace
}  // namespace vantorel
