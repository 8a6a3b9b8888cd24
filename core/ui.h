// SPDX-License-Identifier: GPL-2.0-or-later
// What commands ask of the user or show. Texts here are UTF-8 (captions, messages, file
// names); the commands convert document text to and from Windows-1251 themselves.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/rtf_reader.h"

namespace vantorel {

// The settings record; the Ui hands it to the settings dialog and knows nothing of its fields.
struct ConversionSettings;

enum class FileDialogMode { Open, Save };

struct FileDialogResult {
    bool confirmed = false;
    // Each chosen file's full path, separated by CR: one file gives its path alone. Several
    // files need not share a folder, so each path stands whole.
    std::string text;
    // The entry of the filter list selected when the user confirmed, 0-based.
    int filter = 0;
};

// What the file dialog shows when it opens, besides its mode and filters. The defaults keep
// the dialog as it was last left, with an empty name box.
struct FileDialogStart {
    std::string folder;  // the folder shown (UTF-8); empty: the folder it showed last
    std::string name;    // the name in the name box, without a folder; empty: none
    int filter = -1;     // the filter entry preselected, 0-based; -1: the one last confirmed
};

class Ui {
public:
    virtual ~Ui() = default;

    // A message box titled "Vantorel" with one OK button; returns when it is closed.
    virtual void showNotice(std::string_view text) = 0;
    // Asks for one value in a fresh modal prompt; empty when cancelled.
    virtual std::string askValue(std::string_view caption, std::string_view question) = 0;
    // Asks for a colour; "#RRGGBB" in upper case, empty when cancelled.
    virtual std::string chooseColorCode() = 0;
    // Runs the shared file dialog. filterList is "description|pattern;pattern|...". In save
    // mode a name typed without an extension gets that of the filter entry selected, before
    // the dialog asks whether to replace an existing file.
    virtual FileDialogResult runFileDialog(FileDialogMode mode, std::string_view filterList,
                                           const FileDialogStart& start = {}) = 0;
    // Replaces the status line's text.
    virtual void setStatusText(std::string_view text) = 0;
    // Replaces the text of the status bar's field that says how the last text converted was
    // cut into paragraphs; empty clears it.
    virtual void setParagraphsText(std::string_view /*text*/) {}
    // Moves the progress bar, 0 to 100.
    virtual void setProgress(int percent) = 0;
    // The clipboard as plain text; empty when it holds no text.
    virtual std::string clipboardText() = 0;
    virtual void setClipboardText(std::string_view text) = 0;
    // Asks question with one button per answer; the index of the button chosen, or -1 when
    // the question was closed without an answer (Escape, the title-bar button).
    virtual int askChoice(std::string_view question, const std::vector<std::string>& answers) = 0;
    // Opens a page file in the desktop's web browser (never in this program), or where none is
    // named in the desktop's default program for its type; does not wait. False when no
    // program could be started for it.
    virtual bool openInBrowser(const std::filesystem::path& file) = 0;
    // A document file was opened or saved (its path, UTF-8): the shell keeps its list of
    // recent files.
    virtual void noteOpenedFile(const std::string& /*path*/) {}
    // A file of the recent files could not be opened: it leaves the list.
    virtual void forgetRecentFile(const std::string& /*path*/) {}
    // Shows or hides the window's preview pane; nothing where there is none.
    virtual void togglePreviewPane() {}
    // Shows a help document in its own modal window until the user closes it.
    virtual void showHelpDocument(const RtfDocument& document) = 0;
    // Runs the settings dialog on settings: what the user applies is stored into them, a
    // cancelled dialog leaves them as they were.
    virtual void runSettingsDialog(ConversionSettings& settings) = 0;
};

}  // namespace vantorel
