// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop program's editor against a bare QPlainTextEdit holding the same text, offscreen
// (QT_QPA_PLATFORM=offscreen), in one run:
//   1. "Text-->Html" end to end (button press to page in the editor) on 10 MB of real Russian
//      text (the fortunes-ru texts, as bench/convert_speed.sh builds them), against
//      setPlainText of the page it makes;
//   2. on a 100 MB page: one typed character, ours against the bare widget's;
//   3. a span wrap of five characters right after one character typed in the middle of the
//      page, its undo snapshot included, run as one step of the history; its step back and
//      forth (Ctrl+Z, Ctrl+Shift+Z) and "Отменить";
//   4. the peak memory of a window holding the page against the bare widget holding it, each
//      measured in a process of its own (this program started again with --peak);
//   5. the find bar on that page: a find far away, a regular expression's longest turn, the
//      line numbers' cost to typing (printed before 4, on the page as 3 left it).
// Prints milliseconds, megabytes and ratios with the targets.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/access_letters.h"
#include "app/document_editor.h"
#include "app/main_window.h"
#include "bench/gui/find_bench.h"
#include "bench/gui/gui_bench.h"
#include "commands/document_commands.h"
#include "commands/menus.h"
#include "commands/program_state.h"
#include "commands/selection_commands.h"
#include "convert/text_to_html.h"
#include "core/cp1251.h"
#include "core/files.h"

namespace {

using vantorel::Pos;
using vantorel::bench::best;
using vantorel::bench::Clock;
using vantorel::bench::generatedText;
using vantorel::bench::msSince;
using vantorel::bench::sendKey;

// Runs of each whole-page measurement; the least is reported.
constexpr int kRuns = 5;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The texts of fortunes-ru that are Russian, in Windows-1251 with CR LF, repeated to about
// `bytes` bytes; empty when the package is not installed.
std::string fortunesText(size_t bytes) {
    const std::filesystem::path dir = "/usr/share/games/fortunes/ru";
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_symlink() || !entry.is_regular_file()) continue;
        if (entry.path().extension() == ".dat") continue;
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::string once;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        const std::string utf8((std::istreambuf_iterator<char>(in)), {});
        if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; })) continue;
        for (const char c : vantorel::Utf8ToCp1251(utf8)) {
            if (c == '\n') once += '\r';
            once += c;
        }
    }
    std::string text;
    if (once.empty()) return text;
    text.reserve(bytes + once.size());
    while (text.size() < bytes) text += once;
    return text;
}

// The cost of one typed character, in the middle of the page: the median of many, each
// shown before the next is typed.
double typingMs(QPlainTextEdit* w) {
    QTextCursor c = w->textCursor();
    c.setPosition(w->document()->characterCount() / 2);
    w->setTextCursor(c);
    QApplication::processEvents();
    constexpr int kKeys = 300;
    std::vector<double> keys;
    for (int i = 0; i < kKeys; ++i) {
        const auto start = Clock::now();
        sendKey(w, QString::fromUtf8("ж"));
        QApplication::processEvents();
        keys.push_back(msSince(start));
    }
    return median(keys);
}

long peakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

void sameWidget(QPlainTextEdit& bare, const QSize& size) {
    bare.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bare.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bare.resize(size);
}

// Child: the page file put into a window's editor, or into a bare widget, as each is filled
// with a page: prints the process's peak resident memory in kB.
int peakOf(const char* kind, const char* file) {
    const QTemporaryDir programDir;
    QWidget* shown = nullptr;
    std::unique_ptr<vantorel::MainWindow> window;
    std::unique_ptr<QPlainTextEdit> bare;
    if (std::strcmp(kind, "window") == 0) {
        window = std::make_unique<vantorel::MainWindow>(
            vantorel::Locations::ForProgramDir(programDir.path().toStdString()));
        window->resize(1000, 800);
        shown = window.get();
    } else {
        bare = std::make_unique<QPlainTextEdit>();
        sameWidget(*bare, QSize(1000, 760));
        shown = bare.get();
    }
    shown->show();
    QApplication::processEvents();
    {
        vantorel::ReadResult read = vantorel::ReadFileBytes(file);
        if (window) {
            window->documentEditor()->setText(read.bytes);
        } else {
            const QString text = vantorel::DocumentEditor::toWidgetText(read.bytes);
            read.bytes = std::string();
            bare->setPlainText(text);
        }
    }
    QApplication::processEvents();
    std::printf("%ld\n", peakKb());
    return 0;
}

long childPeak(const char* self, const char* kind, const QString& file) {
    QProcess p;
    p.start(QString::fromLocal8Bit(self), {QStringLiteral("--peak"), QLatin1String(kind), file});
    p.waitForFinished(-1);
    return p.readAllStandardOutput().trimmed().toLong();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) return peakOf(argv[2], argv[3]);

    const QTemporaryDir programDir;
    vantorel::MainWindow window(
        vantorel::Locations::ForProgramDir(programDir.path().toStdString()));
    window.resize(1000, 800);
    window.show();
    vantorel::DocumentEditor* editor = window.documentEditor();
    vantorel::ProgramState& state = window.state();

    QApplication::processEvents();  // the window lays out its controls
    QPlainTextEdit bare;
    // The same widget as the editor: size, scroll bars, wrapping at the same width.
    sameWidget(bare, editor->size());
    bare.show();
    QApplication::processEvents();
    std::printf("editor %dx%d, bare %dx%d\n", editor->width(), editor->height(), bare.width(),
                bare.height());

    // 1. Text-->Html against setPlainText of the page it makes.
    std::string text = fortunesText(10u << 20);
    const char* corpus = "fortunes-ru";
    if (text.empty()) {
        text = generatedText(10u << 20);
        corpus = "a generated text (fortunes-ru is not installed)";
    }
    const double convert = best(
        kRuns, [&] { editor->setText(text); },
        [&] {
            window.textToHtmlButton()->click();
            QApplication::processEvents();
        });
    std::string page(editor->textView());
    const QString textForWidget = vantorel::DocumentEditor::toWidgetText(text);
    const double setPlain = best(
        kRuns,
        [&] {
            bare.setPlainText(textForWidget);
            QApplication::processEvents();
        },
        [&] {
            bare.setPlainText(vantorel::DocumentEditor::toWidgetText(page));
            QApplication::processEvents();
        });
    std::printf("\n1. %s: text %.1f MB -> page %.1f MB\n", corpus, text.size() / 1048576.0,
                page.size() / 1048576.0);
    std::printf("Text-->Html end to end        %8.1f ms\n", convert);
    std::printf("setPlainText of the page      %8.1f ms\n", setPlain);
    std::printf("ratio                         %8.2f      (target <= 1.2)\n", convert / setPlain);

    // The 100 MB page.
    {
        const std::string generated = generatedText(10u << 20);
        std::string tenth;
        vantorel::TextToHtmlPage(generated, state.settings, state.pageTemplate, tenth);
        const std::string big = generatedText(generated.size() * (100u << 20) / tenth.size());
        vantorel::TextToHtmlPage(big, state.settings, state.pageTemplate, page);
    }
    text.clear();
    text.shrink_to_fit();
    editor->setText(page);
    bare.setPlainText(vantorel::DocumentEditor::toWidgetText(page));
    QApplication::processEvents();
    std::printf("\n2. a page of %.1f MB\n", page.size() / 1048576.0);

    // 2. Typing, both widgets holding the same page.
    // Turn about, the least of each: the machine's other work disturbs both alike.
    double typedBare = 1e300, typedOurs = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        typedBare = std::min(typedBare, typingMs(&bare));
        typedOurs = std::min(typedOurs, typingMs(editor));
    }
    std::printf("typing one character: bare %.3f ms, ours %.3f ms\n", typedBare, typedOurs);
    std::printf("more than bare                %8.3f ms   (target < 0.5)\n", typedOurs - typedBare);
    // What the widget itself takes to show an insertion of a span's size in such a page.
    std::vector<double> bareInserts;
    for (int i = 0; i < kRuns; ++i) {
        QTextCursor c(bare.document());
        c.setPosition(bare.document()->characterCount() * (3 + i) / 10);
        const auto t = Clock::now();
        c.insertText(QStringLiteral("<span style=\"color:#FF0000\">abcde</span>"));
        QApplication::processEvents();
        bareInserts.push_back(msSince(t));
    }
    bare.clear();

    // 3. Span wrap right after a typed character, run as the menu runs it (one step of the
    // history), its step back and forth ("Отменить шаг", "Повторить") and "Отменить", at
    // several places.
    const auto editorEntry = [&window](const char* caption) {
        return vantorel::FindMenuAction(window.menuBar()->actions(), {"Редактор", caption});
    };
    QAction* stepBack = editorEntry("Отменить шаг");
    QAction* stepForth = editorEntry("Повторить");
    QAction* undo = editorEntry("Отменить");
    if (!stepBack || !stepForth || !undo) return 1;
    std::vector<double> wraps, wrapsShown, backs, backsShown, forths, forthsShown, undos,
        undosShown;
    bool undoneExactly = true;
    const auto timed = [](const std::function<void()>& run, std::vector<double>& alone,
                          std::vector<double>& shown) {
        const auto t = Clock::now();
        run();
        alone.push_back(msSince(t));
        QApplication::processEvents();
        shown.push_back(msSince(t));
    };
    for (int i = 0; i < kRuns; ++i) {
        const Pos around = editor->textLength() * (3 + i) / 10;
        const Pos p = editor->find("<p>", around, editor->textLength());
        editor->setSelectionStart(p + 8);
        QApplication::processEvents();
        sendKey(editor, QString::fromUtf8("ж"));
        QApplication::processEvents();
        const Pos start = editor->selectionStart() + 1;
        editor->setSelectionStart(start);
        editor->setSelectionLength(5);
        const std::string before = editor->text();
        timed(
            [&] {
                vantorel::RunCommand(state, [](vantorel::ProgramState& st) {
                    vantorel::WrapSelectionInSpan(st, "color:", "#FF0000");
                });
            },
            wraps, wrapsShown);
        const std::string wrapped = editor->text();
        if (wrapped.size() <= before.size()) undoneExactly = false;
        timed([&] { stepBack->trigger(); }, backs, backsShown);
        if (editor->textView() != before) undoneExactly = false;
        timed([&] { stepForth->trigger(); }, forths, forthsShown);
        if (editor->textView() != wrapped) undoneExactly = false;
        timed([&] { undo->trigger(); }, undos, undosShown);
        if (editor->textView() != before) undoneExactly = false;
    }
    std::printf("\n3. on that page, right after a character typed in the middle:\n");
    std::printf("span wrap                     %8.3f ms, %.3f ms with painting   (target < 5)\n",
                median(wraps), median(wrapsShown));
    std::printf("  (the bare widget's insertion of as much, with painting: %.3f ms)\n",
                median(bareInserts));
    std::printf("its step back (Ctrl+Z)        %8.3f ms, %.3f ms with painting   (target < 50)\n",
                median(backs), median(backsShown));
    std::printf("its step forth (Ctrl+Shift+Z) %8.3f ms, %.3f ms with painting   (target < 50)\n",
                median(forths), median(forthsShown));
    std::printf("its Undo («Отменить»)         %8.3f ms, %.3f ms with painting   (target < 50)\n",
                median(undos), median(undosShown));
    std::printf("history kept after the runs: %zu steps, %.1f KB\n", editor->stepCount(),
                static_cast<double>(editor->historyBytes()) / 1024.0);
    std::printf("span made, undone and redone exactly: %s\n", undoneExactly ? "yes" : "NO");
    const bool inStep = std::string(editor->textView()) == editor->textFromWidget();
    std::printf("mirror in step after all edits: %s\n", inStep ? "yes" : "NO");

    // 5. The find bar.
    const bool foundFar = vantorel::bench::benchFind(window, kRuns);

    // 4. Peak memory, each in a process of its own.
    const QString file = programDir.filePath(QStringLiteral("page.htm"));
    {
        std::ofstream out(file.toStdString(), std::ios::binary);
        out.write(page.data(), static_cast<std::streamsize>(page.size()));
    }
    const long windowKb = childPeak(argv[0], "window", file);
    const long bareKb = childPeak(argv[0], "bare", file);
    std::printf("\n4. peak memory holding the page: window %.0f MB, bare widget %.0f MB\n",
                windowKb / 1024.0, bareKb / 1024.0);
    std::printf("ratio                         %8.2f      (target <= 1.05)\n",
                static_cast<double>(windowKb) / static_cast<double>(bareKb));
    return inStep && undoneExactly && foundFar ? 0 : 1;
}
