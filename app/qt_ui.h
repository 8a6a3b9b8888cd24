// SPDX-License-Identifier: GPL-2.0-or-later
// The Ui of the desktop program: message boxes, the shared file dialog, the status line,
// the progress bar, the clipboard and the default browser.
#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <string_view>

#include "app/color_dialog.h"
#include "core/ui.h"

class QFileDialog;
class QLabel;
class QProgressBar;
class QWidget;

namespace vantorel {

// "description|pattern;pattern|description|pattern" as Qt's name filters
// ("description (pattern pattern)").
QStringList QtNameFilters(std::string_view filterList);

// The extension a name typed in the save dialog gets with a Qt name filter selected: "htm"
// for "Файл HTML (*.htm)", from its first pattern; empty for "*.*" or no pattern.
QString SuffixOfNameFilter(const QString& nameFilter);

class QtUi final : public Ui {
public:
    // owner: the window the file dialog is modal to; status and progress: its controls.
    QtUi(QWidget* owner, QLabel* status, QProgressBar* progress);

    void showNotice(std::string_view text) override;
    std::string askValue(std::string_view caption, std::string_view question) override;
    std::string chooseColorCode() override;
    FileDialogResult runFileDialog(FileDialogMode mode, std::string_view filterList,
                                   const FileDialogStart& start = {}) override;
    void setStatusText(std::string_view text) override;
    void setParagraphsText(std::string_view text) override;
    void setProgress(int percent) override;
    std::string clipboardText() override;
    void setClipboardText(std::string_view text) override;
    int askChoice(std::string_view question, const std::vector<std::string>& answers) override;
    bool openInBrowser(const std::filesystem::path& file) override;
    void noteOpenedFile(const std::string& path) override;
    void forgetRecentFile(const std::string& path) override;
    void togglePreviewPane() override;
    void showHelpDocument(const RtfDocument& document) override;
    void runSettingsDialog(ConversionSettings& settings) override;

    QFileDialog* fileDialog() const { return dialog_; }

    // What the window does when a file was opened or saved, when a recent file could not be
    // opened, and for "Просмотр".
    std::function<void(const std::string&)> onFileOpened;
    std::function<void(const std::string&)> onRecentFileForgotten;
    std::function<void()> onTogglePreviewPane;
    // The status bar's field for how the last text was cut into paragraphs, where there is one.
    QLabel* paragraphs = nullptr;

private:
    QWidget* owner_;
    QLabel* status_;
    QProgressBar* progress_;
    QFileDialog* dialog_;
    int filterIndex_ = 0;  // the filter entry last confirmed
    void followFilter(const QString& nameFilter);
    ColorChooser colors_;
    void showPendingProgress();
    QElapsedTimer sincePaint_;  // since the progress bar was last moved
    int pendingProgress_ = -1;  // a position not shown yet, or -1
    bool progressQueued_ = false;
};

}  // namespace vantorel
