// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Accounts: kinds by code range, the rules of a KouzaList row and registration from the name lists.
#include <QString>
#include <QStringList>

class TDtmMobu;
class Cursor;

namespace Kouza {
inline const QString Genkin = QStringLiteral("現金");
inline const QString DenshiMoney = QStringLiteral("電子マネー");
inline const QString GinkouKouza = QStringLiteral("銀行口座");
inline const QString CreditCard = QStringLiteral("クレジットカード");
inline const QString Loan = QStringLiteral("ローン");
inline const QString Kariirekin = QStringLiteral("借入金");
inline const QString Sisan = QStringLiteral("資産");
inline const QString Husai = QStringLiteral("負債");

// The six kinds in code order, as the kind column offers them.
QStringList kindNames();
// The kind of a code, or an empty text for codes outside 1000-6999.
QString kindOfCode(qint64 code);
// "資産" for true, "負債" for false.
QString sisanHusaiText(bool sisan);
// Only "資産" means an asset; every other text is a debt.
bool sisanHusaiFromText(const QString &text);

// Closing and payment days ("１日" ... "28日", "月末"), payment months and holiday rules.
QStringList dayChoices();
QStringList siharaigetuChoices();
QStringList kyuujituChoices();

// The credit-card attributes in the order they are checked, with their messages. Returns the
// message of the first blank one, or an empty text when the row may be posted.
QString creditCardProblem(const Cursor &kouza);

// The name lists the accounts are registered from.
enum class NameList { EleMoney, Bank, CreditCard, Loan };
struct NameListKind {
    QString kind;
    int baseCode;
    bool sisan;
};
NameListKind nameListKind(NameList list);

// Registers the checked names of one list (given in list order) as new accounts of its kind.
// A credit card stops at its first row: the rule's message is shown and the new row stays
// unposted in TableKouzaList for the user to complete. Returns the number of rows posted.
// Engine errors propagate after the registration has been rolled back.
int registerFromNameList(TDtmMobu &dm, NameList list, const QStringList &checkedNames);

// The withdrawal-account list: each account of kind "銀行口座" in code order as its code and name
// ("3010 A銀行"); the code is what the field takes (codeOfChoice).
QStringList hikiotosiKouzaCodes(TDtmMobu &dm);
QString codeOfChoice(const QString &choice);
// Asset or debt as an account of the kind usually is: cash, e-money and bank accounts are assets.
bool usualSisan(const QString &kind);

// Kind follows code (an asset or debt not yet chosen follows the kind), the credit-card check before post and the "資産"/"負債" texts.
void installKouzaRules(TDtmMobu &dm);
}
