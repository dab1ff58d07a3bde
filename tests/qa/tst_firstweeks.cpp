// SPDX-License-Identifier: GPL-3.0-or-later
// A household's first weeks, second pass, through the real window with the keys a user presses:
// every date field takes the forms users type, a refused cell keeps the keyboard and the typed text,
// amounts stay in sight at 1024×768, the payment schedule opens on the withdrawals to come, the exit
// backup asks for its folder and the backup remembers its destination, and the smaller points (the
// withdrawal-account list with bank names, F2 on a list cell, a purse's asset default, キャンセル on
// the print choice, whole progress and password windows).
// With MOBULY_SCREENSHOTS=<folder> it saves pictures of the pages at 1024×768 and of a refused cell.
#include "MainWindowFixture.h"
#include "GuiKeys.h"
#include "app/AppStyle.h"
#include "app/FormMobuly.h"
#include "credit/CreditPurchasePage.h"
#include "credit/LoanEntryPage.h"
#include "credit/SiharaiYoteihyouPage.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "ledger/InputCurrencyDialog.h"
#include "ledger/LedgerPage.h"
#include "master/KouzaListPage.h"
#include "reports/KakuninForm.h"
#include "summary/NenkanShuukeiPage.h"
#include "tax/ZeiHokenPage.h"
#include "tools/AutoBackup.h"
#include "tools/BackupCopy.h"
#include "tools/BackupPage.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/DateEdit.h"
#include "widgets/Dialogs.h"
#include "widgets/Progress.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

using GuiKeys::key;
using GuiKeys::typeText;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

// The forms a household types for 10 December 2026 (12/10: of this year).
struct Typed {
    const char *text;
    QDate date;
};
QList<Typed> typedForms()
{
    const QDate d(2026, 12, 10);
    return {{"2026/12/10", d}, {"26/12/10", d},         {"12/10", QDate(QDate::currentDate().year(), 12, 10)},
            {"20261210", d},   {"R8.12.10", d},         {"令和8年12月10日", d},
            {"2026-12-10", d}, {"２０２６／１２／１０", d}, {"H31.4.30", QDate(2019, 4, 30)}};
}
} // namespace

class TstFirstWeeks : public QObject, protected MainWindowFixture {
    Q_OBJECT

    Database &db() { return mobu->DatabaseMobu; }
    void addAccounts()
    {
        Database d;
        d.registerTables(Tables::all());
        d.open(folder->path());
        d.exec("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (3010, '銀行口座', 1, 'A銀行'), "
               "(4010, 'クレジットカード', 0, 'Aカード')");
        d.exec("UPDATE KouzaList SET Simebi = '15日', Siharaigetu = '翌月', Siharaibi = '10日', HikiotosiKouzaCode = 3010, "
               "KyuujituTaiouHouhou = '次営業日' WHERE KouzaCode = 4010");
        d.close();
    }
    void start()
    {
        addAccounts();
        startProgram();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void screenshot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("MOBULY_SCREENSHOTS");
        if (!dir.isEmpty())
            w->grab().save(QDir(dir).filePath(name));
    }
    LedgerPage *ledger(bool genkin)
    {
        form->BtnInputSheetClick();
        genkin ? form->ButtonGenkinClick() : form->ButtonBankClick();
        QCoreApplication::processEvents();
        return form->page<LedgerPage>(genkin ? MobuPage::Genkin : MobuPage::Bank);
    }
    void showSetteiTab(MobuPage p)
    {
        form->BtnSetteiClick();
        form->PageControlSettei->setCurrentIndex(form->PageControlSettei->indexOf(form->host(p)));
        QCoreApplication::processEvents();
    }
    // The right edge of a column inside the view's visible part: seen without scrolling.
    static bool inSight(CursorGridView *v, int column)
    {
        return !v->isColumnHidden(column) && v->columnViewportPosition(column) >= 0
               && v->columnViewportPosition(column) + v->columnWidth(column) <= v->viewport()->width();
    }

private slots:
    void initTestCase() { AppStyle::apply(*qApp); }
    void init() { setUpFolder(); }
    void cleanup() { tearDown(); }

    // ---------------- dates as typed

    // Every date field of the program takes the forms users type; each is reached and typed into
    // with keys, the field left with Enter.
    void datesAsTyped_data()
    {
        QTest::addColumn<QString>("field");
        for (const char *f : {"現金の日付", "銀行の日付", "給与明細の日付", "金額入力の日付", "ローンの借入日", "クレジットの利用日"})
            QTest::newRow(f) << S(f);
    }
    void datesAsTyped()
    {
        QFETCH(QString, field);
        start();
        // Types into the field as a user does and gives back the date it took.
        std::function<QDate(const QString &)> typeDate;
        if (field == S("現金の日付") || field == S("銀行の日付")) {
            const bool genkin = field == S("現金の日付");
            LedgerPage *page = ledger(genkin);
            Cursor *c = genkin ? mobu->TableDataGenkin : mobu->TableDataBank;
            typeDate = [page, c](const QString &text) {
                CursorGridView *v = page->Grid->view();
                v->setFocus();
                QTest::keyClick(v, Qt::Key_Insert);
                typeText(text);
                key(Qt::Key_Return);
                const QDate d = c->asDate(QStringLiteral("Hizuke"));
                key(Qt::Key_Escape); // the row is given up
                return d;
            };
        } else if (field == S("給与明細の日付")) {
            form->BtnInputSheetClick();
            form->ButtonZeiHokenClick();
            auto *p = form->page<TZeiHokenInputPage>(MobuPage::ZeiHokenInput);
            typeDate = [p](const QString &text) {
                // The field gets the focus as the page gives it (typing then starts over the date).
                p->DateEditTenbiki->setFocus();
                QTest::qWaitFor([p] { return p->DateEditTenbiki->hasFocus(); }, 2000);
                typeText(text);
                key(Qt::Key_Return);
                if (p->DateEditTenbiki->hasFocus())
                    return QDate(); // Enter did not move on
                return p->DateEditTenbiki->date();
            };
        } else if (field == S("金額入力の日付")) {
            typeDate = [this](const QString &text) {
                TFormInputCurrency dlg(*mobu);
                InputCurrencyValues v;
                v.hizuke = QDate(2026, 2, 1);
                dlg.setValues(v);
                dlg.show();
                dlg.activateWindow();
                if (!QTest::qWaitForWindowActive(&dlg))
                    return QDate();
                dlg.DateEditInput->setFocus();
                QCoreApplication::processEvents();
                typeText(text);
                key(Qt::Key_Return); // on to the category
                return dlg.values().hizuke;
            };
        } else {
            const bool loan = field == S("ローンの借入日");
            form->BtnInputSheetClick();
            loan ? form->ButtonLoanClick() : form->ButtonCreditClick();
            QCoreApplication::processEvents();
            const MobuPage which = loan ? MobuPage::LoanToroku : MobuPage::CreditInput3;
            auto *p = form->page<LoanEntryPage>(which);
            QVERIFY(p);
            QTabWidget *tabs = loan ? form->PageControlLoan : form->PageControlCredit;
            tabs->setCurrentIndex(tabs->indexOf(form->host(which)));
            QCoreApplication::processEvents();
            QVERIFY(p->DateEditLoanHiduke->isVisible());
            typeDate = [p](const QString &text) {
                p->DateEditLoanHiduke->setFocus();
                p->DateEditLoanHiduke->selectAll();
                typeText(text);
                key(Qt::Key_Return); // on to the next field; the date is shown in the page's form
                return QDate::fromString(p->DateEditLoanHiduke->text(), QStringLiteral("yyyy/MM/dd"));
            };
        }
        for (const Typed &t : typedForms())
            QVERIFY2(typeDate(S(t.text)) == t.date, t.text);
        rec.clear();
    }

    // The typed forms themselves, and texts that are no date.
    void typedDateForms()
    {
        const QDate today(2026, 7, 1);
        for (const Typed &t : typedForms())
            QCOMPARE(TypedDate::parse(S(t.text), QDate(QDate::currentDate().year(), 7, 1)), t.date);
        QCOMPARE(TypedDate::parse(S("1210"), today), QDate(2026, 12, 10));
        QCOMPARE(TypedDate::parse(S("261210"), today), QDate(2026, 12, 10));
        QCOMPARE(TypedDate::parse(S("49/1/2"), today), QDate(2049, 1, 2));
        QCOMPARE(TypedDate::parse(S("50/1/2"), today), QDate(1950, 1, 2));
        QCOMPARE(TypedDate::parse(S("R元.5.1"), today), QDate(2019, 5, 1));
        QCOMPARE(TypedDate::parse(S("S64/1/7"), today), QDate(1989, 1, 7));
        for (const char *no : {"620", "2026/02/30", "13/40", "R8.12", "abc", "2026/12/10/1", "", "202612100"})
            QVERIFY2(!TypedDate::parse(S(no), today).isValid(), no);
    }

    // ---------------- a refusal keeps the keyboard

    // A date or an amount refused: after the message the same cell is open with the typed text and
    // the keys work there again (typing, Enter, Esc).
    void refusedCellKeepsTheKeyboard()
    {
        start();
        LedgerPage *page = ledger(true);
        CursorGridView *v = page->Grid->view();
        const int hizuke = v->cursorModel()->columnOf(QStringLiteral("Hizuke"));
        v->setFocus();
        QTest::keyClick(v, Qt::Key_Insert);
        typeText(QStringLiteral("620"));
        key(Qt::Key_Return);
        QCOMPARE(rec.texts(), QStringList{S("「日付」には日付を 2026/05/10 のように入力してください。")});
        QTRY_VERIFY(qobject_cast<QLineEdit *>(v->openEditor()));
        auto *editor = qobject_cast<QLineEdit *>(v->openEditor());
        QCOMPARE(v->currentIndex().column(), hizuke);
        QCOMPARE(editor->text(), QStringLiteral("620"));
        QVERIFY(editor->hasFocus());
        screenshot(form.get(), QStringLiteral("firstweeks-refused-date-keeps-the-cell.png"));
        // Home and typing mend it; Enter takes it and moves on.
        key(Qt::Key_Home);
        typeText(QStringLiteral("2026/0"));
        QCOMPARE(editor->text(), QStringLiteral("2026/0620"));
        key(Qt::Key_End);
        key(Qt::Key_Backspace);
        key(Qt::Key_Backspace);
        typeText(QStringLiteral("/20"));
        key(Qt::Key_Return);
        QCOMPARE(mobu->TableDataGenkin->asDate(QStringLiteral("Hizuke")), QDate(2026, 6, 20));
        QVERIFY(v->currentIndex().column() != hizuke);

        // An amount beyond the limit: the amount cell again, with the digits typed.
        rec.clear();
        const int sishutu = v->cursorModel()->columnOf(QStringLiteral("Sishutu"));
        v->setCurrentIndex(v->model()->index(v->currentIndex().row(), sishutu));
        typeText(QStringLiteral("100000000000"));
        key(Qt::Key_Return);
        QCOMPARE(rec.texts(QStringLiteral("warning")).size(), 1);
        QTRY_VERIFY(qobject_cast<QLineEdit *>(v->openEditor()));
        QCOMPARE(v->currentIndex().column(), sishutu);
        QCOMPARE(qobject_cast<QLineEdit *>(v->openEditor())->text(), QStringLiteral("100000000000"));
        // Esc gives the cell up, a second Esc the new row.
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        QVERIFY(!mobu->TableDataGenkin->isEditing());
        QCOMPARE(mobu->TableDataGenkin->recordCount(), 0);
    }

    // A slip date that is no date is refused on saving and the field keeps the keyboard and the text.
    void refusedSlipDateKeepsTheField()
    {
        start();
        form->BtnInputSheetClick();
        form->ButtonZeiHokenClick();
        auto *p = form->page<TZeiHokenInputPage>(MobuPage::ZeiHokenInput);
        p->DateEditTenbiki->setFocus();
        p->DateEditTenbiki->selectAll();
        typeText(QStringLiteral("620"));
        QVERIFY(!p->ButtonTenbikiOKClick());
        QCOMPARE(rec.texts(), QStringList{S("「日付」には日付を 2026/05/10 のように入力してください。")});
        QVERIFY(p->DateEditTenbiki->hasFocus());
        QCOMPARE(p->DateEditTenbiki->text(), QStringLiteral("620"));
    }

    // ---------------- amounts in sight

    // Every amount column fits -99,999,999,999; at 1024×768 the figures each page is for are seen
    // without scrolling sideways.
    void amountsInSightAt1024()
    {
        start();
        form->resize(1024, 768);
        QCoreApplication::processEvents();
        QCOMPARE(form->size(), QSize(1024, 768));
        const int widest = form->fontMetrics().horizontalAdvance(QStringLiteral("-99,999,999,999"));
        auto amountsFit = [widest](CursorGridView *v) {
            for (int c = 0; c < v->model()->columnCount(); ++c)
                if (v->cursorModel()->editorKind(c) == EditorKind::Money)
                    QVERIFY2(v->columnWidth(c) > widest, qPrintable(v->model()->headerData(c, Qt::Horizontal).toString()));
        };
        struct Case {
            const char *name;
            std::function<CursorGridView *()> show;
            QStringList fields; // in sight
            const char *picture;
        };
        const QList<Case> cases{
            {"現金", [&] { return ledger(true)->Grid->view(); }, {"Shuunyuu", "Sishutu", "Zandaka"}, "firstweeks-cash-1024x768.png"},
            {"銀行", [&] { return ledger(false)->Grid->view(); }, {"Hikidasi", "Azukeire", "Zandaka"}, "firstweeks-bank-1024x768.png"},
            {"クレジット",
             [&] {
                 form->BtnInputSheetClick();
                 form->ButtonCreditClick();
                 QCoreApplication::processEvents();
                 return form->page<CreditPurchasePage>(MobuPage::CreditInput12)->GridCredit->view();
             },
             {"CreditKingaku", "HikiotosisakiKouzaCode", "Zandaka"},
             "firstweeks-card-list-1024x768.png"},
        };
        for (const Case &c : cases) {
            CursorGridView *v = c.show();
            QVERIFY2(v && v->isVisible(), c.name);
            QCoreApplication::processEvents();
            amountsFit(v);
            for (const QString &f : c.fields) {
                // The last column of that field (the paying account's name, not its code).
                int col = -1;
                for (int k = 0; k < v->model()->columnCount(); ++k)
                    if (v->cursorModel()->column(k).field == f)
                        col = k;
                QVERIFY2(col >= 0 && inSight(v, col), qPrintable(S(c.name) + QLatin1Char(' ') + f));
            }
            screenshot(form.get(), S(c.picture));
        }

        // The annual summary: a balance of 28 million shows whole.
        db().exec("INSERT INTO ZandakaList (KouzaCode, KaikeiNendo, KishuZandaka) VALUES (3010, :y, :z)",
                  {{"y", mobu->CurNendo}, {"z", QVariant::fromValue(Money::yen(28378151))}});
        form->BtnNenkanShuukeiClick();
        QCoreApplication::processEvents();
        auto *summary = form->page<TNenkanShuukeiPage>(MobuPage::NenkanShuukei);
        CursorGridView *v = summary->cxGridNenkanShuukeihyou->view();
        amountsFit(v);
        const int k1 = v->cursorModel()->columnOf(QStringLiteral("K1Jisseki"));
        QCOMPARE(v->model()->index(0, k1).data().toString(), QStringLiteral("28,378,151"));
        QVERIFY(inSight(v, k1));
        screenshot(form.get(), QStringLiteral("firstweeks-annual-summary-1024x768.png"));
    }

    // ---------------- the payment schedule

    // This month's card purchase is withdrawn in a year the book has not made yet: the schedule
    // opens on it with the year box let go and says which years it lists; with a withdrawal in the
    // current year too, the year stays and the page says where the rest is.
    void scheduleOpensOnWithdrawalsToCome()
    {
        start();
        const QDate end = mobu->CurNendoShuuryoubi;
        QVERIFY(end.isValid());
        auto schedule = [this](const QDate &d, int yen) {
            db().exec("INSERT INTO SiharaiYoteihyou (Hikiotosibi, KouzaCode, HimokuCode, Counter, Hikiotosigaku, HikiotosisakiCode, "
                      "Hizuke, IsHikiotosizumi, Shubetu, LoanTitle) VALUES (:d, 4010, 110, 0, :a, 3010, :d, 0, '一', 'お店')",
                      {{"d", d}, {"a", QVariant::fromValue(Money::yen(yen))}});
        };
        schedule(end.addDays(10), 5000);
        form->BtnSiharaiYoteiClick();
        QCoreApplication::processEvents();
        auto *p = form->page<SiharaiYoteihyouPage>(MobuPage::SiharaiYotei);
        QVERIFY(!p->CheckBoxSiharaiYoteiNendo->isChecked());
        QVERIFY(!p->ComboSiharaiNendo->isEnabled());
        QCOMPARE(p->GridSiharaiYoteihyou->model()->rowCount(), 1);
        QCOMPARE(p->LabelSiharaiShown->text(),
                 S("%1年度には未引落しがないため、すべての年の未引落し（%2年）を表示しています。").arg(mobu->CurNendo).arg(end.addDays(10).year()));
        // The box ticked again by the user: the year's (empty) list, and a word on the rest.
        p->CheckBoxSiharaiYoteiNendo->setFocus();
        key(Qt::Key_Space);
        QVERIFY(p->CheckBoxSiharaiYoteiNendo->isChecked());
        QCOMPARE(p->GridSiharaiYoteihyou->model()->rowCount(), 0);
        QVERIFY(p->LabelSiharaiShown->text().endsWith(S("以降の未引落しは「年度：」のチェックを外すと表示されます。")));

        // A withdrawal in the current year as well: the Part's opening, with the word on the rest.
        schedule(end.addDays(-5), 3000);
        form->BtnInputSheetClick();
        form->BtnSiharaiYoteiClick();
        QCoreApplication::processEvents();
        QVERIFY(p->CheckBoxSiharaiYoteiNendo->isChecked());
        QCOMPARE(p->GridSiharaiYoteihyou->model()->rowCount(), 1);
        QVERIFY(p->LabelSiharaiShown->text().startsWith(S("%1年度（").arg(mobu->CurNendo)));
        QVERIFY(p->LabelSiharaiShown->text().contains(S("以降の未引落し")));
    }

    // ---------------- backup

    // Ticking the exit backup without a folder asks for the folder; cancelled, the box goes off
    // without a word about another setting. The backup's destination is there after a restart.
    void backupFolders()
    {
        start();
        showSetteiTab(MobuPage::SetteiBackup);
        auto *b = form->page<TBackupPage>(MobuPage::SetteiBackup);
        QVERIFY(b->BrowseEditAutoBackupDir->text().isEmpty());
        QTemporaryDir autoDest;
        Dialogs::answerNextFile(autoDest.path());
        b->CheckBoxAutoBackup->setFocus();
        key(Qt::Key_Space);
        QCOMPARE(Dialogs::askedFiles().last(), S("自動バックアップ先のフォルダ"));
        QVERIFY(b->CheckBoxAutoBackup->isChecked());
        QCOMPARE(b->BrowseEditAutoBackupDir->text(), QDir::toNativeSeparators(autoDest.path()));
        QVERIFY(!rec.texts().contains(BackupTexts::NoFolder));
        QVERIFY(AutoBackup::read(mobu->dataFolder()).enabled);
        QCOMPARE(AutoBackup::read(mobu->dataFolder()).folder, QDir::toNativeSeparators(autoDest.path()));
        // Off, the folder cleared, on again and the chooser cancelled: off, nothing said.
        key(Qt::Key_Space);
        b->BrowseEditAutoBackupDir->clear();
        rec.clear();
        key(Qt::Key_Space);
        QVERIFY(!b->CheckBoxAutoBackup->isChecked());
        QCOMPARE(rec.texts(), QStringList{});
        QVERIFY(!AutoBackup::read(mobu->dataFolder()).enabled);

        // A backup made: its destination is offered again by the page of a later start.
        QTemporaryDir dest;
        b->BrowseEditDestDir->setFocus();
        typeText(QDir::toNativeSeparators(dest.path()));
        rec.confirmAnswers = {true};
        QTest::mouseClick(b->ButtonExecBackup, Qt::LeftButton);
        QCOMPARE(rec.texts(), (QStringList{BackupTexts::Ask, BackupTexts::Done}));
        TBackupPage later(*mobu);
        QCOMPARE(later.BrowseEditDestDir->text(), QDir::toNativeSeparators(dest.path()));
    }

    // ---------------- smaller points

    // A purse typed into the accounts grid is an asset without being told; a card's withdrawal
    // account is chosen from a list of codes with their banks' names, which F2 opens.
    void accountsGridByKeys()
    {
        start();
        showSetteiTab(MobuPage::SetteiKouzaList);
        auto *page = form->page<TKouzaListPage>(MobuPage::SetteiKouzaList);
        CursorGridView *v = page->grid()->view();
        v->setFocus();
        QTest::keyClick(v, Qt::Key_Insert);
        typeText(QStringLiteral("1020"));
        key(Qt::Key_Return); // on to the kind, set from the code
        key(Qt::Key_Return); // on to asset or debt
        QCOMPARE(v->currentIndex().data().toString(), S("資産"));
        key(Qt::Key_Return); // on to the name
        typeText(S("財布"));
        key(Qt::Key_Return);
        v->setCurrentIndex(v->model()->index(v->currentIndex().row(), v->cursorModel()->columnOf(QStringLiteral("HikiotosiKouzaCode"))));
        key(Qt::Key_F2);
        auto *combo = qobject_cast<QComboBox *>(v->openEditor());
        QVERIFY(combo);
        QTRY_VERIFY(combo->view()->isVisible()); // F2 opened the list
        QVERIFY(combo->findText(S("3010 A銀行")) >= 0);
        key(Qt::Key_Down);
        key(Qt::Key_Return); // chosen
        if (combo == v->openEditor() && !combo->view()->isVisible())
            key(Qt::Key_Return); // taken into the cell
        page->editNavigator()->clickButton(TCaptionDBNavi::Post);
        QVERIFY2(rec.texts().isEmpty(), qPrintable(rec.texts().join(u'|')));
        const QueryResult r = db().select("SELECT SisanHusai, HikiotosiKouzaCode FROM KouzaList WHERE KouzaCode = 1020");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.toInt(0, "SisanHusai"), 1);
        QCOMPARE(r.toInt(0, "HikiotosiKouzaCode"), 3010);
        // The cell shows the code; opening it again shows the bank's name beside it.
        const int codeCol = v->cursorModel()->columnOf(QStringLiteral("HikiotosiKouzaCode"));
        QVERIFY(mobu->TableKouzaList->locate(QStringLiteral("KouzaCode"), 1020));
        v->setFocus();
        v->setCurrentIndex(v->model()->index(mobu->TableKouzaList->recNo(), codeCol));
        QCOMPARE(v->currentIndex().data().toString(), QStringLiteral("3010"));
        key(Qt::Key_F2);
        combo = qobject_cast<QComboBox *>(v->openEditor());
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), S("3010 A銀行"));
        combo->hidePopup();
        key(Qt::Key_Escape);
    }

    // The print choice can be cancelled: nothing is previewed.
    void printChoiceCancels()
    {
        start();
        LedgerPage *page = ledger(true);
        Dialogs::answerNextDialog([](QDialog &d) {
            auto *cancel = d.findChild<QPushButton *>(QStringLiteral("ButtonCancel"));
            if (!cancel)
                return int(QDialog::Accepted); // no way out but OK
            cancel->click();
            return d.result();
        });
        Dialogs::answerNextDialog([](QDialog &) { return int(QDialog::Rejected); });
        QTest::mouseClick(page->BtnInsatu, Qt::LeftButton);
        QCOMPARE(Dialogs::shownDialogs(), QStringList{QStringLiteral("FormKakunin")});
        TFormKakunin k;
        QCOMPARE(k.findChild<QPushButton *>(QStringLiteral("ButtonCancel"))->text(), S("キャンセル"));
    }
};

QTEST_MAIN(TstFirstWeeks)
#include "tst_firstweeks.moc"
