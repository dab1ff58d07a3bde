// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppStyle.h"
#include "data/QtJapanese.h"
#include <QApplication>
#include <QFont>
#include <QStyleFactory>

void AppStyle::apply(QApplication &app)
{
    if (QStyle *s = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(s);
    // The proportional Japanese Gothic renders the same on every machine it is installed on.
    QFont f(QString::fromLatin1(UiFontFamily), 10);
    f.setStyleHint(QFont::SansSerif);
    app.setFont(f);
    QtJapanese::install(app);
}
