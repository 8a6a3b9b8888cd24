// SPDX-License-Identifier: GPL-2.0-or-later
// The window's own costs on large pages, with the source coloured and the preview pane open,
// against a bare QPlainTextEdit holding the same page:
//   1. opening a 10 MB page: the editor's setText with the colours on (the lines on screen
//      coloured, as the event loop does it) against the bare widget's setPlainText;
//   2. typing one character in the middle of the 10 MB page, colours and pane on;
//   3. the longest stall of the window while the pane shows a 5 MB page and lays it out whole
//      (made and parsed on its worker, laid out in slices on the window's thread), with a
//      1 ms timer on the window's thread as the probe;
//   4. the shell benchmark's "Text-->Html" end to end, with colours and pane on;
//   5. typing one character in the middle of the 10 MB page with spell checking on and off
//      (colours on, pane off): the key alone, and the key with its line coloured and checked
//      again as when the typing pauses; and scrolling through a page saved as one line;
//   6. opening a 100 MB text and a 100 MB page in UTF-8 against the same in Windows-1251.
// Prints milliseconds, each the median of the runs with the best beside it, and ratios of the
// medians. Offscreen: QT_QPA_PLATFORM=offscreen. "window_bench open" runs the sixth alone.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/document_editor.h"
#include "app/main_window.h"
#include "app/page_highlighter.h"
#include "app/preview_pane.h"
#include "app/spell_checker.h"
#include "app/spelling.h"
#include "bench/gui/gui_bench.h"
#include "commands/document_commands.h"
#include "commands/program_state.h"
#include "convert/text_to_html.h"
#include "core/cp1251.h"

namespace {

using vantorel::bench::Clock;
using vantorel::bench::generatedText;
using vantorel::bench::medianAndBest;
using vantorel::bench::msSince;
using vantorel::bench::sendKey;
using vantorel::bench::Timings;
using vantorel::bench::timings;

constexpr int kRuns = 5;

struct PaintCount : QObject {
    int paints = 0;
    long long area = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            const QRect r = static_cast<QPaintEvent*>(e)->rect();
            area += static_cast<long long>(r.width()) * r.height();
        }
        return false;
    }
};

// The milliseconds of a key typed and shown, of 300 keys.
Timings typingMs(QPlainTextEdit* w) {
    PaintCount pc;
    w->viewport()->installEventFilter(&pc);
    struct Report {
        PaintCount& p;
        ~Report() {
            std::printf("   (%d repaints of the view, %lld pixels each on average)\n", p.paints,
                        p.paints ? p.area / p.paints : 0);
        }
    } rep{pc};
    QTextCursor c = w->textCursor();
    c.setPosition(w->document()->characterCount() / 2);
    w->setTextCursor(c);
    QApplication::processEvents();
    constexpr int kKeys = 300;
    return timings(
        kKeys, [] {},
        [w] {
            sendKey(w, QString::fromUtf8("ж"));
            QApplication::processEvents();
        });
}

struct Stall {
    double longest = 0;  // ms between ticks of the probe, at most
    double doneMs = 0;   // from start until until() was true
};

// The longest gap between ticks of a 1 ms timer while until() is false and for afterMs more,
// and when until() came true, in milliseconds since start: the time watched after it is not
// counted in.
Stall longestStall(Clock::time_point start, const std::function<bool()>& until, int afterMs) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.elapsed(), worst = 0, doneAt = -1;
    double doneMs = 0;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    probe.start();
    while (doneAt < 0 || clock.elapsed() < doneAt + afterMs) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (doneAt < 0 && until()) {
            doneMs = msSince(start);
            doneAt = clock.elapsed();
        }
        if (clock.elapsed() > 60000) break;
    }
    return {static_cast<double>(worst), doneMs};
}

// 5. A typed character with spell checking on against off, in the middle of page.
void spellingFigures(vantorel::MainWindow& window, const std::string& page) {
    vantorel::DocumentEditor* editor = window.documentEditor();
    vantorel::PageHighlighter* highlighter = window.highlighter();
    vantorel::Spelling* spelling = window.spelling();
    highlighter->setEnabled(true);
    if (!window.previewPane()->isHidden()) window.togglePreviewPane();
    const auto typeWith = [&](bool on) {
        editor->setText(page);
        spelling->setOn(on);
        spelling->finishLoading();
        QApplication::processEvents();
        highlighter->highlightVisible();
        const Timings key = typingMs(editor);
        const Timings keyAndLine = timings(
            100, [] {},
            [&] {
                sendKey(editor, QString::fromUtf8("ж"));
                highlighter->recolourTypedNow();
                QApplication::processEvents();
            });
        return std::pair{key, keyAndLine};
    };
    const auto [keyOff, lineOff] = typeWith(false);
    const auto [keyOn, lineOn] = typeWith(true);
    const bool checked = spelling->checker() && spelling->checker()->hasRussian();
    std::printf(
        "typing in 10 MB, spelling %s: a key %.3f ms (%.3f), off %.3f ms (%.3f), more %.3f ms"
        "   (target < 2)\n",
        checked ? "on" : "on WITHOUT A DICTIONARY", keyOn.median, keyOn.best, keyOff.median,
        keyOff.best, keyOn.median - keyOff.median);
    std::printf(
        "   the key and its line checked again: on %.3f ms (%.3f), off %.3f ms (%.3f), more "
        "%.3f ms   (target < 2)\n",
        lineOn.median, lineOn.best, lineOff.median, lineOff.best, lineOn.median - lineOff.median);

    // A page saved as one line of 1 MB, scrolled through from top to bottom in 100 steps.
    std::string line = "<p>";
    while (line.size() < 1000000)
        line += vantorel::Utf8ToCp1251("Мороз и солнце; день чудесный! Ещё ты дремлешь, друг ");
    line += "</p>";
    const auto scrollWith = [&](bool on) {
        spelling->setOn(on);
        editor->setText(line);
        QApplication::processEvents();
        QScrollBar* bar = editor->verticalScrollBar();
        std::vector<double> steps;
        for (int k = 1; k <= 100; ++k) {
            const auto start = Clock::now();
            bar->setValue(bar->maximum() * k / 100);
            QApplication::processEvents();
            steps.push_back(msSince(start));
        }
        const Timings t = medianAndBest(steps);
        return std::pair{t.median, *std::max_element(steps.begin(), steps.end())};
    };
    const auto [scrollOff, worstOff] = scrollWith(false);
    const auto [scrollOn, worstOn] = scrollWith(true);
    std::printf(
        "scrolling a page of one 1 MB line, a step of 100: spelling on %.1f ms (longest "
        "%.1f), off %.1f ms (longest %.1f)\n",
        scrollOn, worstOn, scrollOff, worstOff);
}

// 6. Opening 100 MB files in UTF-8 against the same in Windows-1251; false when one was not
// opened.
bool openingFigures(vantorel::MainWindow& window, const QTemporaryDir& programDir) {
    vantorel::DocumentEditor* editor = window.documentEditor();
    auto& state = window.state();
    // "Открыть текстовый файл" and "Открыть файл HTML" on a 100 MB text and its page in
    // UTF-8, against the same files in Windows-1251, opened in turns until the window shows
    // them (the pane hidden, as it is at start).
    if (!window.previewPane()->isHidden()) window.togglePreviewPane();
    const std::string bigText = generatedText(100u << 20);
    std::string bigPage;
    vantorel::TextToHtmlPage(bigText, state.settings, state.pageTemplate, bigPage);
    const QString folder = programDir.filePath(QStringLiteral("files"));
    QDir().mkpath(folder);
    const auto fileOf = [&](const char* name, std::string_view bytes) {
        const std::string path = (folder + QLatin1Char('/') + QLatin1String(name)).toStdString();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    };
    const std::string files[2][2] = {
        {fileOf("text.txt", bigText), fileOf("utf8.txt", vantorel::Cp1251ToUtf8(bigText))},
        {fileOf("page.htm", bigPage), fileOf("utf8.htm", vantorel::Cp1251ToUtf8(bigPage))}};
    constexpr int kOpenRuns = 7;
    bool opened = true;
    for (int kind = 0; kind < 2; ++kind) {
        std::vector<double> ms[2];
        for (int run = 0; run < kOpenRuns; ++run) {
            for (int coding = 0; coding < 2; ++coding) {
                const std::string& path = files[kind][(coding + run) % 2];
                editor->setText({});
                state.documentChanged = false;  // nothing to ask before the file is opened
                QApplication::processEvents();
                const auto start = Clock::now();
                vantorel::OpenGivenFiles(state, {path});
                QApplication::processEvents();
                ms[(coding + run) % 2].push_back(msSince(start));
                opened =
                    opened && state.DocumentText.size() > (kind ? bigPage : bigText).size() / 2;
            }
        }
        const Timings cp1251 = medianAndBest(ms[0]), utf8 = medianAndBest(ms[1]);
        const double ratio = utf8.median / cp1251.median;
        std::printf(
            "open a %.0f MB %s in UTF-8: %.1f ms (%.1f), in Windows-1251 %.1f ms (%.1f), "
            "ratio %.2f   (target <= 1.20: %s)\n",
            (kind ? bigPage : bigText).size() / 1048576.0, kind ? "page" : "text", utf8.median,
            utf8.best, cp1251.median, cp1251.best, ratio, ratio <= 1.2 ? "met" : "MISSED");
    }
    std::printf("100 MB files opened: %s\n", opened ? "yes" : "NO");
    return opened;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QTemporaryDir programDir;
    vantorel::MainWindow window(vantorel::Locations::ForProgramDir(programDir.path().toStdString()),
                                nullptr, programDir.filePath(QStringLiteral("window.conf")));
    window.resize(1000, 800);
    window.show();
    QApplication::processEvents();
    vantorel::DocumentEditor* editor = window.documentEditor();
    auto& state = window.state();
    if (argc > 1 && std::string_view(argv[1]) == "open")
        return openingFigures(window, programDir) ? 0 : 1;

    // A page of 10 MB: the conversion of a text a little shorter.
    std::string page;
    for (size_t bytes = 9u << 20; page.size() < 10u << 20; bytes += 1u << 18)
        vantorel::TextToHtmlPage(generatedText(bytes), state.settings, state.pageTemplate, page);
    const QString pageForWidget = vantorel::DocumentEditor::toWidgetText(page);

    QPlainTextEdit bare;
    bare.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bare.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bare.resize(editor->size());
    bare.show();
    QApplication::processEvents();
    std::printf("page %.1f MB; colours on below %d characters\n", page.size() / 1048576.0,
                vantorel::PageHighlighter::kLimit);

    // 1. Opening.
    const Timings barePlain = timings(
        kRuns,
        [&] {
            bare.clear();
            QApplication::processEvents();
        },
        [&] {
            bare.setPlainText(pageForWidget);
            QApplication::processEvents();
        });
    const auto openOurs = [&](bool colours) {
        window.highlighter()->setEnabled(colours);
        return timings(
            kRuns,
            [&] {
                editor->setText({});
                QApplication::processEvents();
            },
            [&] {
                editor->setText(page);
                QApplication::processEvents();  // the lines on screen are coloured here
            });
    };
    const Timings openPlain = openOurs(false);
    const Timings openColoured = openOurs(true);
    std::printf("median of %d runs (best)\n", kRuns);
    std::printf("open 10 MB: bare setPlainText %8.1f ms (%.1f)\n", barePlain.median,
                barePlain.best);
    std::printf("            ours, no colours  %8.1f ms (%.1f), %.2fx\n", openPlain.median,
                openPlain.best, openPlain.median / barePlain.median);
    std::printf("            ours, colours     %8.1f ms (%.1f), %.2fx   (target <= 1.50x)\n",
                openColoured.median, openColoured.best, openColoured.median / barePlain.median);

    // 2. Typing: without colours and pane, with colours, with both (the pane shown and its
    // page made before the typing starts).
    const auto typeInOurs = [&](bool colours, bool pane) {
        window.highlighter()->setEnabled(colours);
        if (window.previewPane()->isHidden() == pane) window.togglePreviewPane();
        editor->setText(page);
        if (pane) {
            // The page made and laid out whole before the typing starts.
            window.refreshPreview();
            while (window.previewPane()->rendering())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        QApplication::processEvents();
        return typingMs(editor);
    };
    bare.setPlainText(pageForWidget);
    QApplication::processEvents();
    const Timings typedBare = typingMs(&bare);
    const Timings typedPlain = typeInOurs(false, false);
    const Timings typedColoured = typeInOurs(true, false);
    const Timings typedBoth = typeInOurs(true, true);
    bare.resize(editor->size());  // the pane has taken some of the editor's width
    QApplication::processEvents();
    const Timings typedBareNarrow = typingMs(&bare);
    std::printf(
        "typing in 10 MB, a key of 300: bare %.3f ms (%.3f); ours %.3f ms (%.3f), with colours "
        "%.3f ms (%.3f)\n",
        typedBare.median, typedBare.best, typedPlain.median, typedPlain.best, typedColoured.median,
        typedColoured.best);
    std::printf(
        "typing in 10 MB, colours and pane on: bare at the same width %.3f ms (%.3f), ours "
        "%.3f ms (%.3f), more %.3f ms   (target < 2)\n",
        typedBareNarrow.median, typedBareNarrow.best, typedBoth.median, typedBoth.best,
        typedBoth.median - typedBareNarrow.median);

    // 3. The pane showing a 5 MB page.
    std::string page5;
    for (size_t bytes = 4u << 20; page5.size() < 5u << 20; bytes += 1u << 18)
        vantorel::TextToHtmlPage(generatedText(bytes), state.settings, state.pageTemplate, page5);
    editor->setText(page5);
    QApplication::processEvents();
    vantorel::PreviewPane* pane = window.previewPane();
    while (pane->rendering()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The window is watched until the whole page is laid out and for a second after; the
    // page counts as shown when the pane puts it in place (the cursor at the page's head, so
    // that the pane shows the page as soon as its head is laid out).
    editor->setSelectionStart(0);
    std::vector<double> shownAfter, laidOutAfter, stalls;
    for (int run = 0; run < kRuns; ++run) {
        const int shown = pane->pagesShown(), laidOut = pane->pagesLaidOut();
        double shownMs = 0;
        const auto start = Clock::now();
        window.refreshPreview();
        const Stall stall = longestStall(
            start,
            [&] {
                if (shownMs == 0 && pane->pagesShown() > shown) shownMs = msSince(start);
                return pane->pagesLaidOut() > laidOut;
            },
            1000);
        shownAfter.push_back(shownMs);
        laidOutAfter.push_back(stall.doneMs);
        stalls.push_back(stall.longest);
    }
    const Timings shownMs = medianAndBest(shownAfter), laidOutMs = medianAndBest(laidOutAfter),
                  stallMs = medianAndBest(stalls);
    const QTextDocument* shownPage = pane->view()->document();
    std::printf(
        "preview of %.1f MB: shown after %.1f ms (%.1f), laid out whole after %.1f ms (%.1f), "
        "%.0f pixels high; longest stall %.1f ms (%.1f)   (target <= 50)\n",
        page5.size() / 1048576.0, shownMs.median, shownMs.best, laidOutMs.median, laidOutMs.best,
        shownPage->documentLayout()->documentSize().height(), stallMs.median, stallMs.best);

    // 4. "Text-->Html" end to end, colours and pane on, against setPlainText of its page.
    const std::string text = generatedText((10u << 20) + (1u << 19));
    const Timings convert = timings(
        kRuns, [&] { editor->setText(text); },
        [&] {
            window.textToHtmlButton()->click();
            QApplication::processEvents();
        });
    const QString converted = vantorel::DocumentEditor::toWidgetText(editor->textView());
    const Timings setPlain = timings(
        kRuns,
        [&] {
            bare.setPlainText(vantorel::DocumentEditor::toWidgetText(text));
            QApplication::processEvents();
        },
        [&] {
            bare.setPlainText(converted);
            QApplication::processEvents();
        });
    std::printf(
        "Text-->Html of 10.5 MB, colours and pane on: %.1f ms (%.1f), setPlainText %.1f ms "
        "(%.1f), ratio %.2f   (target <= 1.30)\n",
        convert.median, convert.best, setPlain.median, setPlain.best,
        convert.median / setPlain.median);
    // 5. Spelling.
    spellingFigures(window, page);
    const bool inStep = std::string(editor->textView()) == editor->textFromWidget();
    std::printf("mirror in step: %s\n", inStep ? "yes" : "NO");
    if (!inStep) return 1;
    return openingFigures(window, programDir) ? 0 : 1;
}
