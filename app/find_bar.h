// SPDX-License-Identifier: GPL-2.0-or-later
// The find bar under the editor: "Найти" (Ctrl+F) and "Заменить" (Ctrl+H), next and previous
// (F3, Shift+F3, Return, Shift+Return), letter case, whole words, a regular expression, the
// count of matches, the search going round the end. Escape closes it and leaves the match
// selected, the focus back in the editor.
//
// A plain search reads the editor's Windows-1251 mirror (core/text_search.h) in one go; a
// regular expression, and counting, go a piece at a time (RegexScan) from a zero timer, each
// turn at most kTurnMs, so the window never waits on them; an edit of the document or of the
// bar, Escape or closing the bar stops them.
#pragma once

#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "commands/menus.h"
#include "core/text_search.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vantorel {

class DocumentEditor;

class FindBar final : public QWidget {
    Q_OBJECT
public:
    // run: how a command that changes the document is run (one step of the window).
    FindBar(DocumentEditor* editor, std::function<void(const Command&)> run,
            QWidget* parent = nullptr);

    // The longest a piece of a regular-expression search or a count holds the window.
    static constexpr int kTurnMs = 20;

    // Ctrl+F: the bar, its field holding the selection when it is part of one line.
    void openFind();
    // Ctrl+H: the bar with the replacement field.
    void openReplace();
    // F3 and Shift+F3: the next (the previous) match; opens the bar when it has nothing to find.
    void findNext();
    void findPrevious();
    // "Заменить": the selected match replaced, then the next one found.
    void replaceOne();
    // "Заменить все": every match replaced, as one command.
    void replaceAll();
    // Escape: stops a search, closes the bar, the focus back in the editor.
    void closeBar();

    // Whether a search or a count is still going on.
    bool busy() const { return static_cast<bool>(job_); }

    QLineEdit* findField() const { return find_; }
    QLineEdit* replaceField() const { return replace_; }
    QCheckBox* matchCaseBox() const { return matchCase_; }
    QCheckBox* wholeWordsBox() const { return wholeWords_; }
    QCheckBox* regexBox() const { return regex_; }
    QLabel* messageLabel() const { return message_; }

signals:
    // Shown or hidden: the window lays itself out again.
    void visibilityChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the fields ask for; error says what is wrong with an expression.
    struct Pattern {
        std::string bytes;  // plain text in Windows-1251
        QRegularExpression expression;
        SearchOptions options;
        bool regex = false;
        QString error;
        bool empty() const { return bytes.empty() && expression.pattern().isEmpty(); }
    };
    Pattern pattern() const;
    void open(bool replacing);
    void find(bool backward);
    void findAsTyped();
    void select(Pos start, Pos length);
    void showFound(bool found, bool wrapped, bool backward);
    void startCount();
    // counting: the job counts, and a search may take its place.
    void startJob(std::function<bool()> job, bool counting = false);
    void stop();
    void runTurn();
    void onDocumentChanged();
    void showMessage();
    void setReplacing(bool replacing);
    // The selection when it is a match of the pattern, and its replacement; false otherwise.
    bool selectionIsMatch(const Pattern& p, std::string& replacement) const;

    DocumentEditor* editor_;
    std::function<void(const Command&)> run_;
    QLineEdit* find_;
    QLineEdit* replace_;
    QLabel* replaceLabel_;
    QPushButton* next_;
    QPushButton* previous_;
    QPushButton* replaceOne_;
    QPushButton* replaceAll_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWords_;
    QCheckBox* regex_;
    QLabel* message_;
    QToolButton* close_;

    QTimer turns_;    // runs job_ a turn at a time
    QTimer recount_;  // counts again when typing in the document or the bar pauses
    bool inTurn_ = false;
    bool counting_ = false;      // job_ counts
    std::function<bool()> job_;  // a turn of the search going on; true when it is over
    bool changing_ = false;      // the bar itself is changing the document
    QString found_;              // "Не найдено", the wrap, the replacements made
    QString counted_;            // "Совпадений: N"
};

}  // namespace vantorel
