// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop program: one main window until it closes.
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QSessionManager>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/pictures.h"
#include "app/qt_translations.h"
#include "app/termination_watcher.h"
#include "core/locations.h"

namespace {

constexpr const char* kHelp =
    "Использование: vantorel [ПАРАМЕТР]... [--] [ФАЙЛ]...\n"
    "Открывает ФАЙЛ в окне: .htm и .html как страницу HTML, любой другой как текстовый файл;\n"
    "из нескольких файлов открывается первый.\n"
    "\n"
    "  -h, --help     показать эту справку и выйти\n"
    "  --version      показать версию и выйти\n"
    "  --             конец параметров: имя после него может начинаться с \"-\"\n";

// The program's own options; everything else that Qt leaves is a file to open.
void addOptions(QCommandLineParser& parser) {
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(QCommandLineOption(QStringLiteral("version")));
}

// Answers --help and --version, which need no display; false when neither is asked for.
// Qt's own options (-platform and the like) are not known here and are let through.
bool answeredWithoutWindow(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    addOptions(parser);
    static_cast<void>(parser.parse(arguments));
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(kHelp, stdout);
        return true;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::puts("vantorel " VANTOREL_VERSION);
        return true;
    }
    return false;
}

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (answeredWithoutWindow(argc, argv)) return 0;
    if (!hasDisplay()) {
        std::fputs(
            "Vantorel is a desktop program and there is no display (DISPLAY is not set).\n"
            "Start it in a desktop session, or under Xvfb: xvfb-run vantorel\n",
            stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantorel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vantorel"));
    QApplication::setWindowIcon(QIcon(vantorel::ProgramIconPicture()));
    vantorel::InstallQtTranslations(app);

    // Every argument Qt leaves that is no option of ours is a file to open ("--" lets a name
    // begin with "-").
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(QApplication::arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        const QString name = unknown.isEmpty()             ? QString()
                             : unknown.first().size() == 1 ? "-" + unknown.first()
                                                           : "--" + unknown.first();
        std::fprintf(stderr, "vantorel: Неизвестный параметр %s: см. vantorel --help\n",
                     name.toLocal8Bit().constData());
        return 2;
    }
    std::vector<std::string> files;
    for (const QString& file : parser.positionalArguments()) files.push_back(file.toStdString());

    vantorel::MainWindow window(vantorel::Locations::ForRunningProgram());

    // The settings are kept when the program is ended by a signal or by the end of the
    // session, as when the user closes the window.
    vantorel::TerminationWatcher watcher;
    // A signal ends the program even while a message box or dialog waits for the user.
    QObject::connect(&watcher, &vantorel::TerminationWatcher::terminationRequested, &window,
                     [&window] {
                         window.closeQuietly();
                         QCoreApplication::exit(0);
                     });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.endSession(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window,
                     [&window] { window.runCloseSequence(false); });

    window.show();
    QTimer::singleShot(0, &window, [&window, files] { window.startWithFiles(files); });
    return QApplication::exec();
}
