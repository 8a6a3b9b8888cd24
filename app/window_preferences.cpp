// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/window_preferences.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/files.h"
#include "core/locations.h"

namespace vantorel {
namespace {

// The pane takes this share of the width until the user drags the border, and at least the
// least share (as the editor does).
constexpr double kDefaultPreviewShare = 0.45;
constexpr double kLeastPreviewShare = 0.1;

}  // namespace

QString WindowPreferences::DefaultFile() {
    // The user's configuration folder as vtrl.ini's is found: a variable that is not an
    // absolute path is ignored (Qt would take a relative one, or "/" without HOME).
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString home = qEnvironmentVariable("HOME");
    QString folder;
    if (config.startsWith(u'/'))
        folder = config;
    else if (home.startsWith(u'/'))
        folder = home + QStringLiteral("/.config");
    else
        return {};
    return folder + QStringLiteral("/Vantorel/window.conf");
}

WindowPreferences::WindowPreferences(const QString& file) {
    if (!file.isEmpty() && !NamesNoRegularFile(QFile::encodeName(file).constData()))
        settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

QVariant WindowPreferences::value(const QString& key, const QVariant& fallback) const {
    if (settings_) return settings_->value(key, fallback);
    return kept_.value(key, fallback);
}

void WindowPreferences::setValue(const QString& key, const QVariant& value) {
    if (!settings_) {
        kept_.insert(key, value);
        return;
    }
    // QSettings would make the folder itself when it writes, with the umask's mode: the
    // folder holds what the user opened, so it is made as the program's other folders are.
    if (!folderMade_) {
        EnsureParentFolder(QFile::encodeName(settings_->fileName()).toStdString());
        folderMade_ = true;
    }
    settings_->setValue(key, value);
}

bool WindowPreferences::previewShown() const {
    return value(QStringLiteral("preview/shown"), false).toBool();
}

void WindowPreferences::setPreviewShown(bool shown) {
    setValue(QStringLiteral("preview/shown"), shown);
}

double WindowPreferences::previewShare() const {
    const double share = value(QStringLiteral("preview/share"), kDefaultPreviewShare).toDouble();
    if (std::isnan(share)) return kDefaultPreviewShare;
    return std::clamp(share, kLeastPreviewShare, 1 - kLeastPreviewShare);
}

void WindowPreferences::setPreviewShare(double share) {
    setValue(QStringLiteral("preview/share"), share);
}

double WindowPreferences::fontSize() const {
    return value(QStringLiteral("editor/fontSize"), 0.0).toDouble();
}

void WindowPreferences::setFontSize(double points) {
    setValue(QStringLiteral("editor/fontSize"), points);
}

bool WindowPreferences::spellingOn() const {
    return value(QStringLiteral("editor/spelling"), true).toBool();
}

void WindowPreferences::setSpellingOn(bool on) { setValue(QStringLiteral("editor/spelling"), on); }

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
    // A lone name read back as a plain string becomes a list of one, and a missing key gives an
    // empty list.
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
