// SPDX-License-Identifier: GPL-3.0-or-later
// The budget page driven as a user does: the sheet's boxes, buttons, typed budgets and styles, the
// comparison's bands, and the flow through the main window from the summary to the comparison.
#include "SummaryBook.h"
#include "MainWindowFixture.h"
#include "GuiKeys.h"
#include "app/AppStyle.h"
#include "app/FormMobuly.h"
#include "summary/NenkanShuukeiPage.h"
#include "summary/YosanJissekiTaihiPage.h"
#include "summary/YosanSakuseiPage.h"
#include "summary/YosanSheet.h"
#include "master/NendoRules.h"
#include "data/DtmMobu.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

namespace {
// The cursor's row number serves directly as the grid's model row, which works because the grid
// shows one model row for each record of its cursor.
int rowOf(CursorGrid *g, int block, int code) { return rowOf(g->cursor(), block, code); }
// Gives the text as the grid displays it, so expected values carry thousands separators, such as
// "12,345". Fractions and exact sums are checked through the cursor or the database instead.
QString cell(CursorGrid *g, int block, int code, const QString &field)
{
    return g->model()->cellText(rowOf(g, block, code), g->model()->columnOf(field));
}
// Qt emits activated for a user's choice but not for setCurrentIndex, so the signal is sent by
// hand. The index is set first, so a slot that reads the box sees the new choice.
void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}
// Types into a cell of the grid as a user does: the cell made current, the text, Enter.
void typeInto(CursorGrid *g, int row, const QString &field, const QString &text)
{
    CursorGridView *view = g->view();
    view->window()->activateWindow();
    view->setFocus();
    // Focus can arrive late after the window is activated, so this waits for it before keys are
    // sent. On failure the macro returns from this helper alone; the calling test is marked failed
    // but runs on.
    QTRY_VERIFY(view->hasFocus());
    view->setCurrentIndex(g->model()->index(row, g->model()->columnOf(field)));
    GuiKeys::typeText(text, view);
    GuiKeys::key(Qt::Key_Return);
}
} // namespace

// The first two tests build a Book and a single page, and read messages from b.msgs. The last two
// start the whole main window through the fixture and read messages from rec.
class TstBudgetUi : public QObject, protected MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase() { AppStyle::apply(*qApp); }
    // Qt Test runs this after each test function, also after a failed one. So tearDown is called
    // as well for the tests that did not start the main window.
    void cleanup()
    {
        tearDown();
        // The first two tests hand the dialogs a pointer into their local Book, which is destroyed
        // when the test returns. Resetting here keeps the next test from reaching it.
        Dialogs::resetResponder();
    }

    void sheetButtonsTypedBudgetsAndStyles()
    {
        Book b;
        Dialogs::setResponder(&b.msgs);
        // These three January entries feed all the February figures below: 12,345 spent on 110, a
        // net -500 on 120 and 200,000 of income on 310.
        b.cash(QDate(2026, 1, 5), 110, 0, 12345);
        b.cash(QDate(2026, 1, 6), 120, 800, 300); // a net refund: a negative budget from it
        b.cash(QDate(2026, 1, 25), 310, 200000, 0);
        // The summary has to be run before the page is used, since the sheet takes its actual
        // amounts from the stored summary rows.
        QVERIFY(b.run().done);
        TYosanSakuseiPage page(b.mobu, b.shuukei);
        page.resize(1200, 600);
        page.show();
        CursorGrid *g = page.cxGridYosanJisseki;
        QVERIFY(!page.ButtonYosanKakutei->isEnabled());
        QCOMPARE(page.ComboYosanNendo->currentIndex(), -1);

        // Closing the empty box without a choice does nothing.
        page.YosanNendoChange();
        QCOMPARE(g->cursor()->recordCount(), 0);
        QVERIFY(b.msgs.shown.isEmpty());

        choose(page.ComboYosanNendo, page.ComboYosanNendo->findText("2026"));
        QCOMPARE(page.ComboYosanNengetu->count(), 12);
        QCOMPARE(page.ComboYosanNengetu->itemText(0), QString("2026年 1月"));
        QCOMPARE(page.ComboYosanNengetu->currentIndex(), -1);
        // Qt shows ten items by default, so the limit must be raised for all twelve months to be
        // visible without scrolling.
        QCOMPARE(page.ComboYosanNengetu->maxVisibleItems(), 12);
        CursorModel *m = g->model();
        QCOMPARE(m->headerData(m->columnOf("TuunenYosanHeikin"), Qt::Horizontal).toString(), QString("当月まで平均"));
        QCOMPARE(m->headerData(m->columnOf("TougetuYosan"), Qt::Horizontal).toString(), QString("当月予算"));

        // Without a month the fills do nothing; the totals enable saving, and saving is refused.
        QTest::mouseClick(page.ButtonZengetuJissekiToYosan, Qt::LeftButton);
        QVERIFY(!page.ButtonYosanKakutei->isEnabled());
        QTest::mouseClick(page.ButtonYosanTateCalc, Qt::LeftButton);
        QVERIFY(page.ButtonYosanKakutei->isEnabled());
        QTest::mouseClick(page.ButtonYosanKakutei, Qt::LeftButton);
        QCOMPARE(b.msgs.texts("warning"), QStringList{YosanSheet::noMonthMessage()});
        // A refused save leaves the button on, so the pending budgets can still be saved once a
        // month is chosen.
        QVERIFY(page.ButtonYosanKakutei->isEnabled());
        // Book counts the rows of its own year. Equality with the count over the whole table shows
        // that the refused save wrote nothing under another year.
        QCOMPARE(b.rowCount(), b.db.select("SELECT COUNT(*) AS n FROM NenkanShuukeihyou").toInt(0, "n"));
        const int rowsBefore = b.rowCount();

        // February: budgets from January's actual amounts.
        choose(page.ComboYosanNengetu, 1);
        // Month indexes start at 0, so index 1 is February, and its previous-month column shows
        // January's 12,345.
        QCOMPARE(cell(g, 2, 110, "ZengetuJisseki"), QString("12,345"));
        QTest::mouseClick(page.ButtonZengetuJissekiToYosan, Qt::LeftButton);
        // The fill brings amounts to whole hundreds: 12,345 becomes 12,300, while -500 is whole
        // already. This figure would come out the same by rounding or by cutting off.
        QCOMPARE(cell(g, 2, 110, "TougetuYosan"), QString("12,300"));
        QCOMPARE(cell(g, 2, 120, "TougetuYosan"), QString("-500"));

        // A typed budget, with a fraction: kept exactly and added exactly.
        typeInto(g, rowOf(g, 2, 130), "TougetuYosan", "1234.5");
        // The two fractions add up to exactly 1,235. Bringing each to whole yen first would give
        // another sum, for example 1,234 if both were cut off.
        typeInto(g, rowOf(g, 2, 140), "TougetuYosan", "0.5");
        QTest::mouseClick(page.ButtonYosanTateCalc, Qt::LeftButton);
        Cursor *sheet = b.shuukei.TableYosanJissekiMemory;
        // The recalculation leaves the cursor on record 0, so the total row must be located before
        // asMoney can read it.
        QCOMPARE(sheet->recNo(), 0);
        QVERIFY(sheet->locate({"Block", "HimokuCode"}, {2, CodeSishutuGoukei}));
        QCOMPARE(sheet->asMoney("TougetuYosan"), Money::yen(12300 - 500 + 1235));
        // January's income of 200,000 was filled in as February's budget by the same click. Less
        // the expenditure total of 13,035, that leaves 186,965.
        QCOMPARE(cell(g, 4, CodeShuusi, "TougetuYosan"), QString("186,965"));

        // Styles: the budget column, total lines over it, negatives in red.
        const int food = rowOf(g, 2, 110), total = rowOf(g, 2, CodeSishutuGoukei), kitchen = rowOf(g, 2, 120);
        const int yosan = m->columnOf("TougetuYosan"), name = m->columnOf("Himokumei");
        QCOMPARE(m->cellStyle(food, yosan).background, TNenkanShuukeiPage::moreSkyBlueColor());
        QVERIFY(m->cellStyle(food, name).background != TNenkanShuukeiPage::moreSkyBlueColor());
        // On a total line the summary colour wins over the budget column's own colour, so the
        // whole line is shaded alike.
        QCOMPARE(m->cellStyle(total, yosan).background, TNenkanShuukeiPage::summaryRowColor());
        QCOMPARE(m->cellStyle(total, name).background, TNenkanShuukeiPage::summaryRowColor());
        QCOMPARE(m->cellStyle(kitchen, yosan).text, QColor(Qt::red));
        QVERIFY(m->cellStyle(food, yosan).text != QColor(Qt::red));
        QVERIFY(m->flags(m->index(food, yosan)).testFlag(Qt::ItemIsEditable));
        QVERIFY(!m->flags(m->index(food, m->columnOf("ZengetuYosan"))).testFlag(Qt::ItemIsEditable));
        QVERIFY(!m->flags(m->index(food, name)).testFlag(Qt::ItemIsEditable));
        QCOMPARE(m->rowCount(), sheet->recordCount()); // no row appended at the end

        // Saved: the button goes off; the rows of February carry the budgets.
        b.msgs.clear();
        // The messages were cleared just before, because the earlier no-month warning would
        // otherwise make the emptiness check below fail.
        QTest::mouseClick(page.ButtonYosanKakutei, Qt::LeftButton);
        QVERIFY(b.msgs.shown.isEmpty());
        QVERIFY(!page.ButtonYosanKakutei->isEnabled());
        // The raw value counts ten-thousandths of a yen: 1,234.5 × 10,000 = 12,345,000. This
        // proves that the fraction reached the database.
        QCOMPARE(b.row(2, 130).toMoney(0, "K2Yosan"), Money::fromRaw(12345000));
        // Category 130 had no entries and so no summary row; saving its budget had to insert one.
        QVERIFY(b.rowCount() > rowsBefore);
        // Last year was never summarised: the warning, the sheet and the button as they were.
        typeInto(g, rowOf(g, 2, 150), "TougetuYosan", "900");
        QTest::mouseClick(page.ButtonZennenJissekiToYosan, Qt::LeftButton);
        QCOMPARE(b.msgs.texts("warning"), QStringList{YosanSheet::noLastYearMessage()});
        QCOMPARE(cell(g, 2, 150, "TougetuYosan"), QString("900"));
        // The save turned the button off, and it is still off after a typed budget and a refused
        // fill.
        QVERIFY(!page.ButtonYosanKakutei->isEnabled());
    }

    void comparisonBandsAndShading()
    {
        Book b;
        Dialogs::setResponder(&b.msgs);
        b.cash(QDate(2026, 3, 5), 110, 0, 7000);
        QVERIFY(b.run().done);
        // The run fills in actual amounts only, so March's budget is written straight into the
        // table before the page reads it. The condition names neither year nor block, which is
        // enough here: one year is summarised and 110 occurs in one block.
        b.db.exec("UPDATE NenkanShuukeihyou SET K3Yosan = :v WHERE HimokuCode = 110", {{"v", QVariant::fromValue(Money::yen(8000))}});
        TYosanJissekiTaihiPage page(b.mobu, b.shuukei);
        page.resize(1200, 600);
        page.show();
        CursorGrid *g = page.cxGridTaihihyou;
        // Nothing shown before a year is chosen, and the design captions on the bands.
        QCOMPARE(g->model()->rowCount(), 0);
        QCOMPARE(page.bandCaptions().first(), QString("期間1"));
        page.YosanNendoTaihiChange();
        QCOMPARE(g->model()->rowCount(), 0);

        choose(page.ComboYosanNendoTaihi, page.ComboYosanNendoTaihi->findText("2026"));
        QCOMPARE(g->model()->rowCount(), b.rowCount());
        QCOMPARE(page.bandCaptions().first(), QString("2026年 1月"));
        // The header's list has a band in front of the months, so index 3 is March, whereas
        // bandCaptions() starts with January at index 0.
        QCOMPARE(g->view()->bandedHeader()->bands().value(3).caption, QString("2026年 3月"));
        QCOMPARE(g->view()->bandedHeader()->bands().size(), 14);
        QCOMPARE(cell(g, 2, 110, "K3Yosan"), QString("8,000"));
        QCOMPARE(cell(g, 2, 110, "K3Jisseki"), QString("7,000"));
        // March is the one month with a budget, so the yearly total equals its 8,000.
        QCOMPARE(cell(g, 2, 110, "CalcNenkanYosanGoukei"), QString("8,000"));
        // Block 0 holds the balance carried from the month before. Adding up twelve such balances
        // would count the same money repeatedly, so its yearly total stays empty.
        QCOMPARE(cell(g, 0, 0, "CalcNenkanYosanGoukei"), QString());
        CursorModel *m = g->model();
        QCOMPARE(m->headerData(m->columnOf("K3Yosan"), Qt::Horizontal).toString(), QString("予算"));
        QCOMPARE(m->headerData(m->columnOf("K3Jisseki"), Qt::Horizontal).toString(), QString("実績"));
        QCOMPARE(m->cellStyle(rowOf(g, 0, 0), m->columnOf("Himokumei")).background, TNenkanShuukeiPage::summaryRowColor());
        QVERIFY(m->cellStyle(rowOf(g, 2, 110), m->columnOf("Himokumei")).background != TNenkanShuukeiPage::summaryRowColor());
        // The comparison is for reading: even the budget columns refuse editing, unlike the
        // current month's budget on the sheet.
        QVERIFY(!m->flags(m->index(rowOf(g, 2, 110), m->columnOf("K3Yosan"))).testFlag(Qt::ItemIsEditable));
        QVERIFY(g->view()->isColumnHidden(m->columnOf("HimokuCode")));
    }

    // Summary, budget sheet, one changed budget, and the comparison, through the main window.
    void fromTheSummaryToTheComparison()
    {
        setUpFolder();
        startProgram();
        Database &db = mobu->DatabaseMobu;
        // The year comes from the running program, so every date and caption below is built from
        // it.
        const int y = mobu->CurNendo;
        auto cash = [&](int month, int code, int in, int out) {
            db.exec("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, Shuunyuu, Sishutu, KouzaCode) VALUES (:d, :h, :i, :o, 1010)",
                    {{"d", QDate(y, month, 10)}, {"h", code}, {"i", QVariant::fromValue(Money::yen(in))}, {"o", QVariant::fromValue(Money::yen(out))}});
        };
        cash(1, 110, 0, 12345);
        cash(1, 310, 250000, 0);
        cash(2, 110, 0, 9000);
        // The summary runs first, so that the budget page opened next finds stored actual amounts.
        form->BtnNenkanShuukeiClick();
        form->BtnYosanClick();
        QCOMPARE(form->PageControlYosan->currentIndex(), 0);
        // A tab change by code does emit currentChanged, so unlike the combo boxes it needs no
        // signal sent by hand.
        form->PageControlYosan->setCurrentIndex(1);
        QCOMPARE(form->currentYosanPageName(), QString("予算表作成"));
        auto *s = form->page<TYosanSakuseiPage>(MobuPage::YosanSakusei);
        auto *t = form->page<TYosanJissekiTaihiPage>(MobuPage::YosanTaihi);
        QVERIFY(s && t);
        QCOMPARE(s->ComboYosanNendo->currentText(), QString::number(y)); // the pages' fiscal year
        QCOMPARE(s->ComboYosanNengetu->count(), 12);                    // the sheet was built on entering

        choose(s->ComboYosanNengetu, 1);
        QTest::mouseClick(s->ButtonZengetuJissekiToYosan, Qt::LeftButton);
        CursorGrid *g = s->cxGridYosanJisseki;
        QCOMPARE(cell(g, 2, 110, "TougetuYosan"), QString("12,300"));
        // The two columns differ on purpose: the budget came from January's 12,345, while the
        // actual amount is February's own 9,000.
        QCOMPARE(cell(g, 2, 110, "TougetuJisseki"), QString("9,000"));
        typeInto(g, rowOf(g, 2, 110), "TougetuYosan", "15000");
        QCOMPARE(cell(g, 2, 110, "TougetuYosan"), QString("15,000"));
        QVERIFY(s->ButtonYosanKakutei->isEnabled());

        // Switching saves the pending budgets and shows them at once.
        form->PageControlYosan->setCurrentIndex(0);
        QCOMPARE(form->currentYosanPageName(), QString("年間の予算と実績の対比表"));
        QVERIFY(!s->ButtonYosanKakutei->isEnabled());
        CursorGrid *tg = t->cxGridTaihihyou;
        QCOMPARE(cell(tg, 2, 110, "K2Yosan"), QString("15,000"));
        QCOMPARE(cell(tg, 2, 110, "K2Jisseki"), QString("9,000"));
        // The income budget was not typed: it came from the same fill as the 12,300, and the
        // switch saved it along with the changed one.
        QCOMPARE(cell(tg, 1, 310, "K2Yosan"), QString("250,000"));
        QCOMPARE(cell(tg, 2, 110, "CalcNenkanYosanGoukei"), QString("15,000"));
        QCOMPARE(t->bandCaptions().value(1), QString("%1年 2月").arg(y));
        QCOMPARE(rec.texts("error"), QStringList{});
        QCOMPARE(rec.texts("warning"), QStringList{});
        QCOMPARE(rec.texts("plain"), QStringList{});
    }

    // The sheet belongs to the year it was built for: a year put into the box by the pages' common
    // choice afterwards does not receive its budgets. A switch with no month chosen keeps them pending.
    void switchSavesIntoTheSheetsOwnYear()
    {
        setUpFolder();
        startProgram();
        Database &db = mobu->DatabaseMobu;
        const int y = mobu->CurNendo;
        db.exec("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (:y, :a, :b)",
                {{"y", y + 1}, {"a", QDate(y + 1, 1, 1)}, {"b", QDate(y + 1, 12, 31)}});
        // The year was inserted by SQL behind the open cursor, which has to be refreshed to see
        // it.
        mobu->TableNendoList->refresh();
        form->BtnYosanClick();
        form->PageControlYosan->setCurrentIndex(1);
        auto *s = form->page<TYosanSakuseiPage>(MobuPage::YosanSakusei);
        // Recalculating the totals needs no month and turns saving on, which creates the pending
        // state for the first switch.
        QTest::mouseClick(s->ButtonYosanTateCalc, Qt::LeftButton);
        form->PageControlYosan->setCurrentIndex(0);
        // The refused save does not hold the user back: the tab changes, with a warning, and the
        // budgets stay pending.
        QCOMPARE(form->PageControlYosan->currentIndex(), 0);
        QCOMPARE(rec.texts("warning"), QStringList{YosanSheet::noMonthMessage()});
        QVERIFY(s->ButtonYosanKakutei->isEnabled());
        // No summary was run in this test, so the table must still be completely empty.
        QCOMPARE(db.select("SELECT COUNT(*) AS n FROM NenkanShuukeihyou").toInt(0, "n"), 0);

        form->PageControlYosan->setCurrentIndex(1);
        choose(s->ComboYosanNengetu, 0);
        CursorGrid *g = s->cxGridYosanJisseki;
        typeInto(g, rowOf(g, 2, 110), "TougetuYosan", "7000");
        Nendo::Request r;
        r.page = Nendo::Page::Genkin;
        r.listYear = y + 1;
        // This changes the year shown in the box without rebuilding the sheet, so the box says y +
        // 1 while the typed 7,000 still belongs to y.
        QVERIFY(Nendo::chooseFiscalYear(*mobu, r).found);
        QCOMPARE(s->ComboYosanNendo->currentText(), QString::number(y + 1));
        // Drops the warning of the first switch, so that the check below sees only what the second
        // one reports.
        rec.clear();
        form->PageControlYosan->setCurrentIndex(0);
        QVERIFY(rec.shown.isEmpty());
        QVERIFY(!s->ButtonYosanKakutei->isEnabled());
        // Month index 0 was chosen, so the budget must be in K1Yosan, in a row the save itself
        // created under the sheet's year.
        QCOMPARE(db.select("SELECT K1Yosan FROM NenkanShuukeihyou WHERE Nendo = :y AND Block = 2 AND HimokuCode = 110", {{"y", y}})
                     .toMoney(0, "K1Yosan"),
                 Money::yen(7000));
        QCOMPARE(db.select("SELECT COUNT(*) AS n FROM NenkanShuukeihyou WHERE Nendo = :y", {{"y", y + 1}}).toInt(0, "n"), 0);
    }
};

QTEST_MAIN(TstBudgetUi)
#include "tst_budget_ui.moc"
