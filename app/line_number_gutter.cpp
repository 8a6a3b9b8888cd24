// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/line_number_gutter.h"

#include <QEvent>
#include <QPainter>
#include <QTextBlock>
#include <algorithm>

#include "app/document_editor.h"

namespace vantorel {

// Draws line numbers in a strip over the editor's left viewport margin. The strip is a child of
// the editor and follows it by signals for scrolling, caret and line count, and by an event filter
// for size and font. updateWidth() sets the margin and then place() fits the strip into it; width_
// remembers the margin last set.
LineNumberGutter::LineNumberGutter(DocumentEditor* editor) : QWidget(editor), editor_(editor) {
    setObjectName(QStringLiteral("LineNumbers"));
    hide();
    editor_->installEventFilter(this);
    // The margin follows the line count once the events of the turn are done: a new text
    // passes through one line on its way in, and a margin changed twice would lay the whole
    // document out again for nothing.
    widthTimer_.setSingleShot(true);
    widthTimer_.setInterval(0);
    connect(&widthTimer_, &QTimer::timeout, this, &LineNumberGutter::updateWidth);
    connect(editor_, &QPlainTextEdit::blockCountChanged, this, [this] {
        if (shown_) widthTimer_.start();
    });
    connect(editor_, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (!shown_) return;
        if (dy != 0)
            scroll(0, dy);
        else
            update(0, rect.y(), width(), rect.height());
    });
    // The caret's line is drawn stronger.
    connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (shown_) update();
    });
}

int LineNumberGutter::neededWidth() const {
    int digits = 1;
    for (int n = std::max(1, editor_->blockCount()); n >= 10; n /= 10) ++digits;
    digits = std::max(digits, 3);
    return 10 + editor_->fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void LineNumberGutter::setShown(bool shown) {
    shown_ = shown;
    setVisible(shown);
    // No real width is -1, so updateWidth() gets past its equality test and sets the margin again.
    width_ = -1;
    updateWidth();
}

void LineNumberGutter::updateWidth() {
    const int width = shown_ ? neededWidth() : 0;
    if (width == width_) return;
    width_ = width;
    editor_->setViewportMargins(width, 0, 0, 0);
    place();
}

void LineNumberGutter::place() {
    const QRect area = editor_->contentsRect();
    setGeometry(area.left(), area.top(), width_ > 0 ? width_ : 0, area.height());
}

bool LineNumberGutter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        // The margin is unaffected by a resize; only the strip's geometry has to follow.
        if (event->type() == QEvent::Resize) place();
        if (event->type() == QEvent::FontChange) {
            width_ = -1;
            updateWidth();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LineNumberGutter::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
    painter.setFont(editor_->font());
    const int current = editor_->textCursor().blockNumber();
    QTextBlock block = editor_->firstVisibleBlock();
    int top =
        qRound(editor_->blockBoundingGeometry(block).translated(editor_->contentOffset()).top());
    // One line's height, not the block's, so a wrapped paragraph has its number beside its first
    // row.
    const int lineHeight = editor_->fontMetrics().height();
    // Walks down from the first visible block, whose top may lie above the strip, and ends below
    // the area to repaint.
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(editor_->blockBoundingRect(block).height());
        if (block.isVisible() && bottom >= event->rect().top()) {
            painter.setPen(palette().color(
                block.blockNumber() == current ? QPalette::Text : QPalette::PlaceholderText));
            painter.drawText(0, top, width() - 5, lineHeight, Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        }
        block = block.next();
        // Done for skipped blocks too, since each top is the previous bottom.
        top = bottom;
    }
}

}  // namespace vantorel
