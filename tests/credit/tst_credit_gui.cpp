// SPDX-License-Identifier: GPL-3.0-or-later
// Registering card purchases and loans through the real main window, with the keys and clicks a
// user gives.
#include "MainWindowFixture.h"
#include "GuiKeys.h"
#include "app/AppStyle.h"
#include "app/FormMobuly.h"
#include "credit/CreditPurchasePage.h"
#include "credit/LoanEntryPage.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "ledger/InputCurrencyDialog.h"
#include "ledger/PickListWidget.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QGroupBox>
#include <QToolButton>
#include <QtTest>

using GuiKeys::chooseByKeys;
using GuiKeys::key;
using GuiKeys::typeText;

class TstCreditGui : public QObject, protected MainWindowFixture {
    Q_OBJECT

    Database &db() { return mobu->DatabaseMobu; }
    QStringList rows(const QString &sql) { return queryRows(db(), sql); }
    // A bank, a card paid from it, a loan account and a shop with two categories, in the folder.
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
    void typeInto(QWidget *w, const QString &text)
    {
        w->setFocus();
        QApplication::processEvents();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
        typeText(text);
    }

private slots:
    void initTestCase() { AppStyle::apply(*qApp); }
    void init() { setUpFolder(); }
    void cleanup() { tearDown(); }

    // A double click on a shop pair, "二回払い" in the amount dialog: the purchase, its two
    // instalments and two schedule rows, shown in the list.
    void purchaseByDoubleClickOnShopPair()
    {
        seed();
        startProgram();
        form->ButtonCredit->click();
        QCOMPARE(form->PageControlCredit->currentIndex(), 0);
        auto *page = form->page<CreditPurchasePage>(MobuPage::CreditInput12);
        QVERIFY(page);
        QCOMPARE(page->ComboBoxCredit->currentText(), QStringLiteral("Aカード"));
        QCOMPARE(page->ComboCreditNendo->currentText(), QStringLiteral("2026"));
        QVERIFY(form->PanelRight->isVisible());

        mobu->InputHizuke = QDate(2026, 5, 20);
        InputCurrencyValues shown;
        bool ikkatuAtStart = false;
        Dialogs::answerNextDialog([&shown, &ikkatuAtStart](QDialog &d) {
            auto &f = static_cast<TFormInputCurrency &>(d);
            shown = f.values();
            shown.showSiharaiHouhou = f.GroupBoxSiharaihouhou->isVisibleTo(&f);
            ikkatuAtStart = f.RadioCreditIkkatubarai->isChecked();
            f.CalcEditInput->selectAll();
            QTest::keyClicks(f.CalcEditInput, QStringLiteral("10001")); // the dialog is not on screen: keys go to the field
            QTest::mouseClick(f.RadioCredit2kaibarai, Qt::LeftButton);
            QTest::mouseClick(f.BitBtnOK, Qt::LeftButton);
            return d.result();
        });
        auto *lists = form->findChild<PickListWidget *>();
        QTableView *v = lists->GridOHList->view();
        const QRect first = v->visualRect(v->model()->index(0, 1)); // 家電店 / 日用品
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, first.center());

        QCOMPARE(Dialogs::shownDialogs().count(QStringLiteral("TFormInputCurrency")), 1);
        QCOMPARE(shown.caption, QStringLiteral("支出額"));
        QCOMPARE(shown.labelQuery, QStringLiteral("支出額"));
        QVERIFY(shown.showSiharaiHouhou);
        QVERIFY(ikkatuAtStart);
        QCOMPARE(shown.kouzamei, QStringLiteral("Aカード"));
        QCOMPARE(shown.tenmei, QStringLiteral("家電店"));
        QCOMPARE(rec.texts(), QStringList{});

        // Closing on the 15th, paid on the 27th of the next month: 20 May goes to July and August;
        // 27 July 2026 is a Monday, 27 August a Thursday.
        QCOMPARE(rows("SELECT KouzaCode, LoanTitle, RiyouNengappi, HimokuCode, CreditKingaku / 10000, BunkatuKaisuu, "
                      "ShokaiSiharaiKingku / 10000, ShokaiSiharaibi, HikiotosisakiKouzaCode FROM CreditMaster"),
                 QStringList{"4010 家電店 2026-05-20 120 10001 2 5001 2026-07-27 3020"});
        QCOMPARE(rows("SELECT Hikiotosibi, Hikiotosigaku / 10000, Shubetu, HikiotosisakiCode FROM SiharaiYoteihyou ORDER BY AutoCounter"),
                 (QStringList{"2026-07-27 5001 ２ 3020", "2026-08-27 5000 ２ 3020"}));
        // The list shows it on its last row with its two withdrawals below.
        QCOMPARE(page->GridCredit->model()->rowCount(), 1);
        QCOMPARE(page->GridCredit->model()->cellText(0, 4), QStringLiteral("10,001"));
        QCOMPARE(page->GridCredit->footer()->text(8), QStringLiteral("10,001"));
        QCOMPARE(page->GridShousai->model()->rowCount(), 2);
        QCOMPARE(page->GridShousai->model()->cellText(0, 4), QStringLiteral("5,000"));
        QCOMPARE(page->GridShousai->model()->cellText(1, 4), QStringLiteral("0"));
        QCOMPARE(page->GridShousai->model()->cellText(0, 3), QString());
        // The same double click cancelled registers nothing and says nothing.
        Dialogs::answerNextDialog([](QDialog &d) {
            QTest::mouseClick(static_cast<TFormInputCurrency &>(d).BitBtnCancel, Qt::LeftButton);
            return d.result();
        });
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(rows("SELECT COUNT(*) FROM CreditMaster"), QStringList{"1"});
        QCOMPARE(rec.texts(), QStringList{});
        // The instalment purchases' tab takes nothing from the pick lists and hides them.
        form->PageControlCredit->setCurrentIndex(1);
        QVERIFY(!form->PanelRight->isVisible());
        form->PageControlCredit->setCurrentIndex(0);
        QVERIFY(form->PanelRight->isVisible());
    }

    // A loan typed into the empty form, its plan, its save, and the form ready for the next one.
    void loanFromEmptyFormToSavedRows()
    {
        seed();
        startProgram();
        form->ButtonLoan->click();
        auto *page = form->page<LoanEntryPage>(MobuPage::LoanToroku);
        QVERIFY(page);
        QVERIFY(!form->PanelRight->isVisible());
        QCOMPARE(QApplication::focusWidget(), page->LookupLoanKouzamei);
        QVERIFY(!page->BitBtnKakuteiHozon->isEnabled());
        QCOMPARE(page->ComboNatuBonusgetu->currentText(), QStringLiteral("７月"));
        QCOMPARE(page->ComboHuyuBonusgetu->currentText(), QStringLiteral("12月"));
        QCOMPARE(page->ComboLoanKyuujituTaiou->currentText(), QStringLiteral("次営業日"));
        QCOMPARE(page->ComboLoanSiharaibi->currentIndex(), -1);

        chooseByKeys(page->LookupLoanKouzamei, QStringLiteral("車ローン"));
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), page->TextEditLoanTitle);
        typeText(QStringLiteral("車"));
        chooseByKeys(page->LookupComboLoanHimoku, QStringLiteral("交通費"));
        typeInto(page->DateEditLoanHiduke, QStringLiteral("2026/06/20"));
        typeInto(page->CalcEditKariirekin, QStringLiteral("1200000"));
        key(Qt::Key_Return);
        QCOMPARE(page->CalcEditKariirekin->text(), QStringLiteral("1,200,000"));
        page->SpinEditHensaiKikan->setFocus();
        key(Qt::Key_Up);
        QCOMPARE(page->SpinEditHensaiKikan->value(), 2);
        typeInto(page->CalcEditNenriritu, QStringLiteral("3"));
        chooseByKeys(page->ComboLoanSiharaibi, QStringLiteral("27日"));
        typeInto(page->DateEditHensaiKaisibi, QStringLiteral("2026/07/01"));
        chooseByKeys(page->LookupHikiotosiKouza, QStringLiteral("A銀行"));

        QTest::mouseClick(page->BitBtnKeisanKaisi, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), page->BitBtnSiharaiItiran);
        QVERIFY(page->CalcEditTuujougetuSiharaigaku->value() > Money());
        key(Qt::Key_Space); // the focused "支払一覧作成"
        QCOMPARE(rec.texts(), QStringList{});
        QCOMPARE(page->Grid->model()->rowCount(), 24);
        QVERIFY(page->BitBtnKakuteiHozon->isEnabled());
        QCOMPARE(QApplication::focusWidget(), page->BitBtnKakuteiHozon);
        const Money total = page->CalcEditSousiharaigaku->value();
        QVERIFY(total > Money::yen(1200000));
        QCOMPARE(page->Grid->footer()->text(page->Grid->model()->columnOf(QStringLiteral("SiharaiShoukei"))), total.format());

        key(Qt::Key_Space); // "確定保存", answered Yes
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("支払一覧表のデータを確定して保存します。\r\nよろしいですか？"),
                                           QStringLiteral("ローンのデータを保存しました。")}));
        QCOMPARE(rows("SELECT KouzaCode, LoanTitle, HimokuCode, RiyouNengappi, BunkatuKaisuu, HensaiKikan, \"HensaiKikanTan-i\", "
                      "HikiotosisakiKouzaCode, KyuujituTaiouHouhou, BonusSiharaigetu FROM CreditMaster"),
                 QStringList{"5010 車 160 2026-06-20 24 2 年 3010 次営業日 000000100001"});
        QCOMPARE(rows("SELECT COUNT(*), MIN(Shubetu), SUM(Hikiotosigaku) = " + QString::number(total.raw()) + " FROM SiharaiYoteihyou"),
                 QStringList{"24 ロ 1"});
        QCOMPARE(rows("SELECT COUNT(*) FROM CreditShousai"), QStringList{"24"});

        // The reset form: the loan account stays, the rest starts again; the plan is gone.
        QCOMPARE(page->LookupLoanKouzamei->currentText(), QStringLiteral("車ローン"));
        QCOMPARE(page->TextEditLoanTitle->text(), QString());
        QCOMPARE(page->LookupComboLoanHimoku->currentIndex(), -1);
        QCOMPARE(page->LookupHikiotosiKouza->currentIndex(), -1);
        QCOMPARE(page->ComboLoanSiharaibi->currentIndex(), -1);
        QCOMPARE(page->DateEditLoanHiduke->text(), QString());
        QCOMPARE(page->DateEditHensaiKaisibi->text(), QString());
        QCOMPARE(page->CalcEditKariirekin->value(), Money());
        QCOMPARE(page->CalcEditSousiharaigaku->value(), Money());
        QCOMPARE(page->SpinEditHensaiKikan->value(), 1);
        QCOMPARE(page->ComboHensaiTanni->currentText(), QStringLiteral("年"));
        QCOMPARE(page->CalcEditNenriritu->text(), QStringLiteral("0"));
        QVERIFY(!page->BitBtnKakuteiHozon->isEnabled());
        QCOMPARE(page->Grid->model()->rowCount(), 0);
        QCOMPARE(QApplication::focusWidget(), page->LookupLoanKouzamei);
    }

    // Without a loan account the loan page says where to register one; the plan of the other page
    // is emptied on entering.
    void loanPageWithoutLoanAccount()
    {
        startProgram();
        form->ButtonLoan->click();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("口座種類のローンが登録されていません。\r\n[設定]→[口座リスト]でローンを登録してください。")});
        QCOMPARE(rec.shown.first().kind, QStringLiteral("information"));
        auto *page = form->page<LoanEntryPage>(MobuPage::LoanToroku);
        QCOMPARE(page->LookupLoanKouzamei->count(), 0);
        QVERIFY(!page->BitBtnKakuteiHozon->isEnabled());
    }

    // The card fills the payment day and the paying account, not the holiday rule; a term changed
    // after the plan asks for a new plan before saving.
    void cardChoiceAndStalePlan()
    {
        seed();
        startProgram();
        form->ButtonCredit->click();
        form->PageControlCredit->setCurrentIndex(1);
        auto *page = form->page<LoanEntryPage>(MobuPage::CreditInput3);
        QVERIFY(page);
        QCOMPARE(page->LookupLoanKouzamei->objectName(), QStringLiteral("LookupLoanKouzameiCredit"));
        QVERIFY(!page->CalcEditBonusHensai);
        chooseByKeys(page->LookupLoanKouzamei, QStringLiteral("Aカード"));
        QCOMPARE(page->ComboLoanSiharaibi->currentText(), QStringLiteral("27日"));
        QCOMPARE(page->LookupHikiotosiKouza->currentText(), QStringLiteral("B銀行"));
        QCOMPARE(page->ComboLoanKyuujituTaiou->currentText(), QStringLiteral("次営業日"));

        chooseByKeys(page->LookupComboLoanHimoku, QStringLiteral("教養娯楽費"));
        typeInto(page->DateEditLoanHiduke, QStringLiteral("2026/06/03"));
        typeInto(page->CalcEditKariirekin, QStringLiteral("120000"));
        page->SpinEditHensaiKikan->setValue(10);
        typeInto(page->DateEditHensaiKaisibi, QStringLiteral("2026/07/01"));
        QTest::mouseClick(page->BitBtnKeisanKaisi, Qt::LeftButton);
        QTest::mouseClick(page->BitBtnSiharaiItiran, Qt::LeftButton);
        QVERIFY(page->BitBtnKakuteiHozon->isEnabled());
        // The method changed after the plan: no saving until the plan is made again.
        QTest::mouseClick(page->RadioGankinKintou, Qt::LeftButton);
        QCOMPARE(page->LabelTuujougetuSiharaigaku->text(), QStringLiteral("通常月元金充当額："));
        QVERIFY(!page->BitBtnKakuteiHozon->isEnabled());
        QTest::mouseClick(page->BitBtnKeisanKaisi, Qt::LeftButton);
        QCOMPARE(page->CalcEditTuujougetuSiharaigaku->value(), Money::yen(12000));
        QTest::mouseClick(page->BitBtnSiharaiItiran, Qt::LeftButton);
        QVERIFY(page->BitBtnKakuteiHozon->isEnabled());
        QTest::mouseClick(page->BitBtnKakuteiHozon, Qt::LeftButton);
        QCOMPARE(rec.texts("information"), QStringList{QStringLiteral("クレジットのデータを保存しました。")});
        QCOMPARE(rows("SELECT KouzaCode, KeisanHouhou, BunkatuKaisuu, \"HensaiKikanTan-i\", HikiotosisakiKouzaCode, KyuujituTaiouHouhou "
                      "FROM CreditMaster"),
                 QStringList{"4010 1 10 回 3020 次営業日"});
        QCOMPARE(rows("SELECT COUNT(*), MIN(Shubetu), MIN(Hikiotosibi) FROM SiharaiYoteihyou"), QStringList{"10 ク 2026-07-27"});
        // The credit page keeps its method after the save; the card is chosen anew.
        QVERIFY(page->RadioGankinKintou->isChecked());
        QCOMPARE(page->LookupLoanKouzamei->currentIndex(), -1);
    }

};

QTEST_MAIN(TstCreditGui)
#include "tst_credit_gui.moc"
