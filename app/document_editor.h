// SPDX-License-Identifier: GPL-2.0-or-later
// The document editor: a plain-text Qt editor widget seen by the commands as an Editor.
//
// The widget holds Unicode with one character per line break; the commands work on
// Windows-1251 bytes with CR LF. The adapter keeps a Windows-1251 mirror of the widget's
// text, updated from the document's change notifications, so reading the text or finding a
// tag costs no conversion. The mirror is a gap buffer: typing and a command's edit cost in
// proportion to their size. A document position is the widget position plus the number of
// line breaks before it.
#pragma once

#include <QPlainTextEdit>
#include <string>

#include "core/editor.h"
#include "core/gap_buffer.h"

namespace vantorel {

class DocumentEditor final : public QPlainTextEdit, public Editor {
    Q_OBJECT
public:
    explicit DocumentEditor(QWidget* parent = nullptr);

    // The commands' find, over the mirror (the widget's own find is not used).
    using Editor::find;

    // Joins the mirror's two pieces: a move of the text after the gap.
    std::string_view textView() const override { return mirror_.flat(); }
    TextPieces pieces() const override { return mirror_.pieces(); }
    void setText(std::string_view text) override;
    void takeText(std::string&& text) override;
    Pos selectionStart() const override;
    void setSelectionStart(Pos p) override;
    void setSelectionLength(Pos n) override;
    Pos selectionLength() const override;
    void replaceSelection(std::string_view t) override;

    // 0-based document position (bytes, line break counts two) of a widget position.
    Pos documentPosition(int widgetPos) const;
    // The widget position of a document position; a position between the CR and the LF of
    // a line break counts as the start of the next line.
    int widgetPosition(Pos documentPos) const;

    // The document converted afresh from the widget, without the mirror (for checks).
    std::string textFromWidget() const;

    // Text for the widget: Windows-1251 bytes to Unicode, every line break (CR LF, CR or
    // LF) one "\n".
    static QString toWidgetText(std::string_view bytes);
    // Unicode as the widget may hold it: characters Windows-1251 cannot hold become numeric
    // character references, line and paragraph separators and CR LF become "\n".
    static QString representable(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y and the platform's undo and redo keys.
    static bool isHistoryKey(const QKeyEvent* event);
    friend class LineNumberGutter;  // paints beside the lines shown

    void onContentsChange(int from, int removed, int added);
    std::string widgetRangeAsDocument(int from, int to) const;
    void replaceUnrepresentable();
    // Gives the widget the mirror's text.
    void showMirror();

    mutable GapBuffer mirror_;  // the document: Windows-1251, CR LF
    bool settingText_ = false;
    bool fixPending_ = false;
};

}  // namespace vantorel
