// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vantorel {

QString QtTranslationLocale() {
    // The first variable that is not empty decides. With LC_ALL=C.UTF-8 the loop ends and gives
    // "ru", even if LANG names a language; de_DE.UTF-8 gives "de_DE".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (value.isEmpty()) continue;
        if (value == u"C" || value == u"POSIX" || value.startsWith(u"C.")) break;
        return QLocale(value).name();
    }
    return QStringLiteral("ru");
}

bool InstallQtTranslations(QCoreApplication& app, const QString& locale) {
    // installTranslator() takes no ownership, so the application is the parent and keeps the
    // translator alive. A failed load deletes it at once.
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}

}  // namespace vantorel
