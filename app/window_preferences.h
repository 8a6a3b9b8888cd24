// SPDX-License-Identifier: GPL-2.0-or-later
// The window's own preferences, kept with QSettings in the user's configuration folder apart
// from vtrl.ini: whether the preview pane is shown, the editor's font size, the recent files.
#pragma once

#include <QSettings>
#include <QString>
#include <string>
#include <vector>

namespace vantorel {

class WindowPreferences {
public:
    // The file in the user's configuration folder ("Vantorel/window.conf").
    static QString DefaultFile();
    explicit WindowPreferences(const QString& file = DefaultFile());

    bool previewShown() const;
    void setPreviewShown(bool shown);
    // The editor's font size in points; 0 for the platform's default.
    double fontSize() const;
    void setFontSize(double points);
    std::vector<std::string> recentFiles() const;
    void setRecentFiles(const std::vector<std::string>& files);

    // Writes what was changed to the file.
    void sync() { settings_.sync(); }

private:
    QSettings settings_;
};

}  // namespace vantorel
