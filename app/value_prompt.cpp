// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/value_prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/numeric_entry.h"

namespace vantorel {
namespace {

// Asks the user for one value in a small modal window and returns the text as UTF-8. AskValue
// builds a prompt on the stack, gives its entry the focus, runs it and reads the entry before the
// prompt goes. The question decides once, in the constructor, whether the entry is checked. If so,
// each change of the text passes through checkEntry to CheckNumericEntry, which writes back only
// what the filter keeps.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ValuePrompt::ValuePrompt(QWidget* owner, std::string_view caption, std::string_view question)
    : ClosingDialog(owner), checksNumbers_(PromptChecksNumbers(question)) {
    setObjectName("ValuePrompt");
    setWindowTitle(fromUtf8(caption));
    setModal(true);

    question_ = new QLabel(fromUtf8(question), this);
    question_->setObjectName("Label1");
    QPalette dark = question_->palette();
    dark.setColor(QPalette::WindowText, QColor(128, 0, 0));
    question_->setPalette(dark);
    question_->setMinimumWidth(289);

    entry_ = new QLineEdit(this);
    entry_->setObjectName("EditBox1");
    entry_->setMinimumWidth(153);

    apply_ = new QPushButton(QStringLiteral("Применить"), this);
    cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
    for (QPushButton* b : {apply_, cancel_}) b->setMinimumWidth(97);
    apply_->setDefault(true);  // Enter applies
    // An auto-default button becomes the default one while it has the focus; with this off, Enter
    // still applies when the focus is here.
    cancel_->setAutoDefault(false);

    auto* entryRow = new QHBoxLayout;
    entryRow->addStretch(1);
    entryRow->addWidget(entry_, 2);
    entryRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(apply_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question_);
    layout->addLayout(entryRow);
    layout->addLayout(buttons);
    // The window takes the size its layout asks for, so a longer question widens it and the user
    // can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(apply_, &QPushButton::clicked, this, &ValuePrompt::apply);
    connect(cancel_, &QPushButton::clicked, this, &ValuePrompt::reject);
    connect(entry_, &QLineEdit::textChanged, this, &ValuePrompt::checkEntry);
}

std::string ValuePrompt::entryText() const { return entry_->text().toStdString(); }

void ValuePrompt::checkEntry() {
    if (checksNumbers_) CheckNumericEntry(entry_);
}

void CheckNumericEntry(QLineEdit* box) {
    const std::string text = box->text().toStdString();
    // The check's removals come one after another until it keeps the text; the end result is
    // set at once, so a long paste costs one change, not one nested change per character.
    const std::string kept = NumericEntryFilter(text);
    // setText emits textChanged and so comes back here through checkEntry; the comparison ends
    // that round. It also leaves the cursor alone while the text is acceptable, since setText
    // would move it to the end.
    if (kept != text) box->setText(QString::fromStdString(kept));
}

std::string AskValue(QWidget* owner, std::string_view caption, std::string_view question) {
    ValuePrompt prompt(owner, caption, question);
    prompt.entry()->setFocus();
    const CloseResult result = prompt.run();
    // An empty answer also comes from applying an empty entry, so callers can't tell that from a
    // cancel.
    return result == CloseResult::Cancelled ? std::string() : prompt.entryText();
}

}  // namespace vantorel
