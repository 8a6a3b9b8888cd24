// SPDX-License-Identifier: GPL-2.0-or-later
// The window that shows a help document.
#pragma once

#include <QDialog>
#include <string_view>

#include "core/rtf_reader.h"

class QTextDocument;
class QTextEdit;

namespace vantorel {

// A modal window with one editable rich-text box filling it. It belongs to the application,
// not to the main window, and opens at 196, 121 with the outer size 544 x 375. Web addresses
// in its text are shown as links; clicking them does nothing. Whatever the user types stays
// in the window: nothing is saved.
class DocumentViewer : public QDialog {
    Q_OBJECT

public:
    DocumentViewer();

    // Replaces the whole content by the document, cut at kHelpTextLimit characters.
    void setDocument(const RtfDocument& document);
    QTextEdit* editor() const { return editor_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placeWindow();
    void keepWithinLimit(int position, int removed, int added);

    QTextEdit* editor_;
    bool trimming_ = false;
};

// Fills text with the paragraphs of document, replacing what it held: one block per paragraph
// with its alignment, each run in its format, web addresses as anchors. Stops after limit
// characters (a paragraph break counts one).
void FillTextDocument(QTextDocument& text, const RtfDocument& document, int limit);

// Shows document in a fresh modal DocumentViewer until the user closes it.
void ShowHelpViewer(const RtfDocument& document);

}  // namespace vantorel
