// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/document_editor.h"

#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "core/cp1251.h"
#include "core/files.h"

namespace vantorel {
namespace {

// Byte to UTF-16 unit; every Windows-1251 byte has a character in the basic plane.
const std::array<char16_t, 256>& unicodeOfByte() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<size_t>(b)] =
                static_cast<char16_t>(Cp1251ToUnicode(static_cast<unsigned char>(b)));
        return t;
    }();
    return table;
}

// UTF-16 unit to byte, -1 where the code page has no such character.
const std::array<std::int16_t, 65536>& byteOfUnicode() {
    static const std::unique_ptr<std::array<std::int16_t, 65536>> table = [] {
        auto t = std::make_unique<std::array<std::int16_t, 65536>>();
        for (std::size_t u = 0; u < t->size(); ++u)
            (*t)[u] = (u >= 0xD800 && u <= 0xDFFF)
                          ? std::int16_t{-1}
                          : static_cast<std::int16_t>(UnicodeToCp1251(static_cast<char32_t>(u)));
        return t;
    }();
    return *table;
}

// Stands in the mirror for a character the widget holds only until it is replaced by its
// character reference; one byte per widget character keeps the positions in step.
constexpr char kPlaceholder = '?';

bool isLineBreakChar(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool hasUnrepresentable(const QString& text) {
    const auto& table = byteOfUnicode();
    for (const QChar c : text)
        if (table[c.unicode()] < 0 || c == QChar::LineSeparator) return true;
    return false;
}

// The end of the piece of about `piece` bytes from `from` on: never between the CR and the
// LF of a line break.
size_t pieceEnd(std::string_view bytes, size_t from, size_t piece) {
    size_t end = std::min(bytes.size(), from + piece);
    if (end < bytes.size() && end > from && bytes[end - 1] == '\r' && bytes[end] == '\n') ++end;
    return end;
}

// Every line break of the document text as CR LF, with no break added after the last line.
std::string normalizeLineBreaks(std::string_view bytes) {
    std::string out = JoinLinesCrLf(bytes);
    if (!bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n') out.resize(out.size() - 2);
    return out;
}

}  // namespace

DocumentEditor::DocumentEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The document's history is the Editor's: the widget keeps none of its own, which would
    // hold a copy of every text set.
    document()->setUndoRedoEnabled(false);
    connect(document(), &QTextDocument::contentsChange, this, &DocumentEditor::onContentsChange);
}

QString DocumentEditor::toWidgetText(std::string_view bytes) {
    const char16_t* table = unicodeOfByte().data();
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    // Runs between CRs convert without a test per byte; CR LF and a lone CR become "\n".
    while (p < end) {
        const auto* cr =
            static_cast<const unsigned char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
        const auto* runEnd = cr ? cr : end;
        for (; p < runEnd; ++p) *o++ = table[*p];
        if (!cr) break;
        *o++ = u'\n';
        p = cr + 1;
        if (p < end && *p == '\n') ++p;
    }
    out.truncate(static_cast<qsizetype>(o - reinterpret_cast<char16_t*>(out.data())));
    return out;
}

QString DocumentEditor::representable(const QString& text) {
    const auto& table = byteOfUnicode();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isLineBreakChar(c)) {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += u'\n';
        } else if (table[c.unicode()] >= 0) {
            out += c;
        } else {
            char32_t code = c.unicode();
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                code = QChar::surrogateToUcs4(c, text[++i]);
            out += QStringLiteral("&#%1;").arg(static_cast<qulonglong>(code));
        }
    }
    return out;
}

Pos DocumentEditor::documentPosition(int widgetPos) const {
    const int last = document()->characterCount() - 1;
    widgetPos = std::clamp(widgetPos, 0, std::max(last, 0));
    return static_cast<Pos>(widgetPos) + document()->findBlock(widgetPos).blockNumber();
}

int DocumentEditor::widgetPosition(Pos documentPos) const {
    documentPos = std::clamp<Pos>(documentPos, 0, mirror_.size());
    const QTextDocument* doc = document();
    // The last block whose document start is at or before documentPos.
    int lo = 0, hi = doc->blockCount() - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        const Pos start = static_cast<Pos>(doc->findBlockByNumber(mid).position()) + mid;
        if (start <= documentPos)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(lo);
    const Pos offset = documentPos - (static_cast<Pos>(block.position()) + lo);
    const int length = block.length() - 1;
    if (offset <= length) return block.position() + static_cast<int>(offset);
    return block.position() + length + 1;  // between CR and LF: the next line's start
}

std::string DocumentEditor::widgetRangeAsDocument(int from, int to) const {
    std::string out;
    if (to <= from) return out;
    QTextCursor c(document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    const QString text = c.selectedText();
    const auto& table = byteOfUnicode();
    out.reserve(static_cast<size_t>(text.size()) + 16);
    bool foreign = false;
    for (const QChar ch : text) {
        if (ch == QChar::ParagraphSeparator) {
            out += "\r\n";
            continue;
        }
        const int b = table[ch.unicode()];
        if (b < 0 || ch == QChar::LineSeparator) {
            out += kPlaceholder;
            foreign = true;
        } else {
            out += static_cast<char>(b);
        }
    }
    if (foreign && !fixPending_) {
        // Replacing text inside the change notification would nest edits; do it next.
        auto* self = const_cast<DocumentEditor*>(this);
        self->fixPending_ = true;
        QMetaObject::invokeMethod(
            self, [self] { self->replaceUnrepresentable(); }, Qt::QueuedConnection);
    }
    return out;
}

std::string DocumentEditor::textFromWidget() const {
    return widgetRangeAsDocument(0, std::max(document()->characterCount() - 1, 0));
}

void DocumentEditor::onContentsChange(int from, int removed, int added) {
    if (settingText_) return;
    const int last = std::max(document()->characterCount() - 1, 0);
    from = std::clamp(from, 0, last);
    const Pos start = documentPosition(from);
    if (start > mirror_.size()) {  // out of step: convert afresh
        std::string fresh = textFromWidget();
        noteReplaceAll(mirror_.release(), static_cast<Pos>(fresh.size()));
        mirror_.take(std::move(fresh));
        return;
    }
    // The removed widget characters in the mirror: a line break is two bytes there.
    const Pos size = mirror_.size();
    Pos end = start;
    for (int k = 0; k < removed && end < size; ++k)
        end += (mirror_.at(end) == '\r' && end + 1 < size && mirror_.at(end + 1) == '\n') ? 2 : 1;
    const int addedEnd = std::min(from + added, last);
    const std::string bytes = widgetRangeAsDocument(from, addedEnd);
    noteReplace(start, end - start, bytes);
    mirror_.replace(start, end - start, bytes);
}

void DocumentEditor::replaceUnrepresentable() {
    fixPending_ = false;
    // The references belong to the step that typed or pasted the characters.
    beginJoinedStep();
    QTextCursor c(document());
    c.joinPreviousEditBlock();
    for (QTextBlock b = document()->lastBlock(); b.isValid(); b = b.previous()) {
        const QString text = b.text();
        if (!hasUnrepresentable(text)) continue;
        // From the end of the block, so earlier positions stay valid.
        for (qsizetype i = text.size() - 1; i >= 0; --i) {
            qsizetype first = i;
            if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) first = i - 1;
            const QString piece = text.mid(first, i - first + 1);
            if (!hasUnrepresentable(piece)) continue;
            c.setPosition(b.position() + static_cast<int>(first));
            c.setPosition(b.position() + static_cast<int>(i + 1), QTextCursor::KeepAnchor);
            c.insertText(representable(piece));
            i = first;
        }
    }
    c.endEditBlock();
    endStep();
}

void DocumentEditor::setText(std::string_view text) {
    if (!HasOnlyCrLfBreaks(text)) {
        takeText(normalizeLineBreaks(text));
        return;
    }
    // The old text goes to the history as it is; the new one gets memory of its own (text
    // may be a view of the old).
    GapBuffer fresh;
    fresh.assign(text);
    noteReplaceAll(mirror_.release(), fresh.size());
    mirror_ = std::move(fresh);
    showMirror();
}

void DocumentEditor::takeText(std::string&& text) {
    std::string bytes = HasOnlyCrLfBreaks(text) ? std::move(text) : normalizeLineBreaks(text);
    noteReplaceAll(mirror_.release(), static_cast<Pos>(bytes.size()));
    mirror_.take(std::move(bytes));
    showMirror();
}

void DocumentEditor::showMirror() {
    // setPlainText of the whole text would hold its Unicode twice for a moment: the string
    // given and the document's own copy, made when the first line break is appended to it. A
    // large text goes in a piece at a time instead, after setPlainText of the first piece has
    // reset the widget; the document holds the same lines either way.
    constexpr size_t kPiece = 1u << 20;
    const std::string_view bytes = mirror_.flat();
    settingText_ = true;
    size_t cut = pieceEnd(bytes, 0, kPiece);
    setPlainText(toWidgetText(bytes.substr(0, cut)));
    if (cut < bytes.size()) {
        QTextDocument* doc = document();
        const bool undoable = doc->isUndoRedoEnabled();
        doc->setUndoRedoEnabled(false);
        QTextCursor end(doc);
        end.movePosition(QTextCursor::End);
        end.beginEditBlock();
        while (cut < bytes.size()) {
            const size_t next = pieceEnd(bytes, cut, kPiece);
            end.insertText(toWidgetText(bytes.substr(cut, next - cut)));
            cut = next;
        }
        end.endEditBlock();
        doc->setUndoRedoEnabled(undoable);
        doc->setModified(false);
    }
    settingText_ = false;
}

Pos DocumentEditor::selectionStart() const {
    return documentPosition(textCursor().selectionStart());
}

Pos DocumentEditor::selectionLength() const {
    const QTextCursor c = textCursor();
    return documentPosition(c.selectionEnd()) - documentPosition(c.selectionStart());
}

void DocumentEditor::setSelectionStart(Pos p) {
    QTextCursor c = textCursor();
    c.setPosition(widgetPosition(p));
    setTextCursor(c);
}

void DocumentEditor::setSelectionLength(Pos n) {
    const Pos start = selectionStart();
    const Pos length = mirror_.size();
    Pos end = start + n;
    if (end < 0 || end > length) end = length;
    QTextCursor c = textCursor();
    c.setPosition(widgetPosition(std::min(start, end)));
    c.setPosition(widgetPosition(std::max(start, end)), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void DocumentEditor::replaceSelection(std::string_view t) {
    QTextCursor c = textCursor();
    const Pos start = documentPosition(c.selectionStart());
    const Pos end = documentPosition(c.selectionEnd());
    const std::string bytes = HasOnlyCrLfBreaks(t) ? std::string(t) : normalizeLineBreaks(t);
    // The widget gets exactly these characters back, so the mirror is spliced directly.
    settingText_ = true;
    c.insertText(toWidgetText(bytes));
    settingText_ = false;
    noteReplace(start, end - start, bytes);
    mirror_.replace(start, end - start, bytes);
    setTextCursor(c);
}

bool DocumentEditor::isHistoryKey(const QKeyEvent* event) {
    const QKeyCombination key = event->keyCombination();
    return event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
           key == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
           key == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

bool DocumentEditor::event(QEvent* event) {
    // The widget claims its undo and redo keys before the window's shortcuts see them; they
    // belong to the window's "Отменить шаг" and "Повторить".
    if (event->type() == QEvent::ShortcutOverride && isHistoryKey(static_cast<QKeyEvent*>(event)))
        return QWidget::event(event);
    return QPlainTextEdit::event(event);
}

void DocumentEditor::keyPressEvent(QKeyEvent* event) {
    if (isHistoryKey(event)) {  // no window's action took it: the editor alone
        if (event->matches(QKeySequence::Undo))
            undoStep();
        else
            redoStep();
        return;
    }
    // Shift+Enter would put a line separator inside a line; the document knows only CR LF.
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && hasUnrepresentable(typed)) {
        insertPlainText(representable(typed));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DocumentEditor::inputMethodEvent(QInputMethodEvent* event) {
    if (!hasUnrepresentable(event->commitString())) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent changed(event->preeditString(), event->attributes());
    changed.setCommitString(representable(event->commitString()), event->replacementStart(),
                            event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&changed);
}

void DocumentEditor::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) return;
    const Step paste(*this);
    insertPlainText(representable(source->text()));
    ensureCursorVisible();
}

void DocumentEditor::dropEvent(QDropEvent* event) {
    // Text dragged within the editor is taken away and put in again: one step.
    const Step move(*this);
    QPlainTextEdit::dropEvent(event);
}

}  // namespace vantorel
