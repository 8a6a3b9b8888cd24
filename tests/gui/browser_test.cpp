// SPDX-License-Identifier: GPL-2.0-or-later
// "Браузер" on a desktop of the test's own, where this program is the handler of text/html:
// the page goes to the desktop's web browser as xdg-settings names it, never to this program;
// with no web browser named, or only this program, to xdg-open; a failure is said. The
// browser, xdg-open and "vantorel" are stand-ins that record how they were started.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/document_editor.h"
#include "app/main_window.h"
#include "core/locations.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

constexpr std::string_view kPage =
    "<html><head><title>t</title></head>\r\n<body>\r\n<p>Первый абзац</p>\r\n</body></html>\r\n";

// Sets environment variables for the life of the object, then puts back what was there.
class EnvironmentChange {
public:
    ~EnvironmentChange() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }
    void set(const char* name, const QByteArray& value) {
        save(name);
        qputenv(name, value);
    }
    void unset(const char* name) {
        save(name);
        qunsetenv(name);
    }

private:
    void save(const char* name) {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name)
                                      ? std::optional<QByteArray>(qgetenv(name))
                                      : std::nullopt);
    }
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

QByteArray bytes(const std::filesystem::path& path) {
    return QByteArray::fromStdString(path.string());
}

// A program that writes its arguments, one a line and "end" last, to record, then ends with
// status.
void writeStandIn(const std::filesystem::path& program, const std::filesystem::path& record,
                  int status) {
    std::filesystem::create_directories(program.parent_path());
    test::WriteBytes(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" end >'" + record.string() +
                                  "'\nexit " + std::to_string(status) + "\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

// The lines a stand-in wrote before "end"; nothing when it has not run (or not finished).
std::optional<QStringList> recorded(const std::filesystem::path& record) {
    QStringList lines = QString::fromStdString(test::ReadBytes(record)).split(u'\n');
    if (lines.size() < 2 || lines[lines.size() - 2] != u"end") return std::nullopt;
    return lines.mid(0, lines.size() - 2);
}

// Waits, turning the event loop, until done() holds or ms pass.
bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QTest::qWait(10);
    return done();
}

enum class Opener { Browser, XdgOpen };

TEST(Browser, OpensTheDesktopsWebBrowserNeverThisProgram) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-settings")).isEmpty())
        FAIL() << "no xdg-settings (xdg-utils; scripts/install-deps.sh test installs it)";
    struct Row {
        const char* what;
        const char* webBrowser;  // the handler of http and https links; nullptr: none
        Opener expected;
        bool failureSaid = false;
        int browserStatus = 0;
        int xdgOpenStatus = 0;
        const char* xdgSettings = nullptr;  // a stand-in xdg-settings script, if any
        bool systemPath = true;             // PATH keeps the system's folders (xdg-utils)
    };
    const Row rows[] = {
        {"a web browser set", "web.desktop", Opener::Browser},
        {"this program set as the web browser too", "vantorel.desktop", Opener::XdgOpen},
        {"no web browser set", nullptr, Opener::XdgOpen},
        {"no xdg-utils", "web.desktop", Opener::XdgOpen, false, 0, 0, nullptr, false},
        {"xdg-settings that fails", "web.desktop", Opener::XdgOpen, false, 0, 0, "exit 1"},
        {"xdg-settings that does not answer", "web.desktop", Opener::XdgOpen, false, 0, 0,
         "exec sleep 20"},
        {"a browser that fails at once", "web.desktop", Opener::Browser, true, 1},
        {"xdg-open that finds no program", nullptr, Opener::XdgOpen, true, 0, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::TempDir dir;
        const std::filesystem::path bin = dir / "bin";
        writeStandIn(bin / "web-browser", dir / "browser-started", row.browserStatus);
        writeStandIn(bin / "xdg-open", dir / "xdg-open-started", row.xdgOpenStatus);
        writeStandIn(bin / "vantorel", dir / "vantorel-started", 0);
        if (row.xdgSettings) {
            test::WriteBytes(bin / "xdg-settings",
                             std::string("#!/bin/sh\n") + row.xdgSettings + "\necho web.desktop\n");
            std::filesystem::permissions(bin / "xdg-settings", std::filesystem::perms::owner_all);
        }
        // This program's desktop entry as installed, and the stand-in browser's.
        const std::filesystem::path applications = dir / "data/applications";
        std::filesystem::create_directories(applications);
        test::WriteBytes(applications / "vantorel.desktop",
                         "[Desktop Entry]\nType=Application\nName=Vantorel\nExec=vantorel %F\n"
                         "MimeType=text/html;text/plain;\n");
        test::WriteBytes(applications / "web.desktop",
                         "[Desktop Entry]\nType=Application\nName=Web\nExec=" +
                             (bin / "web-browser").string() + " --new-window %u\n");
        std::string handlers = "[Default Applications]\ntext/html=vantorel.desktop\n";
        if (row.webBrowser)
            for (const char* scheme : {"http", "https"})
                handlers += "x-scheme-handler/" + std::string(scheme) + "=" + row.webBrowser + "\n";
        std::filesystem::create_directories(dir / "config");
        test::WriteBytes(dir / "config/mimeapps.list", handlers);

        EnvironmentChange environment;
        environment.set("PATH", bytes(bin) + (row.systemPath ? ":" + qgetenv("PATH") : ""));
        environment.set("XDG_CONFIG_HOME", bytes(dir / "config"));
        environment.set("XDG_CONFIG_DIRS", bytes(dir / "etc"));
        environment.set("XDG_DATA_HOME", bytes(dir / "data"));
        environment.set("XDG_DATA_DIRS", bytes(dir / "system"));
        // What xdg-utils looks at to tell the desktop: a plain freedesktop one.
        environment.set("XDG_CURRENT_DESKTOP", "X-Generic");
        for (const char* name : {"BROWSER", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID"})
            environment.unset(name);

        test::TempDir programDir;
        MainWindow window(Locations::ForProgramDir(programDir.path()), nullptr,
                          QString::fromStdString((programDir / "window.conf").string()));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.documentEditor()->setText(W(kPage));
        QStringList shown;
        QTimer answering;
        answering.setInterval(5);
        QObject::connect(&answering, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->accept();
            }
        });
        answering.start();
        window.browserButton()->click();

        const std::filesystem::path preview = programDir / "mytempfile.htm";
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(preview.string()));
        const auto browser = [&] { return recorded(dir / "browser-started"); };
        const auto xdgOpen = [&] { return recorded(dir / "xdg-open-started"); };
        ASSERT_TRUE(waitFor([&] { return browser() || xdgOpen(); }, 10000));
        const auto started = [](const std::optional<QStringList>& arguments) {
            return arguments ? arguments->join(u' ').toStdString() : std::string("(not started)");
        };
        if (row.expected == Opener::Browser)
            EXPECT_EQ(started(browser()), "--new-window " + url.toEncoded().toStdString());
        else
            EXPECT_EQ(started(xdgOpen()), url.toString().toStdString());
        EXPECT_EQ(test::ReadBytes(preview), W(kPage));
        // The notice of a quick failure comes when the stand-in has ended; so does the end of
        // one that succeeded, after which nothing may be said.
        waitFor([&] { return !shown.isEmpty(); }, row.failureSaid ? 5000 : 500);
        EXPECT_EQ(shown, row.failureSaid
                             ? QStringList{QString::fromUtf8("Не удалось открыть браузер")}
                             : QStringList());
        if (row.expected == Opener::Browser)
            EXPECT_EQ(started(xdgOpen()), "(not started)");
        else
            EXPECT_EQ(started(browser()), "(not started)");
        EXPECT_EQ(started(recorded(dir / "vantorel-started")), "(not started)");
    }
}

}  // namespace
}  // namespace vantorel
