// SPDX-License-Identifier: GPL-2.0-or-later
// A regular expression run over the document a piece at a time, so that no piece holds the
// window long: the expression sees the text as the editor shows it (Unicode, one "\n" per
// line break); the matches come back as document positions.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <chrono>
#include <functional>
#include <vector>

#include "core/editor.h"
#include "core/text.h"

namespace vantorel {

// The scan of [from, to) of an editor's document: every match that starts there, in order,
// not overlapping. A match may run past to, and past the end of a piece: a piece that ends
// inside a possible match is read on until the match is whole.
class RegexScan {
public:
    // A match: its document start and length, and the match itself (for its groups).
    using Visit = std::function<bool(const QRegularExpressionMatch& match, Pos start, Pos length)>;

    RegexScan(const Editor& editor, QRegularExpression expression, Pos from, Pos to);

    // Looks on until the budget is spent or the range is done, handing each match to visit;
    // visit returns false to stop. Returns true when the scan is over (the range done or
    // visit stopped it).
    bool step(std::chrono::milliseconds budget, const Visit& visit);

private:
    const Editor& editor_;
    QRegularExpression expression_;
    Pos position_, to_;
    bool atEnd_;             // the range runs to the document's end
    Pos piece_ = 64 * 1024;  // bytes read at a time; grows while pieces go quickly
    bool done_ = false;
};

// The Unicode the editor shows for document bytes, with the document offset of each of its
// positions: a line break is one "\n" there and two bytes in the document.
struct ShownText {
    QString text;
    std::vector<qsizetype> breaks;  // the positions of text's "\n" standing for CR LF

    static ShownText Of(std::string_view bytes);
    // The document offset (from the start of the bytes) of position i of text.
    Pos offsetOf(qsizetype i) const;
};

// The replacement for a match: "\0" to "\9" are its groups, "\\" a backslash, "\n" a line
// break, "\t" a tab; anything else is itself.
QString ExpandReplacement(const QString& replacement, const QRegularExpressionMatch& match);

}  // namespace vantorel
