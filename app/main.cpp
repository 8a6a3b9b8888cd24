// The desktop program: one main window until it closes.
#include <QApplication>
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

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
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

    // Every argument Qt leaves is a file to open ("--" lets a name begin with "-").
    std::vector<std::string> files;
    const QStringList arguments = QApplication::arguments();
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (options && arguments[i] == u"--") {
            options = false;
            continue;
        }
        files.push_back(arguments[i].toStdString());
    }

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
