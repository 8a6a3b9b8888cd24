// SPDX-License-Identifier: GPL-2.0-or-later
// Colours for the HTML source in the editor: tags, attribute names, attribute values,
// character references and comments. Only the lines on screen are coloured, as they come into
// view, so opening a long page costs nothing more; colours live in the lines' layouts and
// change no character of the document (and no change notification reaches its listeners).
#pragma once

#include <QList>
#include <QObject>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTimer>

class QPlainTextEdit;
class QTextBlock;

namespace vantorel {

class PageHighlighter final : public QObject {
    Q_OBJECT
public:
    // Above this many characters the page is not coloured at all.
    static constexpr int kLimit = 32 * 1000 * 1000;

    // Where a line starts or ends: in text, inside a tag, a comment, or a quoted value.
    enum State { Text = 0, InTag, InComment, InDoubleQuoted, InSingleQuoted };

    struct Formats {
        QTextCharFormat tag, attribute, value, reference, comment;
    };
    // The calm colours the editor uses.
    static Formats DefaultFormats();

    // Colours one line that starts in state: appends its ranges to out and returns the state
    // at its end.
    static State HighlightLine(const QString& line, State state, const Formats& formats,
                               QList<QTextLayout::FormatRange>& out);

    explicit PageHighlighter(QPlainTextEdit* editor);

    void setEnabled(bool on);
    // On: enabled and the document below kLimit.
    bool active() const;
    // Colours the lines now on screen (normally done on the next turn of the event loop).
    void highlightVisible();

private:
    void onContentsChange(int from, int removed, int added);
    void schedule();
    void clearAll();
    State startState(const QTextBlock& block) const;
    State startFromAbove(const QTextBlock& block) const;
    void highlightBlock(QTextBlock& block, State start);
    void cascade();
    void recolourTyped();

    QPlainTextEdit* editor_;
    Formats formats_;
    QTimer visibleTimer_;
    QTimer cascadeTimer_;
    // Typing recolours its lines once it pauses: a coloured line laid out again makes Qt's
    // plain-text layout repaint the whole view, which at every key would cost more than the
    // typing itself.
    QTimer pauseTimer_;
    int typedFrom_ = -1, typedTo_ = -1;  // the lines typed in since the last pause
    int cascadeFrom_ = -1;               // first block whose start state may have changed, or -1
    bool enabled_ = true;
    bool coloured_ = false;  // some layout holds colours
};

}  // namespace vantorel
