// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name lists shipped next to the program, offered for registering accounts and shops.
// The main window reads them each time the settings page is opened; the settings tabs take them
// from TFormMobuly::nameLists().
#include <QByteArray>
#include <QStringList>

struct NameLists {
    QStringList eleMoney;   // "EleMoneyList.ini"
    QStringList bank;       // "BankList.ini"
    QStringList creditCard; // "CreditCardList.ini"
    QStringList loan;       // "LoanList.ini"
    QStringList omise;      // "OmiseList.ini"

    // The five files in reading order.
    static QStringList fileNames();
    QStringList *list(int i);

    // One name per line, each trimmed; reading stops at the first empty line. UTF-8, or Shift_JIS
    // for files written by Windows editors.
    // A file in neither encoding gives no names; lines with control characters are left out and a
    // list longer than MaxNames is cut; problem (when given) then says so, naming the file.
    static QStringList parse(const QByteArray &bytes, const QString &file = {}, QString *problem = nullptr);
    // False when the file is missing or unreadable.
    static bool read(const QString &path, QStringList *names, QString *problem = nullptr);
    // More names than any household registers; a longer file is cut here.
    static constexpr int MaxNames = 1000;

    // Account and shop names are stored in fields of 20 characters.
    static constexpr int MaxNameLength = 20;
    // Cuts longer names to that size; returns the names as they were in the file, for the message.
    static QStringList cutToFieldSize(QStringList &names);
    // What the user is told about the names cut in one file.
    static QString cutMessage(const QString &file, const QStringList &longNames);
};
