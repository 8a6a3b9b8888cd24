// SPDX-License-Identifier: GPL-2.0-or-later
// A scripted Ui for tests: records what was shown and answers from queues.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/ui.h"
#include "settings/settings.h"

namespace vantorel::test {

class FakeUi final : public Ui {
public:
    // Answers, taken front first; an empty queue answers as a cancelled dialog.
    std::deque<std::string> values;
    std::deque<std::string> colors;
    std::deque<FileDialogResult> files;
    // Answers of askChoice: button indexes; an empty queue answers -1 (closed).
    std::deque<int> choices;

    // What happened.
    std::vector<std::string> notices;
    std::vector<std::string> statuses;
    std::vector<std::string> paragraphsTexts;  // what the status bar's paragraphs field said
    std::vector<int> progress;
    std::vector<std::pair<std::string, std::string>> questions;  // caption, question
    std::vector<std::pair<FileDialogMode, std::string>> fileDialogs;
    std::vector<FileDialogStart> fileDialogStarts;  // what each file dialog opened with
    std::vector<std::filesystem::path> opened;
    std::vector<std::string> choiceQuestions;
    std::vector<std::vector<std::string>> choiceAnswers;  // the buttons of each question
    std::vector<std::string> openedFiles;                 // noteOpenedFile
    std::vector<std::string> forgottenFiles;              // forgetRecentFile
    bool browserStarts = true;                            // what openInBrowser answers
    std::string clipboard;
    int colorDialogs = 0;
    std::vector<RtfDocument> helpDocuments;
    int settingsDialogs = 0;
    // What the settings dialog does to the settings; by default nothing (a cancelled dialog).
    std::function<void(ConversionSettings&)> settingsDialog;
    // Where a help document is shown besides being recorded; by default nowhere.
    std::function<void(const RtfDocument&)> helpViewer;

    void showNotice(std::string_view text) override { notices.emplace_back(text); }
    std::string askValue(std::string_view caption, std::string_view question) override {
        questions.emplace_back(caption, question);
        return pop(values);
    }
    std::string chooseColorCode() override {
        ++colorDialogs;
        return pop(colors);
    }
    FileDialogResult runFileDialog(FileDialogMode mode, std::string_view filterList,
                                   const FileDialogStart& start = {}) override {
        fileDialogs.emplace_back(mode, filterList);
        fileDialogStarts.push_back(start);
        if (files.empty()) return {};
        FileDialogResult r = files.front();
        files.pop_front();
        return r;
    }
    void setStatusText(std::string_view text) override { statuses.emplace_back(text); }
    void setParagraphsText(std::string_view text) override { paragraphsTexts.emplace_back(text); }
    void setProgress(int percent) override { progress.push_back(percent); }
    std::string clipboardText() override { return clipboard; }
    void setClipboardText(std::string_view text) override { clipboard = text; }
    int askChoice(std::string_view question, const std::vector<std::string>& answers) override {
        choiceQuestions.emplace_back(question);
        choiceAnswers.push_back(answers);
        if (choices.empty()) return -1;
        const int c = choices.front();
        choices.pop_front();
        return c;
    }
    bool openInBrowser(const std::filesystem::path& file) override {
        opened.push_back(file);
        return browserStarts;
    }
    void noteOpenedFile(const std::string& path) override { openedFiles.push_back(path); }
    void forgetRecentFile(const std::string& path) override { forgottenFiles.push_back(path); }
    void showHelpDocument(const RtfDocument& document) override {
        helpDocuments.push_back(document);
        if (helpViewer) helpViewer(document);
    }
    void runSettingsDialog(ConversionSettings& settings) override {
        ++settingsDialogs;
        if (settingsDialog) settingsDialog(settings);
    }

private:
    static std::string pop(std::deque<std::string>& q) {
        if (q.empty()) return {};
        std::string v = q.front();
        q.pop_front();
        return v;
    }
};

}  // namespace vantorel::test
