// SPDX-License-Identifier: GPL-2.0-or-later
// One edit of the kind the user makes through the widget, chosen by rng: a short span removed,
// typed over or broken by a new line, or the widget's own undo or redo (which keeps no history
// and must change nothing).
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <iterator>
#include <random>

namespace vantorel::test {

inline void RandomWidgetEdit(QPlainTextEdit& e, std::mt19937& rng) {
    const QString pieces[] = {QStringLiteral("x"), QStringLiteral("\n"), QString::fromUtf8("Жж\nщ"),
                              QStringLiteral("\n\n"), QString()};
    const int count = e.document()->characterCount() - 1;
    std::uniform_int_distribution<int> pos(0, count);
    int a = pos(rng), b = pos(rng);
    if (a > b) std::swap(a, b);
    if (b - a > 12) b = a + static_cast<int>(rng() % 12);
    QTextCursor c(e.document());
    c.setPosition(a);
    c.setPosition(b, QTextCursor::KeepAnchor);
    switch (rng() % 6) {
        case 0:
            c.removeSelectedText();
            break;
        case 1:
            c.insertBlock();
            break;
        case 2:
            e.undo();
            break;
        case 3:
            e.redo();
            break;
        default:
            c.insertText(pieces[rng() % std::size(pieces)]);
            break;
    }
}

}  // namespace vantorel::test
