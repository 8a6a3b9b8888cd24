// SPDX-License-Identifier: GPL-2.0-or-later
// The window's own preferences, kept with QSettings in the user's configuration folder apart
// from vtrl.ini: whether the preview pane is shown and its share of the width, the editor's font
// size, the recent files, whether spelling is checked, the window's size and place, word wrap
// and line numbers.
#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantHash>
#include <memory>
#include <string>
#include <vector>

namespace vantorel {

class WindowPreferences {
public:
    // The file in the user's configuration folder ("Vantorel/window.conf"); empty without one
    // (no absolute XDG_CONFIG_HOME or HOME).
    static QString DefaultFile();
    // A name that stands for no regular file (a FIFO, a device, a link to one) is neither read
    // nor written: QSettings would wait on a FIFO for a writer, or read a device without end.
    // The preferences then last for this run only, as they do without a file.
    explicit WindowPreferences(const QString& file = DefaultFile());

    bool previewShown() const;
    void setPreviewShown(bool shown);
    // The preview pane's share of the width beside the editor, 0.1 to 0.9.
    double previewShare() const;
    void setPreviewShare(double share);
    // The editor's font size in points; 0 for the platform's default.
    double fontSize() const;
    void setFontSize(double points);
    // Spell checking; on unless turned off.
    bool spellingOn() const;
    void setSpellingOn(bool on);
    // QWidget::saveGeometry's bytes; empty when none was kept.
    QByteArray windowGeometry() const;
    void setWindowGeometry(const QByteArray& geometry);
    // Long lines wrap at the editor's width (the default), or scroll sideways.
    bool wordWrap() const;
    void setWordWrap(bool wrap);
    // The line numbers beside the editor (shown by default).
    bool lineNumbers() const;
    void setLineNumbers(bool shown);
    std::vector<std::string> recentFiles() const;
    void setRecentFiles(const std::vector<std::string>& files);

    // Writes what was changed to the file.
    void sync() {
        if (settings_) settings_->sync();
    }

private:
    QVariant value(const QString& key, const QVariant& fallback = QVariant()) const;
    void setValue(const QString& key, const QVariant& value);

    std::unique_ptr<QSettings> settings_;  // none for a name that is no regular file
    QVariantHash kept_;                    // the preferences of this run without a file
    bool folderMade_ = false;              // the file's folder made, 0700, where missing
};

}  // namespace vantorel
