// SPDX-License-Identifier: GPL-2.0-or-later
// The small modal window that asks for one value, and AskValue, which shows a fresh one for
// each question.
#pragma once

#include <string>
#include <string_view>

#include "app/closing_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantorel {

class ValuePrompt : public ClosingDialog {
    Q_OBJECT
public:
    // caption and question are UTF-8. The entry starts empty. When the question is not the
    // font-name question, every change of the entry is checked by NumericEntryFilter.
    ValuePrompt(QWidget* owner, std::string_view caption, std::string_view question);

    // The entry's text, UTF-8.
    std::string entryText() const;

    QLineEdit* entry() const { return entry_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void checkEntry();

    QLabel* question_;
    QLineEdit* entry_;
    QPushButton* apply_;
    QPushButton* cancel_;
    bool checksNumbers_;
};

// Runs NumericEntryFilter on a box's text and puts back what it keeps. Connected to the
// box's every change: the check then runs again on its own change and finds nothing to do.
void CheckNumericEntry(QLineEdit* box);

// Asks one question in a fresh ValuePrompt over owner. The answer exactly as typed (UTF-8)
// when closed by "Применить" or the title-bar button; empty when closed by "Отмена".
std::string AskValue(QWidget* owner, std::string_view caption, std::string_view question);

}  // namespace vantorel
