// The desktop program's editor under a page of more than 10 MB, against a bare
// QPlainTextEdit holding the same page:
//   1. "Text-->Html" end to end (button press to page in the editor) against setPlainText of
//      the same page alone;
//   2. a markup-style round trip: find the tag before the cursor and the end of its element,
//      read the stretch, replace it;
//   3. typing one character in the middle of the page.
// Prints milliseconds and ratios. Offscreen: QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/document_editor.h"
#include "app/main_window.h"
#include "commands/program_state.h"
#include "convert/text_to_html.h"
#include "core/cp1251.h"
#include "core/text_buffer.h"

namespace {

using Clock = std::chrono::steady_clock;
using vantorel::Pos;

// Runs of each whole-page measurement; the least is reported.
constexpr int kRuns = 7;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The least of several runs: the run least disturbed by the rest of the machine.
double best(int runs, const std::function<void()>& prepare, const std::function<void()>& timed) {
    double least = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = Clock::now();
        timed();
        least = std::min(least, msSince(start));
    }
    return least;
}

// A Russian text of paragraphs and headings, as a user pastes it: about 10.5 MB.
std::string makeText() {
    const std::string lines[] = {
        vantorel::Utf8ToCp1251("Мороз и солнце; день чудесный! Ещё ты дремлешь, друг прелестный "
                               "— пора, красавица, проснись: открой сомкнуты негой взоры"),
        vantorel::Utf8ToCp1251("Вечор, ты помнишь, вьюга злилась, на мутном небе мгла носилась; "
                               "луна, как бледное пятно, сквозь тучи мрачные желтела,"),
        vantorel::Utf8ToCp1251("и ты печальная сидела — а нынче... погляди в окно: под голубыми "
                               "небесами великолепными коврами блестя на солнце, снег лежит."),
    };
    const std::string heading = vantorel::Utf8ToCp1251("ГЛАВА ВТОРАЯ");
    std::string text;
    text.reserve(11u << 20);
    for (size_t n = 0; text.size() < (10u << 20) + (1u << 19); ++n) {
        if (n % 9 == 0) text += heading + "\r\n\r\n";
        for (size_t k = 0; k < 4; ++k) text += "   " + lines[(n + k) % 3] + "\r\n";
        text += "\r\n";
    }
    return text;
}

void sendKey(QWidget* w, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// The cost of one typed character, in the middle of the page, averaged over many.
double typingMs(QPlainTextEdit* w) {
    QTextCursor c = w->textCursor();
    c.setPosition(w->document()->characterCount() / 2);
    w->setTextCursor(c);
    QApplication::processEvents();
    constexpr int kKeys = 300;
    const auto start = Clock::now();
    for (int i = 0; i < kKeys; ++i) {
        sendKey(w, QString::fromUtf8("ж"));
        QApplication::processEvents();
    }
    return msSince(start) / kKeys;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const std::string text = makeText();

    const QTemporaryDir programDir;
    vantorel::MainWindow window(
        vantorel::Locations::ForProgramDir(programDir.path().toStdString()));
    window.resize(1000, 800);
    window.show();
    vantorel::DocumentEditor* editor = window.documentEditor();

    QApplication::processEvents();  // the window lays out its controls
    QPlainTextEdit bare;
    // The same widget as the editor: size, scroll bars, wrapping at the same width.
    bare.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bare.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bare.resize(editor->size());
    bare.show();
    QApplication::processEvents();
    std::printf("editor %dx%d, bare %dx%d\n", editor->width(), editor->height(), bare.width(),
                bare.height());

    // 1. Text-->Html against setPlainText of the page it makes.
    const double convert = best(
        kRuns, [&] { editor->setText(text); },
        [&] {
            window.textToHtmlButton()->click();
            QApplication::processEvents();
        });
    const std::string page(editor->textView());
    const QString pageForWidget = vantorel::DocumentEditor::toWidgetText(page);
    const QString textForWidget = vantorel::DocumentEditor::toWidgetText(text);
    // The bare widget, too, holds the text that the page replaces.
    const double setPlain = best(
        kRuns,
        [&] {
            bare.setPlainText(textForWidget);
            QApplication::processEvents();
        },
        [&] {
            bare.setPlainText(pageForWidget);
            QApplication::processEvents();
        });
    std::printf("text %.1f MB -> page %.1f MB\n", text.size() / 1048576.0, page.size() / 1048576.0);
    std::printf("Text-->Html end to end      %8.1f ms\n", convert);
    std::printf("setPlainText of the page    %8.1f ms\n", setPlain);
    std::printf("ratio                       %8.2f   (target <= 1.30)\n", convert / setPlain);
    // Where the time goes: the engine alone, and the adapter's setText alone.
    std::string scratch;
    const double engine = best(
        kRuns, [] {},
        [&] {
            vantorel::TextToHtmlPage(text, window.state().settings, window.state().pageTemplate,
                                     scratch);
        });
    const double adapterSet = best(
        kRuns,
        [&] {
            editor->setText(text);
            QApplication::processEvents();
        },
        [&] {
            editor->setText(page);
            QApplication::processEvents();
        });
    std::printf("  of which: engine %.1f ms, adapter setText %.1f ms\n", engine, adapterSet);

    // 2. Markup round trip near the cursor, at many places of the page.
    constexpr int kTrips = 200;
    double tripTotal = 0, tripWorst = 0;
    for (int i = 0; i < kTrips; ++i) {
        const Pos around =
            static_cast<Pos>(page.size()) / 10 + i * static_cast<Pos>(page.size()) / 250;
        editor->setSelectionStart(around);
        const auto start = Clock::now();
        const Pos cursor = editor->selectionStart();
        // The last "<p" at or before the cursor, looking back in steps as the commands do.
        Pos tag = -1;
        for (Pos from = std::max<Pos>(0, cursor - 2000); from <= cursor;) {
            const Pos at = editor->find("<p", from, cursor);
            if (at < 0) break;
            tag = at;
            from = at + 1;
        }
        const Pos end = editor->find("</p>", cursor, editor->textLength());
        if (tag >= 0 && end > tag) {
            editor->setSelectionStart(tag);
            editor->setSelectionLength(end + 4 - tag);
            std::string stretch = editor->selectedText();
            stretch.replace(0, 3, "<p style=\"color:#FF0000\">");
            editor->replaceSelection(stretch);
        }
        const double ms = msSince(start);
        tripTotal += ms;
        tripWorst = std::max(tripWorst, ms);
    }
    QApplication::processEvents();
    std::printf("markup round trip           %8.3f ms mean, %.3f ms worst   (target < 5)\n",
                tripTotal / kTrips, tripWorst);

    // 3. Typing, both widgets holding the same page.
    bare.setPlainText(vantorel::DocumentEditor::toWidgetText(editor->textView()));
    QApplication::processEvents();
    const double typedBare = typingMs(&bare);
    const double typedOurs = typingMs(editor);
    std::printf("typing one character: bare  %8.3f ms, ours %.3f ms, more %.3f ms   (target < 1)\n",
                typedBare, typedOurs, typedOurs - typedBare);
    const bool inStep = std::string(editor->textView()) == editor->textFromWidget();
    std::printf("mirror in step after all edits: %s\n", inStep ? "yes" : "NO");
    return inStep ? 0 : 1;
}
