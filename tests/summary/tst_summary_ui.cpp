// SPDX-License-Identifier: GPL-3.0-or-later
// The summary page and the graph window driven as a user does.
#include "SummaryBook.h"
#include "app/AppStyle.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "summary/NenkanShuukeiPage.h"
#include "summary/ShuukeiGraph.h"
#include "summary/ShuukeiGraphForm.h"
#include <QCategoryAxis>
#include <QChart>
#include <QComboBox>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>

namespace {
// Drives the yearly summary page and its graph window against a Book, the test's own set of data
// modules. Each test points the dialog responder at the book's message recorder and builds the
// page on the book's modules; ledger rows entered beforehand with cash() are what the page adds
// up. Results are then read back through the grid's model, the cursor or the table. The Book is
// declared before the page, so the page is destroyed first and does not outlive the modules it was
// given.
int rowOf(CursorGrid *g, int block, int code) { return rowOf(g->cursor(), block, code); }
} // namespace

// Qt Test runs the private slots as tests, apart from initTestCase() and cleanup(), which it calls
// by name. A failing QVERIFY or QCOMPARE returns from its slot, so later lines may rely on what
// earlier ones checked.
class TstSummaryUi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppStyle::apply(*qApp); }
    // Runs after a failed test too. The responder is a pointer into the test's local Book, so it
    // must not stay installed for the next test.
    void cleanup() { Dialogs::resetResponder(); }

    void pageShowsTheYearWithItsHeadersAndStyles()
    {
        Book b;
        Dialogs::setResponder(&b.msgs);
        b.cash(QDate(2026, 1, 5), 310, 1000, 0);
        // January gets 1000 of income and 5000 of spending, so its balance is 1000 - 5000 = -4000,
        // the "-4,000" expected below.
        b.cash(QDate(2026, 1, 6), 110, 0, 5000); // a month of deficit
        // 800 comes back against 300 spent, so the category's spending is 300 - 800 = -500 for
        // February, and for the whole year as it has no other entry.
        b.cash(QDate(2026, 2, 6), 120, 800, 300); // a net refund
        b.cash(QDate(2026, 2, 7), 110, 0, 100);
        TNenkanShuukeiPage page(b.mobu, b.shuukei);
        page.resize(1200, 600);
        page.show();
        page.showNendo(2026);
        CursorGrid *g = page.cxGridNenkanShuukeihyou;
        CursorModel *m = g->model();
        QCOMPARE(page.ComboShuukeihyouNendo->currentText(), QString("2026"));
        QCOMPARE(m->headerData(m->columnOf("K1Jisseki"), Qt::Horizontal).toString(), QString("1月実績"));
        QCOMPARE(m->headerData(m->columnOf("K12Jisseki"), Qt::Horizontal).toString(), QString("12月実績"));
        // The caption list counts from 0 while the field names count from 1: index 1 is February,
        // the column K2Jisseki.
        QCOMPARE(page.monthCaptions().value(1), QString("2月実績"));
        QCOMPARE(g->cursor()->recordCount(), b.rowCount());
        QCOMPARE(g->cursor()->recNo(), 0);

        const int k1 = m->columnOf("K1Jisseki"), name = m->columnOf("Himokumei");
        const int shuusi = rowOf(g, 4, CodeShuusi), food = rowOf(g, 2, 110), income = rowOf(g, 1, CodeShuunyuuGoukei);
        const int refund = rowOf(g, 2, 120);
        QCOMPARE(m->cellText(shuusi, k1), QString("-4,000"));
        // A negative cell of a summary row: red text on the shading.
        QCOMPARE(m->cellStyle(shuusi, k1).background, TNenkanShuukeiPage::summaryRowColor());
        QCOMPARE(m->cellStyle(shuusi, k1).text, QColor(Qt::red));
        QCOMPARE(m->cellStyle(shuusi, name).background, TNenkanShuukeiPage::summaryRowColor());
        // Red belongs to the single negative cell, not to its row: the name beside -4,000 keeps
        // the shading but not the red.
        QVERIFY(m->cellStyle(shuusi, name).text != QColor(Qt::red));
        QVERIFY(m->cellStyle(income, k1).text != QColor(Qt::red));
        QVERIFY(m->cellStyle(food, k1).background != TNenkanShuukeiPage::summaryRowColor());
        QVERIFY(m->cellStyle(food, k1).text != QColor(Qt::red));
        // An ordinary row turns red by the same rule, in the month and in the year's total.
        QCOMPARE(m->cellStyle(refund, m->columnOf("K2Jisseki")).text, QColor(Qt::red));
        QCOMPARE(m->cellStyle(refund, m->columnOf("NenkanJissekiGoukei")).text, QColor(Qt::red));
        QVERIFY(!m->flags(m->index(food, k1)).testFlag(Qt::ItemIsEditable));
        QVERIFY(page.ButtonNenkanShuukeiPrint->isVisible());
    }

    void yearNotInTheListDoesNothing()
    {
        Book b;
        Dialogs::setResponder(&b.msgs);
        TNenkanShuukeiPage page(b.mobu, b.shuukei);
        page.showNendo(2031);
        // An unknown year leaves the combo box without a selection, and no summary rows are made
        // for it.
        QCOMPARE(page.ComboShuukeihyouNendo->currentIndex(), -1);
        QCOMPARE(b.rowCount(), 0);
        QVERIFY(b.msgs.shown.isEmpty());
    }

    void deletedRowComesBackOnRecalculation()
    {
        Book b;
        Dialogs::setResponder(&b.msgs);
        b.cash(QDate(2026, 3, 6), 110, 0, 700);
        TNenkanShuukeiPage page(b.mobu, b.shuukei);
        page.showNendo(2026);
        Cursor *c = b.shuukei.TableNenkanShuukei;
        // Delete works on the cursor's current row, so the cursor is put on the food row first.
        // The refused delete must leave it there, as the second click does not locate it again.
        QVERIFY(c->locate({"Block", "HimokuCode"}, {2, 110}));
        b.msgs.confirmAnswers = {false};
        page.CaptionDBNaviNenkanShuukeiDel->clickButton(TCaptionDBNavi::Delete);
        QVERIFY(b.exists(2, 110));
        QCOMPARE(b.msgs.texts("confirm").value(0),
                 QString("「食費」の行を年間集計表から削除しますか？\r\n（この費目にまだ実績があれば、再計算で行が作り直されます。予算は戻りません。）"));
        b.msgs.confirmAnswers = {true};
        page.CaptionDBNaviNenkanShuukeiDel->clickButton(TCaptionDBNavi::Delete);
        QVERIFY(!b.exists(2, 110));
        // The recorder answers Yes once its queue is empty, so a second question for one delete
        // would pass unnoticed; only the count shows it.
        QCOMPARE(b.msgs.texts("confirm").size(), 2); // one question per delete, not two
        QTest::mouseClick(page.ButtonSaiKeisan, Qt::LeftButton);
        // The delete removed the summary row but not the ledger entry, so recalculating adds up
        // the 700 of March again.
        QCOMPARE(b.cell(2, 110, 3), 700);
        QVERIFY(c->locate({"Block", "HimokuCode"}, {2, 110}));
    }

    void choosingAYearShowsItsRows()
    {
        Book b;
        Dialogs::setResponder(&b.msgs);
        b.addYear(2027, QDate(2027, 1, 1), QDate(2027, 12, 31));
        b.cash(QDate(2027, 5, 6), 110, 0, 700);
        TNenkanShuukeiPage page(b.mobu, b.shuukei);
        page.showNendo(2026);
        const int rows2026 = b.shuukei.TableNenkanShuukei->recordCount();
        page.ComboShuukeihyouNendo->setCurrentIndex(page.ComboShuukeihyouNendo->findText("2027"));
        // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the
        // user, so the test sends it itself.
        emit page.ComboShuukeihyouNendo->activated(page.ComboShuukeihyouNendo->currentIndex());
        Cursor *c = b.shuukei.TableNenkanShuukei;
        // The entry of 2027 adds one food row to what the empty year 2026 has. The exact count
        // also shows that rows of 2026 are not listed along with those of 2027.
        QCOMPARE(c->recordCount(), rows2026 + 1);
        for (int i = 0; i < c->recordCount(); ++i)
            QCOMPARE(c->rowValue(i, "Nendo").toInt(), 2027);
    }

    void graphDrawsTheTickedRows()
    {
        Book b;
        Dialogs::setResponder(&b.msgs);
        const QList<int> cats{110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220};
        // Category i gets one entry in month 1 + i of 1000 * (i + 1): 110 has 1000 in January, 220
        // has 12000 in December. Every category thus has a row.
        for (int i = 0; i < cats.size(); ++i)
            b.cash(QDate(2026, 1 + i, 3), cats[i], 0, 1000 * (i + 1));
        b.cash(QDate(2026, 4, 25), 310, 250000, 0);
        TNenkanShuukeiPage page(b.mobu, b.shuukei);
        page.showNendo(2026);

        // What the window showed, read inside the modal call and checked after it.
        struct Seen {
            QString title;
            // The -1 defaults differ from the values expected later, 0 among them, so a callback
            // that never ran cannot pass for a window that showed nothing.
            int page = -1, listed = 0, listedAgain = 0, drawn = -1, drawnWithoutTicks = -1;
            QString monthHeader, firstName, tenthName, firstAxisLabel, lastAxisLabel;
            QList<QColor> colours;
            QList<Qt::PenStyle> styles;
            int width = 0, points = 0;
            double april = -1, january = -1;
            bool ticked = false;
        } seen;
        // Must be set before the click that opens the window, because the click returns only when
        // the dialog is done. The callback returns an int, so QCOMPARE, which leaves with a plain
        // return, cannot be used in it.
        Dialogs::answerNextDialog([&](QDialog &d) {
            auto &form = static_cast<TFormShuukeiGraph &>(d);
            CursorModel *m = form.cxGridShuukeiGraph->model();
            seen.title = form.windowTitle();
            seen.page = form.PageControlGraph->currentIndex();
            seen.listed = m->rowCount();
            seen.monthHeader = m->headerData(m->columnOf("K4Jisseki"), Qt::Horizontal).toString();
            // Tick "給与" as an eleventh line through the grid's check box.
            seen.ticked = m->setData(m->index(0, m->columnOf("IsGraph")), Qt::Checked, Qt::CheckStateRole);
            // The lines are read only after this page change, so the tick set above counts among
            // them.
            form.PageControlGraph->setCurrentIndex(1);
            const auto series = form.Chart1->series();
            seen.drawn = int(series.size());
            for (QAbstractSeries *s : series) {
                const QPen pen = static_cast<QLineSeries *>(s)->pen();
                seen.colours << pen.color();
                seen.styles << pen.style();
            }
            // first() and last() need a non-empty list. With no lines the fields keep their
            // defaults and the checks after the dialog fail instead of the program crashing.
            if (!series.isEmpty()) {
                auto *first = static_cast<QLineSeries *>(series.first());
                seen.firstName = first->name();
                seen.tenthName = series.last()->name();
                seen.width = first->pen().width();
                seen.points = first->count();
                seen.january = first->at(0).y();
                // Points count from 0, so at(3) is April, where the salary of 250000 was entered;
                // at(0) is January, which has none.
                seen.april = first->at(3).y();
            }
            const auto axes = form.Chart1->axes(Qt::Horizontal);
            if (auto *x = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis *>(axes.first())) {
                seen.firstAxisLabel = x->categoriesLabels().value(0);
                seen.lastAxisLabel = x->categoriesLabels().value(11);
            }
            // Back on the first page every row is listed again; with nothing ticked nothing is drawn.
            form.PageControlGraph->setCurrentIndex(0);
            seen.listedAgain = m->rowCount();
            b.db.exec("UPDATE MEMORY.ShuukeiGraph1 SET IsGraph = 0");
            // The UPDATE goes past the cursor, which has to read the table again to see the
            // cleared ticks.
            b.shuukei.TableShuukeiGraphMemory->refresh();
            // The chart page is entered anew from page 0; setting the index it already had would
            // signal no change.
            form.PageControlGraph->setCurrentIndex(1);
            seen.drawnWithoutTicks = int(form.Chart1->series().size());
            return int(QDialog::Accepted);
        });
        page.ButtonShuukeiGraphClick();
        QCOMPARE(Dialogs::shownDialogs().size(), 1);
        QCOMPARE(seen.title, QString("年間集計表グラフ"));
        QCOMPARE(seen.page, 0);
        QCOMPARE(seen.listed, 2 + 12 + 1);
        QCOMPARE(seen.monthHeader, QString("4月実績"));
        QVERIFY(seen.ticked);
        QCOMPARE(seen.drawn, 10); // eleven ticked, the first ten drawn
        QCOMPARE(seen.firstName, QString("給与"));
        QCOMPARE(seen.tenthName, QString("教養娯楽費"));
        const QList<QColor> colours{QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 0x80, 0), QColor(0, 0, 0x80), QColor(0, 0x80, 0x80),
                                    QColor(0, 255, 0), QColor(255, 0, 0), QColor(255, 0, 255), QColor(0, 255, 255), QColor(0, 0, 0)};
        // Comparing whole lists also proves there are ten entries, which makes the indexes into
        // styles below valid.
        QCOMPARE(seen.colours, colours);
        QCOMPARE(seen.styles[2], Qt::DashLine);
        // The seventh line is red like the second, so the dots are what tells them apart.
        QCOMPARE(seen.styles[6], Qt::DotLine);
        QCOMPARE(seen.styles.count(Qt::SolidLine), 8);
        QCOMPARE(seen.width, 3);
        QCOMPARE(seen.points, 12);
        QCOMPARE(seen.january, 0.0);
        QCOMPARE(seen.april, 250000.0);
        QCOMPARE(seen.firstAxisLabel, QString("1月実績"));
        QCOMPARE(seen.lastAxisLabel, QString("12月実績"));
        QCOMPARE(seen.listedAgain, 15);
        QCOMPARE(seen.drawnWithoutTicks, 0);
        QVERIFY(b.msgs.texts("error").isEmpty());
    }
};

// QTEST_MAIN supplies main() with the application that initTestCase() styles. The .moc include is
// needed because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstSummaryUi)
#include "tst_summary_ui.moc"
