// SPDX-License-Identifier: GPL-2.0-or-later
// Qt's own texts (the buttons and labels of the file, colour and message dialogs) in the
// user's language, and in Russian when no language is set, since the program speaks Russian.
#pragma once

#include <QString>

class QCoreApplication;

namespace vantorel {

// The locale name whose translations are loaded: the locale of the environment (LC_ALL,
// LC_MESSAGES, LANG), or "ru" when it names none ("", "C", "POSIX").
QString QtTranslationLocale();

// Loads Qt's translations (qtbase_*.qm from Qt's translations folder) for locale and installs
// them into app. False when none could be loaded.
bool InstallQtTranslations(QCoreApplication& app, const QString& locale = QtTranslationLocale());

}  // namespace vantorel
