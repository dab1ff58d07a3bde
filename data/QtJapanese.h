// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own texts in Japanese: the file dialogs, print preview, standard buttons, context menus and
// calendars read as the rest of the program. The translations are Debian's qt6-translations-l10n.
class QCoreApplication;

namespace QtJapanese {
// Loads qtbase_ja into the application once; false when the translation is not installed (Qt's
// texts then stay English, nothing else changes).
bool install(QCoreApplication &app);
}
