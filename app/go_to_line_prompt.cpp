// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/go_to_line_prompt.h"

#include <QDialogButtonBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vantorel {

// Builds a small dialog around one number field and hands back the chosen line, or 0 for none. The
// validator limits what is typed, the button follows line() on each change, and AskLineNumber()
// runs the dialog and reads line() after acceptance. A document with no lines is treated as having
// one, so the range is never empty.
GoToLinePrompt::GoToLinePrompt(QWidget* owner, int current, int lines)
    : QDialog(owner), lines_(std::max(lines, 1)) {
    setObjectName(QStringLiteral("GoToLinePrompt"));
    setWindowTitle(QString::fromUtf8("Перейти к строке"));
    auto* label = new QLabel(QString::fromUtf8("&Номер строки (1–%1):").arg(lines_), this);
    field_ = new QLineEdit(QString::number(std::clamp(current, 1, lines_)), this);
    field_->setValidator(new QIntValidator(1, lines_, field_));
    field_->selectAll();
    label->setBuddy(field_);
    auto* buttons = new QDialogButtonBox(this);
    go_ = buttons->addButton(QString::fromUtf8("Перейти"), QDialogButtonBox::AcceptRole);
    go_->setDefault(true);
    buttons->addButton(QString::fromUtf8("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(field_, &QLineEdit::textChanged, this, [this] { go_->setEnabled(line() > 0); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(field_);
    layout->addWidget(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
}

// With lines_ at 50, "99" would give 50, while an empty field, "0" or a number too big for int
// gives 0, which also disables the button.
int GoToLinePrompt::line() const {
    bool ok = false;
    const int n = field_->text().toInt(&ok);
    return ok && n >= 1 ? std::min(n, lines_) : 0;
}

int AskLineNumber(QWidget* owner, int current, int lines) {
    GoToLinePrompt prompt(owner, current, lines);
    return prompt.exec() == QDialog::Accepted ? prompt.line() : 0;
}

}  // namespace vantorel
