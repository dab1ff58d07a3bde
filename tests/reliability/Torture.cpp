// SPDX-License-Identifier: GPL-3.0-or-later
#include "Torture.h"
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "engine/Database.h"
#include "engine/FolderCheck.h"
#include "ledger/LedgerRules.h"
#include "ledger/LedgerWalk.h"
#include "data/FiscalYear.h"
#include "reindex/Reindex.h"
#include "summary/DtmShuukei.h"
#include "tools/PasswordRules.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <sqlcipher/sqlite3.h>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace Torture {

// Builds the starting folder for a run: a data folder created as of 1 March of Year, one bank
// account 3010, and item 299, whose counter-account is the purse 1010. Tables are registered
// before the open. Money is stored in units of 1/10000 yen, so the opening balance 100000000000 is
// 10,000,000 yen.
void seed(const QString &folder)
{
    DataFolder::create(folder, QDate(Year, 3, 1));
    Database db;
    db.registerTables(Tables::all());
    db.open(folder);
    db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (3010, '銀行口座', 1, 'A銀行')"));
    db.exec(QStringLiteral("INSERT INTO HimokuList (HimokuCode, Himokumei, HimokuZokusei, TaiouKouzaCode) VALUES (299, '現金引出し', '支出－', 1010)"));
    db.exec(QStringLiteral("INSERT INTO ZandakaList (KouzaCode, KaikeiNendo, KishuZandaka) VALUES (3010, :y, 100000000000)"), {{QStringLiteral("y"), Year}});
    db.close();
}

// Parses the lines a writer printed through say(): one kind letter, a space, a value. "T 12" adds
// 12 to the transfers. Results accumulate, so calling it again with more output extends the same
// record.
void Committed::read(const QByteArray &out)
{
    for (const QByteArray &line : out.split('\n')) {
        // Drops anything not shaped as letter, space, value. The "ready 1" line falls out here
        // because its second character is 'e', so sawOutput turns true only once an operation has
        // been reported. An "S" line with an empty fingerprint is two characters long and is
        // skipped too.
        if (line.size() < 3 || line[1] != ' ')
            continue;
        sawOutput = true;
        const QByteArray v = line.mid(2).trimmed();
        if (line[0] == 'T')
            transfers.insert(v.toLongLong());
        else if (line[0] == 'd')
            deleting.insert(v.toLongLong());
        else if (line[0] == 'D') {
            // A finished delete takes the amount out of the committed transfers, while its earlier
            // 'd' entry stays in deleting.
            transfers.remove(v.toLongLong());
            ++deletes;
        } else if (line[0] == 'E')
            ++edits;
        else if (line[0] == 'B' || line[0] == 'C')
            ++plainRows;
        else if (line[0] == 'S')
            summaries.insert(QString::fromLatin1(v));
        else if (line[0] == 'R')
            ++rebuilds;
        else if (line[0] == 'P')
            ++passwordChanges;
    }
}

// Reduces the stored yearly summary to one MD5 hex string, so two runs can be compared by
// equality. RecordID only settles the order and is not hashed, so a rerun that gives its rows new
// ids but the same contents keeps the same fingerprint. No rows for Year gives an empty string.
QString summaryFingerprint(Database &db)
{
    QStringList cols{QStringLiteral("Block"), QStringLiteral("HimokuCode"), QStringLiteral("Himokumei")};
    for (int i = 1; i <= 12; ++i)
        cols << QStringLiteral("K%1Jisseki").arg(i);
    cols << QStringLiteral("NenkanJissekiGoukei");
    const QStringList rows = queryRows(db, QStringLiteral("SELECT %1 FROM NenkanShuukeihyou WHERE Nendo = %2 ORDER BY Block, HimokuCode, RecordID")
                                               .arg(cols.join(QStringLiteral(", ")))
                                               .arg(Year));
    if (rows.isEmpty())
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(rows.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Md5).toHex());
}

namespace {
void say(const char *kind, const QString &value)
{
    // The flush has to follow each line: a SIGKILL discards whatever stdio still buffers, and the
    // reader would then miss operations that had already been completed.
    std::printf("%s %s\n", kind, value.toUtf8().constData());
    std::fflush(stdout);
}

// Answers the password prompt as a user who knows it.
class Knows : public RecordingMessages {
public:
    std::optional<QString> password(const QString &) override { return Password; }
};

// Puts both ledgers on the test accounts for Year. refilter works for the account current at that
// moment, so CurKouzaCode is set before each call; the bank comes second and stays the current
// account. The writer repeats this after each closeAll/openAll pair.
void chooseBank(TDtmMobu &dm, LedgerRules &rules)
{
    const auto d = FiscalYear::days(Year, 12);
    dm.CurNendo = Year;
    dm.CurNendoKaisibi = d->first;
    dm.CurNendoShuuryoubi = d->second;
    dm.CurKouzaCode = Purse;
    rules.refilter(LedgerKind::Genkin);
    dm.CurKouzaCode = Bank;
    rules.refilter(LedgerKind::Bank);
}

// The kill at a named write: step('<kind>') counts the writes of a kind (temporary triggers call
// it) and the commit hook counts commits.
QString g_killKind;
// Counted from 1. Counters are raised before the comparison, so 0 never matches and no kill
// happens.
int g_killAt = 0;
QHash<QString, int> g_seen;
// SIGKILL cannot be caught: no destructor, rollback or flush runs, and the files stay just as they
// were at that instant.
void die() { ::kill(::getpid(), SIGKILL); }
// Runs inside the statement whose trigger called it, so a kill here strikes while that write is
// still unfinished. Only the armed kind is counted, because the comparison of kinds comes first
// and short-circuits the increment.
void stepFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QString kind = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    if (kind == g_killKind && ++g_seen[kind] == g_killAt)
        die();
    sqlite3_result_null(ctx);
}
// SQLite calls this just before a commit completes, so a kill here leaves the transaction
// uncommitted. Returning 0 lets the commit go ahead; any other value would turn it into a
// rollback.
int onCommit(void *)
{
    if (g_killKind == QLatin1String("commit") && ++g_seen[g_killKind] == g_killAt)
        die();
    return 0;
}
// Takes "kind:count". "row:3" dies at the third inserted ledger row, "zandaka:2" at the second
// changed balance, "commit:1" at the first commit. A missing or non-numeric count becomes 0 and
// disarms the kill.
void armKill(Database &db, const QString &killAt)
{
    g_killKind = killAt.section(QLatin1Char(':'), 0, 0);
    g_killAt = killAt.section(QLatin1Char(':'), 1, 1).toInt();
    sqlite3 *h = db.handle();
    sqlite3_create_function(h, "step", 1, SQLITE_UTF8, nullptr, &stepFunction, nullptr, nullptr);
    for (const QString &table : {QStringLiteral("NyuuryokuDataBank"), QStringLiteral("NyuuryokuData")}) {
        // Each table is addressed as schema.table with the same name for both. The triggers are
        // TEMP, so they belong to this connection and leave nothing in the folder's files.
        db.exec(QStringLiteral("CREATE TEMP TRIGGER KillRow%1 AFTER INSERT ON %1.%1 BEGIN SELECT step('row'); END").arg(table));
        // IS NOT also compares NULL properly: NULL to 100 counts as a change, 100 to 100 does not,
        // even though the UPDATE names the column.
        db.exec(QStringLiteral("CREATE TEMP TRIGGER KillZandaka%1 AFTER UPDATE OF Zandaka ON %1.%1 "
                               "WHEN OLD.Zandaka IS NOT NEW.Zandaka BEGIN SELECT step('zandaka'); END")
                    .arg(table));
    }
    // Installed last, so commits made while setting up the triggers are not counted.
    sqlite3_commit_hook(h, &onCommit, nullptr);
}

// Days stop at 28 so that each month yields a valid date.
QDate randomDay(QRandomGenerator &rng) { return QDate(Year, 1 + int(rng.bounded(12)), 1 + int(rng.bounded(28))); }

// A transfer row of the bank ledger at random, made current; its amount in yen (0: none found).
qint64 pickTransfer(Cursor &c, QRandomGenerator &rng)
{
    const int n = c.recordCount();
    // Up to eight random probes instead of a search, so 0 can come back even when transfers exist.
    // On success the cursor stays on the row found, and the callers edit or delete that current
    // row.
    for (int tries = 0; n > 0 && tries < 8; ++tries) {
        c.moveTo(int(rng.bounded(quint32(n))));
        if (c.asInt(QStringLiteral("HimokuCode")) == ToPurse)
            return c.asMoney(QStringLiteral("Hikidasi")).raw() / Money::Scale;
    }
    return 0;
}
} // namespace

// Performs random operations until the process is killed; the only return is 3, when the folder
// does not start. Each operation is reported after it has finished, so check() can hold the folder
// to what was printed.
int runWriter(const QString &folder, quint32 seed, const QString &killAt)
{
    Knows msgs;
    TDtmMobu dm(msgs);
    if (dm.start({QStringLiteral("Mobuly"), folder}) != TDtmMobu::StartResult::Ok)
        return 3;
    TDtmShuukei shuukei(dm);
    shuukei.start();
    LedgerRules &rules = LedgerRules::install(dm);
    rules.setMainWindowExists(true);
    chooseBank(dm, rules);
    Database &db = dm.DatabaseMobu;
    // The amount doubles as the transfer's identity, so numbering continues above the largest one
    // stored: a maximum of 12340000 gives 1234, and the next transfer is 1235 yen. Without
    // transfers the maximum is NULL, which converts to 0, and the first is 1.
    qint64 amount = db.select(QStringLiteral("SELECT max(Hikidasi) FROM NyuuryokuDataBank WHERE HimokuCode = 299")).value(0, 0).toLongLong() / 10000;
    QRandomGenerator rng(seed);
    const bool rowsOnly = !killAt.isEmpty();
    if (rowsOnly)
        armKill(db, killAt);
    say("ready", QStringLiteral("1"));
    for (;;) {
        // Out of 100: 35 transfers, 14 plain rows, 6 date edits, 4 deletes, 18 summaries, 16
        // rebuilds, 7 password changes. With a kill armed the draw stops at 58, leaving just the
        // operations on ledger rows.
        const int op = int(rng.bounded(rowsOnly ? 59 : 100));
        Cursor &bank = *dm.TableDataBank;
        if (op < 35) {
            // A withdrawal typed into the bank ledger; its purse counter-entry is written with it.
            ++amount;
            bank.append();
            bank.setDate(QStringLiteral("Hizuke"), randomDay(rng));
            bank.setInt(QStringLiteral("HimokuCode"), ToPurse);
            bank.setMoney(QStringLiteral("Hikidasi"), Money::yen(amount));
            bank.checkBrowseMode();
            // Printed only after the write. A kill in between leaves a transfer that is stored but
            // unreported, which check() accepts as long as both halves are there.
            say("T", QString::number(amount));
        } else if (op < 49) {
            // A row of no counter-entry, on the bank or in the purse.
            const bool inBank = op < 42;
            Cursor &c = inBank ? bank : *dm.TableDataGenkin;
            c.append();
            c.setDate(QStringLiteral("Hizuke"), randomDay(rng));
            c.setInt(QStringLiteral("HimokuCode"), Plain);
            c.setInt(QStringLiteral("KouzaCode"), inBank ? Bank : Purse);
            c.setMoney(inBank ? QStringLiteral("Hikidasi") : QStringLiteral("Sishutu"), Money::yen(1 + rng.bounded(5000)));
            c.checkBrowseMode();
            say(inBank ? "B" : "C", QStringLiteral("1"));
        } else if (op < 55) {
            // A transfer's date changed: its counter-entry follows.
            if (const qint64 a = pickTransfer(bank, rng)) {
                bank.setDate(QStringLiteral("Hizuke"), randomDay(rng));
                bank.post();
                say("E", QString::number(a));
            }
        } else if (op < 59) {
            if (const qint64 a = pickTransfer(bank, rng)) {
                // The intention is announced before the delete. If the kill falls between the
                // delete and the 'D' line, the transfer is gone though still listed as committed,
                // and this entry is what excuses it.
                say("d", QString::number(a));
                bank.deleteRecord();
                say("D", QString::number(a));
            }
        } else if (op < 77) {
            shuukei.NenkanShuukeiExec(Year);
            say("S", summaryFingerprint(db));
        } else if (op < 93) {
            const auto &steps = Reindex::tableSteps();
            const Reindex::TableStep &step = steps.at(int(rng.bounded(quint32(steps.size()))));
            // The rebuild works on closed tables; reopening is followed by chooseBank to restore
            // the account selection and filters.
            dm.closeAll();
            Reindex::rebuildTable(db, step);
            dm.openAll();
            chooseBank(dm, rules);
            say("R", step.table);
        } else {
            // Toggles: a set password is replaced by an empty one, otherwise Password is set. The
            // state is read before the change, so the report below prints the opposite of it, 1
            // meaning a password is now set.
            const bool set = PasswordRules::isSet(db);
            dm.closeAll();
            PasswordRules::change(db, set ? QString() : Password);
            dm.openAll();
            chooseBank(dm, rules);
            say("P", set ? QStringLiteral("0") : QStringLiteral("1"));
        }
    }
}

namespace {
// Every stored running balance against the walk from its fiscal year's opening balance.
QStringList wrongBalances(Database &db)
{
    QStringList problems;
    const QueryResult years = db.select(QStringLiteral("SELECT KaikeiNendo, NendoKaisibi, NendoShuuryoubi FROM NendoList ORDER BY KaikeiNendo"));
    struct Ledger {
        QString table, plus, minus;
        int from, to;
    };
    // Accounts 1000 to 2999 live in the purse table and 3000 to 3999 in the bank table, each with
    // its own column names for money in and money out.
    for (const Ledger &l : {Ledger{QStringLiteral("NyuuryokuData"), QStringLiteral("Shuunyuu"), QStringLiteral("Sishutu"), 1000, 2999},
                            Ledger{QStringLiteral("NyuuryokuDataBank"), QStringLiteral("Azukeire"), QStringLiteral("Hikidasi"), 3000, 3999}}) {
        for (int y = 0; y < years.size(); ++y) {
            const Params days{{QStringLiteral("a"), years.value(y, QStringLiteral("NendoKaisibi"))},
                              {QStringLiteral("b"), years.value(y, QStringLiteral("NendoShuuryoubi"))},
                              {QStringLiteral("f"), l.from}, {QStringLiteral("t"), l.to}};
            // Sorting by account first keeps each account's rows together for the grouping below;
            // date and then RecordID give the order in which the balance runs.
            const QueryResult rows = db.select(QStringLiteral("SELECT RecordID, KouzaCode, %2 AS Plus, %3 AS Minus, Zandaka FROM %1 "
                                                              "WHERE Hizuke BETWEEN :a AND :b AND KouzaCode BETWEEN :f AND :t "
                                                              "ORDER BY KouzaCode, Hizuke, RecordID")
                                                   .arg(l.table, l.plus, l.minus),
                                               days);
            // The inner loop advances i, one account per pass. Accounts 3010, 3010, 3011 give a
            // walk of two rows and then one of one. The first row always matches its own account,
            // so each pass makes progress.
            for (int i = 0; i < rows.size();) {
                const qint64 kouza = rows.toInt(i, QStringLiteral("KouzaCode"));
                QList<LedgerWalk::BalanceRow> walk;
                for (; i < rows.size() && rows.toInt(i, QStringLiteral("KouzaCode")) == kouza; ++i)
                    walk.append({rows.toInt(i, QStringLiteral("RecordID")), LedgerWalk::moneyOf(rows.value(i, QStringLiteral("Plus"))),
                                 LedgerWalk::moneyOf(rows.value(i, QStringLiteral("Minus"))), rows.value(i, QStringLiteral("Zandaka"))});
                const QueryResult open = db.select(QStringLiteral("SELECT KishuZandaka FROM ZandakaList WHERE KouzaCode = :k AND KaikeiNendo = :y"),
                                                   {{QStringLiteral("k"), kouza}, {QStringLiteral("y"), years.value(y, QStringLiteral("KaikeiNendo"))}});
                // An account without an opening entry for the year starts from zero.
                const Money opening = open.isEmpty() ? Money() : open.toMoney(0, QStringLiteral("KishuZandaka"));
                const auto wrong = LedgerWalk::wrongBalances(opening, walk);
                if (!wrong.isEmpty())
                    problems << QStringLiteral("wrong balance: %1 of %2 rows of account %3 in year %4 (first: RecordID %5)")
                                    .arg(wrong.size())
                                    .arg(walk.size())
                                    .arg(kouza)
                                    .arg(years.toInt(y, QStringLiteral("KaikeiNendo")))
                                    .arg(wrong.first().first);
            }
        }
    }
    return problems;
}
} // namespace

// Reopens the folder after a kill and returns one line per broken rule; an empty list means that
// all held. committed is also written to: a summary proven complete is added to it for later
// calls.
QStringList check(const QString &folder, Committed &committed)
{
    QStringList problems;
    Knows msgs;
    TDtmMobu dm(msgs);
    if (dm.start({QStringLiteral("Mobuly"), folder}) != TDtmMobu::StartResult::Ok)
        return {QStringLiteral("the folder does not reopen: %1").arg(msgs.texts().join(QStringLiteral(" / ")))};
    // The start rolls back every journal a killed writer left, encrypted tables' too.
    for (const QString &j : FolderCheck::journals(folder))
        problems << QStringLiteral("journal left after the start: %1").arg(QFileInfo(j).fileName());
    Database &db = dm.DatabaseMobu;
    try {
        // Every table whole, with every index it should have.
        for (const TableDef &t : Tables::all()) {
            // Caught per table, so one damaged table is reported, its index comparison is skipped,
            // and the remaining tables are still examined.
            try {
                db.checkTable(t.name);
            } catch (const EngineError &e) {
                problems << QStringLiteral("integrity: %1").arg(e.message());
                continue;
            }
            const QStringList have = db.indexNames(t.name);
            for (const IndexDef &ix : Reindex::indexesOf(t.name))
                if (!have.contains(t.storedIndexName(ix), Qt::CaseInsensitive))
                    problems << QStringLiteral("index %1 of %2 missing").arg(t.storedIndexName(ix), t.name);
        }
        // Every transfer complete or absent, every committed one present.
        const QueryResult bank = db.select(QStringLiteral("SELECT Hikidasi / 10000 AS y, count(*) AS n FROM NyuuryokuDataBank WHERE HimokuCode = 299 GROUP BY Hikidasi"));
        const QueryResult cash = db.select(QStringLiteral("SELECT Shuunyuu / 10000 AS y, count(*) AS n FROM NyuuryokuData WHERE HimokuCode = 299 AND KouzaCode = 1010 GROUP BY Shuunyuu"));
        // Both halves of a transfer on one date (an edited date carried to the counter-entry).
        const QueryResult apart = db.select(QStringLiteral("SELECT b.Hikidasi / 10000 AS y FROM NyuuryokuDataBank b JOIN NyuuryokuData c "
                                                           "ON c.HimokuCode = 299 AND c.KouzaCode = 1010 AND c.Shuunyuu = b.Hikidasi "
                                                           "WHERE b.HimokuCode = 299 AND c.Hizuke <> b.Hizuke"));
        for (int i = 0; i < apart.size(); ++i)
            problems << QStringLiteral("transfer %1 on two dates").arg(apart.toInt(i, QStringLiteral("y")));
        problems << wrongBalances(db);
        // Keyed by amount in yen. value() gives 0 for an absent key, so a transfer with only its
        // bank half reads as 1 and 0 and is reported as half-written; a duplicate reads as 2 and
        // is reported as well.
        QHash<qint64, int> bankRows, cashRows;
        for (int i = 0; i < bank.size(); ++i)
            bankRows.insert(bank.toInt(i, QStringLiteral("y")), int(bank.toInt(i, QStringLiteral("n"))));
        for (int i = 0; i < cash.size(); ++i)
            cashRows.insert(cash.toInt(i, QStringLiteral("y")), int(cash.toInt(i, QStringLiteral("n"))));
        QSet<qint64> all(bankRows.keyBegin(), bankRows.keyEnd());
        all.unite(QSet<qint64>(cashRows.keyBegin(), cashRows.keyEnd()));
        for (qint64 y : std::as_const(all))
            if (bankRows.value(y) != 1 || cashRows.value(y) != 1)
                problems << QStringLiteral("transfer %1 half-written: %2 bank rows, %3 purse rows").arg(y).arg(bankRows.value(y)).arg(cashRows.value(y));
        // An absent amount counts as lost only if no delete of it was announced. After "T 12" and
        // "d 12", 12 may be present or absent.
        for (qint64 y : committed.transfers)
            if (!all.contains(y) && !committed.deleting.contains(y))
                problems << QStringLiteral("committed transfer %1 lost").arg(y);
        // The nine money tables under one password or none.
        int encrypted = 0;
        // Only none or all is accepted; a count in between means a password change was left partly
        // done.
        for (const QString &t : PasswordRules::tables())
            encrypted += db.isEncrypted(t) ? 1 : 0;
        if (encrypted != 0 && encrypted != PasswordRules::tables().size())
            problems << QStringLiteral("%1 of %2 money tables encrypted").arg(encrypted).arg(PasswordRules::tables().size());
        // The summary as one run wrote it: a committed one, or the one the killed run was writing.
        const QString stored = summaryFingerprint(db);
        // No stored summary passes. An unknown one is tested by running the summary again: a
        // writer that died right after committing changed no ledger row afterwards, so the rerun
        // must give the same fingerprint. The rerun replaces the stored rows, which is why the old
        // fingerprint is kept in stored.
        if (!stored.isEmpty() && !committed.summaries.contains(stored)) {
            TDtmShuukei shuukei(dm);
            shuukei.start();
            shuukei.NenkanShuukeiExec(Year);
            if (summaryFingerprint(db) != stored)
                problems << QStringLiteral("summary %1 matches no committed run").arg(stored);
            else
                committed.summaries.insert(stored); // it was committed; the writer died before saying so
        }
    } catch (const EngineError &e) {
        // An engine error outside the per-table test ends the remaining database checks, but the
        // closing and the file listing below still run.
        problems << QStringLiteral("check failed: %1").arg(e.message());
    }
    // Closed before the listing, so that files are judged as the program leaves them at rest.
    dm.closeAll();
    db.close();
    // Nothing left beside the tables, the main file and the folder's settings.
    const QDir dir(folder);
    // Hidden files are included, subdirectories are not. The suffix must come last, so a name such
    // as "X.dat-journal" is reported.
    for (const QString &f : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (f.endsWith(QLatin1String(".dat")) || f == QLatin1String(Database::MainFileName) || f == QLatin1String("MobuSettings.ini")
            || f == QLatin1String(Database::KeyFileName))
            continue;
        problems << QStringLiteral("file left: %1").arg(f);
    }
    return problems;
}

} // namespace Torture
