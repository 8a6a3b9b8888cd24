// SPDX-License-Identifier: GPL-2.0-or-later
// The window's own preferences, kept with QSettings in the user's configuration folder apart
// from vtrl.ini: whether the preview pane is shown, the editor's font size, the recent files,
// the window's size and place, word wrap and line numbers.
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
    // The file in the user's configuration folder ("Vantorel/window.conf").
    static QString DefaultFile();
    // A name that stands for no regular file (a FIFO, a device, a link to one) is neither read
    // nor written: QSettings would wait on a FIFO for a writer, or read a device without end.
    // The preferences then last for this run only.
    explicit WindowPreferences(const QString& file = DefaultFile());

    bool previewShown() const;
    void setPreviewShown(bool shown);
    // The editor's font size in points; 0 for the platform's default.
    double fontSize() const;
    void setFontSize(double points);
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
};

}  // namespace vantorel
