// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/regex_scan.h"

#include <QElapsedTimer>
#include <algorithm>

#include "app/document_editor.h"

namespace vantorel {
namespace {

// What a piece reads before its start, for look-behind and for "^" and "\b" at its start.
constexpr Pos kContextBytes = 256;
constexpr Pos kLargestPiece = 4 * 1024 * 1024;
constexpr Pos kSmallestPiece = 4 * 1024;

// A place to cut the document at: never between the CR and the LF of a line break.
Pos cutAt(const Editor& e, Pos p) {
    if (p > 0 && p < e.textLength() && e.charAt(p - 1) == '\r' && e.charAt(p) == '\n') ++p;
    return p;
}

}  // namespace

ShownText ShownText::Of(std::string_view bytes) {
    ShownText s;
    s.text = DocumentEditor::toWidgetText(bytes);
    for (qsizetype i = 0; i < s.text.size(); ++i)
        if (s.text[i] == u'\n') s.breaks.push_back(i);
    return s;
}

Pos ShownText::offsetOf(qsizetype i) const {
    const auto before = std::lower_bound(breaks.begin(), breaks.end(), i) - breaks.begin();
    return static_cast<Pos>(i) + static_cast<Pos>(before);
}

RegexScan::RegexScan(const Editor& editor, QRegularExpression expression, Pos from, Pos to)
    : editor_(editor),
      expression_(std::move(expression)),
      position_(std::max<Pos>(from, 0)),
      to_(std::min(to, editor.textLength())),
      atEnd_(to_ == editor.textLength()) {
    expression_.optimize();
    // A range that runs to the document's end holds the place at the end too ("$", "\\z").
    done_ = position_ > to_ || (position_ == to_ && !atEnd_) || !expression_.isValid();
}

bool RegexScan::step(std::chrono::milliseconds budget, const Visit& visit) {
    QElapsedTimer clock;
    clock.start();
    const Pos size = editor_.textLength();
    while (!done_ && clock.elapsed() < budget.count()) {
        QElapsedTimer pieceClock;
        pieceClock.start();
        const Pos start = cutAt(editor_, position_);
        const Pos end = cutAt(editor_, std::min(to_, start + piece_));
        const Pos context = cutAt(editor_, std::max<Pos>(0, start - kContextBytes));
        Pos subjectEnd = end;
        ShownText shown = ShownText::Of(editor_.textRange(context, subjectEnd - context));
        // Where the piece's own text begins and ends in the subject.
        const qsizetype first =
            DocumentEditor::toWidgetText(editor_.textRange(context, start - context)).size();
        qsizetype last = shown.text.size();
        // The last place a match of this piece may start: its end only at the document's end.
        const qsizetype lastStart = atEnd_ && end >= size ? last : last - 1;
        qsizetype offset = first;
        Pos next = end;  // where the next piece begins
        while (offset <= last) {
            const bool whole = subjectEnd >= size;
            const QRegularExpressionMatch m =
                expression_.match(shown.text, offset,
                                  whole ? QRegularExpression::NormalMatch
                                        : QRegularExpression::PartialPreferFirstMatch);
            if (m.hasPartialMatch()) {
                // A possible match runs to the end of what was read. One that begins in the
                // next piece is that piece's; one that begins here is read on for, from its
                // start, the reading doubled each time it still runs to the end.
                if (m.capturedStart() >= last) break;
                offset = m.capturedStart();
                const Pos from = context + shown.offsetOf(offset);
                subjectEnd = cutAt(
                    editor_, std::min(size, subjectEnd + std::max(piece_, subjectEnd - from)));
                shown = ShownText::Of(editor_.textRange(context, subjectEnd - context));
                continue;
            }
            if (!m.hasMatch() || m.capturedStart() > lastStart) break;
            const Pos matchStart = context + shown.offsetOf(m.capturedStart());
            if (matchStart > to_ || (matchStart == to_ && !atEnd_)) {
                next = to_;
                break;
            }
            const Pos matchEnd = context + shown.offsetOf(m.capturedEnd());
            if (!visit(m, matchStart, matchEnd - matchStart)) {
                done_ = true;
                return true;
            }
            offset = m.capturedEnd() + (m.capturedLength() == 0 ? 1 : 0);
            if (offset > lastStart) {
                next = std::max(end, context + shown.offsetOf(offset));
                break;
            }
        }
        position_ = std::max(next, start + 1);
        if (position_ >= to_) done_ = true;
        // Pieces of about a few milliseconds each.
        const qint64 took = pieceClock.elapsed();
        if (took < 2)
            piece_ = std::min(kLargestPiece, piece_ * 2);
        else if (took > 8)
            piece_ = std::max(kSmallestPiece, piece_ / 2);
    }
    return done_;
}

QString ExpandReplacement(const QString& replacement, const QRegularExpressionMatch& match) {
    QString out;
    out.reserve(replacement.size());
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c != u'\\' || i + 1 == replacement.size()) {
            out += c;
            continue;
        }
        const QChar n = replacement[++i];
        if (n.isDigit() && n.unicode() < 128)
            out += match.captured(n.unicode() - u'0');
        else if (n == u'n')
            out += u'\n';
        else if (n == u't')
            out += u'\t';
        else
            out += n;
    }
    return out;
}

}  // namespace vantorel
