// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/document_viewer.h"

#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "core/help_documents.h"
#include "core/web_addresses.h"

namespace vantorel {
namespace {

constexpr QPoint kViewerPlace(196, 121);
constexpr QSize kViewerOuterSize(544, 375);

Qt::Alignment qtAlignment(RtfAlignment a) {
    switch (a) {
        case RtfAlignment::Center:
            return Qt::AlignHCenter;
        case RtfAlignment::Right:
            return Qt::AlignRight;
        case RtfAlignment::Justify:
            return Qt::AlignJustify;
        case RtfAlignment::Left:
            break;
    }
    return Qt::AlignLeft;
}

// Twips at the usual 96 pixels to the inch.
qreal pixels(int twips) { return twips / 15.0; }

QTextBlockFormat qtBlockFormat(const RtfParagraphFormat& f) {
    QTextBlockFormat out;
    out.setAlignment(qtAlignment(f.alignment));
    out.setLeftMargin(pixels(std::max(f.leftIndent, 0)));
    out.setRightMargin(pixels(std::max(f.rightIndent, 0)));
    out.setTextIndent(pixels(std::max(f.firstLineIndent, -std::max(f.leftIndent, 0))));
    out.setTopMargin(pixels(f.spaceBefore));
    out.setBottomMargin(pixels(f.spaceAfter));
    // Qt measures tab stops from where the line starts; RTF measures them from the margin.
    const int lineStart = std::max(f.leftIndent, 0);
    QList<QTextOption::Tab> tabs;
    for (const int stop : f.tabStops)
        if (stop > lineStart)
            tabs.append(QTextOption::Tab(pixels(stop - lineStart), QTextOption::LeftTab));
    // A hanging first line has a tab stop at the left indent, where its text lines up.
    if (f.firstLineIndent < 0 && tabs.isEmpty())
        tabs.append(QTextOption::Tab(pixels(-f.firstLineIndent), QTextOption::LeftTab));
    out.setTabPositions(tabs);
    return out;
}

QTextCharFormat qtFormat(const RtfCharFormat& f, const std::map<int, RtfFont>& fonts) {
    QTextCharFormat out;
    if (const auto font = fonts.find(f.font); font != fonts.end() && !font->second.name.empty()) {
        // A typewriter face the system lacks falls back to its monospaced face, not the default.
        QStringList families{QString::fromStdString(font->second.name)};
        if (font->second.fixedPitch) families << QStringLiteral("monospace");
        out.setFontFamilies(families);
        out.setFontStyleHint(font->second.fixedPitch ? QFont::TypeWriter : QFont::AnyStyle);
    }
    out.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    out.setFontItalic(f.italic);
    out.setFontUnderline(f.underline);
    out.setFontPointSize(f.halfPoints / 2.0);
    if (f.color)
        out.setForeground(QColor((*f.color >> 16) & 0xFF, (*f.color >> 8) & 0xFF, *f.color & 0xFF));
    return out;
}

// Text of the model for the Qt document: a line break inside a paragraph is Qt's line
// separator, so it does not start a new block.
QString qtText(std::string_view utf8) {
    QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    s.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    return s;
}

// Inserts one paragraph's runs, the addresses among them as links; returns the number of
// characters still allowed after it.
int insertParagraph(QTextCursor& cursor, const RtfParagraph& paragraph,
                    const std::map<int, RtfFont>& fonts, int allowed) {
    const std::string text = paragraph.text();
    const auto addresses = FindWebAddresses(text);
    size_t offset = 0;  // byte offset of the run in the paragraph's text
    auto next = addresses.begin();
    for (const auto& run : paragraph.runs) {
        const QTextCharFormat format = qtFormat(run.format, fonts);
        size_t at = 0;
        while (at < run.text.size() && allowed > 0) {
            // The next piece ends at the next address boundary or at the end of the run.
            const size_t here = offset + at;
            while (next != addresses.end() && next->end <= here) ++next;
            const bool inAddress = next != addresses.end() && next->begin <= here;
            size_t end = offset + run.text.size();
            if (next != addresses.end()) end = std::min(end, inAddress ? next->end : next->begin);
            QString piece = qtText(std::string_view(run.text).substr(at, end - here));
            if (piece.size() > allowed) piece.truncate(allowed);
            allowed -= static_cast<int>(piece.size());
            QTextCharFormat pieceFormat = format;
            if (inAddress) {
                const std::string_view address(text.data() + next->begin, next->end - next->begin);
                pieceFormat.setAnchor(true);
                pieceFormat.setAnchorHref(QString::fromUtf8(address.data(), address.size()));
                pieceFormat.setFontUnderline(true);
                pieceFormat.setForeground(QColor(Qt::blue));
            }
            cursor.insertText(piece, pieceFormat);
            at = end - offset;
        }
        offset += run.text.size();
    }
    return allowed;
}

}  // namespace

void FillTextDocument(QTextDocument& text, const RtfDocument& document, int limit) {
    text.clear();
    QTextCursor cursor(&text);
    int allowed = limit;
    bool first = true;
    for (const auto& paragraph : document.paragraphs) {
        if (!first) {
            if (allowed <= 0) break;
            --allowed;  // the paragraph break
            cursor.insertBlock();
        }
        first = false;
        cursor.setBlockFormat(qtBlockFormat(paragraph.format));
        allowed = insertParagraph(cursor, paragraph, document.fonts, allowed);
    }
}

DocumentViewer::DocumentViewer() : QDialog(nullptr), editor_(new QTextEdit(this)) {
    setWindowTitle(QStringLiteral("Form4"));
    setWindowFlags(Qt::Window);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_);

    editor_->setAcceptRichText(true);
    editor_->setReadOnly(false);
    editor_->setLineWrapMode(QTextEdit::WidgetWidth);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(editor_->document(), &QTextDocument::contentsChange, this,
            &DocumentViewer::keepWithinLimit);

    // Until the window system tells the frame's size, the outer size is the client size.
    move(kViewerPlace);
    resize(kViewerOuterSize);
}

void DocumentViewer::setDocument(const RtfDocument& document) {
    trimming_ = true;
    FillTextDocument(*editor_->document(), document, kHelpTextLimit);
    trimming_ = false;
    editor_->moveCursor(QTextCursor::Start);
}

void DocumentViewer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    placeWindow();
    // The frame is known only once the window manager has framed the window.
    QTimer::singleShot(0, this, &DocumentViewer::placeWindow);
    QTimer::singleShot(200, this, &DocumentViewer::placeWindow);
}

void DocumentViewer::placeWindow() {
    QMargins frame;
    if (const QWindow* w = windowHandle()) frame = w->frameMargins();
    const QSize client(kViewerOuterSize.width() - frame.left() - frame.right(),
                       kViewerOuterSize.height() - frame.top() - frame.bottom());
    if (size() != client) resize(client);
    if (pos() != kViewerPlace) move(kViewerPlace);
}

// Typing beyond the limit is taken back: the characters just added past it are removed.
void DocumentViewer::keepWithinLimit(int position, int /*removed*/, int added) {
    if (trimming_ || added <= 0) return;
    const int length = editor_->document()->characterCount() - 1;
    const int excess = length - kHelpTextLimit;
    if (excess <= 0) return;
    trimming_ = true;
    QTextCursor cursor(editor_->document());
    const int end = position + added;
    cursor.setPosition(std::max(position, end - excess));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    trimming_ = false;
}

void ShowHelpViewer(const RtfDocument& document) {
    DocumentViewer viewer;
    viewer.setDocument(document);
    viewer.exec();
}

}  // namespace vantorel
