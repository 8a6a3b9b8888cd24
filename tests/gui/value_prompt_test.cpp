// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/value_prompt.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tests/gui/dialog_driver.h"

namespace vantorel {
namespace {

using test::PressKey;
using test::TypeText;
using test::WhenModal;

// Opens the modal value prompt, acts as the user inside it and checks what comes back. WhenModal
// is given the user's actions first, because AskValue and run do not return until the prompt is
// closed; the actions then type, paste and close it. The cases cover which characters the entry
// keeps for each question, what each way of closing returns, and how the prompt looks when it
// opens.
const char kSizeQuestion[] = "Введите размер шрифта (1-2 цифры):";
const char kNameQuestion[] = "Введите имя шрифта:";

// Failure messages print the way as a number, from 0 for Apply to 4 for Enter.
enum class Way { Apply, Cancel, TitleBar, Escape, Enter };

// What the user does in one prompt: keys typed, then text pasted at the cursor, then how
// the window is closed; and what AskValue returns.
struct PromptCase {
    const char* question;
    const char* typed;
    const char* pasted;
    Way way;
    const char* answer;
};

// Escape and Return are sent to the entry, where the user's typing goes, so they test that the
// keys get from there to the prompt.
void closeThe(ValuePrompt* prompt, Way way) {
    switch (way) {
        case Way::Apply:
            prompt->applyButton()->click();
            break;
        case Way::Cancel:
            prompt->cancelButton()->click();
            break;
        case Way::TitleBar:
            prompt->close();
            break;
        case Way::Escape:
            PressKey(prompt->entry(), Qt::Key_Escape);
            break;
        case Way::Enter:
            PressKey(prompt->entry(), Qt::Key_Return);
            break;
    }
}

TEST(ValuePrompt, TypingPastingAndClosing) {
    // For the size questions the answers fit this rule: keep the first three characters, then drop
    // trailing ones that are neither digit nor minus. So "1" with "2ab" pasted is cut to "12a" and
    // ends as "12", while a pasted "a5" stays because it ends in a digit. Typed "1ж5" gives "15",
    // as the letter goes before the 5 arrives. Font names are kept whole. The last case differs
    // from the name question by one trailing space and loses its letters, so the question must
    // match exactly.
    const PromptCase cases[] = {
        {kSizeQuestion, "1234", "", Way::Apply, "123"},
        {kSizeQuestion, "12x", "", Way::Apply, "12"},
        {kSizeQuestion, "x", "", Way::Apply, ""},
        {kSizeQuestion, "", "abc", Way::Apply, ""},
        {kSizeQuestion, "", "a5", Way::Apply, "a5"},
        {kSizeQuestion, "", "12345", Way::Apply, "123"},
        {kSizeQuestion, "1", "2ab", Way::Apply, "12"},
        {kSizeQuestion, "-5", "", Way::Apply, "-5"},
        {kSizeQuestion, "5-", "", Way::Apply, "5-"},
        {kSizeQuestion, "--", "", Way::Apply, "--"},
        {kSizeQuestion, "12", "", Way::Cancel, ""},
        {kSizeQuestion, "12", "", Way::TitleBar, "12"},
        {kSizeQuestion, "12", "", Way::Escape, ""},
        {kSizeQuestion, "12", "", Way::Enter, "12"},
        {kSizeQuestion, "", "", Way::TitleBar, ""},
        {"Введите размер интервала между строками:", "1ж5", "", Way::Apply, "15"},
        {kNameQuestion, "Times New Roman", "", Way::Apply, "Times New Roman"},
        {kNameQuestion, "", "Arial Black 2000!", Way::TitleBar, "Arial Black 2000!"},
        {kNameQuestion, "Courier", "", Way::Cancel, ""},
        {"Введите имя шрифта: ", "Arial", "", Way::Apply, ""},  // not the font-name question
    };
    QWidget owner;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.question) + " typed \"" + c.typed + "\" pasted \"" + c.pasted +
                     "\" closed " + std::to_string(static_cast<int>(c.way)));
        // Set up before AskValue, which blocks until the prompt closes. The action runs inside
        // that call, so holding the case by reference is sound.
        WhenModal([&c](QWidget* modal) {
            auto* prompt = qobject_cast<ValuePrompt*>(modal);
            ASSERT_NE(prompt, nullptr);
            // Text left from the case before would show here.
            EXPECT_EQ(prompt->entry()->text(), "");
            TypeText(prompt->entry(), QString::fromUtf8(c.typed));
            // Inserts the whole string in one change, as a paste does, so the check sees it at
            // once and not key by key.
            prompt->entry()->insert(QString::fromUtf8(c.pasted));
            closeThe(prompt, c.way);
        });
        // Cancel and Escape give an empty answer even with text entered. Closing from the title
        // bar returns the text, just as Apply and Enter do.
        EXPECT_EQ(AskValue(&owner, "Ввод размера шрифта", c.question), c.answer);
        // Each question had a window of its own, gone with the answer.
        EXPECT_EQ(owner.findChild<ValuePrompt*>(), nullptr);
    }
}

TEST(ValuePrompt, LongPasteIsShortenedInOneGo) {
    QWidget owner;
    int changes = 0;
    WhenModal([&changes](QWidget* modal) {
        auto* prompt = qobject_cast<ValuePrompt*>(modal);
        ASSERT_NE(prompt, nullptr);
        // Connected before the insert so that the paste itself is counted. Cutting the 200000
        // characters one at a time would give nearly 200000 changes.
        QObject::connect(prompt->entry(), &QLineEdit::textChanged, [&changes] { ++changes; });
        prompt->entry()->insert(QString(200000, QChar('7')));
        prompt->applyButton()->click();
    });
    EXPECT_EQ(AskValue(&owner, "Ввод отступа", kSizeQuestion), "777");
    EXPECT_LE(changes, 2);  // the paste, and the text the check keeps
}

TEST(ValuePrompt, ShowsCaptionQuestionAndEmptyEntry) {
    QWidget owner;
    WhenModal([](QWidget* modal) {
        auto* prompt = qobject_cast<ValuePrompt*>(modal);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->windowTitle(), "Ввод отступа");
        auto* label = prompt->findChild<QLabel*>("Label1");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "Введите размер отступа первой строки абзаца:");
        // Asks for the colour by the role the label draws its text with, whichever role that is.
        EXPECT_EQ(label->palette().color(label->foregroundRole()), QColor(128, 0, 0));
        EXPECT_GE(label->width(), label->sizeHint().width());  // the question is not cut
        EXPECT_EQ(prompt->applyButton()->text(), "Применить");
        EXPECT_EQ(prompt->cancelButton()->text(), "Отмена");
        EXPECT_EQ(prompt->focusWidget(), prompt->entry());  // typing goes to the entry
        prompt->applyButton()->click();
    });
    // Applying an untouched entry gives an empty answer, the same as cancelling.
    EXPECT_EQ(AskValue(&owner, "Ввод отступа", "Введите размер отступа первой строки абзаца:"), "");
}

TEST(ValuePrompt, RunTellsHowItWasClosed) {
    // Unlike AskValue, run tells the title bar from Apply: the first is Closed, the second
    // Applied. Escape counts as Cancel and Enter as Apply.
    const std::pair<Way, CloseResult> cases[] = {
        {Way::Apply, CloseResult::Applied},   {Way::Cancel, CloseResult::Cancelled},
        {Way::TitleBar, CloseResult::Closed}, {Way::Escape, CloseResult::Cancelled},
        {Way::Enter, CloseResult::Applied},
    };
    for (const auto& [way, result] : cases) {
        // A new prompt for each way, without an owner. It is a local object, so it still exists
        // after run and can be asked whether it is hidden.
        ValuePrompt prompt(nullptr, "Ввод отступа", kSizeQuestion);
        WhenModal(
            [way = way](QWidget* modal) { closeThe(qobject_cast<ValuePrompt*>(modal), way); });
        EXPECT_EQ(prompt.run(), result) << static_cast<int>(way);
        EXPECT_FALSE(prompt.isVisible());
    }
}

}  // namespace
}  // namespace vantorel
