// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The torture run of the storage layer: a writer doing the program's own multi-file operations
// (bank-to-purse transfers typed, edited and deleted, plain bank and purse rows, the annual summary,
// index rebuilds, password changes) in a child process that is killed at random or at a named
// write, and the checks of the folder reopened as the program does.
#include <QSet>
#include <QString>
#include <QStringList>

class Database;

namespace Torture {

inline const QString Password = QStringLiteral("abcd1234");
constexpr int Year = 2026;
constexpr int Bank = 3010;    // the bank account a transfer is withdrawn from
constexpr int ToPurse = 299;  // expenditure tied to the purse 1010: its counter-entry lands in the cash ledger, and it is summed
constexpr int Purse = 1010;
constexpr int Plain = 110;    // a category tied to no account: its rows get no counter-entry

// A new household folder made by the creator, with the bank account and the transfer category.
void seed(const QString &folder);

// What the writer reported as committed before it died: lines "T <amount>", "S <fingerprint>",
// "P <0|1>", "R <table>" (a transfer, a summary, a password state, an index rebuild), "B"/"C" (a
// plain bank or purse row), "E <amount>" (a transfer's date changed), "d <amount>" before and
// "D <amount>" after a transfer is deleted.
struct Committed {
    QSet<qint64> transfers;
    QSet<qint64> deleting; // transfers whose delete began: present or absent
    QSet<QString> summaries; // fingerprints of summaries written
    int rebuilds = 0, passwordChanges = 0, plainRows = 0, edits = 0, deletes = 0;
    bool sawOutput = false;
    void read(const QByteArray &writerOutput);
};

// The writer: opens the folder as the program does and runs random operations until killed,
// printing a line after each commit. Returns only on an error (non-zero). With killAt it types,
// edits and deletes ledger rows only and kills itself at a named write: "row:<n>" (the n-th ledger
// row inserted), "zandaka:<n>" (the n-th stored balance changed), "commit:<n>" (inside the n-th
// commit, before it is durable).
int runWriter(const QString &folder, quint32 seed, const QString &killAt = {});

// Reopens the folder as the program does and returns every broken invariant (empty: all hold):
// every table whole with its indexes, every transfer whole (both halves, one date) and every
// committed one there, the money tables under one password, the summary one run's, every stored
// running balance the walk's from its year's opening balance, nothing left beside the tables.
// Also runs the summary once more, as the next start would. A summary the killed writer committed
// but could not report is added to `committed`, so that later checks still know it.
QStringList check(const QString &folder, Committed &committed);

// The fingerprint of the stored summary of the year ("" when it has no rows).
QString summaryFingerprint(Database &db);

} // namespace Torture
