// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the credit and loan entry pages of the real main window, empty and filled, and saves them
// as PNG files (docs/screenshots), to look at them as a user would.
#include "ScreenBook.h"
#include "app/FormMobuly.h"
#include "credit/CreditPurchasePage.h"
#include "credit/CreditRegistration.h"
#include "credit/LoanEntryPage.h"
#include "data/DtmMobu.h"
#include "ledger/InputCurrencyDialog.h"
#include "widgets/ReturnEdit.h"
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {
// Fills a book with sample accounts, a category and shops, then drives the main window through the
// credit and loan pages and saves a PNG at each stage. One data module and one window serve the
// whole run, so the order of steps matters: a picture shows whatever earlier steps left in the
// tables and on the pages. Purchases enter through the page's own save, plans through the entry
// fields and their two buttons. drawEditViews comes last and adds a loan directly, with two of its
// withdrawals booked.
void sample(Database &db)
{
    // Both cards name 3010 as paying account, the bank row of this same statement. The e-money,
    // bank and loan rows leave closing day, paying month and paying day NULL.
    db.exec(QStringLiteral(
        "INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei, Simebi, Siharaigetu, Siharaibi, HikiotosiKouzaCode, "
        "KyuujituTaiouHouhou) VALUES "
        "(2010, '電子マネー', 1, 'Suica', NULL, NULL, NULL, NULL, NULL), (3010, '銀行口座', 1, 'みずほ銀行', NULL, NULL, NULL, NULL, NULL), "
        "(4010, 'クレジットカード', 0, '楽天カード', '月末', '翌月', '27日', 3010, '次営業日'), "
        "(4020, 'クレジットカード', 0, 'イオンカード', '10日', '翌月', '２日', 3010, '次営業日'), "
        "(5010, 'ローン', 0, '住宅ローン', NULL, NULL, NULL, NULL, NULL)"));
    // TaiouKouzaCode ties the category to account 2010, the purse inserted above; the 5,000 yen
    // purchase in main uses it.
    db.exec(QStringLiteral("INSERT INTO HimokuList (HimokuCode, Himokumei, HimokuZokusei, TaiouKouzaCode) VALUES "
                           "(510, 'Suicaチャージ', '支出－', 2010)"));
    db.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1, HimokuCode2) VALUES "
                           "(110, 'イオン', 110, 120), (120, 'ヨドバシカメラ', 190, NULL), (130, 'ユニクロ', 200, NULL)"));
}

// findText gives -1 for a text that is not in the list, and setCurrentIndex(-1) clears the box, so
// a wrong name shows up as an empty field in the picture and not as an error.
void choose(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text));
}

// The edit views: the card's purchases with one of the instalment purchases selected, and a loan
// with its first withdrawals booked.
void drawEditViews(ScreenBook &book, TFormMobuly &form, TDtmMobu &mobu)
{
    LoanTerms t;
    t.kouzaCode = 5010;
    t.loanTitle = QStringLiteral("マイカー");
    t.himokuCode = 160;
    t.bikou = QStringLiteral("販売店提携");
    t.kariirekin = Money::yen(1800000);
    t.hensaiKikan = 5;
    t.hensaiTanni = QStringLiteral("年");
    t.nenriritu = 2.5;
    t.siharaibi = QStringLiteral("27日");
    t.hensaiKaisibi = QDate(2026, 5, 1);
    t.hikiotosiKouzaCode = 3010;
    t.kyuujituTaiou = kJiEigyoubi;
    t.riyoubi = QDate(2026, 4, 10);
    // The monthly amount goes into the terms before repaymentInputOf takes them, and the plan's
    // total before writeLoan. No bonus part is borrowed here, so k.Mb is not copied.
    const KeisanKaisiResult k = keisanKaisiOf(t);
    t.tuujougetu = k.M;
    const RepaymentPlanResult plan = makeRepaymentPlan(t.houhou, repaymentInputOf(t));
    t.sousiharaigaku = plan.plan.total;
    const qint64 loan = writeLoan(mobu, t, plan.plan.rows);
    // Two withdrawals booked as the withdrawal check books them.
    Database &db = mobu.DatabaseMobu;
    const Params m{{QStringLiteral("m"), loan}};
    // Instalments are numbered from 1, so this marks the first two.
    db.exec(QStringLiteral("UPDATE CreditShousai SET Hikiotosizumika = 1 WHERE CreditMasterCounter = :m AND BunkatuBaraiNankaime <= 2"), m);
    // Must follow the update above: both subqueries add up the marked rows. With none marked, SUM
    // gives NULL and would turn the paid total and the balance into NULL.
    db.exec(QStringLiteral("UPDATE CreditMaster SET SiharaizumiGoukeiKingaku = (SELECT SUM(HikiotosiKingaku) FROM CreditShousai "
                           "WHERE CreditMasterCounter = :m AND Hikiotosizumika = 1), Zandaka = Zandaka - (SELECT SUM(HikiotosiKingaku) "
                           "FROM CreditShousai WHERE CreditMasterCounter = :m AND Hikiotosizumika = 1) WHERE AutoCounter = :m"),
            m);

    form.ButtonCreditClick();
    form.PageControlCredit->setCurrentIndex(4);
    // Rows count from 0, so this selects the second purchase of the list.
    mobu.TableCreditMasterEdit->moveTo(1);
    book.save(&form, QStringLiteral("credit-edit-view.png"));
    form.PageControlCredit->setCurrentIndex(0);
    form.ButtonLoanClick();
    form.PageControlLoan->setCurrentIndex(3);
    book.save(&form, QStringLiteral("loan-edit-view.png"));
    form.PageControlLoan->setCurrentIndex(0);
}
} // namespace

int main(int argc, char **argv)
{
    ScreenBook book(argc, argv);
    // mobu and form are dereferenced below, which needs a start that succeeded.
    if (!book.start(sample))
        return 1;
    TDtmMobu &mobu = *book.mobu;
    TFormMobuly &form = *book.form;
    // Questions and notices are answered without boxes on screen.
    book.quiet();

    form.ButtonCreditClick();
    book.save(&form, QStringLiteral("credit-purchases-empty.png"));

    auto *purchases = form.page<CreditPurchasePage>(MobuPage::CreditInput12);
    // A null shop stands for a purchase without one, as in the 5,000 yen charge.
    struct Buy {
        const char *date;
        int himoku;
        const char *shop;
        int yen;
        const char *houhou;
    };
    const QList<Buy> buys{{"2026-11-03", 110, "イオン", 6480, "一括払い"},
                          {"2026-11-12", 190, "ヨドバシカメラ", 39800, "二回払い"},
                          {"2026-11-20", 510, nullptr, 5000, "一括払い"},
                          {"2026-11-28", 200, "ユニクロ", 12900, "ボーナス一括払い"},
                          {"2026-12-05", 110, "イオン", 4310, "一括払い"}};
    for (const Buy &b : buys) {
        // SaveCredit2Kaimade takes no arguments and works from these fields of the data module.
        // Every field is set in each round, the shop even when empty, so that ヨドバシカメラ does not
        // carry over to the charge after it.
        mobu.CurKouzaCode = 4010;
        mobu.InputHizuke = QDate::fromString(QString::fromLatin1(b.date), Qt::ISODate);
        mobu.InputHimokuCode = b.himoku;
        mobu.InputTenmei = b.shop ? QString::fromUtf8(b.shop) : QString();
        mobu.InputKingaku = Money::yen(b.yen);
        mobu.InputSiharaiHouhou = QString::fromUtf8(b.houhou);
        purchases->SaveCredit2Kaimade();
    }
    mobu.TableCreditMasterEdit->moveTo(1);
    book.save(&form, QStringLiteral("credit-purchases.png"));

    TFormInputCurrency dlg(mobu, &form);
    InputCurrencyValues v;
    v.caption = v.labelQuery = QStringLiteral("支出額");
    v.showSiharaiHouhou = true;
    v.hizuke = QDate(2026, 12, 15);
    v.kouzamei = QStringLiteral("楽天カード");
    v.himokuCode = 190;
    v.tenmei = QStringLiteral("ヨドバシカメラ");
    v.kingaku = Money::yen(39800);
    v.siharaiHouhou = QStringLiteral("二回払い");
    dlg.setValues(v);
    // Shown without exec, which would block here until somebody closed the dialog.
    dlg.show();
    (void)QTest::qWaitForWindowExposed(&dlg);
    book.save(&dlg, QStringLiteral("amount-dialog-credit.png"));
    dlg.hide();

    form.PageControlCredit->setCurrentIndex(1);
    auto *credit3 = form.page<LoanEntryPage>(MobuPage::CreditInput3);
    book.save(&form, QStringLiteral("credit-instalments-empty.png"));
    choose(credit3->LookupLoanKouzamei, QStringLiteral("楽天カード"));
    // Choosing an entry from code closes no popup, so the handler of that event is called by hand.
    credit3->LookupLoanKouzameiCreditPropertiesCloseUp();
    credit3->TextEditLoanTitle->setText(QStringLiteral("冷蔵庫"));
    choose(credit3->LookupComboLoanHimoku, QStringLiteral("日用品"));
    credit3->DateEditLoanHiduke->setText(QStringLiteral("2026/12/10"));
    credit3->CalcEditKariirekin->setValue(Money::yen(198000));
    credit3->SpinEditHensaiKikan->setValue(12);
    credit3->CalcEditNenriritu->setText(QStringLiteral("15"));
    credit3->DateEditHensaiKaisibi->setText(QStringLiteral("2027/01/01"));
    // The calculation comes first, since the payment list is built from the monthly amounts it
    // finds.
    credit3->BitBtnKeisanKaisiClick();
    credit3->BitBtnSiharaiItiranClick();
    book.save(&form, QStringLiteral("credit-instalments-plan.png"));

    form.ButtonLoanClick();
    // The same page class serves instalment purchases and loans; the MobuPage value picks which of
    // the two instances is filled.
    auto *loan = form.page<LoanEntryPage>(MobuPage::LoanToroku);
    book.save(&form, QStringLiteral("loan-entry-empty.png"));
    choose(loan->LookupLoanKouzamei, QStringLiteral("住宅ローン"));
    loan->TextEditLoanTitle->setText(QStringLiteral("自宅マンション"));
    choose(loan->LookupComboLoanHimoku, QStringLiteral("住居費"));
    loan->TextEditBikou->setText(QStringLiteral("固定金利"));
    loan->DateEditLoanHiduke->setText(QStringLiteral("2026/12/01"));
    loan->CalcEditKariirekin->setValue(Money::yen(30000000));
    loan->CalcEditBonusHensai->setValue(Money::yen(6000000));
    loan->SpinEditHensaiKikan->setValue(35);
    loan->CalcEditNenriritu->setText(QStringLiteral("1.2"));
    choose(loan->ComboLoanSiharaibi, QStringLiteral("27日"));
    loan->DateEditHensaiKaisibi->setText(QStringLiteral("2027/01/01"));
    choose(loan->LookupHikiotosiKouza, QStringLiteral("みずほ銀行"));
    loan->BitBtnKeisanKaisiClick();
    loan->BitBtnSiharaiItiranClick();
    book.save(&form, QStringLiteral("loan-entry-plan.png"));
    drawEditViews(book, form, mobu);
    return 0;
}
