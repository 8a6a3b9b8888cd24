// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/access_letters.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QWidget>

namespace vantorel {
namespace {

// Where the access letter of an entry already stands, or -1.
qsizetype markedLetter(const QString& text) {
    // Stops one short of the end, so a lone trailing "&" marks nothing.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] != u'&') return i + 1;
        // Steps over both halves of "&&": in "&&&x" the scan resumes at index 2 and returns 3.
        ++i;
    }
    return -1;
}

// The position of the letter to mark: a word's first letter not yet taken, else any letter.
qsizetype freeLetter(const QString& caption, const QSet<QChar>& taken) {
    const auto free = [&](qsizetype i) {
        return caption[i].isLetterOrNumber() && !taken.contains(caption[i].toLower());
    };
    for (qsizetype i = 0; i < caption.size(); ++i)
        if ((i == 0 || !caption[i - 1].isLetterOrNumber()) && free(i)) return i;
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (free(i)) return i;
    return -1;
}

}  // namespace

QString WithoutAccessLetter(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The character after "&" is copied unexamined, so "&&" leaves one "&"; a trailing "&"
        // stays.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

void GiveAccessLetters(QWidget* menu) {
    QSet<QChar> taken;
    const QList<QAction*> actions = menu->actions();
    // Letters already marked are collected first, so an earlier entry cannot take one that a later
    // entry holds.
    for (QAction* a : actions) {
        const qsizetype marked = markedLetter(a->text());
        if (marked >= 0) taken.insert(a->text()[marked].toLower());
    }
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        // Each submenu starts its own set of taken letters; running before the visibility test,
        // this also reaches submenus of hidden entries.
        if (a->menu()) GiveAccessLetters(a->menu());
        if (!a->isVisible() || markedLetter(a->text()) >= 0) continue;
        QString caption = a->text();
        caption.replace(u'&', QStringLiteral("&&"));
        const qsizetype at = freeLetter(caption, taken);
        if (at < 0) {
            a->setText(caption);
            continue;
        }
        // Kept in lower case, as freeLetter compares: after "&Open", "Options" becomes "O&ptions".
        taken.insert(caption[at].toLower());
        caption.insert(at, u'&');
        a->setText(caption);
    }
}

QAction* FindMenuAction(const QList<QAction*>& entries, const std::vector<const char*>& path) {
    QList<QAction*> level = entries;
    QAction* found = nullptr;
    for (const char* caption : path) {
        found = nullptr;
        // No break on a match, so among equal captions the last one wins.
        for (QAction* a : level)
            if (WithoutAccessLetter(a->text()) == QString::fromUtf8(caption)) found = a;
        if (!found) return nullptr;
        // An entry without a submenu leaves an empty level, so any further caption in the path
        // yields nullptr.
        level = found->menu() ? found->menu()->actions() : QList<QAction*>{};
    }
    return found;
}

}  // namespace vantorel
