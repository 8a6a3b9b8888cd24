// SPDX-License-Identifier: GPL-2.0-or-later
// "Перейти к строке..." (Ctrl+G): a small modal window asking for a line number, its field
// holding the caret's line, selected, so that typing replaces it; Return goes there.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vantorel {

class GoToLinePrompt final : public QDialog {
    Q_OBJECT
public:
    // Lines are counted from 1 to lines; current is the caret's line.
    GoToLinePrompt(QWidget* owner, int current, int lines);

    // The line asked for, within 1 to lines; 0 when the field holds no number.
    int line() const;

    QLineEdit* field() const { return field_; }

private:
    QLineEdit* field_;
    QPushButton* go_;
    int lines_;
};

// Asks for a line; 0 when cancelled.
int AskLineNumber(QWidget* owner, int current, int lines);

}  // namespace vantorel
