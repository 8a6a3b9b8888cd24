// SPDX-License-Identifier: GPL-2.0-or-later
// Colours for the HTML source in the editor: tags, attribute names, attribute values,
// character references and comments; and, with a spell checker, misspelt words of the text
// between the tags underlined. Only the lines on screen are coloured, as they come into view,
// so opening a long page costs nothing more; colours live in the lines' layouts and change no
// character of the document (and no change notification reaches its listeners).
#pragma once

#include <QList>
#include <QObject>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <memory>
#include <optional>

#include "app/spell_checker.h"

class QPlainTextEdit;
class QTextBlock;

namespace vantorel {

class PageHighlighter final : public QObject {
    Q_OBJECT
public:
    // Above this many characters the page is not coloured at all.
    static constexpr int kLimit = 32 * 1000 * 1000;

    // Where a line starts or ends: in text, inside a tag, a comment, or a quoted value; with
    // InStyle or InScript beside it, in a <style> or <script> element, whose content is no
    // text (its tags are tags, "<!--" still opens a comment, and only its end tag ends it).
    enum State {
        Text = 0,
        InTag,
        InComment,
        InDoubleQuoted,
        InSingleQuoted,
        InStyle = 8,
        InScript = 16,
    };
    // Stretches of a line's text between the tags: start and length, in characters of the line.
    using Runs = QList<std::pair<int, int>>;

    struct Formats {
        QTextCharFormat tag, attribute, value, reference, comment;
    };
    // The calm colours the editor uses.
    static Formats DefaultFormats();

    // Colours one line that starts in state: appends its ranges to out and returns the state
    // at its end. text, when given, gets the line's text between the tags: what is not in a
    // tag, a comment, a character reference, or a style or script element.
    static State HighlightLine(const QString& line, State state, const Formats& formats,
                               QList<QTextLayout::FormatRange>& out, Runs* text = nullptr);
    // The underline of a misspelt word.
    static QTextCharFormat MisspeltFormat();
    // The words of line, starting in state, that checker takes for misspelt: only those of
    // the text between the tags.
    static QList<std::pair<int, int>> MisspeltWords(const QString& line, State state,
                                                    const SpellChecker& checker);

    explicit PageHighlighter(QPlainTextEdit* editor);

    void setEnabled(bool on);
    // On: enabled and the document below kLimit.
    bool active() const;
    // Colours the lines now on screen (normally done on the next turn of the event loop).
    void highlightVisible();
    // The lines typed in coloured now rather than when the typing pauses.
    void recolourTypedNow() {
        pauseTimer_.stop();
        recolourTyped();
        highlightVisible();
    }

    // Misspelt words are underlined with checker's judgement; null: none are. The window
    // keeps the checker.
    void setSpellChecker(const SpellChecker* checker);
    const SpellChecker* spellChecker() const { return speller_; }
    // Every line checked afresh when next seen (after the checker learnt a word).
    void recheckSpelling();
    struct Word {
        int position = 0;  // in the widget's characters
        int length = 0;
        QString text;
    };
    // The misspelt word at a widget position (its first character up to just after its last),
    // when spelling is checked there.
    std::optional<Word> misspeltWordAt(int position) const;

private:
    void onContentsChange(int from, int removed, int added);
    void schedule();
    void clearAll();
    State startState(const QTextBlock& block) const;
    State startFromAbove(const QTextBlock& block) const;
    // Colours a line that starts in start; of a long line, only the words near its part on
    // screen, [seenFrom, seenTo) in its characters, are checked.
    void highlightBlock(QTextBlock& block, State start, int seenFrom = 0, int seenTo = 0);
    // Whether the words of block's part on screen have been checked.
    bool spelledWhereSeen(const QTextBlock& block, int seenFrom, int seenTo) const;
    void cascade();
    void recolourTyped();

    // The words of a long line on screen beyond its part checked at once, being checked.
    struct PendingSpelling {
        QTextCursor where;  // in the line: follows it through edits elsewhere
        QString line;
        QList<QTextLayout::FormatRange> colours;  // the line's colours without underlines
        QList<SpellChecker::Word> words;
        qsizetype next = 0;  // the next of words to check
        QList<SpellChecker::Word> misspelt;
    };
    void spellRest();

    QPlainTextEdit* editor_;
    Formats formats_;
    const SpellChecker* speller_ = nullptr;
    QTimer visibleTimer_;
    QTimer cascadeTimer_;
    // Typing recolours its lines once it pauses: a coloured line laid out again makes Qt's
    // plain-text layout repaint the whole view, which at every key would cost more than the
    // typing itself.
    QTimer pauseTimer_;
    QTimer spellingTimer_;  // the next slice of the pending spelling
    std::unique_ptr<PendingSpelling> pending_;
    int typedFrom_ = -1, typedTo_ = -1;  // the lines typed in since the last pause
    int cascadeFrom_ = -1;               // first block whose start state may have changed, or -1
    bool enabled_ = true;
    bool coloured_ = false;  // some layout holds colours
};

}  // namespace vantorel
