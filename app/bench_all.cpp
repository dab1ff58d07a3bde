// bench_all [BOOK [BOOK40]]: every benchmark on the synthetic book, printed as one table of the
// operation, Mobuly's time, its lower bound and their ratio. The bound is raw SQL through the same
// library on the same files, reading and writing only the rows the user's operation needs; for the
// start it is the same program on the book cut to its last year. BOOK (default $MOBULY_BENCH_BOOK,
// else a 20-year book made in a temporary folder) is copied first, so the operations that write
// leave it as it was. BOOK40, when given, adds the start of a longer book.
// bench_all --window FOLDER starts the whole window once and prints milliseconds and peak RSS.
#include "BenchUtil.h"
#include "SyntheticBook.h"
#include "AppStyle.h"
#include "FormMobuly.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "ledger/LedgerRules.h"
#include "engine/Query.h"
#include "engine/Dates.h"
#include "import/CsvExport.h"
#include "import/ImportDialog.h"
#include "widgets/CodeLookups.h"
#include "widgets/CursorModel.h"
#include "summary/DtmShuukei.h"
#include "tax/DtmZeiHoken.h"
#include "tools/PasswordRules.h"
#include "widgets/Dialogs.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <sys/resource.h>
#include <algorithm>

namespace {
// The program as main() starts it on a folder, the window shown; then runs `then` on it.
int runProgram(const QString &folder, const std::function<void(TDtmMobu &, TDtmShuukei &, TFormMobuly &)> &then)
{
    bench::QuietMessages quiet;
    Dialogs::setResponder(&quiet);
    const QStringList args{QStringLiteral("Mobuly"), folder};
    TDtmMobu mobu(Dialogs::instance());
    if (mobu.start(args) != TDtmMobu::StartResult::Ok)
        return 1;
    TDtmShuukei shuukei(mobu);
    shuukei.start();
    TDtmZeiHoken zei(mobu);
    zei.start();
    TFormMobuly form(mobu, shuukei, zei, args);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    QCoreApplication::processEvents();
    then(mobu, shuukei, form);
    return 0;
}

int startOnce(int argc, char **argv, const QString &folder)
{
    QElapsedTimer t;
    t.start();
    QApplication app(argc, argv);
    AppStyle::apply(app);
    return runProgram(folder, [&](TDtmMobu &, TDtmShuukei &, TFormMobuly &) {
        const double ms = t.nsecsElapsed() / 1e6;
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        std::printf("%.1f %ld\n", ms, u.ru_maxrss / 1024);
    });
}

struct Figures {
    double ms = 1e300;
    long rssMb = 0;
};

// Runs alternate between the two folders so that a drift of the machine touches both alike.
std::pair<Figures, Figures> startBoth(const QString &a, const QString &b, int runs)
{
    Figures fa, fb;
    const QString self = QCoreApplication::applicationFilePath();
    for (int i = 0; i < runs; ++i)
        for (auto [folder, f] : {std::pair{a, &fa}, std::pair{b, &fb}}) {
            QProcess p;
            p.start(self, {QStringLiteral("--window"), folder});
            p.waitForFinished(-1);
            const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
            if (parts.size() < 2)
                continue;
            f->ms = std::min(f->ms, parts[0].toDouble());
            f->rssMb = std::max(f->rssMb, parts[1].toLong());
        }
    return {fa, fb};
}

void row(const QString &what, double mobuly, double bound, const char *unit = "ms")
{
    std::printf("%-58s %10.2f %-3s %10.2f %-3s %7.2f\n", what.toUtf8().constData(), mobuly, unit, bound, unit, bound > 0 ? mobuly / bound : 0.0);
    std::fflush(stdout);
}

// Best of n runs of each, taken in turn.
template <typename A, typename B> std::pair<double, double> side(int n, A &&a, B &&b)
{
    double ma = 1e300, mb = 1e300;
    for (int i = 0; i < n; ++i) {
        ma = std::min(ma, bench::bestOf(1, a));
        mb = std::min(mb, bench::bestOf(1, b));
    }
    return {ma, mb};
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &f : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(QDir(from).filePath(f), QDir(to).filePath(f)))
            return false;
    return true;
}

const QString kCash = QStringLiteral("\"NyuuryokuData\".\"NyuuryokuData\"");
const QString kBank = QStringLiteral("\"NyuuryokuDataBank\".\"NyuuryokuDataBank\"");

// What a ledger page shows: its account's rows of the fiscal year with the names of the codes.
QueryResult ledgerRows(Database &db, const QString &table, const Params &year)
{
    return db.select(QStringLiteral("SELECT n.*, k.Kouzamei, h.Himokumei FROM %1 n "
                                    "LEFT JOIN \"KouzaList\".\"KouzaList\" k ON k.KouzaCode = n.KouzaCode "
                                    "LEFT JOIN \"HimokuList\".\"HimokuList\" h ON h.HimokuCode = n.HimokuCode "
                                    "WHERE n.KouzaCode = :k AND n.Hizuke BETWEEN :a AND :b ORDER BY n.Hizuke, n.RecordID")
                         .arg(table),
                     year);
}

void statements(TDtmMobu &dm);
} // namespace

void longWork(TDtmMobu &dm, const QString &scratch, const std::function<void(const QString &, double, double)> &row);

namespace {

void interactive(TDtmMobu &dm, TDtmShuukei &shuukei, TFormMobuly &form)
{
    Database &db = dm.DatabaseMobu;
    auto click = [](QAbstractButton *b) {
        b->click();
        QCoreApplication::processEvents();
    };
    auto yearOf = [&](Cursor &c) {
        const int k = c.isEmpty() ? dm.CurKouzaCode : int(c.rowValue(0, QStringLiteral("KouzaCode")).toLongLong());
        return Params{{"k", k}, {"a", dm.CurNendoKaisibi}, {"b", dm.CurNendoShuuryoubi}};
    };
    auto checkRows = [](const char *what, int program, int raw) {
        if (program != raw)
            std::printf("  (%s: the program shows %d rows, the raw read %d)\n", what, program, raw);
    };

    // Page buttons, each pressed from the other page.
    click(form.BtnInputSheet);
    click(form.ButtonBank);
    // Both ledgers follow the one current account: each button re-filters the other ledger too.
    double cash = 1e300, bank = 1e300;
    for (int i = 0; i < 5; ++i) {
        cash = std::min(cash, bench::bestOf(1, [&] { click(form.ButtonGenkin); }));
        bank = std::min(bank, bench::bestOf(1, [&] { click(form.ButtonBank); }));
    }
    const Params bankYear = yearOf(*dm.TableDataBank);
    const int bankRows = dm.TableDataBank->recordCount();
    click(form.ButtonGenkin);
    const Params cashYear = yearOf(*dm.TableDataGenkin);
    int rawCash = 0, rawBank = 0;
    auto [cashSql, bankSql] = side(5, [&] { rawCash = ledgerRows(db, kCash, cashYear).size(); }, [&] { rawBank = ledgerRows(db, kBank, bankYear).size(); });
    row(QStringLiteral("cash page button (%1 rows)").arg(dm.TableDataGenkin->recordCount()), cash, cashSql);
    row(QStringLiteral("bank page button (%1 rows)").arg(bankRows), bank, bankSql);
    checkRows("cash", dm.TableDataGenkin->recordCount(), rawCash);
    checkRows("bank", bankRows, rawBank);

    // Leaving the settings page for the cash page: the lists the pages use and the rows it shows.
    double leave = 1e300;
    for (int i = 0; i < 5; ++i) {
        click(form.BtnSettei);
        leave = std::min(leave, bench::bestOf(1, [&] { click(form.BtnInputSheet); }));
    }
    const Params nendo{{"y", dm.CurNendo}};
    const double leaveSql = bench::bestOf(5, [&] {
        for (const char *t : {"KouzaList", "HimokuList", "NendoList", "UtiwakeShousai", "OmiseList", "ShokiSettei"})
            db.select(QStringLiteral("SELECT * FROM \"%1\".\"%1\"").arg(QLatin1String(t)));
        db.select(QStringLiteral("SELECT * FROM \"ZandakaList\".\"ZandakaList\" WHERE KaikeiNendo = :y"), nendo);
        ledgerRows(db, kCash, yearOf(*dm.TableDataGenkin));
    });
    row(QStringLiteral("leaving the settings page"), leave, leaveSql);
    // The restart made the lowest year current; the cash page's choice brings back the year shown.
    click(form.ButtonGenkin);

    // Opening a cursor on one account-year.
    int rows = 0;
    auto [openMs, openSql] = side(
        7,
        [&] {
            Cursor c(db, QStringLiteral("NyuuryokuData"));
            c.setFilterSql(QStringLiteral("KouzaCode = :k AND Hizuke BETWEEN :a AND :b"), cashYear);
            c.open();
            rows = c.recordCount();
        },
        [&] {
            db.select(QStringLiteral("SELECT * FROM %1 WHERE KouzaCode = :k AND Hizuke BETWEEN :a AND :b ORDER BY Hizuke, RecordID").arg(kCash), cashYear);
        });
    row(QStringLiteral("open a cursor on one account-year (%1 rows)").arg(rows), openMs, openSql);

    // Typing an amount into a new row of the cash page: the row is posted and the balances after it
    // are rewritten. The bound inserts the row and writes the balances that change: every one of the
    // year's on its first day, the new row's own (from the one before it) on its last day.
    LedgerRules &rules = LedgerRules::install(dm);
    Cursor &ledger = *dm.TableDataGenkin;
    const QDate first = dm.CurNendoKaisibi, last = dm.CurNendoShuuryoubi;
    const int kouza = cashYear.value("k").toInt();
    auto type = [&](const QDate &d) {
        ledger.append();
        ledger.setDate(QStringLiteral("Hizuke"), d);
        ledger.setInt(QStringLiteral("HimokuCode"), 110);
        ledger.setMoney(QStringLiteral("Sishutu"), Money::yen(1));
    };
    auto insertRaw = [&](const QDate &d) {
        db.exec(QStringLiteral("INSERT INTO %1 (Hizuke, HimokuCode, KouzaCode, Sishutu) VALUES (:d, 110, :k, 1)").arg(kCash),
                {{"d", d}, {"k", kouza}});
        return db.lastInsertRowId();
    };
    auto rawRecalc = [&] {
        Money balance = LedgerRules::openingBalance(dm, kouza, dm.CurNendo);
        const QueryResult r = db.select(QStringLiteral("SELECT RecordID, Shuunyuu, Sishutu, Zandaka FROM %1 WHERE KouzaCode = :k AND Hizuke "
                                                       "BETWEEN :a AND :b ORDER BY Hizuke, RecordID")
                                            .arg(kCash),
                                        cashYear);
        for (int i = 0; i < r.size(); ++i) {
            balance += r.toMoney(i, QStringLiteral("Shuunyuu")) - r.toMoney(i, QStringLiteral("Sishutu"));
            if (r.isNull(i, QStringLiteral("Zandaka")) || r.toMoney(i, QStringLiteral("Zandaka")) != balance)
                db.exec(QStringLiteral("UPDATE %1 SET Zandaka = :z WHERE RecordID = :id").arg(kCash),
                        {{"z", QVariant::fromValue(balance)}, {"id", r.value(i, QStringLiteral("RecordID"))}});
        }
    };
    auto [typeFirst, typeFirstSql] = side(
        5, [&] { type(first); },
        [&] {
            Transaction tx(db);
            insertRaw(first);
            rawRecalc();
            tx.commit();
        });
    row(QStringLiteral("type an amount on the first day of the year"), typeFirst, typeFirstSql);
    auto [typeLast, typeLastSql] = side(
        5, [&] { type(last); },
        [&] {
            Transaction tx(db);
            const qint64 id = insertRaw(last);
            const QueryResult before = db.select(QStringLiteral("SELECT Zandaka FROM %1 WHERE KouzaCode = :k AND Hizuke <= :b AND RecordID <> :id "
                                                                "ORDER BY Hizuke DESC, RecordID DESC LIMIT 1")
                                                     .arg(kCash),
                                                 {{"k", kouza}, {"b", last}, {"id", id}});
            const Money z = (before.isEmpty() ? Money() : before.toMoney(0, QStringLiteral("Zandaka"))) - Money::yen(1);
            db.exec(QStringLiteral("UPDATE %1 SET Zandaka = :z WHERE RecordID = :id").arg(kCash), {{"z", QVariant::fromValue(z)}, {"id", id}});
            tx.commit();
        });
    row(QStringLiteral("type an amount on the last day of the year"), typeLast, typeLastSql);

    // Recalculating a year in which every balance is wrong.
    auto clearBalances = [&] {
        db.exec(QStringLiteral("UPDATE %1 SET Zandaka = NULL WHERE KouzaCode = :k AND Hizuke BETWEEN :a AND :b").arg(kCash), cashYear);
        ledger.refresh();
    };
    double recalc = 1e300, recalcSql = 1e300;
    for (int i = 0; i < 5; ++i) {
        clearBalances();
        recalc = std::min(recalc, bench::bestOf(1, [&] { rules.recalcZandaka(LedgerKind::Genkin, false); }));
        clearBalances();
        recalcSql = std::min(recalcSql, bench::bestOf(1, [&] {
                                 Transaction tx(db);
                                 rawRecalc();
                                 tx.commit();
                             }));
    }
    rules.recalcZandaka(LedgerKind::Genkin, false);
    row(QStringLiteral("recalculate a year, every balance written (%1 rows)").arg(ledger.recordCount()), recalc, recalcSql);

    // Posting 1,000 rows in one transaction through a cursor.
    auto [post, postSql] = side(
        5,
        [&] {
            Cursor c(db, QStringLiteral("NyuuryokuData"));
            c.setFilterSql(QStringLiteral("0"));
            c.open();
            Transaction tx(db);
            for (int i = 0; i < 1000; ++i) {
                c.append();
                c.setDate(QStringLiteral("Hizuke"), first.addDays(i % 30));
                c.setInt(QStringLiteral("HimokuCode"), 110);
                c.setInt(QStringLiteral("KouzaCode"), SyntheticBook::Nanaco);
                c.setMoney(QStringLiteral("Sishutu"), Money::yen(500 + i));
                c.setString(QStringLiteral("Bikou"), QStringLiteral("bench"));
                c.post();
            }
            tx.commit();
        },
        [&] {
            Transaction tx(db);
            for (int i = 0; i < 1000; ++i)
                db.exec(QStringLiteral("INSERT INTO %1 (Hizuke, HimokuCode, KouzaCode, Sishutu, Bikou) VALUES (:d, 110, :k, :s, 'bench')").arg(kCash),
                        {{"d", first.addDays(i % 30)}, {"k", SyntheticBook::Nanaco}, {"s", QVariant::fromValue(Money::yen(500 + i))}});
            tx.commit();
        });
    row(QStringLiteral("post 1,000 rows in one transaction"), post, postSql);

    // The annual summary of the year shown: the program's own grouped reads run raw, and one
    // statement rewriting the year's stored rows, in one transaction as the program does.
    const int year = dm.CurNendo;
    shuukei.ShuukeihyouNendoText = [year] { return QString::number(year); };
    auto sums = [&](const Query &q, int from, int to) {
        return db.select(q.sql(), {{"StartCode", from}, {"EndCode", to}, {"ShuukeiKaisi", first}, {"ShuukeiShuuryou", last}});
    };
    auto [sum, sumSql] = side(
        5, [&] { shuukei.NenkanShuukeiExec(year); },
        [&] {
            Transaction tx(db);
            db.select(shuukei.QuerySumKishuZandaka.sql(), {{"pKaikeiNendo", year}});
            sums(shuukei.QueryNenkanShuukei, 100, 499);
            sums(shuukei.QueryNenkanBank, 100, 499);
            db.select(shuukei.QueryNenkanSiharai.sql(), {{"ShuukeiKaisi", first}, {"ShuukeiShuuryou", last}});
            sums(shuukei.QueryNenkanKoujo, 200, 299);
            db.exec(QStringLiteral("UPDATE \"NenkanShuukeihyou\".\"NenkanShuukeihyou\" SET NenkanJissekiGoukei = "
                                   "IFNULL(K1Jisseki, 0) + IFNULL(K2Jisseki, 0) + IFNULL(K12Jisseki, 0) WHERE Nendo = :y"),
                    {{"y", year}});
            tx.commit();
        });
    row(QStringLiteral("annual summary, one year"), sum, sumSql);

    statements(dm);
}

// Statements in and lists out: 100,000 bank rows taken in (against inserting them raw in one
// transaction), their preview shown, and the whole cash ledger of the book saved as CSV (against
// the same bytes made from a raw read).
void statements(TDtmMobu &dm)
{
    Database &db = dm.DatabaseMobu;
    QTemporaryDir dir;
    const int kouza = 3990; // an empty bank account of its own
    db.exec(QStringLiteral("INSERT INTO \"KouzaList\".\"KouzaList\" (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (:k, '銀行口座', 1, 'ベンチ銀行')"),
            {{"k", kouza}});
    const QString path = dir.filePath(QStringLiteral("statement.csv"));
    const int n = 100000;
    const QDate from = dm.CurNendoKaisibi;
    const int days = int(from.daysTo(dm.CurNendoShuuryoubi)) + 1;
    {
        QStringList header{QStringLiteral("日付"), QStringLiteral("摘要"), QStringLiteral("お引出金額"), QStringLiteral("お預入金額"), QStringLiteral("残高")};
        QList<QStringList> rows;
        for (int i = 0; i < n; ++i)
            rows << QStringList{from.addDays(i * days / n).toString(QStringLiteral("yyyy/MM/dd")), QStringLiteral("ﾍﾞﾝﾁ%1").arg(i % 500),
                                i % 7 ? QString::number(100 + i % 9000) : QString(), i % 7 ? QString() : QString::number(50000), QString()};
        CsvExport::writeRows(header, rows, path, CsvExport::Encoding::ShiftJis);
    }
    const StatementSniff sniff = StatementReader::sniff(path);
    const ColumnMapping mapping = StatementColumns::guess(sniff.header);
    ImportPreview preview = ImportRules::preview(dm, kouza, path, sniff, mapping);

    // The import: best of three, each undone afterwards (not timed).
    double import = 1e300;
    for (int i = 0; i < 3; ++i) {
        int number = 0;
        import = std::min(import, bench::bestOf(1, [&] { number = ImportRules::write(dm, preview).number; }));
        ImportRules::undo(dm, number);
    }
    double importSql = 1e300;
    for (int i = 0; i < 3; ++i) {
        importSql = std::min(importSql, bench::bestOf(1, [&] {
            Transaction tx(db);
            for (const ImportRow &r : std::as_const(preview.rows))
                db.exec(QStringLiteral("INSERT INTO %1 (Hizuke, HimokuCode, KouzaCode, Kubun, Bikou, Hikidasi, Azukeire) VALUES (:d, :h, :k, 'x', :b, :m, :p)")
                            .arg(kBank),
                        {{"d", r.date}, {"h", r.himokuCode}, {"k", kouza}, {"b", r.description},
                         {"m", r.minus.isZero() ? QVariant() : QVariant::fromValue(r.minus)},
                         {"p", r.plus.isZero() ? QVariant() : QVariant::fromValue(r.plus)}});
            tx.commit();
        }));
        db.exec(QStringLiteral("DELETE FROM %1 WHERE KouzaCode = :k").arg(kBank), {{"k", kouza}});
    }
    row(QStringLiteral("import 100,000 bank rows (bound: raw inserts)"), import, importSql);

    // The preview: the file read, its rows judged against the book, the dialog shown.
    const double shown = bench::bestOf(3, [&] {
        ImportDialog d(dm, kouza, path, sniff, mapping);
        d.show();
        QCoreApplication::processEvents();
    });
    row(QStringLiteral("preview of 100,000 rows shown (bound: 1 s)"), shown, 1000.0);

    // The whole cash ledger of the book, with the columns of the cash page.
    Cursor cash(db, QStringLiteral("NyuuryokuData"));
    cash.setFilterSql(QStringLiteral("KouzaCode BETWEEN 1000 AND 2999"));
    cash.open();
    CursorModel model;
    model.setColumns({GridColumn(QStringLiteral("Hizuke")).date(),
                      GridColumn(QStringLiteral("KouzaCode")).lookup([&db] { return kouzaLookupItems(db, 1000, 2999); }),
                      GridColumn(QStringLiteral("HimokuCode")).lookup([&db] { return himokuLookupItems(db); }),
                      GridColumn(QStringLiteral("Tenmei")), GridColumn(QStringLiteral("Utiwake")),
                      GridColumn(QStringLiteral("Shuunyuu")).money(), GridColumn(QStringLiteral("Sishutu")).money(),
                      GridColumn(QStringLiteral("Zandaka")).money(), GridColumn(QStringLiteral("Bikou"))});
    model.bind(&cash);
    const QString out = dir.filePath(QStringLiteral("cash.csv")), outSql = dir.filePath(QStringLiteral("cash-sql.csv"));
    const double exportMs = bench::bestOf(3, [&] { CsvExport::writeModel(model, {}, out, CsvExport::Encoding::Utf8Bom); });
    const double exportSql = bench::bestOf(3, [&] {
        const QueryResult r = db.select(QStringLiteral("SELECT n.Hizuke, k.Kouzamei, h.Himokumei, n.Tenmei, n.Utiwake, n.Shuunyuu, n.Sishutu, n.Zandaka, n.Bikou "
                                                       "FROM %1 n LEFT JOIN \"KouzaList\".\"KouzaList\" k ON k.KouzaCode = n.KouzaCode "
                                                       "LEFT JOIN \"HimokuList\".\"HimokuList\" h ON h.HimokuCode = n.HimokuCode "
                                                       "WHERE n.KouzaCode BETWEEN 1000 AND 2999 ORDER BY n.Hizuke, n.RecordID")
                                            .arg(kCash));
        QList<QStringList> rows;
        rows.reserve(r.size());
        const auto yen = [&](int i, const char *f) {
            // As the list shows it: whole yen, rounded half away from zero.
            return r.isNull(i, QLatin1String(f)) ? QString() : r.toMoney(i, QLatin1String(f)).format().remove(QLatin1Char(','));
        };
        for (int i = 0; i < r.size(); ++i)
            rows << QStringList{Dates::fromSql(r.toString(i, QStringLiteral("Hizuke"))).toString(QStringLiteral("yyyy/MM/dd")),
                                r.toString(i, QStringLiteral("Kouzamei")), r.toString(i, QStringLiteral("Himokumei")),
                                r.toString(i, QStringLiteral("Tenmei")), r.toString(i, QStringLiteral("Utiwake")), yen(i, "Shuunyuu"),
                                yen(i, "Sishutu"), yen(i, "Zandaka"), r.toString(i, QStringLiteral("Bikou"))};
        QStringList header;
        for (int c = 0; c < model.columnCount(); ++c)
            header << model.headerData(c, Qt::Horizontal).toString().simplified();
        CsvExport::writeRows(header, rows, outSql, CsvExport::Encoding::Utf8Bom);
    });
    row(QStringLiteral("save the 20-year cash ledger as CSV (%1 rows)").arg(cash.recordCount()), exportMs, exportSql);
    QFile a(out), b(outSql);
    if (a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> la = a.readAll().split('\n'), lb = b.readAll().split('\n');
        for (int i = 0; i < std::max(la.size(), lb.size()); ++i)
            if (la.value(i) != lb.value(i)) {
                std::printf("  (the saved ledger and the raw bytes differ at line %d:\n   %s\n   %s)\n", i + 1, la.value(i).constData(),
                            lb.value(i).constData());
                break;
            }
    }
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--window")
        return startOnce(argc, argv, QString::fromLocal8Bit(argv[2]));
    const bool onlyStatements = argc > 1 && QByteArray(argv[1]) == "--statements";
    if (onlyStatements) {
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    if (argc > 3 || (argc > 1 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: bench_all [BOOK [BOOK40]]\n  every benchmark on BOOK (default $MOBULY_BENCH_BOOK, else a new 20-year book)\n"
                             "  bench_all --window FOLDER   one start to the main window: milliseconds and peak RSS in MB\n"
                             "  bench_all --statements [BOOK]   only the statement import and CSV export rows\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppStyle::apply(app);
    QTemporaryDir dir;
    if (argc > 1)
        qputenv("MOBULY_BENCH_BOOK", argv[1]);
    const QString book = bench::bookFolder(dir.path());
    const QString book40 = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString cut = QDir(dir.path()).filePath(QStringLiteral("last-year"));
    SyntheticBook::Options lastYear;
    lastYear.firstYear = 2026;
    lastYear.years = 1;
    SyntheticBook::create(cut, lastYear);

    std::printf("%-58s %14s %14s %7s\n", "operation", "Mobuly", "bound", "ratio");
    if (onlyStatements) {
        const QString copy = QDir(dir.path()).filePath(QStringLiteral("copy"));
        if (!copyFolder(book, copy))
            return 1;
        return runProgram(copy, [](TDtmMobu &mobu, TDtmShuukei &, TFormMobuly &) { statements(mobu); });
    }
    for (const auto &[folder, years] : {std::pair{book, 20}, std::pair{book40, 40}}) {
        if (folder.isEmpty())
            continue;
        const auto [a, b] = startBoth(folder, cut, 5);
        row(QStringLiteral("start to main window, %1 years (bound: last year only)").arg(years), a.ms, b.ms);
        row(QStringLiteral("peak RSS, %1 years (bound: last year only)").arg(years), double(a.rssMb), double(b.rssMb), "MB");
    }

    // The password on a copy of the book: set, changed and removed against the target of two seconds,
    // and the start with it against the start without.
    {
        const QString enc = QDir(dir.path()).filePath(QStringLiteral("encrypted"));
        if (!copyFolder(book, enc))
            return 1;
        const QString first = QStringLiteral("Bench1234"), second = QStringLiteral("Bench5678");
        auto timed = [&](const QString &from, const QString &to) {
            Database db;
            db.registerTables(Tables::all());
            if (!from.isEmpty())
                db.addPassword(from);
            db.open(enc);
            QElapsedTimer t;
            t.start();
            PasswordRules::change(db, to);
            return t.nsecsElapsed() / 1e6;
        };
        const double set = timed(QString(), first);
        row(QStringLiteral("set the password (bound: the 2 s target)"), set, 2000);
        const double change = timed(first, second);
        row(QStringLiteral("change the password (bound: the 2 s target)"), change, 2000);
        qputenv("MOBULY_BENCH_PASSWORD", second.toUtf8());
        const auto [withPw, without] = startBoth(enc, book, 5);
        qunsetenv("MOBULY_BENCH_PASSWORD");
        row(QStringLiteral("start with the password, 20 years (bound: without)"), withPw.ms, without.ms);
        const double remove = timed(second, QString());
        row(QStringLiteral("remove the password (bound: the 2 s target)"), remove, 2000);
    }

    // The operations on a copy, so that the book stays as it was.
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("copy"));
    if (!copyFolder(book, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", book.toUtf8().constData());
        return 1;
    }
    return runProgram(copy, [&dir](TDtmMobu &mobu, TDtmShuukei &shuukei, TFormMobuly &form) {
        interactive(mobu, shuukei, form);
        longWork(mobu, dir.path(), [](const QString &what, double ms, double bound) { row(what, ms, bound); });
        form.SaveMobuDataSets();
    });
}
