// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Password protection of the money tables: which tables, the rules for the typed text, and the
// change itself. The password lives only in the engine's session; it is never stored or shown.
#include <QString>
#include <QStringList>

#include "engine/Database.h"

namespace PasswordTexts {
inline const QString OnlyAlphaNum = QStringLiteral("半角英数字だけが入力できます。");
inline const QString TooShort = QStringLiteral("文字数は４文字以上が必要です。");
inline const QString AskSet = QStringLiteral("パスワードを設定あるいは変更します。\r\n実行してよろしいですか？");
inline const QString AskDelete = QStringLiteral("パスワードを削除します。\r\n実行してよろしいですか？");
inline const QString EnterCurrent = QStringLiteral("現在のパスワードを入力してください。");
inline const QString Set = QStringLiteral("パスワードを設定しました。");
inline const QString Deleted = QStringLiteral("パスワードを削除しました。");
inline const QString Failed = QStringLiteral("パスワードが設定できませんでした。");
inline const QString StateOn = QStringLiteral("現在、パスワードが設定されています。");
inline const QString StateOff = QStringLiteral("現在、パスワードは設定されていません。");
// What the progress window says while the tables are rewritten.
inline const QString Setting = QStringLiteral("パスワードを設定しています...");
inline const QString Changing = QStringLiteral("パスワードを変更しています...");
inline const QString Removing = QStringLiteral("パスワードを削除しています...");
}

namespace PasswordRules {
constexpr int MinLength = 4;
constexpr int MaxLength = 15;

// The tables the password protects, in the order they are changed.
QStringList tables();
// Half-width letters and digits only.
bool isAllowedChar(QChar c);
bool isAllowedText(const QString &text);
// A password is set exactly when NyuuryokuData is encrypted.
bool isSet(Database &db);
// Encrypts the money tables with newPassword, or removes their encryption when it is empty; all of
// them or none (see Database::setTablesPassword). A text the rules refuse is refused here too.
// progress(done, total) follows the tables as they are rewritten.
void change(Database &db, const QString &newPassword, const Database::Progress &progress = {});
}
