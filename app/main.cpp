// The desktop program: one main window until it closes.
#include <QApplication>
#include <QIcon>
#include <QSessionManager>

#include "app/main_window.h"
#include "app/pictures.h"
#include "app/termination_watcher.h"
#include "core/locations.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantorel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vantorel"));
    QApplication::setWindowIcon(QIcon(vantorel::ProgramIconPicture()));

    vantorel::MainWindow window(vantorel::Locations::ForRunningProgram());

    // The settings are kept when the program is ended by a signal or by the end of the
    // session, as when the user closes the window.
    vantorel::TerminationWatcher watcher;
    QObject::connect(&watcher, &vantorel::TerminationWatcher::terminationRequested, &window,
                     &vantorel::MainWindow::closeQuietly);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.runCloseSequence(false); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window,
                     [&window] { window.runCloseSequence(false); });

    window.show();
    return QApplication::exec();
}
