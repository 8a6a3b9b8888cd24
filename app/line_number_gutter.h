// SPDX-License-Identifier: GPL-2.0-or-later
// The line numbers at the left of the document editor. It paints only the lines on screen
// and is told of scrolling and edits by the editor's update requests, so its cost does not
// grow with the document: one look-up of the first line shown, then the lines that follow it.
#pragma once

#include <QTimer>
#include <QWidget>

namespace vantorel {

class DocumentEditor;

class LineNumberGutter final : public QWidget {
    Q_OBJECT
public:
    explicit LineNumberGutter(DocumentEditor* editor);

    // Shows the numbers, or takes them and their margin away.
    void setShown(bool shown);
    bool shown() const { return shown_; }
    // The width the numbers of the document's lines take.
    int neededWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateWidth();
    void place();

    DocumentEditor* editor_;
    bool shown_ = false;
    int width_ = 0;  // the margin given to the numbers; -1: to be worked out again
    QTimer widthTimer_;
};

}  // namespace vantorel
