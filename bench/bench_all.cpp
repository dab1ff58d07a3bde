// SPDX-License-Identifier: GPL-3.0-or-later
// bench_all [BOOK [BOOK40]]: every benchmark on the synthetic book, printed as one table of the
// operation, Mobuly's time, its lower bound and their ratio. The bound is raw SQL through the same
// library on the same files, reading and writing only the rows the user's operation needs; for the
// start it is the bare Qt program bare_window (a main window with a table of Japanese texts, same
// style and font), both timed from outside from the process start to the window mapped; for a click
// that shows rows it is raw SQL for the rows plus painting as many rows in a bare table of the grid's
// size. BOOK (default $MOBULY_BENCH_BOOK, else a 20-year book made in a temporary folder) is copied
// first, so the operations that write leave it as it was. BOOK40, when given, adds the start and the
// clicks on a longer book.
// The start rows run mobuly_window (the program's start from its own libraries, StartOnce.h);
// bench_all --window FOLDER makes the same start inside this program.
// bench_all --clicks FOLDER YEARS runs the clicks on FOLDER (changed) and prints their rows.
#include "BareWindow.h"
#include "BenchUtil.h"
#include "StartOnce.h"
#include "tests/support/GuiKeys.h"
#include "SyntheticBook.h"
#include "app/AppStyle.h"
#include "app/FormMobuly.h"
#include "app/Start.h"
#include "ledger/LedgerPage.h"
#include "reports/ReportPreviewDialog.h"
#include "reports/ReportTemplates.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "ledger/LedgerRules.h"
#include "engine/Query.h"
#include "engine/Dates.h"
#include "import/CsvExport.h"
#include "import/ImportDialog.h"
#include "widgets/CodeLookups.h"
#include "widgets/CursorGrid.h"
#include "widgets/CursorModel.h"
#include "summary/DtmShuukei.h"
#include "tax/DtmZeiHoken.h"
#include "tools/PasswordRules.h"
#include "recurring/Forecast.h"
#include "recurring/RecurringRules.h"
#include "widgets/Dialogs.h"
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <sys/resource.h>
#include <algorithm>
#include <ctime>
#include <string_view>

// The long operations, timed on the book open in the window (bench_longwork.cpp).
void longWork(TDtmMobu &dm, const QString &scratch, const std::function<void(const QString &, double, double)> &row);
void searchBench(TDtmMobu &dm, TFormMobuly &form, const QString &book, const std::function<void(const QString &, double, double)> &row);

namespace {
static_assert(std::string_view(AppStyle::UiFontFamily) == std::string_view(bare::FontFamily), "the bare window has the program's font");

// The program as main() starts it on a folder (without the splash), the window shown and given the
// keyboard; then runs `then` on it.
int runProgram(const QString &folder, const std::function<void(TDtmMobu &, TDtmShuukei &, TFormMobuly &)> &then)
{
    bench::QuietMessages quiet;
    Dialogs::setResponder(&quiet);
    Start::Options options;
    options.arguments = {QStringLiteral("Mobuly"), folder};
    options.splash = false;
    const Start::Program program = Start::run(*qApp, options);
    if (program.result != TDtmMobu::StartResult::Ok)
        return 1;
    TFormMobuly &form = *program.form;
    (void)QTest::qWaitForWindowExposed(&form);
    // The window has the keyboard, as it has when the user types.
    form.activateWindow();
    (void)QTest::qWaitForWindowActive(&form);
    QCoreApplication::processEvents();
    then(*program.mobu, *program.shuukei, form);
    return 0;
}

struct Figures {
    double ms = 1e300;
    long rssMb = 0;
};

// One start of a program from outside: from just before the process is started to the moment it
// reports its window mapped (its monotonic clock), and its peak RSS.
Figures startProcess(const QString &program, const QStringList &args)
{
    Figures f;
    QProcess p;
    const qint64 before = bench::monotonicNs();
    p.start(program, args);
    p.waitForFinished(-1);
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() < 2)
        return f;
    f.ms = (parts[0].toLongLong() - before) / 1e6;
    f.rssMb = parts[1].toLong();
    return f;
}

// Runs alternate between the two folders so that a drift of the machine touches both alike; the
// start is the median of the runs, the memory the highest.
std::pair<Figures, Figures> startAlternating(const std::function<Figures()> &a, const std::function<Figures()> &b, int runs)
{
    std::vector<double> ta, tb;
    Figures fa, fb;
    for (int i = 0; i < runs; ++i)
        for (auto [run, times, f] : {std::tuple{&a, &ta, &fa}, std::tuple{&b, &tb, &fb}}) {
            const Figures one = (*run)();
            if (one.ms < 1e300)
                times->push_back(one.ms);
            f->rssMb = std::max(f->rssMb, one.rssMb);
        }
    auto median = [](std::vector<double> v) {
        if (v.empty())
            return 1e300;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    fa.ms = median(ta);
    fb.ms = median(tb);
    return {fa, fb};
}

// The program the start rows time: Mobuly's own libraries and main()'s steps (mobuly_window).
QString windowProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("mobuly_window"));
}

std::pair<Figures, Figures> startBoth(const QString &a, const QString &b, int runs)
{
    return startAlternating([&] { return startProcess(windowProgram(), {a}); }, [&] { return startProcess(windowProgram(), {b}); }, runs);
}

// One line of the table: the figure, its bound, their ratio and the ratio the operation may reach
// (target); a row above its target says MISSED.
void row(const QString &what, double mobuly, double bound, double target = 1.0, const char *unit = "ms")
{
    const double ratio = bound > 0 ? mobuly / bound : 0.0;
    std::printf("%-58s %10.2f %-3s %10.2f %-3s %7.2f %6.2f%s\n", what.toUtf8().constData(), mobuly, unit, bound, unit, ratio, target,
                ratio > target ? "  MISSED" : "");
    std::fflush(stdout);
}

// The targets of the rows held against raw SQL or another process (the others bear theirs in the
// bound: a time limit, or a multiple of the bound, so their target is 1).
constexpr double ClickTarget = 1.5;  // page buttons, the year choice, leaving settings, cursors, typing
constexpr double StartTarget = 1.5;  // start against the bare window; with the password against without
constexpr double MemoryTarget = 1.3; // peak memory against the bare window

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

// Painting the rows a grid shows in a bare table of the grid's size and columns: the window's share
// of the floor of a click that shows rows. Best of five forced repaints of the whole table.
struct PaintBound {
    int rows = 0;
    double ms = 0;
};
PaintBound paintBound(const QTableView *grid)
{
    PaintBound b;
    const QAbstractItemModel *m = grid->model();
    if (m && m->rowCount() > 0) {
        const int first = std::max(0, grid->rowAt(0));
        int last = grid->rowAt(grid->viewport()->height() - 1);
        if (last < 0)
            last = m->rowCount() - 1;
        b.rows = last - first + 1;
    }
    QWidget *active = QApplication::activeWindow();
    QTableWidget t;
    bare::fill(t, b.rows, m ? m->columnCount() : 0);
    t.resize(grid->size());
    t.show();
    (void)QTest::qWaitForWindowExposed(&t);
    QCoreApplication::processEvents();
    b.ms = bench::bestOf(5, [&] { t.repaint(); });
    t.hide();
    if (active) {
        // The program's window has the keyboard again.
        active->activateWindow();
        (void)QTest::qWaitForWindowActive(active);
    }
    return b;
}

// A click that shows rows against raw SQL for the rows plus painting them.
void clickRow(const QString &what, double ms, double sqlMs, const PaintBound &paint)
{
    row(what, ms, sqlMs + paint.ms, ClickTarget);
    std::printf("  (bound: raw SQL %.2f ms + painting %d rows %.2f ms)\n", sqlMs, paint.rows, paint.ms);
}

void statements(TDtmMobu &dm);
void reports(TDtmMobu &dm, TDtmShuukei &shuukei);

// The clicks and edits of the window; `book` names the book in the rows ("20 years").
void interactive(TDtmMobu &dm, TDtmShuukei &shuukei, TFormMobuly &form, const QString &book, bool everything)
{
    Database &db = dm.DatabaseMobu;
    auto *cashPage = form.page<LedgerPage>(MobuPage::Genkin);
    const auto cashGrid = [&] { return cashPage->Grid->view(); };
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
    const PaintBound cashPaint = paintBound(cashGrid());
    click(form.ButtonBank);
    const PaintBound bankPaint = paintBound(form.page<LedgerPage>(MobuPage::Bank)->Grid->view());
    click(form.ButtonGenkin);
    // Where a click's time goes: its own steps (b->click()) and the repaint and events after it.
    auto split = [&](QAbstractButton *from, QAbstractButton *b) {
        double steps = 1e300, after = 1e300;
        for (int i = 0; i < 5; ++i) {
            click(from);
            QElapsedTimer t;
            t.start();
            b->click();
            const double s = t.nsecsElapsed() / 1e6;
            QCoreApplication::processEvents();
            steps = std::min(steps, s);
            after = std::min(after, t.nsecsElapsed() / 1e6 - s);
        }
        std::printf("  (of which: the click's own steps %.2f ms, the repaint and events after it %.2f ms)\n", steps, after);
    };
    clickRow(QStringLiteral("cash page button, %1 (%2 rows)").arg(book).arg(dm.TableDataGenkin->recordCount()), cash, cashSql, cashPaint);
    split(form.ButtonBank, form.ButtonGenkin);
    clickRow(QStringLiteral("bank page button, %1 (%2 rows)").arg(book).arg(bankRows), bank, bankSql, bankPaint);
    split(form.ButtonGenkin, form.ButtonBank);
    click(form.ButtonGenkin);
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
    clickRow(QStringLiteral("leaving the settings page, %1").arg(book), leave, leaveSql, paintBound(cashGrid()));
    split(form.BtnSettei, form.BtnInputSheet);
    // The restart made the lowest year current; the cash page's choice brings back the year shown.
    click(form.ButtonGenkin);

    // The year choice of the cash page: the year before, then back to the year shown (timed).
    {
        QComboBox *years = cashPage->ComboNendo;
        const int shown = years->currentIndex();
        const int other = shown > 0 ? shown - 1 : shown + 1;
        auto choose = [&](int index) {
            years->setCurrentIndex(index);
            emit years->activated(index);
            QCoreApplication::processEvents();
        };
        double choice = 1e300;
        for (int i = 0; i < 5; ++i) {
            choose(other);
            choice = std::min(choice, bench::bestOf(1, [&] { choose(shown); }));
        }
        const Params year = yearOf(*dm.TableDataGenkin);
        const double choiceSql = bench::bestOf(5, [&] { ledgerRows(db, kCash, year); });
        clickRow(QStringLiteral("year choice on the cash page, %1 (%2 rows)").arg(book).arg(dm.TableDataGenkin->recordCount()), choice, choiceSql,
                 paintBound(cashGrid()));
    }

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
    row(QStringLiteral("open a cursor on one account-year, %1 (%2 rows)").arg(book).arg(rows), openMs, openSql, ClickTarget);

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
    row(QStringLiteral("type an amount on the first day of the year, %1").arg(book), typeFirst, typeFirstSql, ClickTarget);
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
    row(QStringLiteral("type an amount on the last day of the year, %1").arg(book), typeLast, typeLastSql, ClickTarget);

    // The same by the keys on the cash page, from the amount's first key to the balances repainted:
    // a new row of the last day (Insert, the date, the category), then the amount and Enter, timed.
    {
        ledger.last();
        QCoreApplication::processEvents();
        QTableView *view = cashGrid();
        // To the widget with the focus (the grid, or the cell editor it opened).
        auto key = [view](Qt::Key k) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, k);
            QCoreApplication::processEvents();
        };
        form.activateWindow();
        (void)QTest::qWaitForWindowActive(&form);
        double keyed = 1e300;
        const int rowsBefore = ledger.recordCount();
        for (int i = 0; i < 5; ++i) {
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Insert);
            GuiKeys::typeText(last.toString(QStringLiteral("yyyy/MM/dd")), view);
            key(Qt::Key_Return);
            key(Qt::Key_Return);
            GuiKeys::typeText(QStringLiteral("食"), view);
            for (int k = 0; k < 4; ++k)
                key(Qt::Key_Return);
            keyed = std::min(keyed, bench::bestOf(1, [&] {
                                 GuiKeys::typeText(QStringLiteral("1"), view);
                                 key(Qt::Key_Return);
                                 QCoreApplication::processEvents();
                             }));
            key(Qt::Key_Escape);
            if (ledger.isEditing())
                ledger.cancel();
        }
        if (ledger.recordCount() != rowsBefore + 5)
            std::printf("  (%d keyed rows were posted, not 5)\n", ledger.recordCount() - rowsBefore);
        const PaintBound paint = paintBound(view);
        row(QStringLiteral("type an amount on the last day by keys, %1 (bound: 16 ms)").arg(book), keyed, 16.0);
        std::printf("  (raw SQL %.2f ms + painting %d rows %.2f ms)\n", typeLastSql, paint.rows, paint.ms);
    }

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
    row(QStringLiteral("recalculate a year, every balance written, %1 (%2 rows)").arg(book).arg(ledger.recordCount()), recalc, recalcSql, ClickTarget);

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
    row(QStringLiteral("post 1,000 rows in one transaction"), post, postSql, ClickTarget);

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
    row(QStringLiteral("annual summary, one year, %1").arg(book), sum, sumSql, ClickTarget);

    // Recurring entries: twenty of them on the book's accounts (rent, bills, salaries), with a year
    // of them taken. What every start does (the due ones read, the day of the warnings looked up)
    // against its 5 ms target; a 12-month forecast of every account against 50 ms.
    {
        const QDate today = QDate::currentDate();
        const QList<LookupItem> accounts = kouzaLookupItems(db, 1000, 3999);
        for (int i = 0; i < 20 && !accounts.isEmpty(); ++i) {
            RecurringEntry e;
            e.kouza = accounts.at(i % accounts.size()).key.toLongLong();
            e.himoku = i % 5 == 0 ? 310 : 130;
            e.income = i % 5 == 0;
            e.tenmei = QStringLiteral("定期%1").arg(i);
            if (i % 3)
                e.amount = Money::yen(1000 * (i + 1));
            e.rule.day = 1 + i;
            e.rule.start = today.addYears(-1);
            RecurringRules::save(db, e);
        }
        QList<DueDecision> taken;
        for (const DueItem &d : RecurringRules::due(db, today.addDays(-1)))
            taken.append({d.entry.code, d.occurrence.nominal, false, QDate(), std::nullopt});
        RecurringRules::apply(dm, taken);
        const double start = bench::bestOf(7, [&] {
            RecurringRules::due(db, today);
            Forecast::warnedOn(db);
        });
        row(QStringLiteral("due entries and the warning day at start, %1 (target 5 ms)").arg(book), start, 5.0);
        const QHash<qint64, Money> minimums = Forecast::minimums(dm.dataFolder());
        const double forecast = bench::bestOf(5, [&] { Forecast::compute(db, today, 12, minimums); });
        row(QStringLiteral("12-month forecast of every account, %1 (target 50 ms)").arg(book), forecast, 50.0);
        // Its processor time too: on a machine busy with other work the wall clock runs on without it.
        double forecastCpu = 1e300;
        for (int i = 0; i < 5; ++i) {
            timespec a{}, b{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
            Forecast::compute(db, today, 12, minimums);
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
            forecastCpu = std::min(forecastCpu, (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6);
        }
        std::printf("  (the same in processor time: %.2f ms)\n", forecastCpu);
    }

    if (everything) {
        reports(dm, shuukei);
        statements(dm);
    }
}

// The previews of a year of the cash ledger (every cash account, as "指定しない" lists it) and of the
// annual summary, against the target of one second, and the PDF of that year against 1.5 times its
// preview: from the rows read to the pages shown (or written).
void reports(TDtmMobu &dm, TDtmShuukei &shuukei)
{
    LedgerRules &rules = LedgerRules::install(dm);
    rules.setKouzaShitei(LedgerKind::Genkin, false);
    rules.refilter(LedgerKind::Genkin);
    Cursor &cash = *dm.TableDataGenkin;
    Report::Variables v;
    v.addCategory(Templates::Category);
    v.add(QStringLiteral("vIsKaipage"), QStringLiteral("False"));
    const Templates::Template ledger = Templates::frxReportDataGenkin(v);
    auto preview = [](const Templates::Template &t, Cursor &rows) {
        return bench::bestOf(3, [&] {
            ReportPreviewDialog dlg(t.report, t.read(rows));
            dlg.show();
            (void)QTest::qWaitForWindowExposed(&dlg);
            QCoreApplication::processEvents();
        });
    };
    const double cashPreview = preview(ledger, cash);
    row(QStringLiteral("preview of the cash ledger's year (%1 rows; bound: 1 s)").arg(cash.recordCount()), cashPreview, 1000.0);
    QTemporaryDir dir;
    const double pdf = bench::bestOf(3, [&] { Report::writePdf(ledger.report, ledger.read(cash), dir.filePath(QStringLiteral("year.pdf"))); });
    row(QStringLiteral("PDF of the cash ledger's year (bound: 1.5 x its preview)"), pdf, 1.5 * cashPreview);
    rules.setKouzaShitei(LedgerKind::Genkin, true);
    rules.refilter(LedgerKind::Genkin);

    shuukei.NenkanShuukeiExec(dm.CurNendo);
    // Reopened, as the page does, for the rows of the year.
    shuukei.TableNenkanShuukei->close();
    shuukei.TableNenkanShuukei->open();
    Report::Variables sv;
    sv.addCategory(Templates::Category);
    sv.add(QStringLiteral("vKaikeiNendo"), Report::Variables::quoted(QString::number(dm.CurNendo)));
    for (int m = 1; m <= 12; ++m)
        sv.add(QStringLiteral("vKikan%1").arg(m), Report::Variables::quoted(QStringLiteral("%1月").arg(m)));
    const Templates::Template summary = Templates::frxReportNenkanShuukei(sv, false);
    row(QStringLiteral("preview of the annual summary (%1 rows; bound: 1 s)").arg(shuukei.TableNenkanShuukei->recordCount()),
        preview(summary, *shuukei.TableNenkanShuukei), 1000.0);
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

    // The import through the dialog's own button (its progress window and the write): best of
    // three, each undone afterwards (not timed).
    double import = 1e300;
    for (int i = 0; i < 3; ++i) {
        ImportDialog d(dm, kouza, path, sniff, ColumnGuess{mapping});
        import = std::min(import, bench::bestOf(1, [&] { d.ButtonImportClick(); }));
        ImportRules::undo(dm, d.written().number);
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
    row(QStringLiteral("import 100,000 bank rows (bound: raw inserts)"), import, importSql, 2.0);

    // The preview: the file read, its rows judged against the book, the dialog shown.
    const double shown = bench::bestOf(3, [&] {
        ImportDialog d(dm, kouza, path, sniff, ColumnGuess{mapping});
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
    row(QStringLiteral("save the 20-year cash ledger as CSV (%1 rows)").arg(cash.recordCount()), exportMs, exportSql, 2.0);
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
        return bench::startOnce(argc, argv, QString::fromLocal8Bit(argv[2]));
    const bool onlyStatements = argc > 1 && QByteArray(argv[1]) == "--statements";
    if (onlyStatements) {
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    if (argc > 3 && QByteArray(argv[1]) == "--clicks") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        const QString book = QStringLiteral("%1 years").arg(QString::fromLocal8Bit(argv[3]));
        return runProgram(QString::fromLocal8Bit(argv[2]), [&](TDtmMobu &mobu, TDtmShuukei &shuukei, TFormMobuly &form) {
            interactive(mobu, shuukei, form, book, false);
            searchBench(mobu, form, book, [](const QString &what, double ms, double bound) { row(what, ms, bound); });
            form.SaveMobuDataSets();
        });
    }
    if (argc > 3 || (argc > 1 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: bench_all [BOOK [BOOK40]]\n  every benchmark on BOOK (default $MOBULY_BENCH_BOOK, else a new 20-year book)\n"
                             "  and the start and clicks on BOOK40\n"
                             "  bench_all --window FOLDER   one start to the main window: monotonic ns when mapped, peak RSS in MB\n"
                             "  bench_all --clicks FOLDER YEARS   the clicks and edits on FOLDER (which they change)\n"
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
    const QString bare = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bare_window"));

    std::printf("%-58s %14s %14s %7s %6s\n", "operation", "Mobuly", "bound", "ratio", "target");
    if (onlyStatements) {
        const QString copy = QDir(dir.path()).filePath(QStringLiteral("copy"));
        if (!bench::copyFolder(book, copy))
            return 1;
        return runProgram(copy, [](TDtmMobu &mobu, TDtmShuukei &, TFormMobuly &) { statements(mobu); });
    }
    const QString self = QCoreApplication::applicationFilePath();
    for (const auto &[folder, years] : {std::pair{book, 20}, std::pair{book40, 40}}) {
        if (folder.isEmpty())
            continue;
        const auto [a, b] = startAlternating([&] { return startProcess(windowProgram(), {folder}); },
                                             [&] { return startProcess(bare, {}); }, 5);
        row(QStringLiteral("start to main window, %1 years (bound: bare Qt window)").arg(years), a.ms, b.ms, StartTarget);
        row(QStringLiteral("peak RSS, %1 years (bound: bare Qt window)").arg(years), double(a.rssMb), double(b.rssMb), MemoryTarget, "MB");
    }

    // The password on a copy of the book: set, changed and removed against the target of two seconds,
    // and the start with it against the start without.
    {
        const QString enc = QDir(dir.path()).filePath(QStringLiteral("encrypted"));
        if (!bench::copyFolder(book, enc))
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
        row(QStringLiteral("start with the password, 20 years (bound: without)"), withPw.ms, without.ms, StartTarget);
        const double remove = timed(second, QString());
        row(QStringLiteral("remove the password (bound: the 2 s target)"), remove, 2000);
    }

    // The clicks on the longer book, in a process of its own, on a copy.
    if (!book40.isEmpty()) {
        const QString copy40 = QDir(dir.path()).filePath(QStringLiteral("copy40"));
        if (!bench::copyFolder(book40, copy40))
            return 1;
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(self, {QStringLiteral("--clicks"), copy40, QStringLiteral("40")});
        p.waitForFinished(-1);
        QDir(copy40).removeRecursively();
    }

    // The operations on a copy, so that the book stays as it was.
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("copy"));
    if (!bench::copyFolder(book, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", book.toUtf8().constData());
        return 1;
    }
    return runProgram(copy, [&dir](TDtmMobu &mobu, TDtmShuukei &shuukei, TFormMobuly &form) {
        interactive(mobu, shuukei, form, QStringLiteral("20 years"), true);
        longWork(mobu, dir.path(), [](const QString &what, double ms, double bound) { row(what, ms, bound); });
        form.SaveMobuDataSets();
    });
}
