#pragma once
// The torture run of the storage layer: a writer doing the program's own multi-file operations
// (bank-to-purse transfers, the annual summary, index rebuilds, password changes) in a child
// process that is killed at random, and the checks of the folder reopened as the program does.
#include <QSet>
#include <QString>
#include <QStringList>

class Database;

namespace Torture {

inline const QString Password = QStringLiteral("abcd1234");
constexpr int Year = 2026;
constexpr int Bank = 3010;    // the bank account a transfer is withdrawn from
constexpr int ToPurse = 299;  // expenditure tied to the purse 1010: its counter-entry lands in the cash ledger, and it is summed

// A new household folder made by the creator, with the bank account and the transfer category.
void seed(const QString &folder);

// What the writer reported as committed before it died: lines "T <amount>", "S <fingerprint>",
// "P <0|1>", "R <table>" (a transfer, a summary, a password state, an index rebuild).
struct Committed {
    QSet<qint64> transfers;
    QSet<QString> summaries; // fingerprints of summaries written
    int rebuilds = 0, passwordChanges = 0;
    bool sawOutput = false;
    void read(const QByteArray &writerOutput);
};

// The writer: opens the folder as the program does and runs random operations until killed,
// printing a line after each commit. Returns only on an error (non-zero).
int runWriter(const QString &folder, quint32 seed);

// Reopens the folder as the program does and returns every broken invariant (empty: all hold).
// Also runs the summary once more, as the next start would. A summary the killed writer committed
// but could not report is added to `committed`, so that later checks still know it.
QStringList check(const QString &folder, Committed &committed);

// The fingerprint of the stored summary of the year ("" when it has no rows).
QString summaryFingerprint(Database &db);

} // namespace Torture
