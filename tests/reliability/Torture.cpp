#include "Torture.h"
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "engine/Database.h"
#include "engine/FolderCheck.h"
#include "ledger/LedgerRules.h"
#include "master/FiscalYear.h"
#include "reindex/Reindex.h"
#include "summary/DtmShuukei.h"
#include "tools/PasswordRules.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>

namespace Torture {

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

void Committed::read(const QByteArray &out)
{
    for (const QByteArray &line : out.split('\n')) {
        if (line.size() < 3 || line[1] != ' ')
            continue;
        sawOutput = true;
        const QByteArray v = line.mid(2).trimmed();
        if (line[0] == 'T')
            transfers.insert(v.toLongLong());
        else if (line[0] == 'S')
            summaries.insert(QString::fromLatin1(v));
        else if (line[0] == 'R')
            ++rebuilds;
        else if (line[0] == 'P')
            ++passwordChanges;
    }
}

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
    std::printf("%s %s\n", kind, value.toUtf8().constData());
    std::fflush(stdout);
}

// Answers the password prompt as a user who knows it.
class Knows : public RecordingMessages {
public:
    std::optional<QString> password(const QString &) override { return Password; }
};

void chooseBank(TDtmMobu &dm, LedgerRules &rules)
{
    const auto d = FiscalYear::days(Year, 12);
    dm.CurKouzaCode = Bank;
    dm.CurNendo = Year;
    dm.CurNendoKaisibi = d->first;
    dm.CurNendoShuuryoubi = d->second;
    rules.refilter(LedgerKind::Bank);
}
} // namespace

int runWriter(const QString &folder, quint32 seed)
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
    qint64 amount = db.select(QStringLiteral("SELECT max(Hikidasi) FROM NyuuryokuDataBank WHERE HimokuCode = 299")).value(0, 0).toLongLong() / 10000;
    QRandomGenerator rng(seed);
    say("ready", QStringLiteral("1"));
    for (;;) {
        const int op = int(rng.bounded(100));
        if (op < 55) {
            // A withdrawal typed into the bank ledger; its purse counter-entry is written with it.
            Cursor &c = *dm.TableDataBank;
            ++amount;
            c.append();
            c.setDate(QStringLiteral("Hizuke"), QDate(Year, 1 + int(rng.bounded(12)), 1 + int(rng.bounded(28))));
            c.setInt(QStringLiteral("HimokuCode"), ToPurse);
            c.setMoney(QStringLiteral("Hikidasi"), Money::yen(amount));
            c.checkBrowseMode();
            say("T", QString::number(amount));
        } else if (op < 75) {
            shuukei.NenkanShuukeiExec(Year);
            say("S", summaryFingerprint(db));
        } else if (op < 93) {
            const auto &steps = Reindex::tableSteps();
            const Reindex::TableStep &step = steps.at(int(rng.bounded(quint32(steps.size()))));
            dm.closeAll();
            Reindex::rebuildTable(db, step);
            dm.openAll();
            chooseBank(dm, rules);
            say("R", step.table);
        } else {
            const bool set = PasswordRules::isSet(db);
            dm.closeAll();
            PasswordRules::change(db, set ? QString() : Password);
            dm.openAll();
            chooseBank(dm, rules);
            say("P", set ? QStringLiteral("0") : QStringLiteral("1"));
        }
    }
}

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
        for (qint64 y : committed.transfers)
            if (!all.contains(y))
                problems << QStringLiteral("committed transfer %1 lost").arg(y);
        // The nine money tables under one password or none.
        int encrypted = 0;
        for (const QString &t : PasswordRules::tables())
            encrypted += db.isEncrypted(t) ? 1 : 0;
        if (encrypted != 0 && encrypted != PasswordRules::tables().size())
            problems << QStringLiteral("%1 of %2 money tables encrypted").arg(encrypted).arg(PasswordRules::tables().size());
        // The summary as one run wrote it: a committed one, or the one the killed run was writing.
        const QString stored = summaryFingerprint(db);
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
        problems << QStringLiteral("check failed: %1").arg(e.message());
    }
    dm.closeAll();
    db.close();
    // Nothing left beside the tables, the main file and the folder's settings.
    const QDir dir(folder);
    for (const QString &f : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (f.endsWith(QLatin1String(".dat")) || f == QLatin1String(Database::MainFileName) || f == QLatin1String("MobuSettings.ini")
            || f == QLatin1String(Database::KeyFileName))
            continue;
        problems << QStringLiteral("file left: %1").arg(f);
    }
    return problems;
}

} // namespace Torture
