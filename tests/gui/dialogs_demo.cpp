// SPDX-License-Identifier: GPL-2.0-or-later
// Shows one of the settings dialogs for a look: under Xvfb it saves a picture of the whole
// screen once the window is up. Not installed; built with the shell tests.
//
//   vantorel_dialogs_demo settings|prompt|fontname|color OUT.png [LIST]
// With LIST (an object name such as ComboBox5) that list is opened first.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/color_dialog.h"
#include "app/settings_dialog.h"
#include "app/value_prompt.h"
#include "settings/settings.h"

using namespace vantorel;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s settings|prompt|fontname|color OUT.png [LIST]\n", argv[0]);
        return 2;
    }
    const QString what = argv[1];
    const QString out = argv[2];
    const QString list = argc > 3 ? argv[3] : QString();

    QWidget* shown = nullptr;
    SettingsDialog settings(nullptr);
    ValuePrompt size(nullptr, "Ввод отступа", "Введите размер отступа первой строки абзаца:");
    ValuePrompt name(nullptr, "Ввод имени шрифта", "Введите имя шрифта:");
    ColorChooser chooser;
    if (what == "settings") {
        settings.fill(DefaultSettings());
        shown = &settings;
    } else if (what == "prompt") {
        size.entry()->setText("12");
        shown = &size;
    } else if (what == "fontname") {
        name.entry()->setText("Times New Roman");
        shown = &name;
    } else if (what == "color") {
        QTimer::singleShot(0, [&] { chooser.chooseColorCode(nullptr); });
    } else {
        return 2;
    }
    if (shown) {
        shown->move(20, 20);
        shown->show();
    }
    QTimer::singleShot(400, [&] {
        if (shown && !list.isEmpty())
            if (auto* combo = shown->findChild<QComboBox*>(list)) combo->showPopup();
    });
    QTimer::singleShot(1200, [&] {
        const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(out);
        if (shown) shown->grab().save(QString(out).replace(".png", "-window.png"));
        std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(out));
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->grab().save(QString(out).replace(".png", "-window.png"));
            modal->close();
        }
        app.exit(saved ? 0 : 1);
    });
    return app.exec();
}
