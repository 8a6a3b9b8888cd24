// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/window_preferences.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include "core/files.h"

namespace vantorel {

QString WindowPreferences::DefaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Vantorel/window.conf");
}

WindowPreferences::WindowPreferences(const QString& file) {
    if (!NamesNoRegularFile(QFile::encodeName(file).constData()))
        settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

QVariant WindowPreferences::value(const QString& key, const QVariant& fallback) const {
    if (settings_) return settings_->value(key, fallback);
    return kept_.value(key, fallback);
}

void WindowPreferences::setValue(const QString& key, const QVariant& value) {
    if (settings_)
        settings_->setValue(key, value);
    else
        kept_.insert(key, value);
}

bool WindowPreferences::previewShown() const {
    return value(QStringLiteral("preview/shown"), false).toBool();
}

void WindowPreferences::setPreviewShown(bool shown) {
    setValue(QStringLiteral("preview/shown"), shown);
}

double WindowPreferences::fontSize() const {
    return value(QStringLiteral("editor/fontSize"), 0.0).toDouble();
}

void WindowPreferences::setFontSize(double points) {
    setValue(QStringLiteral("editor/fontSize"), points);
}

QByteArray WindowPreferences::windowGeometry() const {
    return value(QStringLiteral("window/geometry")).toByteArray();
}

void WindowPreferences::setWindowGeometry(const QByteArray& geometry) {
    setValue(QStringLiteral("window/geometry"), geometry);
}

bool WindowPreferences::wordWrap() const {
    return value(QStringLiteral("editor/wordWrap"), true).toBool();
}

void WindowPreferences::setWordWrap(bool wrap) {
    setValue(QStringLiteral("editor/wordWrap"), wrap);
}

bool WindowPreferences::lineNumbers() const {
    return value(QStringLiteral("editor/lineNumbers"), true).toBool();
}

void WindowPreferences::setLineNumbers(bool shown) {
    setValue(QStringLiteral("editor/lineNumbers"), shown);
}

std::vector<std::string> WindowPreferences::recentFiles() const {
    std::vector<std::string> files;
    for (const QString& f : value(QStringLiteral("files/recent")).toStringList())
        if (!f.isEmpty()) files.push_back(f.toStdString());
    return files;
}

void WindowPreferences::setRecentFiles(const std::vector<std::string>& files) {
    QStringList list;
    for (const std::string& f : files) list << QString::fromStdString(f);
    setValue(QStringLiteral("files/recent"), list);
}

}  // namespace vantorel
