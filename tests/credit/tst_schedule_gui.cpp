// SPDX-License-Identifier: GPL-3.0-or-later
// The payment schedule and the withdrawal check through the real main window: a purchase registered,
// its withdrawals on the schedule, the first one booked and undone in the check dialog with the keys
// a user presses.
#include "MainWindowFixture.h"
#include "GuiKeys.h"
#include "tests/reports/ReportPdf.h"
#include "app/AppStyle.h"
#include "app/FormMobuly.h"
#include "credit/HikiotosiCheckForm.h"
#include "credit/HikiotosiCheckPage.h"
#include "credit/HikiotosiSumiPage.h"
#include "credit/SiharaiYoteihyouPage.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "ledger/InputCurrencyDialog.h"
#include "ledger/PickListWidget.h"
#include "reports/KakuninForm.h"
#include "reports/ReportPreviewDialog.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using GuiKeys::key;

namespace {
// Decodes a UTF-8 literal. The Japanese captions and the cell texts in the checks below pass
// through here, so they compare as Unicode text whatever the locale.
QString S(const char *s) { return QString::fromUtf8(s); }

// What the check dialog showed when it was answered.
struct Shown {
    // answerCheck fills this struct by position, so the order of the fields must match its
    // initializer list. Two strings swapped on one side only would still compile and put a text
    // under the wrong name.
    QString title, state, hikiotosibi, hizuke, kouzamei, himokumei, gaku, sakimei;
    // The Window colour of the state label's palette, which differs between booking and undoing.
    QColor stateColour;
};
} // namespace

// Drives the real main window with clicks and keys, then checks both what the grids display and
// what the tables hold. Each test seeds accounts into its data folder, starts the program on it
// and opens the pages through the main window's buttons and tabs. A modal dialog blocks the call
// that opens it, so its answer has to be registered beforehand; answerCheck does this for the
// check dialog and spaceOnTick then triggers it. Database checks go through the program's own
// connection, so they see the same data as the pages.
class TstScheduleGui : public QObject, protected MainWindowFixture {
    Q_OBJECT

    Database &db() { return mobu->DatabaseMobu; }
    // Gives one string per result row with the columns parted by a space, as in "5000 5001", so a
    // whole result compares with a QStringList. Queries giving several rows need an ORDER BY to
    // compare reliably.
    QStringList rows(const QString &sql) { return queryRows(db(), sql); }

    // A bank paying a card and a loan account, and a shop with two categories, in the folder.
    void seed()
    {
        // A connection of its own, closed again at the end, so that the accounts and the shop are
        // already in the folder when startProgram runs.
        Database d;
        d.registerTables(Tables::all());
        d.open(folder->path());
        // The card closes on the 15th and is paid on the 27th of the following month from account
        // 3020. A purchase on 2026-05-20 misses the May closing, falls into the one of 15 June and
        // is first due on 27 July. That day is a Monday and 27 August a Thursday, so the '前営業日'
        // rule moves neither date.
        d.exec(QStringLiteral(
            "INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei, Simebi, Siharaigetu, Siharaibi, "
            "HikiotosiKouzaCode, KyuujituTaiouHouhou) VALUES "
            "(3020, '銀行口座', 1, 'B銀行', NULL, NULL, NULL, NULL, NULL), "
            "(4010, 'クレジットカード', 0, 'Aカード', '15日', '翌月', '27日', 3020, '前営業日'), "
            "(5010, 'ローン', 0, '車ローン', NULL, NULL, NULL, NULL, NULL)"));
        // Category 120 is the one registerTwoPayments picks; the booked entry later has to carry
        // this code and not 190.
        d.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1, HimokuCode2) VALUES (10, '家電店', 190, 120)"));
        d.close();
    }

    // Answers the next check dialog: records it, then shows it and presses the key (or closes it by
    // its title bar when key is 0).
    void answerCheck(Shown &shown, Qt::Key k)
    {
        // Only registers the handler; it runs when the next dialog opens. The handler keeps a
        // reference to shown, so the caller's variable must still exist then. The cast to a
        // reference throws if a different dialog turns up, instead of reading wrong fields.
        Dialogs::answerNextDialog([&shown, k](QDialog &d) {
            auto &f = dynamic_cast<TFormHikiotosiCheck &>(d);
            // Read before any key is pressed, so the values are those the user would be answering.
            shown = {f.windowTitle(), f.LabelState->text(), f.EditHikiotosibi->text(), f.EditHizuke->text(), f.EditKouzamei->text(),
                     f.EditHimokumei->text(), f.EditHikiotosigaku->text(), f.EditHikiotosisakiKouzamei->text(),
                     f.LabelState->palette().color(QPalette::Window)};
            f.show();
            // A key sent to a window that is not on screen yet could be lost. If the window never
            // appears, the answer is a plain rejection.
            if (!QTest::qWaitForWindowExposed(&f))
                return int(QDialog::Rejected);
            // Key 0 is no real key; it stands for the title bar, and close() takes the same path
            // as a click there.
            if (k == Qt::Key(0))
                f.close();
            else
                QTest::keyClick(&f, k);
            // The result comes from the dialog's own handling of the key, so a key that it ignored
            // would not pass as an acceptance.
            return f.result();
        });
    }

    // Space on the tick of the check list's current row, as the keyboard gives it.
    void spaceOnTick(HikiotosiCheckPage *page)
    {
        // Works on the row the cursor stands on, so a caller that wants another row moves the
        // cursor first. When the key opens the check dialog, this returns only after the dialog
        // has been answered.
        QTableView *v = page->Grid->view();
        const int col = page->Grid->model()->columnOf(S("IsHikiotosizumi"));
        form->activateWindow(); // back from a dialog shown before
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        v->setFocus();
        // The row is taken from the cursor, so only the column changes and the current record
        // stays the same.
        v->setCurrentIndex(v->model()->index(page->Grid->cursor()->recNo(), col));
        // No target widget is named here, which is why the window was activated and the view given
        // the focus first.
        key(Qt::Key_Space);
        QCoreApplication::processEvents();
    }

    // The purchase in two payments, through the shop pick list and the amount dialog.
    void registerTwoPayments()
    {
        // Needs the shop from seed() and a started program. It leaves one purchase of 10,001 yen
        // with two open withdrawals, which the calling test builds on.
        form->ButtonCredit->click();
        // A fixed purchase date makes the due dates independent of the day the test runs.
        mobu->InputHizuke = QDate(2026, 5, 20);
        Dialogs::answerNextDialog([](QDialog &d) {
            auto &f = static_cast<TFormInputCurrency &>(d);
            // Selecting the present content first makes the typed digits replace it rather than
            // join it.
            f.CalcEditInput->selectAll();
            QTest::keyClicks(f.CalcEditInput, QStringLiteral("10001"));
            QTest::mouseClick(f.RadioCredit2kaibarai, Qt::LeftButton);
            QTest::mouseClick(f.BitBtnOK, Qt::LeftButton);
            return d.result();
        });
        QTableView *v = form->findChild<PickListWidget *>()->GridOHList->view();
        const QRect first = v->visualRect(v->model()->index(0, 1)); // 家電店 / 日用品
        // The amount dialog opens from the list, so its answer is registered above, before the
        // mouse is used.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, first.center());
        // Amounts are stored as yen times 10000, hence the division. 10001 does not split evenly
        // in two: the first withdrawal takes the odd yen, 5001, and the second gets 5000.
        QCOMPARE(rows("SELECT Hikiotosibi, Hikiotosigaku / 10000, Shubetu FROM SiharaiYoteihyou ORDER BY AutoCounter"),
                 (QStringList{"2026-07-27 5001 ２", "2026-08-27 5000 ２"}));
    }

    // Joins the display texts of the chosen columns, so dates and amounts appear as formatted for
    // the user, such as "26/07/27|5,001". It reads the model, so rows scrolled out of view are
    // included.
    QStringList listed(CursorGrid *grid, const QList<int> &cols)
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c : cols)
                cells << grid->model()->cellText(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

private slots:
    void initTestCase() { AppStyle::apply(*qApp); }
    // Qt Test calls init and cleanup around each test function, also after a failed one, so a
    // booking made in one test does not reach the next.
    void init() { setUpFolder(); }
    void cleanup() { tearDown(); }

    void bookAndUndoInTheCheckDialog()
    {
        seed();
        // Has to follow seed(), so that the accounts exist when the program starts.
        startProgram();
        registerTwoPayments();

        // Both withdrawals on the schedule, with the page's start state.
        form->BtnSiharaiYotei->click();
        auto *yotei = form->page<SiharaiYoteihyouPage>(MobuPage::SiharaiYotei);
        QVERIFY(yotei && yotei->isVisible());
        QVERIFY(yotei->RadioMihikiotosi->isChecked());
        QVERIFY(yotei->CheckBoxSiharaiYoteiNendo->isChecked());
        QCOMPARE(yotei->ComboSiharaiNendo->currentText(), S("2026"));
        QVERIFY(!yotei->CheckBoxSiharaiYoteiGetu->isChecked());
        QCOMPARE(yotei->ComboSiharaiGetu->currentText(), S("１月"));
        QVERIFY(!yotei->CheckBoxKouzamei->isChecked());
        CursorGrid *g = yotei->GridSiharaiYoteihyou;
        // The last column is empty while a withdrawal is open; it reads "済み" once the withdrawal
        // is booked.
        QCOMPARE(listed(g, {0, 1, 2, 3, 4, 5, 6, 7, 8}),
                 (QStringList{"26/07/27|２|Aカード|日用品|家電店|5,001|B銀行|26/05/20|", "26/08/27|２|Aカード|日用品|家電店|5,000|B銀行|26/05/20|"}));
        QCOMPARE(g->footer()->text(4), S("合計"));
        QCOMPARE(g->footer()->text(5), S("10,001"));

        // The check list opens on the first withdrawal due; Space ticks it, Enter confirms.
        form->BtnInputSheet->click();
        form->ButtonCredit->click();
        form->PageControlCredit->setCurrentIndex(2);
        auto *check = form->page<HikiotosiCheckPage>(MobuPage::CreditCheck);
        QVERIFY(check && check->isVisible());
        QVERIFY(!form->PanelRight->isVisible());
        QVERIFY(check->RadioAll->isChecked());
        QCOMPARE(check->ComboBoxCreditCheck->currentText(), S("Aカード"));
        QCOMPARE(check->Grid->model()->rowCount(), 2);
        QCOMPARE(check->Grid->cursor()->recNo(), 0);
        Shown shown;
        // Must stand before spaceOnTick: the dialog opens inside that key press and would
        // otherwise have no answer waiting.
        answerCheck(shown, Qt::Key_Return);
        spaceOnTick(check);
        QCOMPARE(Dialogs::shownDialogs().count(S("TFormHikiotosiCheck")), 1);
        QCOMPARE(shown.title, S("クレジットの引落し確認"));
        // The label names the state that confirming will bring, not the present one: the row is
        // still open here. When the booked row is undone further down, it reads "未引落し".
        QCOMPARE(shown.state, S("引落し済み"));
        QCOMPARE(shown.stateColour, QColor(0xFF, 0xFF, 0x97));
        QCOMPARE((QStringList{shown.hikiotosibi, shown.hizuke, shown.kouzamei, shown.himokumei, shown.gaku, shown.sakimei}),
                 (QStringList{"2026/07/27", "2026/05/20", "Aカード", "日用品", "5,001", "B銀行"}));
        // Confirming writes one entry dated on the withdrawal day, not the purchase day. It is
        // booked on the card account 4010 and not on the paying bank 3020.
        QCOMPARE(rows("SELECT Hizuke, KouzaCode, HimokuCode, Sishutu / 10000, Tenmei FROM NyuuryokuData"),
                 QStringList{"2026-07-27 4010 120 5001 家電店"});
        // Of 10001 yen, 5001 are now paid, which leaves 5000. The two amounts must add up to the
        // purchase after each booking or undoing.
        QCOMPARE(rows("SELECT Zandaka / 10000, SiharaizumiGoukeiKingaku / 10000 FROM CreditMaster"), QStringList{"5000 5001"});
        QCOMPARE(rows("SELECT Hikiotosizumika FROM CreditShousai ORDER BY AutoCounter"), (QStringList{"1", "0"}));
        QCOMPARE(rows("SELECT COUNT(*) FROM NyuuryokuDataBank"), QStringList{"0"}); // the bank ledger is not written
        const int tickCol = check->Grid->model()->columnOf(S("IsHikiotosizumi"));
        QCOMPARE(check->Grid->model()->cellStyle(0, tickCol).background, QColor(0xC0, 0xDC, 0xC0));
        // An invalid colour means that the cell has no background of its own, so only the booked
        // row is marked.
        QVERIFY(!check->Grid->model()->cellStyle(1, tickCol).background.isValid());
        // No message box may have appeared on the way.
        QCOMPARE(rec.texts(), QStringList{});

        // The booked entry on the list of booked card withdrawals of the year.
        form->PageControlCredit->setCurrentIndex(3);
        auto *sumi = form->page<HikiotosiSumiPage>(MobuPage::CreditPaidList);
        QCOMPARE(sumi->ComboNendo->currentText(), S("2026"));
        QCOMPARE(listed(sumi->Grid, {0, 1, 2, 3, 6}), QStringList{"26/07/27|Aカード|日用品|家電店|5,001"});
        QCOMPARE(sumi->Grid->footer()->text(6), S("5,001"));

        // "未引落しのみ" on the schedule lists the second withdrawal only.
        form->BtnSiharaiYotei->click();
        // The page still has its starting filter, so the booked July row has to be gone after
        // coming back to it. The grid pointer taken earlier stays in use, as the page is kept
        // while others are shown.
        QCOMPARE(listed(g, {0, 5}), QStringList{"26/08/27|5,000"});
        QTest::mouseClick(yotei->RadioButtonSiharaiAll, Qt::LeftButton);
        QCOMPARE(listed(g, {0, 8}), (QStringList{"26/07/27|済み", "26/08/27|"}));

        // Undoing: Esc and the title bar's close button keep the booking; Enter undoes it.
        form->BtnInputSheet->click();
        form->ButtonCredit->click();
        form->PageControlCredit->setCurrentIndex(2);
        QCOMPARE(check->Grid->cursor()->recNo(), 1); // the first not withdrawn
        // The page opened on the open August row, so the cursor goes back to the booked July row
        // that is to be undone.
        check->Grid->cursor()->first();
        // Both ways of leaving the dialog must count as a refusal. The row has to be as before
        // after the first pass, or the second would start from an open withdrawal.
        for (Qt::Key k : {Qt::Key_Escape, Qt::Key(0)}) {
            answerCheck(shown, k);
            spaceOnTick(check);
            QCOMPARE(shown.state, S("未引落し"));
            QCOMPARE(shown.stateColour, QColor(0xFF, 0x80, 0xFF));
            // The Space press changed the tick in the grid. A refusal must drop that edit as well;
            // a record left in edit could still be posted later by moving away from it.
            QVERIFY(!check->Grid->cursor()->isEditing());
            QVERIFY(check->Grid->cursor()->asBool(S("IsHikiotosizumi")));
            QCOMPARE(rows("SELECT IsHikiotosizumi FROM SiharaiYoteihyou ORDER BY AutoCounter"), (QStringList{"1", "0"}));
            QCOMPARE(rows("SELECT COUNT(*) FROM NyuuryokuData"), QStringList{"1"});
        }
        answerCheck(shown, Qt::Key_Return);
        spaceOnTick(check);
        QCOMPARE(rows("SELECT COUNT(*) FROM NyuuryokuData"), QStringList{"0"});
        // The exact reverse of the booking: 5000 + 5001 gives 10001 again and the paid total falls
        // to 0.
        QCOMPARE(rows("SELECT Zandaka / 10000, SiharaizumiGoukeiKingaku / 10000 FROM CreditMaster"), QStringList{"10001 0"});
        QCOMPARE(rows("SELECT IsHikiotosizumi FROM SiharaiYoteihyou ORDER BY AutoCounter"), (QStringList{"0", "0"}));
        QCOMPARE(rows("SELECT Hikiotosizumika FROM CreditShousai ORDER BY AutoCounter"), (QStringList{"0", "0"}));
        QVERIFY(!check->Grid->model()->cellStyle(0, tickCol).background.isValid());
        QCOMPARE(rec.texts(), QStringList{});
    }

    // The loan list: its dialog names the loan and cancelling books nothing.
    void loanCheckCancelled()
    {
        seed();
        startProgram();
        // Raw stored amounts: 240000 is 24 yen and each instalment of 120000 is 12 yen, the "12"
        // expected in the list below.
        db().exec(S("INSERT INTO CreditMaster (KouzaCode, RiyouNengappi, HimokuCode, CreditKingaku, Zandaka, SiharaizumiGoukeiKingaku, "
                    "LoanTitle) VALUES (5010, '2026-04-01', 160, 240000, 240000, 0, '車')"));
        db().exec(S("INSERT INTO CreditShousai (CreditMasterCounter, BunkatuBaraiNankaime, Hikiotosibi, HikiotosiKingaku, "
                    "Hikiotosizumika, KariireZangaku) VALUES (1, 1, '2026-05-27', 120000, 0, 120000), (1, 2, '2026-06-27', 120000, 0, 0)"));
        // The May instalment is already ticked and the June one open, so the list has one row of
        // each kind to choose between.
        db().exec(S("INSERT INTO SiharaiYoteihyou (Hikiotosibi, KouzaCode, HimokuCode, Counter, Hikiotosigaku, HikiotosisakiCode, "
                    "Hizuke, IsHikiotosizumi, Shubetu, LoanTitle) VALUES ('2026-05-27', 5010, 160, 1, 120000, 3020, '2026-04-01', 1, 'ロ', '車'), "
                    "('2026-06-27', 5010, 160, 1, 120000, 3020, '2026-04-01', 0, 'ロ', '車')"));
        form->ButtonLoan->click();
        form->PageControlLoan->setCurrentIndex(1);
        auto *check = form->page<HikiotosiCheckPage>(MobuPage::LoanCheck);
        QVERIFY(check && check->isVisible());
        QCOMPARE(listed(check->Grid, {0, 1, 2, 3, 4, 6}),
                 (QStringList{"26/05/27|ロ|車ローン|車|交通費|12", "26/06/27|ロ|車ローン|車|交通費|12"}));
        // The cursor skips the ticked May row and starts on the first open one.
        QCOMPARE(check->Grid->cursor()->recNo(), 1);
        Shown shown;
        // Answered by a mouse click on the cancel button, a path that answerCheck with its keys
        // does not cover.
        Dialogs::answerNextDialog([&shown](QDialog &d) {
            auto &f = dynamic_cast<TFormHikiotosiCheck &>(d);
            shown.title = f.windowTitle();
            shown.state = f.LabelState->text();
            shown.kouzamei = f.EditKouzamei->text();
            QTest::mouseClick(f.BitBtnCancel, Qt::LeftButton);
            return f.result();
        });
        spaceOnTick(check);
        QCOMPARE(shown.title, S("ローンの引落し確認"));
        QCOMPARE(shown.state, S("引落し済み"));
        QCOMPARE(shown.kouzamei, S("車ローン"));
        QCOMPARE(rows("SELECT IsHikiotosizumi FROM SiharaiYoteihyou ORDER BY AutoCounter"), (QStringList{"1", "0"}));
        QCOMPARE(rows("SELECT COUNT(*) FROM NyuuryokuData"), QStringList{"0"});
        // "未引落しのみ" lists the open instalment.
        QTest::mouseClick(check->RadioMihikiotosi, Qt::LeftButton);
        QCOMPARE(listed(check->Grid, {0}), QStringList{"26/06/27"});
    }

    // The schedule page's filter controls, "追加" refusing a row without its accounts, and the
    // print button.
    void scheduleControlsAndPrint()
    {
        seed();
        startProgram();
        // One row in 2025 and two in 2026, the latter on different accounts. The year, account and
        // month filters can thus each be seen to drop rows. 120000000 is 12,000 yen.
        db().exec(S("INSERT INTO SiharaiYoteihyou (Hikiotosibi, KouzaCode, HimokuCode, Counter, Hikiotosigaku, HikiotosisakiCode, "
                    "Hizuke, IsHikiotosizumi, Shubetu, LoanTitle) VALUES ('2025-05-27', 5010, 160, 1, 120000000, 3020, '2025-04-01', 0, 'ロ', '車'), "
                    "('2026-05-27', 4010, 190, 2, 50000000, 3020, '2026-04-01', 0, '一', '店'), "
                    "('2026-06-27', 5010, 160, 1, 120000000, 3020, '2025-04-01', 0, 'ロ', '車')"));
        form->BtnSiharaiYotei->click();
        auto *yotei = form->page<SiharaiYoteihyouPage>(MobuPage::SiharaiYotei);
        CursorGrid *g = yotei->GridSiharaiYoteihyou;
        QCOMPARE(listed(g, {0}), (QStringList{"26/05/27", "26/06/27"}));
        QCOMPARE(g->view(), QApplication::focusWidget());

        // Month and account narrow the year.
        QTest::mouseClick(yotei->CheckBoxKouzamei, Qt::LeftButton);
        yotei->ComboBoxSiharaiKouzamei->setCurrentIndex(yotei->ComboBoxSiharaiKouzamei->findText(S("車ローン")));
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand to make the page filter again.
        emit yotei->ComboBoxSiharaiKouzamei->activated(yotei->ComboBoxSiharaiKouzamei->currentIndex());
        QCOMPARE(listed(g, {0}), QStringList{"26/06/27"});
        QTest::mouseClick(yotei->CheckBoxSiharaiYoteiGetu, Qt::LeftButton);
        QCOMPARE(listed(g, {0}), QStringList{}); // January
        // The index counts from zero with "１月" first, so 5 is June.
        yotei->ComboSiharaiGetu->setCurrentIndex(5);
        emit yotei->ComboSiharaiGetu->activated(5);
        QCOMPARE(listed(g, {0}), QStringList{"26/06/27"});
        // Without the year: every year, month and account unchecked and disabled.
        QTest::mouseClick(yotei->CheckBoxSiharaiYoteiNendo, Qt::LeftButton);
        // The month and account boxes were still ticked before this click. With those filters left
        // on only 26/06/27 would show, so three rows prove that they were dropped too.
        QCOMPARE(listed(g, {0}), (QStringList{"25/05/27", "26/05/27", "26/06/27"}));
        for (QCheckBox *b : {yotei->CheckBoxSiharaiYoteiGetu, yotei->CheckBoxKouzamei}) {
            QVERIFY(!b->isChecked());
            QVERIFY(!b->isEnabled());
        }
        QVERIFY(!yotei->ComboSiharaiNendo->isEnabled());

        // Printed without the year box: the question, then the rows the page lists.
        QTemporaryDir out;
        const QString pdf = out.filePath(S("予定.pdf"));
        // Two answers are registered in the order the dialogs come: first the question, then the
        // preview.
        Dialogs::answerNextDialog([](QDialog &d) {
            auto &k = dynamic_cast<TFormKakunin &>(d);
            k.RadioMatometeInsatu->setChecked(true);
            k.ButtonOKClick();
            return int(QDialog::Accepted);
        });
        Dialogs::answerNextDialog([pdf](QDialog &d) {
            auto *p = qobject_cast<ReportPreviewDialog *>(&d);
            // The file name is registered just before the export that asks for it, the same rule
            // as for dialogs.
            Dialogs::answerNextFile(pdf);
            p->exportPdf();
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(yotei->BitBtnSiharaiYoteihyouInsatu, Qt::LeftButton);
        // Reads the text back out of the finished file, so the check covers the printed result and
        // not only the preview. Both years must appear, because the page lists rows of both.
        const QString text = ReportPdf::text(pdf);
        QVERIFY2(text.contains(S("クレジット・ローン支払い予定表")), qPrintable(text));
        QVERIFY(text.contains(S("車ローン")));
        QVERIFY(text.contains(S("B銀行")));
        QVERIFY(text.contains(S("2025年")));
        QVERIFY(text.contains(S("2026年")));

        // "追加": a row without its account is refused with the table's message and stays in edit.
        yotei->NaviEdit->clickButton(TCaptionDBNavi::Insert);
        Cursor *c = g->cursor();
        QCOMPARE(c->state(), Cursor::State::Insert);
        // Finishes any cell editor that the new row opened, before the values go straight to the
        // cursor.
        CursorGridView::commitAllEditors();
        c->setDate(S("Hikiotosibi"), QDate(2026, 7, 1));
        c->setMoney(S("Hikiotosigaku"), Money::yen(100));
        yotei->NaviEdit->clickButton(TCaptionDBNavi::Post);
        QCOMPARE(rec.texts(S("error")), QStringList{S("「口座コード」を入力してください。")});
        // The refused row stays in edit, so the user can add the account without typing the rest
        // again.
        QVERIFY(c->isEditing());
        yotei->NaviEdit->clickButton(TCaptionDBNavi::Cancel);
        // Still the three seeded rows: neither the refused post nor the cancel left a new one
        // behind.
        QCOMPARE(rows("SELECT COUNT(*) FROM SiharaiYoteihyou"), QStringList{"3"});
    }
};

// Supplies a main with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstScheduleGui)
#include "tst_schedule_gui.moc"
