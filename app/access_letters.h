// SPDX-License-Identifier: GPL-2.0-or-later
// Access letters (the underlined letter of a menu entry, reached with Alt or within the open
// menu) given to the menus as the shell builds them: the menu tables keep their captions.
#pragma once

#include <QList>
#include <QString>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace vantorel {

// Gives every entry of the menu (the bar or a menu) and of its submenus an access letter:
// in each menu the first letter of the caption that no entry before it has taken, else the
// first letter of a later word, else any letter; an "&" of the caption itself is doubled.
// Entries that already have one keep it.
void GiveAccessLetters(QWidget* menu);

// A caption without its access letter: "Сохранить &как..." is "Сохранить как...".
QString WithoutAccessLetter(const QString& text);

// The entry reached from the entries of a menu (or the bar) by following captions (UTF-8),
// their access letters not counted; nullptr when there is none.
QAction* FindMenuAction(const QList<QAction*>& entries, const std::vector<const char*>& path);

}  // namespace vantorel
