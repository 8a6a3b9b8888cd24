// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/window_preferences.h"

#include <QStandardPaths>
#include <QStringList>

namespace vantorel {

QString WindowPreferences::DefaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Vantorel/window.conf");
}

WindowPreferences::WindowPreferences(const QString& file) : settings_(file, QSettings::IniFormat) {}

bool WindowPreferences::previewShown() const {
    return settings_.value(QStringLiteral("preview/shown"), false).toBool();
}

void WindowPreferences::setPreviewShown(bool shown) {
    settings_.setValue(QStringLiteral("preview/shown"), shown);
}

double WindowPreferences::fontSize() const {
    return settings_.value(QStringLiteral("editor/fontSize"), 0.0).toDouble();
}

void WindowPreferences::setFontSize(double points) {
    settings_.setValue(QStringLiteral("editor/fontSize"), points);
}

std::vector<std::string> WindowPreferences::recentFiles() const {
    std::vector<std::string> files;
    for (const QString& f : settings_.value(QStringLiteral("files/recent")).toStringList())
        if (!f.isEmpty()) files.push_back(f.toStdString());
    return files;
}

void WindowPreferences::setRecentFiles(const std::vector<std::string>& files) {
    QStringList list;
    for (const std::string& f : files) list << QString::fromStdString(f);
    settings_.setValue(QStringLiteral("files/recent"), list);
}

}  // namespace vantorel
