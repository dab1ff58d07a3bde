// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtJapanese.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

// Installs Qt's Japanese translation, owned by the application. The static pointer is set only on
// success, so later calls return true at once, while a failed load is tried again on the next
// call.
bool QtJapanese::install(QCoreApplication &app)
{
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    auto *t = new QTranslator(&app);
    if (!t->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("qtbase_ja.qm not found: Qt's own texts stay English (install qt6-translations-l10n)");
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    installed = t;
    return true;
}
