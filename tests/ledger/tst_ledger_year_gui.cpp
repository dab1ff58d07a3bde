// SPDX-License-Identifier: GPL-3.0-or-later
// The ledgers in the whole main window once the process-wide year or account moved away from what a
// ledger shows: leaving the settings page restarts the data modules (first fiscal year and first
// account become current), and the schedule page moves the period bounds without touching the
// ledger on screen. Balances typed afterwards must run from the opening balance of the rows' own
// account and year, and a new row must land in the account the page shows.
#include "MainWindowFixture.h"
#include "GuiKeys.h"
#include "app/FormMobuly.h"
#include "credit/CreditEditPage.h"
#include "credit/CreditPurchasePage.h"
#include "credit/HikiotosiSumiPage.h"
#include "credit/SiharaiYoteihyouPage.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "engine/Database.h"
#include "ledger/LedgerPage.h"
#include "data/FiscalYear.h"
#include "widgets/CursorGrid.h"
#include <QComboBox>
#include <QToolButton>
#include <QtTest>

namespace {
const int Y = QDate::currentDate().year(); // the creator's fiscal year, closing month 12

// Opening balances differ by account and year: (code % 100) thousand, plus 100,000 per year back.
qint64 opening(int kouza, int nendo) { return (kouza % 100) * 1000 + (Y - nendo) * 100000; }

void seed(Database &db)
{
    db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES "
                           "(1020, '現金', 1, 'へそくり'), (3010, '銀行口座', 1, 'A銀行'), (3020, '銀行口座', 1, 'B銀行'), "
                           "(5010, 'ローン', 0, '車ローン')"));
    db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei, Simebi, Siharaigetu, Siharaibi, "
                           "HikiotosiKouzaCode, KyuujituTaiouHouhou) VALUES (4010, 'クレジットカード', 0, 'Aカード', '15日', '翌月', '27日', 3010, '前営業日')"));
    for (int y : {Y - 2, Y - 1}) {
        const auto d = FiscalYear::days(y, 12);
        db.exec(QStringLiteral("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (:y, :a, :b)"),
                {{QStringLiteral("y"), y}, {QStringLiteral("a"), d->first}, {QStringLiteral("b"), d->second}});
    }
    db.exec(QStringLiteral("DELETE FROM ZandakaList"));
    for (int k : {1010, 1020, 3010, 3020})
        for (int y : {Y - 2, Y - 1, Y})
            db.exec(QStringLiteral("INSERT INTO ZandakaList (KouzaCode, KaikeiNendo, KishuZandaka) VALUES (:k, :y, :m)"),
                    {{QStringLiteral("k"), k}, {QStringLiteral("y"), y}, {QStringLiteral("m"), opening(k, y) * 10000}});
    // Three rows a year in the second account of each ledger, one in the first; no balances yet.
    for (int y : {Y - 1, Y}) {
        for (const char *t : {"NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Shuunyuu, Sishutu)",
                              "NyuuryokuDataBank (Hizuke, HimokuCode, KouzaCode, Azukeire, Hikidasi)"}) {
            const bool bank = QByteArray(t).startsWith("NyuuryokuDataBank");
            const QString sql = QStringLiteral("INSERT INTO %1 VALUES (:d, :h, :k, :p, :m)").arg(QLatin1String(t));
            const int second = bank ? 3020 : 1020, first = bank ? 3010 : 1010;
            auto row = [&](int month, int kouza, int himoku, qint64 plus, qint64 minus) {
                db.exec(sql, {{QStringLiteral("d"), QDate(y, month, 1)}, {QStringLiteral("h"), himoku}, {QStringLiteral("k"), kouza},
                              {QStringLiteral("p"), plus ? QVariant(plus * 10000) : QVariant()},
                              {QStringLiteral("m"), minus ? QVariant(minus * 10000) : QVariant()}});
            };
            row(2, second, 310, 5000, 0);
            row(3, second, 110, 0, 1200);
            row(4, second, 110, 0, 300);
            row(3, first, 110, 0, 700);
        }
        // A card purchase a year.
        db.exec(QStringLiteral("INSERT INTO CreditMaster (KouzaCode, RiyouNengappi, HimokuCode, Counter, CreditKingaku, BunkatuKaisuu) VALUES (4010, :d, 110, 0, 50000000, 1)"),
                {{QStringLiteral("d"), QDate(y, 6, 1)}});
        // A withdrawn loan payment a year.
        db.exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Sishutu) VALUES (:d, 950, 5010, 300000000)"),
                {{QStringLiteral("d"), QDate(y, 3, 27)}});
    }
}
} // namespace

class TstLedgerYearGui : public QObject, protected MainWindowFixture {
    Q_OBJECT

    LedgerPage *ledger(bool bank) const { return form->page<LedgerPage>(bank ? MobuPage::Bank : MobuPage::Genkin); }

    // Stored balances of one account within one fiscal year, in ledger order ("-" for none).
    QStringList balances(bool bank, int kouza, int nendo)
    {
        const auto d = FiscalYear::days(nendo, 12);
        const QString t = bank ? QStringLiteral("NyuuryokuDataBank") : QStringLiteral("NyuuryokuData");
        const QueryResult r = mobu->DatabaseMobu.select(
            QStringLiteral("SELECT Zandaka FROM %1.%1 WHERE KouzaCode = :k AND Hizuke BETWEEN :a AND :b ORDER BY Hizuke, RecordID").arg(t),
            {{QStringLiteral("k"), kouza}, {QStringLiteral("a"), d->first}, {QStringLiteral("b"), d->second}});
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << (r.isNull(i, QStringLiteral("Zandaka")) ? QStringLiteral("-") : QString::number(r.toMoney(i, QStringLiteral("Zandaka")).toYen()));
        return out;
    }

    // The user chooses last year on the payment schedule (which moves the period bounds, not CurNendo)
    // and returns to the input sheet.
    void lastYearOnTheSchedule()
    {
        form->BtnSiharaiYotei->click();
        auto *yotei = form->page<SiharaiYoteihyouPage>(MobuPage::SiharaiYotei);
        yotei->ComboSiharaiNendo->setFocus();
        GuiKeys::key(Qt::Key_Up);
        QCOMPARE(yotei->ComboSiharaiNendo->currentText(), QString::number(Y - 1));
        form->BtnInputSheet->click();
    }

    // The user picks the second account of the page's list with the keyboard.
    void chooseSecondAccount(LedgerPage *page)
    {
        page->ComboKouza->setFocus();
        GuiKeys::key(Qt::Key_Down);
    }

    // Clicks a cell of the ledger grid, types an amount and presses Enter.
    void typeAmount(LedgerPage *page, int row, const char *field, const QString &amount)
    {
        CursorGridView *v = page->Grid->view();
        v->setFocus();
        v->setCurrentIndex(v->model()->index(row, page->Grid->model()->columnOf(field)));
        GuiKeys::typeText(amount);
        GuiKeys::key(Qt::Key_Return);
    }

    // A new row: Insert, the date, Enter past the account (left empty), the category by its first
    // letter, then the amount in its column.
    void typeNewRow(LedgerPage *page, const QDate &date, const char *field, const QString &amount)
    {
        CursorGridView *v = page->Grid->view();
        v->setFocus();
        QTest::keyClick(v, Qt::Key_Insert);
        GuiKeys::typeText(date.toString(QStringLiteral("yyyy/MM/dd")));
        GuiKeys::key(Qt::Key_Return);
        GuiKeys::key(Qt::Key_Return);
        GuiKeys::typeText(QStringLiteral("食"));
        GuiKeys::key(Qt::Key_Return);
        typeAmount(page, v->currentIndex().row(), field, amount);
    }

private Q_SLOTS:
    void init()
    {
        setUpFolder();
        Database db;
        db.registerTables(Tables::all());
        db.open(folder->path());
        seed(db);
        db.close();
    }
    void cleanup() { tearDown(); }

    void balancesFollowTheRowsShown_data()
    {
        QTest::addColumn<bool>("bank");
        QTest::addColumn<bool>("viaSchedule"); // otherwise via the settings page
        QTest::newRow("cash, settings left") << false << false;
        QTest::newRow("bank, settings left") << true << false;
        QTest::newRow("cash, year chosen on the schedule") << false << true;
        QTest::newRow("bank, year chosen on the schedule") << true << true;
    }
    void balancesFollowTheRowsShown()
    {
        QFETCH(bool, bank);
        QFETCH(bool, viaSchedule);
        startProgram();
        if (bank)
            form->ButtonBank->click();
        LedgerPage *page = ledger(bank);
        QCOMPARE(page->ComboNendo->currentText(), QString::number(Y));
        const int kouza = bank ? 3020 : 1020;
        int nendo = Y;
        if (viaSchedule) {
            // The schedule's year moves the bounds; the ledger takes them on its next re-filter.
            lastYearOnTheSchedule();
            chooseSecondAccount(page);
            nendo = Y - 1;
        } else {
            chooseSecondAccount(page);
            form->BtnSettei->click();
            form->BtnInputSheet->click();
            // The restart makes the first fiscal year and the first account current again; the page
            // on screen keeps its year, its account and its rows.
            QCOMPARE(mobu->CurNendo, Y - 2);
            QCOMPARE(mobu->CurKouzaCode, 1010);
        }
        // The page names the year and the account of the rows it lists.
        QCOMPARE(form->visibleInputPage(), bank ? MobuPage::Bank : MobuPage::Genkin);
        QCOMPARE(page->ComboNendo->currentText(), QString::number(nendo));
        QCOMPARE(page->ComboKouza->currentData().toInt(), kouza);
        Cursor &c = *page->Grid->cursor();
        QCOMPARE(c.recordCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(c.rowValue(i, QStringLiteral("Hizuke")).toDate().year(), nendo);
            QCOMPARE(c.rowValue(i, QStringLiteral("KouzaCode")).toInt(), kouza);
        }

        const char *minus = bank ? "Hikidasi" : "Sishutu";
        typeAmount(page, 1, minus, QStringLiteral("1500"));
        const qint64 o = opening(kouza, nendo);
        QCOMPARE(balances(bank, kouza, nendo), (QStringList{QString::number(o + 5000), QString::number(o + 3500), QString::number(o + 3200)}));

        // A new row takes the account the page shows and continues the same running balance.
        typeNewRow(page, QDate(nendo, 5, 1), minus, QStringLiteral("800"));
        QCOMPARE(c.state(), Cursor::State::Browse);
        QCOMPARE(c.recordCount(), 4);
        QCOMPARE(balances(bank, kouza, nendo).last(), QString::number(o + 2400));
        QCOMPARE(page->Grid->model()->cellText(3, page->Grid->model()->columnOf("Zandaka")), QLocale(QLocale::Japanese).toString(o + 2400));
        // Nothing was written outside the rows shown.
        QCOMPARE(balances(bank, bank ? 3010 : 1010, Y), QStringList{"-"});
        QCOMPARE(balances(bank, kouza, viaSchedule ? Y : Y - 1), (QStringList{"-", "-", "-"}));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join(QLatin1Char('|'))));

        // A date past the year shown is questioned in that year's name; No keeps the row in edit.
        rec.confirmAnswers = {false};
        typeNewRow(page, QDate(nendo + 1, 1, 5), minus, QStringLiteral("100"));
        const QStringList asked = rec.texts(QStringLiteral("confirm"));
        QCOMPARE(asked.size(), 1);
        const QString shown = QStringLiteral("日付 %1/01/05 は表示中の %2年度（%2/01/01～%2/12/31）の外です。").arg(nendo + 1).arg(nendo);
        QVERIFY2(asked[0].startsWith(shown), qPrintable(asked[0]));
        QCOMPARE(c.state(), Cursor::State::Insert);
        GuiKeys::key(Qt::Key_Escape);
        GuiKeys::key(Qt::Key_Escape);
        QCOMPARE(c.state(), Cursor::State::Browse);
        QCOMPARE(c.recordCount(), 4);
    }

    // An account and a fiscal year added on the settings page are offered by the ledger shown on
    // return; the ledger keeps the account and the year it lists.
    void accountAddedInSettingsIsOffered()
    {
        QFETCH(bool, bank);
        startProgram();
        if (bank)
            form->ButtonBank->click();
        LedgerPage *page = ledger(bank);
        chooseSecondAccount(page);
        const int kouza = bank ? 3020 : 1020;
        QCOMPARE(page->ComboKouza->currentData().toInt(), kouza);
        form->BtnSettei->click();
        mobu->DatabaseMobu.exec(bank ? QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (3030, '銀行口座', 1, 'C銀行')")
                                     : QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (1030, '現金', 1, '小銭入れ')"));
        const auto next = FiscalYear::days(Y + 1, 12);
        mobu->DatabaseMobu.exec(QStringLiteral("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (:y, :a, :b)"),
                                {{QStringLiteral("y"), Y + 1}, {QStringLiteral("a"), next->first}, {QStringLiteral("b"), next->second}});
        form->BtnInputSheet->click();
        QCOMPARE(form->visibleInputPage(), bank ? MobuPage::Bank : MobuPage::Genkin);
        QVERIFY(page->ComboNendo->findText(QString::number(Y + 1)) >= 0);
        QCOMPARE(page->ComboNendo->currentText(), QString::number(Y));
        QStringList offered;
        for (int i = 0; i < page->ComboKouza->count(); ++i)
            offered << page->ComboKouza->itemText(i);
        QCOMPARE(offered, bank ? QStringList({"A銀行", "B銀行", "C銀行"}) : QStringList({"財布", "へそくり", "小銭入れ"}));
        QCOMPARE(page->ComboKouza->currentData().toInt(), kouza);
        QCOMPARE(page->Grid->cursor()->rowValue(0, QStringLiteral("KouzaCode")).toInt(), kouza);
    }
    void accountAddedInSettingsIsOffered_data()
    {
        QTest::addColumn<bool>("bank");
        QTest::newRow("cash") << false;
        QTest::newRow("bank") << true;
    }

    // Leaving the settings page makes the first account (a purse) the card of the lists too: the card
    // views must keep listing the card they show, and offer a card added there.
    void cardListsKeepTheirCardAfterSettings()
    {
        startProgram();
        form->ButtonCredit->click();
        auto *edit = form->page<CreditEditPage>(MobuPage::CreditEdit);
        auto *purchases = form->page<CreditPurchasePage>(MobuPage::CreditInput12);
        form->BtnSettei->click();
        mobu->DatabaseMobu.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei, Simebi, Siharaigetu, "
                                               "Siharaibi, HikiotosiKouzaCode, KyuujituTaiouHouhou) VALUES "
                                               "(4020, 'クレジットカード', 0, 'Bカード', '15日', '翌月', '27日', 3010, '前営業日')"));
        form->BtnInputSheet->click();
        QCOMPARE(mobu->CurKouzaCode, 1010);
        for (int tab : {4, 0, 3}) {
            form->PageControlCredit->setCurrentIndex(tab);
            if (tab == 3) {
                // The list of booked withdrawals lists the card it shows as well.
                QCOMPARE(mobu->CurKouzaCodeCreditEdit, 4010);
                continue;
            }
            QComboBox *box = tab == 4 ? edit->ComboBoxCreditDataKakunin : purchases->ComboBoxCredit;
            QCOMPARE(box->count(), 2);
            QCOMPARE(box->itemText(1), QStringLiteral("Bカード"));
            QCOMPARE(box->currentText(), QStringLiteral("Aカード"));
            Cursor &c = *(tab == 4 ? edit->GridCredit : purchases->GridCredit)->cursor();
            QCOMPARE(c.recordCount(), 1);
            QCOMPARE(c.rowValue(0, QStringLiteral("KouzaCode")).toInt(), 4010);
        }
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join(QLatin1Char('|'))));
    }

    // The card lists after a year chosen on the schedule page while the card page was the input
    // page: the lists take that year's days at their next reopening, and each view's year box must
    // name it.
    void cardListsShowTheYearOfTheirRows()
    {
        startProgram();
        form->ButtonCredit->click();
        lastYearOnTheSchedule();
        auto *edit = form->page<CreditEditPage>(MobuPage::CreditEdit);
        auto *purchases = form->page<CreditPurchasePage>(MobuPage::CreditInput12);
        for (int tab : {4, 0}) {
            form->PageControlCredit->setCurrentIndex(tab);
            QComboBox *box = tab == 4 ? edit->ComboCreditKakuninNendo : purchases->ComboCreditNendo;
            Cursor &c = *(tab == 4 ? edit->GridCredit : purchases->GridCredit)->cursor();
            QCOMPARE(c.recordCount(), 1);
            QCOMPARE(c.rowValue(0, QStringLiteral("RiyouNengappi")).toDate(), QDate(Y - 1, 6, 1));
            QCOMPARE(box->currentText(), QString::number(Y - 1));
        }
    }

    // The loan page is entered without a fiscal-year choice: after the restart its list of withdrawn
    // payments still lists the year the other pages showed, and its year box must say so.
    void withdrawnLoanListShowsTheYearOfItsRows()
    {
        startProgram();
        form->BtnSettei->click();
        form->BtnInputSheet->click();
        QCOMPARE(mobu->CurNendo, Y - 2);
        form->ButtonLoan->click();
        form->PageControlLoan->setCurrentIndex(2);
        auto *sumi = form->page<HikiotosiSumiPage>(MobuPage::LoanPaidList);
        QCOMPARE(sumi->ComboNendo->currentText(), QString::number(Y));
        Cursor &c = *sumi->Grid->cursor();
        QCOMPARE(c.recordCount(), 1);
        QCOMPARE(c.rowValue(0, QStringLiteral("Hizuke")).toDate(), QDate(Y, 3, 27));
    }
};

QTEST_MAIN(TstLedgerYearGui)
#include "tst_ledger_year_gui.moc"
