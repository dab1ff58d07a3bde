// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasswordRules.h"
#include "data/Tables.h"
#include "engine/Database.h"

// Checks a typed password against the length and character limits, then has the engine apply it to
// the money tables. The change goes ahead only when isAllowedText, which tests each character with
// isAllowedChar, accepts the text.
QStringList PasswordRules::tables() { return Tables::moneyTables(); }

bool PasswordRules::isAllowedChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

bool PasswordRules::isAllowedText(const QString &text)
{
    if (text.size() > MaxLength)
        return false;
    for (const QChar c : text)
        if (!isAllowedChar(c))
            return false;
    return true;
}

bool PasswordRules::isSet(Database &db) { return db.isEncrypted(QStringLiteral("NyuuryokuData")); }

void PasswordRules::change(Database &db, const QString &newPassword, const Database::Progress &progress)
{
    // An empty text skips the minimum length because it means removal: "abc" throws, "abcd" and ""
    // pass.
    if (!isAllowedText(newPassword) || (!newPassword.isEmpty() && newPassword.size() < MinLength))
        throw EngineError(PasswordTexts::OnlyAlphaNum);
    db.setTablesPassword(tables(), newPassword, progress);
}
