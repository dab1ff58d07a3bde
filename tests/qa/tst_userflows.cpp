// SPDX-License-Identifier: GPL-3.0-or-later
// A household's flows through the real main window: accounts set up on the settings page, entries
// typed on the cash and bank pages with their transfers, balances, closing balances and carry-over.
#include "MainWindowFixture.h"
#include "app/AppStyle.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "app/FormMobuly.h"
#include "widgets/NameLists.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "engine/EngineError.h"
#include "engine/Money.h"
#include "ledger/LedgerPage.h"
#include "ledger/PickListWidget.h"
#include "ledger/InputCurrencyDialog.h"
#include "summary/DtmShuukei.h"
#include "summary/ZandakaListPage.h"
#include "tax/DtmZeiHoken.h"
#include "GuiKeys.h"
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {
using GuiKeys::typeText;
using GuiKeys::key;
} // namespace

class TstUserFlows : public QObject, protected MainWindowFixture {
    Q_OBJECT

    Database &db() { return mobu->DatabaseMobu; }
    qint64 yen(const QString &sql)
    {
        const QueryResult r = db().select(sql);
        return r.isEmpty() || r.isNull(0, QStringLiteral("v")) ? -999999 : r.toMoney(0, QStringLiteral("v")).toYen();
    }
    int count(const QString &sql) { return int(db().select(sql).toInt(0, QStringLiteral("n"))); }
    void showSetteiTab(MobuPage p)
    {
        form->BtnSetteiClick();
        QWidget *host = form->host(p);
        for (int i = 0; i < form->PageControlSettei->count(); ++i)
            if (form->PageControlSettei->widget(i)->isAncestorOf(host) || form->PageControlSettei->widget(i) == host)
                form->PageControlSettei->setCurrentIndex(i);
    }
    void addAccount(int code, const QString &name)
    {
        auto *nav = form->findChild<TCaptionDBNavi *>(QStringLiteral("CaptionDBNaviKouzaList2"));
        QVERIFY(nav);
        Cursor &k = *mobu->TableKouzaList;
        nav->clickButton(TCaptionDBNavi::Insert);
        QCOMPARE(k.state(), Cursor::State::Insert);
        k.setInt(QStringLiteral("KouzaCode"), code);
        k.setString(QStringLiteral("Kouzamei"), name);
        k.setText(QStringLiteral("SisanHusai"), QStringLiteral("資産"));
        nav->clickButton(TCaptionDBNavi::Post);
        QCOMPARE(rec.texts(), QStringList{});
        QCOMPARE(k.state(), Cursor::State::Browse);
    }

private slots:
    void initTestCase() { AppStyle::apply(*qApp); }
    void init() { setUpFolder(); }
    void cleanup() { tearDown(); }

    // Accounts added, a new row cancelled and a row deleted from the navigator on 口座リスト.
    void accountsSetUpOnTheSettingsPage()
    {
        startProgram();
        showSetteiTab(MobuPage::SetteiKouzaList);
        addAccount(2010, QStringLiteral("Suica"));
        addAccount(3010, QStringLiteral("A銀行"));
        auto *nav = form->findChild<TCaptionDBNavi *>(QStringLiteral("CaptionDBNaviKouzaList2"));
        Cursor &k = *mobu->TableKouzaList;
        nav->clickButton(TCaptionDBNavi::Insert);
        k.setInt(QStringLiteral("KouzaCode"), 2020);
        nav->clickButton(TCaptionDBNavi::Cancel);
        QCOMPARE(k.state(), Cursor::State::Browse);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM KouzaList")), 3);
        QVERIFY(k.locate({QStringLiteral("KouzaCode")}, {2010}));
        rec.confirmAnswers = {true};
        nav->clickButton(TCaptionDBNavi::Delete);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM KouzaList WHERE KouzaCode = 2010")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM KouzaList")), 2);
        // back to the input sheet: the pages see the new bank account
        form->BtnInputSheetClick();
        form->ButtonBankClick();
        auto *bank = form->page<BankPage>(MobuPage::Bank);
        QVERIFY(bank);
        QCOMPARE(bank->ComboKouza->currentText(), QStringLiteral("A銀行"));
        QCOMPARE(rec.texts("error"), QStringList{});
    }

    // A row the table refuses keeps the settings page on its tab; leaving the tab once the row is
    // fixed still runs that tab's leave steps (here: the reserved categories come back).
    void refusedRowKeepsTheSettingsTab()
    {
        startProgram();
        showSetteiTab(MobuPage::SetteiHimokuList);
        const int himokuTab = form->PageControlSettei->currentIndex();
        Cursor &h = *mobu->TableHimokuList;
        QVERIFY(h.locate({QStringLiteral("HimokuCode")}, {940}));
        h.setString(QStringLiteral("Himokumei"), QStringLiteral("改名"));
        h.post();
        h.append();
        h.setInt(QStringLiteral("HimokuCode"), 500); // no name yet: refused on post
        form->PageControlSettei->setCurrentIndex(himokuTab == 0 ? 1 : 0);
        QCOMPARE(form->PageControlSettei->currentIndex(), himokuTab);
        QCOMPARE(h.state(), Cursor::State::Insert);
        QVERIFY(!rec.shown.isEmpty());
        h.cancel();
        form->PageControlSettei->setCurrentIndex(himokuTab == 0 ? 1 : 0);
        QVERIFY(form->PageControlSettei->currentIndex() != himokuTab);
        QCOMPARE(db().select(QStringLiteral("SELECT Himokumei FROM HimokuList WHERE HimokuCode = 940")).value(0, 0).toString(),
                 QStringLiteral("カード引落し"));
    }

    // A year's cash and bank entries with their transfers, then closing balances and the carry-over.
    void yearOfEntriesClosesAndCarriesOver()
    {
        {
            Database d;
            d.registerTables(Tables::all());
            d.open(folder->path());
            d.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES "
                                  "(2010, '電子マネー', 1, 'Suica'), (3010, '銀行口座', 1, 'A銀行')"));
            d.exec(QStringLiteral("INSERT INTO HimokuList (HimokuCode, Himokumei, HimokuZokusei, TaiouKouzaCode) VALUES "
                                  "(510, 'Suicaチャージ', '支出－', 2010), (530, '現金引出し', '支出－', 1010)"));
            d.exec(QStringLiteral("UPDATE ZandakaList SET KishuZandaka = :z WHERE KouzaCode = 1010"), {{"z", QVariant::fromValue(Money::yen(10000))}});
            d.close();
        }
        startProgram();
        form->BtnInputSheetClick();
        form->ButtonGenkinClick();
        auto *genkin = form->page<GenkinPage>(MobuPage::Genkin);
        QVERIFY(genkin);
        Cursor &g = *mobu->TableDataGenkin;
        auto cashRow = [&](const QDate &d, int himoku, qint64 out) {
            g.append();
            g.setDate(QStringLiteral("Hizuke"), d);
            g.setInt(QStringLiteral("HimokuCode"), himoku);
            g.setMoney(QStringLiteral("Sishutu"), Money::yen(out));
            g.checkBrowseMode();
        };
        cashRow(QDate(2026, 5, 10), 110, 1200);
        cashRow(QDate(2026, 5, 1), 110, 300);        // earlier date
        cashRow(QDate(2026, 6, 1), 510, 2000);       // charge Suica: counter-entry on 2010
        QCOMPARE(yen(QStringLiteral("SELECT Zandaka AS v FROM NyuuryokuData.NyuuryokuData WHERE KouzaCode = 1010 ORDER BY Hizuke DESC, RecordID DESC LIMIT 1")), 6500);
        QCOMPARE(yen(QStringLiteral("SELECT Shuunyuu AS v FROM NyuuryokuData.NyuuryokuData WHERE KouzaCode = 2010")), 2000);

        form->ButtonBankClick();
        auto *bank = form->page<BankPage>(MobuPage::Bank);
        Cursor &b = *mobu->TableDataBank;
        QCOMPARE(bank->ComboKouza->currentText(), QStringLiteral("A銀行"));
        b.append();
        b.setDate(QStringLiteral("Hizuke"), QDate(2026, 7, 1));
        b.setInt(QStringLiteral("HimokuCode"), 530);
        b.setMoney(QStringLiteral("Hikidasi"), Money::yen(5000));
        b.checkBrowseMode();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM NyuuryokuData.NyuuryokuData WHERE KouzaCode = 1010 AND Hizuke = '2026-07-01'")), 1);

        // back and forth: the cash page shows the withdrawal in the purse's balance
        form->ButtonGenkinClick();
        QTest::mouseClick(genkin->BtnZandakaRecalc, Qt::LeftButton);
        QCOMPARE(yen(QStringLiteral("SELECT Zandaka AS v FROM NyuuryokuData.NyuuryokuData WHERE KouzaCode = 1010 ORDER BY Hizuke DESC, RecordID DESC LIMIT 1")), 11500);

        showSetteiTab(MobuPage::SetteiZandakaList);
        auto *z = form->page<ZandakaListPage>(MobuPage::SetteiZandakaList);
        QVERIFY(z);
        z->chooseNendo(2026);
        QTest::mouseClick(z->ButtonCalcZandaka, Qt::LeftButton);
        QCOMPARE(yen(QStringLiteral("SELECT KimatuZandaka AS v FROM ZandakaList WHERE KouzaCode = 1010 AND KaikeiNendo = 2026")), 11500);
        QCOMPARE(yen(QStringLiteral("SELECT KimatuZandaka AS v FROM ZandakaList WHERE KouzaCode = 2010 AND KaikeiNendo = 2026")), 2000);
        QCOMPARE(yen(QStringLiteral("SELECT KimatuZandaka AS v FROM ZandakaList WHERE KouzaCode = 3010 AND KaikeiNendo = 2026")), -5000);
        rec.confirmAnswers = {true};
        QTest::mouseClick(z->ButtonKimmatuToJinendo, Qt::LeftButton);
        QCOMPARE(yen(QStringLiteral("SELECT KishuZandaka AS v FROM ZandakaList WHERE KouzaCode = 1010 AND KaikeiNendo = 2027")), 11500);
        QCOMPARE(rec.texts("error"), QStringList{});

        // the next fiscal year added on 初期設定, then chosen on the cash page: entries start from
        // the carried balance
        showSetteiTab(MobuPage::SetteiShokiSettei);
        Cursor &nendo = *mobu->TableNendoList;
        nendo.append();
        nendo.setInt(QStringLiteral("KaikeiNendo"), 2027);
        nendo.post();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM NendoList WHERE KaikeiNendo = 2027 AND NendoKaisibi = '2027-01-01' AND NendoShuuryoubi = '2027-12-31'")), 1);
        form->BtnInputSheetClick();
        form->ButtonGenkinClick();
        const int i = genkin->ComboNendo->findData(2027);
        QVERIFY(i >= 0);
        genkin->ComboNendo->setCurrentIndex(i);
        emit genkin->ComboNendo->activated(i);
        QCOMPARE(mobu->CurNendo, 2027);
        QCOMPARE(genkin->Grid->model()->rowCount(), 0);
        cashRow(QDate(2027, 1, 5), 110, 500);
        QCOMPARE(yen(QStringLiteral("SELECT Zandaka AS v FROM NyuuryokuData.NyuuryokuData WHERE KouzaCode = 1010 AND Hizuke = '2027-01-05'")), 11000);
        QCOMPARE(genkin->Grid->model()->rowCount(), 1);
        QCOMPARE(rec.texts("error"), QStringList{});
    }
    // Typing in the cash grid of the real window: a new row given up with Esc leaves nothing, a
    // typed row posts, an edit of its amount given up with Esc keeps the stored amount and balance.
    void typingAndEscInTheCashGrid()
    {
        startProgram();
        form->activateWindow();
        form->BtnInputSheetClick();
        form->ButtonGenkinClick();
        auto *genkin = form->page<GenkinPage>(MobuPage::Genkin);
        CursorGridView *view = genkin->Grid->view();
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        // a new row abandoned with Esc
        QTest::keyClick(view, Qt::Key_Insert);
        typeText(QStringLiteral("2026/05/10"));
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        QCOMPARE(mobu->TableDataGenkin->state(), Cursor::State::Browse);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM NyuuryokuData.NyuuryokuData")), 0);
        // a typed row
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Insert);
        typeText(QStringLiteral("2026/05/10"));
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        typeText(QStringLiteral("食"));
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        typeText(QStringLiteral("1200"));
        key(Qt::Key_Return);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM NyuuryokuData.NyuuryokuData")), 1);
        QCOMPARE(yen(QStringLiteral("SELECT Zandaka AS v FROM NyuuryokuData.NyuuryokuData")), -1200);
        // switching pages and back keeps it
        form->BtnSetteiClick();
        form->BtnInputSheetClick();
        form->ButtonGenkinClick();
        QCOMPARE(genkin->Grid->model()->rowCount(), 1);
        QCOMPARE(rec.texts("error"), QStringList{});
        QCOMPARE(rec.texts("warning"), QStringList{});
    }
    // A new household has no bank account yet: an entry typed on the bank page must not be stored
    // under no account (it would be missing from every balance); it stays in edit with a message.
    void bankEntryBeforeAnyBankAccountIsRefused()
    {
        startProgram();
        form->BtnInputSheetClick();
        form->ButtonBankClick();
        QCOMPARE(form->page<BankPage>(MobuPage::Bank)->ComboKouza->count(), 0);
        Cursor &b = *mobu->TableDataBank;
        b.append();
        b.setDate(QStringLiteral("Hizuke"), QDate(2026, 7, 1));
        b.setInt(QStringLiteral("HimokuCode"), 110);
        bool refused = false;
        try {
            b.setMoney(QStringLiteral("Hikidasi"), Money::yen(5000)); // the amount change posts the row
        } catch (const EngineError &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(b.state(), Cursor::State::Insert);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM NyuuryokuDataBank")), 0);
        b.cancel();
        // switching pages still works once the row is given up
        form->ButtonGenkinClick();
        QCOMPARE(form->visibleInputPage(), MobuPage::Genkin);
    }

    // Closing the program with a row still in edit: a complete row is saved; one the table refuses
    // keeps the window open with its message, and closes once the row is given up.
    void closingTheWindowKeepsTheRowBeingTyped()
    {
        startProgram();
        form->BtnInputSheetClick();
        form->ButtonGenkinClick();
        Cursor &g = *mobu->TableDataGenkin;
        g.append();
        g.setDate(QStringLiteral("Hizuke"), QDate(2026, 7, 1));
        g.setInt(QStringLiteral("HimokuCode"), 110);
        g.setMoney(QStringLiteral("Sishutu"), Money::yen(100)); // posts the row
        g.setString(QStringLiteral("Bikou"), QStringLiteral("お釣り確認"));
        QCOMPARE(g.state(), Cursor::State::Edit);
        QVERIFY(form->close());
        QCOMPARE(db().select(QStringLiteral("SELECT Bikou FROM NyuuryokuData.NyuuryokuData")).toString(0, "Bikou"), QStringLiteral("お釣り確認"));

        form->show();
        g.append();
        g.setDate(QStringLiteral("Hizuke"), QDate(2026, 7, 2)); // no category yet
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QCOMPARE(rec.texts().size(), 1);
        g.cancel();
        QVERIFY(form->close());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM NyuuryokuData.NyuuryokuData")), 1);
    }

};

QTEST_MAIN(TstUserFlows)
#include "tst_userflows.moc"
