// SPDX-License-Identifier: GPL-3.0-or-later
// The edit views through the real main window: a purchase registered from the pick lists, changed
// on "ﾃﾞｰﾀ確認・修正" with the keys a user presses and carried to the schedule, deleted with the
// navigator; a loan's open instalments removed; both print buttons writing their PDFs.
#include "CreditEditFixture.h"
#include "GuiKeys.h"
#include "MainWindowFixture.h"
#include "app/AppStyle.h"
#include "app/FormMobuly.h"
#include "credit/CreditEditPage.h"
#include "credit/CreditPurchasePage.h"
#include "data/Tables.h"
#include "ledger/InputCurrencyDialog.h"
#include "ledger/PickListWidget.h"
#include "reports/KakuninForm.h"
#include "reports/ReportPreviewDialog.h"
#include "tests/reports/ReportPdf.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"

#include <QComboBox>
#include <QToolButton>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using GuiKeys::key;
using GuiKeys::typeText;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

class TstCreditEditGui : public QObject, protected MainWindowFixture {
    Q_OBJECT

    QTemporaryDir out;

    Database &db() { return mobu->DatabaseMobu; }
    QStringList rows(const QString &sql) { return queryRows(db(), sql); }
    // Two banks, a card paid from the second, a loan account and a shop with two categories.
    void seed()
    {
        Database d;
        d.registerTables(Tables::all());
        d.open(folder->path());
        d.exec(QStringLiteral(
            "INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei, Simebi, Siharaigetu, Siharaibi, "
            "HikiotosiKouzaCode, KyuujituTaiouHouhou) VALUES "
            "(3010, '銀行口座', 1, 'A銀行', NULL, NULL, NULL, NULL, NULL), "
            "(3020, '銀行口座', 1, 'B銀行', NULL, NULL, NULL, NULL, NULL), "
            "(4010, 'クレジットカード', 0, 'Aカード', '15日', '翌月', '27日', 3020, '前営業日'), "
            "(5010, 'ローン', 0, '車ローン', NULL, NULL, NULL, NULL, NULL)"));
        d.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1, HimokuCode2) VALUES (10, '家電店', 190, 120)"));
        d.close();
    }
    // A tab chosen with the mouse, as the user does.
    static void clickTab(QTabWidget *tabs, int index)
    {
        QTabBar *bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QCOMPARE(tabs->currentIndex(), index);
    }
    // A cell of a grid made current with the mouse; the keys then go to it.
    static void clickCell(CursorGrid *grid, int row, const QString &field, int nth = 0)
    {
        int column = -1;
        for (int c = 0, seen = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->column(c).field == field && seen++ == nth)
                column = c;
        QVERIFY(column >= 0);
        QTableView *v = grid->view();
        v->setFocus();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(row, column)).center());
        QCOMPARE(v->currentIndex().column(), column);
    }
    static void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    void exportNextPreview(const QString &file)
    {
        Dialogs::answerNextDialog([file](QDialog &d) {
            auto *p = qobject_cast<ReportPreviewDialog *>(&d);
            if (!p)
                return int(QDialog::Rejected);
            Dialogs::answerNextFile(file);
            p->exportPdf();
            return int(QDialog::Accepted);
        });
    }
    LoanTerms loanTerms()
    {
        LoanTerms t;
        t.kouzaCode = 5010;
        t.loanTitle = S("車");
        t.himokuCode = 160;
        t.kariirekin = Money::yen(1200000);
        t.hensaiKikan = 2;
        t.hensaiTanni = S("年");
        t.nenriritu = 3;
        t.siharaibi = S("27日");
        t.hensaiKaisibi = QDate(2026, 7, 1);
        t.hikiotosiKouzaCode = 3010;
        t.kyuujituTaiou = kTouzitu;
        t.riyoubi = QDate(2026, 6, 20);
        return t;
    }

private slots:
    void initTestCase() { AppStyle::apply(*qApp); }
    void init() { setUpFolder(); }
    void cleanup() { tearDown(); }

    // Registered from the pick lists, the purchase is changed on the edit view with keys: its new
    // category reaches its schedule row, and so does the day typed into its instalment. The
    // navigator's delete then removes it with its withdrawal.
    void purchaseChangedAndDeletedOnTheEditView()
    {
        seed();
        startProgram();
        click(form->ButtonCredit);
        mobu->InputHizuke = QDate(2026, 5, 20);
        Dialogs::answerNextDialog([](QDialog &d) {
            auto &f = static_cast<TFormInputCurrency &>(d);
            f.CalcEditInput->selectAll();
            QTest::keyClicks(f.CalcEditInput, QStringLiteral("30000"));
            QTest::mouseClick(f.BitBtnOK, Qt::LeftButton);
            return d.result();
        });
        QTableView *shops = form->findChild<PickListWidget *>()->GridOHList->view();
        const QRect first = shops->visualRect(shops->model()->index(0, 1));
        QTest::mouseClick(shops->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(shops->viewport(), Qt::LeftButton, {}, first.center());
        const QStringList registered = rows("SELECT Hikiotosibi, KouzaCode, HimokuCode, Hikiotosigaku / 10000, HikiotosisakiCode, Shubetu FROM SiharaiYoteihyou");
        QCOMPARE(registered.size(), 1);
        QVERIFY2(registered.first().startsWith("2026-07-27 4010 1"), qPrintable(registered.first()));
        // An instalment purchase of the same card, listed only on the edit view.
        db().exec(QStringLiteral("INSERT INTO CreditMaster (KouzaCode, RiyouNengappi, HimokuCode, CreditKingaku, BunkatuKaisuu, Zandaka, "
                                 "TotalSiharaigaku, HikiotosisakiKouzaCode, LoanTitle) VALUES (4010, '2026-05-01', 190, 1000000000, 10, "
                                 "1000000000, 1000000000, 3020, 'テレビ')"));
        auto *purchase = form->page<CreditPurchasePage>(MobuPage::CreditInput12);
        purchase->tabEntered();
        QCOMPARE(purchase->GridCredit->model()->rowCount(), 1);

        clickTab(form->PageControlCredit, 4);
        auto *page = form->page<CreditEditPage>(MobuPage::CreditEdit);
        QVERIFY(page && page->isVisible());
        QVERIFY(!form->PanelRight->isVisible());
        QCOMPARE(page->ComboBoxCreditDataKakunin->currentText(), S("Aカード"));
        QCOMPARE(page->ComboCreditKakuninNendo->currentText(), S("2026"));
        CursorGrid *grid = page->GridCredit;
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->cellText(1, 4), S("30,000")); // by date of use: the purchase of 20 May second
        QCOMPARE(grid->footer()->text(8), S("130,000"));

        // The category: Enter from the card moves into it, "被" jumps to 被服費 in its list, Enter
        // takes it, "保存" posts the row.
        clickCell(grid, 1, "KouzaCode");
        key(Qt::Key_Return);
        typeText(S("被"));
        key(Qt::Key_Return);
        click(page->Navi->button(TCaptionDBNavi::Post));
        QCOMPARE(rows("SELECT HimokuCode FROM CreditMaster WHERE RiyouNengappi = '2026-05-20'"), QStringList{"200"});
        QCOMPARE(rows("SELECT Hikiotosibi, HimokuCode FROM SiharaiYoteihyou"), QStringList{"2026-07-27 200"});

        // The instalment's day, typed below and posted by leaving the grid for the navigator.
        QCOMPARE(page->GridShousai->model()->rowCount(), 1);
        clickCell(page->GridShousai, 0, "BonusBaraiNankaime");
        key(Qt::Key_Return);
        typeText(S("2026/07/28"));
        key(Qt::Key_Return);
        click(page->NaviShousai->button(TCaptionDBNavi::Post));
        QCOMPARE(rows("SELECT Hikiotosibi FROM CreditShousai"), QStringList{"2026-07-28"});
        QCOMPARE(rows("SELECT Hikiotosibi, HimokuCode FROM SiharaiYoteihyou"), QStringList{"2026-07-28 200"});
        QCOMPARE(rec.texts(), QStringList{});

        // Deleted with the navigator, after its question.
        rec.confirmAnswers << true;
        click(page->Navi->button(TCaptionDBNavi::Delete));
        QCOMPARE(rec.texts(), QStringList{S("レコードを削除しますか？")});
        QCOMPARE(rows("SELECT COUNT(*) FROM CreditMaster WHERE RiyouNengappi = '2026-05-20'"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM SiharaiYoteihyou"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM CreditShousai"), QStringList{"0"});
        QCOMPARE(grid->model()->rowCount(), 1);

        // "指定しない" and back on the other tab: the list beside the entry still hides the
        // instalment purchase.
        click(page->RadioCreditNotDataKakunin);
        QVERIFY(!page->ComboBoxCreditDataKakunin->isEnabled());
        QCOMPARE(grid->model()->rowCount(), 1);
        clickTab(form->PageControlCredit, 0);
        QVERIFY(form->PanelRight->isVisible());
        QCOMPARE(purchase->GridCredit->model()->rowCount(), 0);
    }

    // The loan view: "引き落とされていないデータを すべて削除する" after its question leaves the
    // withdrawn instalments; both print buttons write their lists.
    void loanViewAndPrintButtons()
    {
        seed();
        startProgram();
        LoanTerms t = loanTerms();
        const qint64 loan = CreditEditFixture::save(*mobu, t);
        CreditEditFixture::book(db(), loan, 2);
        CreditPurchase p;
        p.kouzaCode = 4010;
        p.riyoubi = QDate(2026, 5, 20);
        p.himokuCode = 190;
        p.tenmei = S("家電店");
        p.kingaku = Money::yen(30000);
        p.siharaiHouhou = S("一括払い");
        QCOMPARE(saveCredit2Kaimade(*mobu, p).outcome, PurchaseOutcome::Saved);

        click(form->ButtonLoan);
        clickTab(form->PageControlLoan, 3);
        auto *loans = form->page<LoanEditPage>(MobuPage::LoanEdit);
        QVERIFY(loans && loans->isVisible());
        QCOMPARE(loans->GridLoan->model()->rowCount(), 1);
        QCOMPARE(loans->GridShousai->model()->rowCount(), 24);
        QCOMPARE(loans->GridShousai->model()->cellText(0, 4), S("済み"));
        QCOMPARE(loans->GridShousai->model()->cellText(2, 4), QString());

        rec.confirmAnswers << true;
        click(loans->ButtonDelAllNonHikiotosiData);
        QCOMPARE(rec.texts(), QStringList{S("引き落とされていないすべてのデータを\r\n削除してよろしいですか？")});
        QCOMPARE(loans->GridShousai->model()->rowCount(), 2);
        QCOMPARE(rows("SELECT COUNT(*), SUM(IsHikiotosizumi) FROM SiharaiYoteihyou WHERE KouzaCode = 5010"), QStringList{"2 2"});
        QCOMPARE(loans->GridLoan->model()->cellText(0, 14), S("0"));

        const QString loanPdf = out.filePath(S("ローン.pdf"));
        exportNextPreview(loanPdf);
        click(loans->cxButtonLoanPrint);
        QCOMPARE(Report::pdfExport().fileName, S("ローン入力データ一覧表.pdf"));
        const QString loanText = ReportPdf::text(loanPdf);
        QVERIFY(ReportPdf::has(loanText, S("ローンデータ一覧")));
        QVERIFY2(ReportPdf::has(ReportPdf::lineWith(loanText, S("2026/06/20")), S("車")), qPrintable(loanText));
        QVERIFY(ReportPdf::has(ReportPdf::lineWith(loanText, S("2026/06/20")), S("A銀行")));
        QVERIFY(ReportPdf::has(loanText, S("済み")));

        click(form->ButtonCredit);
        clickTab(form->PageControlCredit, 4);
        auto *credit = form->page<CreditEditPage>(MobuPage::CreditEdit);
        const QString creditPdf = out.filePath(S("クレジット.pdf"));
        Dialogs::answerNextDialog([](QDialog &d) {
            auto &k = dynamic_cast<TFormKakunin &>(d);
            k.RadioTukigotoInsatu->setChecked(true);
            k.ButtonOKClick();
            return int(QDialog::Accepted);
        });
        exportNextPreview(creditPdf);
        click(credit->cxButtonCreditPrint);
        QCOMPARE(Report::pdfExport().fileName, S("クレジット入力データ一覧表.pdf"));
        const QString creditText = ReportPdf::text(creditPdf);
        QVERIFY(ReportPdf::has(creditText, S("クレジットデータ一覧")));
        QVERIFY2(ReportPdf::has(creditText, S("2026年5月")), qPrintable(creditText));
        const QString line = ReportPdf::lineWith(creditText, S("2026/05/20"));
        QVERIFY2(ReportPdf::has(line, S("Aカード")) && ReportPdf::has(line, S("B銀行")) && ReportPdf::has(line, S("30,000")), qPrintable(line));
    }
};

QTEST_MAIN(TstCreditEditGui)
#include "tst_credit_edit_gui.moc"
