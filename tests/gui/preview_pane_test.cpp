// SPDX-License-Identifier: GPL-2.0-or-later
// The preview pane beside the editor: the border between them dragged and kept, the whole of a
// long page laid out and scrolled from the keyboard, the pane following the cursor and the
// editor's scrolling, pictures and stylesheets read from regular files only, the background
// picture over the background colour.
#include "app/preview_pane.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/document_editor.h"
#include "app/main_window.h"
#include "commands/program_state.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

struct Window {
    test::TempDir dir;
    std::unique_ptr<MainWindow> window;
    Window() { open(); }
    void open() {
        window.reset();
        window =
            std::make_unique<MainWindow>(Locations::ForProgramDir(dir.path()), nullptr,
                                         QString::fromStdString((dir / "window.conf").string()));
        window->resize(900, 600);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    MainWindow& w() const { return *window; }
    ProgramState& state() const { return window->state(); }
    DocumentEditor* editor() const { return window->documentEditor(); }
    PreviewPane* pane() const { return window->previewPane(); }
    QTextBrowser* view() const { return pane()->view(); }
    QString url(std::string_view name) const {
        return QUrl::fromLocalFile(QString::fromStdString((dir / name).string())).toString();
    }
    // Shows page in the pane and waits until it is laid out to its end.
    bool show(const std::string& page) const {
        editor()->setText(page);
        const int laidOut = pane()->pagesLaidOut();
        if (pane()->isHidden())
            w().togglePreviewPane();
        else
            w().refreshPreview();
        return waitFor([&] { return pane()->pagesLaidOut() > laidOut; });
    }
    static bool waitFor(const std::function<bool()>& done, int ms = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) QTest::qWait(5);
        return done();
    }
};

// A page of paragraphs "Абзац N ..." of about 250 bytes of text each (every sixth seven times
// as long), about 1 MB in all.
std::string longPage(int paragraphs = 1400) {
    std::string page = "<html><head><title>t</title></head>\r\n<body bgcolor=\"#ffffff\">\r\n";
    const std::string filler =
        W(" — мороз и солнце, день чудесный; ещё ты дремлешь, друг "
          "прелестный: пора, красавица, проснись, открой сомкнуты негой "
          "взоры навстречу северной Авроры, звездою севера явись.");
    // Paragraphs of unequal lengths, the first half with markup that shows nothing, so that a
    // place in proportion to the bytes is not the place in the pane.
    const std::string unseen = "<p title=\"" + std::string(400, 'x') + "\">";
    for (int i = 0; i < paragraphs; ++i) {
        page += (i < paragraphs / 2 ? unseen : "<p>") + W("Абзац ") + std::to_string(i) + filler;
        for (int k = i % 6 == 0 ? 6 : 0; k > 0; --k) page += filler;
        page += "</p>\r\n";
    }
    return page + "</body></html>\r\n";
}

// The number of the paragraph "Абзац N" in text, -1 for none.
int paragraphIn(const QString& text) {
    const qsizetype at = text.indexOf(QString::fromUtf8("Абзац "));
    return at < 0 ? -1 : text.mid(at + 6).section(u' ', 0, 0).toInt();
}

// The number of the paragraph at the height y of the view.
int paragraphAt(QTextBrowser* view, int y) {
    return paragraphIn(view->cursorForPosition(QPoint(20, y)).block().text());
}

// Drags the border between the editor and the pane by dx pixels, as the mouse does.
void dragSplitter(QSplitter* splitter, int dx) {
    QWidget* handle = splitter->handle(1);
    const QPoint from(handle->width() / 2, handle->height() / 2);
    const QPoint origin = handle->mapToGlobal(QPoint(0, 0));  // before the handle moves
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, handle->mapFromGlobal(origin + at), origin + at, Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(dx / 2, 0), Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(dx, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(dx, 0), Qt::NoButton);
}

TEST(PreviewPane, TheBorderIsDraggedAndKeptAcrossARestartAndWindowSizes) {
    Window w;
    w.w().togglePreviewPane();
    QApplication::processEvents();
    const int before = w.pane()->width();
    const int total = w.editor()->width() + w.pane()->width();
    EXPECT_NEAR(before, total * 0.45, 2);  // the share at first
    dragSplitter(w.w().previewSplitter(), -150);
    ASSERT_NEAR(w.pane()->width(), before + 150, 2);
    const double share = static_cast<double>(w.pane()->width()) / total;

    // Kept as the window changes size, and at the next start.
    w.w().resize(1200, 700);
    QApplication::processEvents();
    EXPECT_NEAR(static_cast<double>(w.pane()->width()) / (w.editor()->width() + w.pane()->width()),
                share, 0.01);
    w.w().close();
    w.open();
    EXPECT_TRUE(w.pane()->isVisible());
    EXPECT_NEAR(w.pane()->width(), before + 150, 2);
    // Hidden, the editor takes the whole width again.
    w.w().togglePreviewPane();
    QApplication::processEvents();
    EXPECT_EQ(w.editor()->width(), w.w().clientArea()->width());
}

TEST(PreviewPane, TheWholeOfALongPageIsLaidOutAndScrolledFromTheKeyboard) {
    Window w;
    const std::string page = longPage();
    ASSERT_GT(page.size(), 250'000u);  // well past what the pane once laid out
    ASSERT_TRUE(w.show(page));
    QTextDocument* doc = w.view()->document();
    EXPECT_TRUE(doc->toPlainText().startsWith(QString::fromUtf8("Абзац 0 ")));
    QTextBlock last = doc->lastBlock();
    while (last.text().isEmpty() && last.previous().isValid()) last = last.previous();
    EXPECT_TRUE(last.text().startsWith(QString::fromUtf8("Абзац 1399 ")));
    // Laid out to the end, every paragraph below the one before it.
    qreal bottom = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF r = doc->documentLayout()->blockBoundingRect(b);
        ASSERT_GE(r.top(), bottom) << b.blockNumber();
        bottom = r.bottom();
    }
    EXPECT_GT(bottom, 1400 * 20);

    // The keyboard scrolls the pane once it has the focus (from a click, or F6 from the
    // editor and back), and the editor keeps its text.
    QScrollBar* bar = w.view()->verticalScrollBar();
    w.editor()->setFocus();
    QTest::keyClick(w.w().windowHandle(), Qt::Key_F6);
    EXPECT_TRUE(w.view()->hasFocus());
    QTest::keyClick(w.w().windowHandle(), Qt::Key_F6);
    EXPECT_TRUE(w.editor()->hasFocus());
    QTest::mouseClick(w.view()->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
    ASSERT_TRUE(w.view()->hasFocus());
    bar->setValue(0);
    QTest::keyClick(w.view(), Qt::Key_PageDown);
    EXPECT_GT(bar->value(), w.view()->viewport()->height() / 2);
    QTest::keyClick(w.view(), Qt::Key_Down);
    const int afterDown = bar->value();
    QTest::keyClick(w.view(), Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(bar->maximum(), afterDown);
    EXPECT_EQ(paragraphAt(w.view(), w.view()->viewport()->height() - 40), 1399);
    QTest::keyClick(w.view(), Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(w.editor()->textView(), page);
}

TEST(PreviewPane, FollowsTheCursorAndTheTopOfTheEditorsView) {
    Window w;
    ASSERT_TRUE(w.show(longPage()));
    const auto placeOf = [&](int paragraph) {
        return static_cast<Pos>(
            w.editor()->textView().find(W("Абзац ") + std::to_string(paragraph) + " "));
    };
    const auto shown = [&](int paragraph) {
        const int height = w.view()->viewport()->height();
        for (int y = 0; y < height; y += 5)
            if (paragraphAt(w.view(), y) == paragraph) return true;
        return false;
    };
    // The cursor moved far down, then back up: its paragraph comes into view each time.
    for (const int paragraph : {900, 1350, 40, 600}) {
        w.editor()->setSelectionStart(placeOf(paragraph));
        QTest::qWait(20);
        EXPECT_TRUE(shown(paragraph)) << paragraph;
    }
    // A move within the part shown leaves the pane where it is.
    const int value = w.view()->verticalScrollBar()->value();
    w.editor()->setSelectionStart(placeOf(599));  // just above, in view
    QTest::qWait(20);
    EXPECT_EQ(w.view()->verticalScrollBar()->value(), value);

    // The editor scrolled without the cursor: the pane's top follows the editor's top line.
    QScrollBar* editorBar = w.editor()->verticalScrollBar();
    for (const int share : {25, 80}) {
        editorBar->setValue(editorBar->maximum() * share / 100);
        QTest::qWait(20);
        const int editorTop =
            paragraphIn(w.editor()->cursorForPosition(QPoint(0, 0)).block().text());
        ASSERT_GT(editorTop, 100);
        EXPECT_NEAR(paragraphAt(w.view(), 2), editorTop, 1) << share;
    }

    // A new width: the page is laid out again to it, the paragraph at the top kept there, and
    // the cursor is followed as before.
    // (Should the editor's view scroll with its new width, the pane follows its top instead.)
    const int topBefore = paragraphAt(w.view(), 2);
    int laidOut = w.pane()->pagesLaidOut();
    int editorScrolled = 0;
    const QMetaObject::Connection watch =
        QObject::connect(editorBar, &QScrollBar::valueChanged, [&] { ++editorScrolled; });
    w.w().resize(1200, 700);
    ASSERT_TRUE(Window::waitFor([&] { return w.pane()->pagesLaidOut() > laidOut; }));
    QObject::disconnect(watch);
    EXPECT_EQ(w.view()->lineWrapColumnOrWidth(), w.view()->viewport()->width());
    const QString editorLine = w.editor()->cursorForPosition(QPoint(0, 0)).block().text();
    EXPECT_NEAR(paragraphAt(w.view(), 2), editorScrolled ? paragraphIn(editorLine) : topBefore, 1);
    for (const int paragraph : {1399, 10}) {
        w.editor()->setSelectionStart(placeOf(paragraph));
        QTest::qWait(20);
        EXPECT_TRUE(shown(paragraph)) << paragraph;
    }

    // A new page after an edit keeps the cursor's paragraph where it stood in the pane.
    w.editor()->setSelectionStart(placeOf(700));
    QTest::qWait(20);
    const auto yOf = [&](int paragraph) {
        for (int y = 0; y < w.view()->viewport()->height(); ++y)
            if (paragraphAt(w.view(), y) == paragraph) return y;
        return -1;
    };
    const int yBefore = yOf(700);
    ASSERT_GE(yBefore, 0);
    laidOut = w.pane()->pagesLaidOut();
    w.editor()->replaceSelection(W("новое "));
    ASSERT_TRUE(Window::waitFor([&] { return w.pane()->pagesLaidOut() > laidOut; }));
    EXPECT_TRUE(w.view()->document()->toPlainText().contains(QString::fromUtf8("новое Абзац 700")));
    EXPECT_NEAR(yOf(700), yBefore, 3);
}

TEST(PreviewPane, PicturesAndStylesheetsAreReadFromRegularFilesOnly) {
    Window w;
    // The page's own folder, where its pictures are looked for.
    w.state().CurrentFileName = (w.dir / "page.htm").string();
    const test::UnwrittenFifo picture(w.dir / "pipe.png");
    const test::UnwrittenFifo sheet(w.dir / "pipe.css");
    QImage real(7, 5, QImage::Format_RGB32);
    real.fill(Qt::green);
    ASSERT_TRUE(real.save(QString::fromStdString((w.dir / "real.png").string())));
    ASSERT_TRUE(real.save(QString::fromStdString((w.dir / "мой рисунок.png").string())));
    test::WriteBytes(w.dir / "red.css", "p.marked {color:#ff0000}");
    // Pictures named as pages name them: relative to the page, by path, by address.
    const std::string page =
        "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"pipe.css\">"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"red.css\"></head><body>"
        "<p class=marked><img src=\"pipe.png\"><img src=\"real.png\"><img src=\"/dev/zero\">" +
        W("<img src=\"мой%20рисунок.png\">") + "<img src=\"" + (w.dir / "pipe.png").string() +
        "\"><img src=\"" + w.url("pipe.png").toStdString() + "\"> text</p></body></html>";
    ASSERT_TRUE(w.show(page));
    EXPECT_FALSE(picture.waited());
    EXPECT_FALSE(sheet.waited());
    QTextDocument* doc = w.view()->document();
    const auto pictureOf = [&](const QString& name) {
        return doc->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
    };
    for (const QString& missing : {QStringLiteral("pipe.png"), QStringLiteral("/dev/zero"),
                                   QString::fromStdString((w.dir / "pipe.png").string()),
                                   w.url("pipe.png"), QStringLiteral("none.png")})
        EXPECT_EQ(pictureOf(missing), PreviewPane::MissingPicture()) << missing.toStdString();
    EXPECT_EQ(pictureOf(QStringLiteral("real.png")).size(), QSize(7, 5));
    // A name as the program writes it: Cyrillic as it is, a blank as %20.
    EXPECT_EQ(pictureOf(QString::fromUtf8("мой%20рисунок.png")).size(), QSize(7, 5));
    // The regular stylesheet applies.
    QTextCharFormat text;
    for (auto it = doc->begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().text().contains(u"text")) text = it.fragment().charFormat();
    EXPECT_EQ(text.foreground().color(), QColor(Qt::red));
    // Shown, with the pictures laid out and drawn.
    w.view()->viewport()->grab();
    EXPECT_FALSE(picture.waited());
}

TEST(PreviewPane, TheBackgroundPictureIsShownOverTheBackgroundColour) {
    Window w;
    w.state().CurrentFileName = (w.dir / "page.htm").string();
    // A picture of two columns: blue, and transparent where the colour shows through.
    QImage tile(2, 1, QImage::Format_ARGB32);
    tile.setPixelColor(0, 0, Qt::blue);
    tile.setPixelColor(1, 0, Qt::transparent);
    ASSERT_TRUE(tile.save(QString::fromStdString((w.dir / "bg.png").string())));
    const std::string page = "<html><head><style>body {background-image:url(" +
                             w.url("bg.png").toStdString() +
                             ")}</style></head><body bgcolor=\"#ff0000\"><p>x</p></body></html>";
    ASSERT_TRUE(w.show(page));
    QTest::qWait(20);
    const QImage shot = w.view()->viewport()->grab().toImage();
    int blue = 0, red = 0;
    const int y = shot.height() - 10;  // below the text
    for (int x = 40; x < 60; ++x) {
        const QColor c = shot.pixelColor(x, y);
        blue += c == QColor(Qt::blue);
        red += c == QColor(Qt::red);
    }
    EXPECT_GE(blue, 5);
    EXPECT_GE(red, 5);

    // A picture that cannot be read shows no background (not the missing picture tiled), with
    // the colour or without; a name is read as the program writes it into pages.
    ASSERT_TRUE(std::filesystem::copy_file(w.dir / "bg.png", w.dir / "фон #1.png"));
    const struct {
        std::string body, picture;
        QColor colour;
    } rows[] = {
        {"<body bgcolor=\"#ff0000\">", "none.png", Qt::red},
        {"<body>", "none.png", Qt::white},
        {"<body background=\"none.png\">", "none.png", Qt::white},
        {"<body>", W("фон%20%231.png"), Qt::blue},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(w.show("<html><head><style>body {background-image:url(" + row.picture +
                           ")}</style></head>" + row.body + "<p>x</p></body></html>"));
        QTest::qWait(20);
        const QImage again = w.view()->viewport()->grab().toImage();
        bool found = false;
        for (int x = 40; x < 60; ++x) found |= again.pixelColor(x, y) == row.colour;
        EXPECT_TRUE(found) << row.body << row.picture;
    }
}

}  // namespace
}  // namespace vantorel
