// SPDX-License-Identifier: GPL-3.0-or-later
// The shared widgets: the cursor grid and its model, the captioned navigator, the Enter-moves-focus
// editors and the dialog facade, driven as a user drives them.
#include "TestSupport.h"
#include "GuiKeys.h"
#include "app/AppStyle.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "widgets/ReturnEdit.h"
#include "widgets/ScreenFit.h"
#include "data/Tables.h"
#include "engine/Database.h"
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// entries() spells these field names out again in its SQL text, so a field that is renamed has to
// be changed there as well as here.
const QString kHizuke = QStringLiteral("Hizuke");
const QString kHimoku = QStringLiteral("HimokuCode");
const QString kShuunyuu = QStringLiteral("Shuunyuu");
const QString kSishutu = QStringLiteral("Sishutu");
const QString kBikou = QStringLiteral("Bikou");

// A rule's own refusal: it has shown its warning already.
struct Refused : std::exception {};
} // namespace

// Each test builds its Cursor first and its widgets or model after it. Locals go in reverse order,
// so whatever is bound to the cursor is destroyed while the cursor still exists, and the cursor
// goes before cleanup() drops the database it refers to. Keep that order in new tests.
class TestWidgets : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataFolder> folder;
    // Declared after the folder, so that even without cleanup() the database object is destroyed
    // before the folder it was opened on.
    std::unique_ptr<Database> db;
    // Collects the messages and supplies the answers to questions. It outlives the single test,
    // which is why init() empties it.
    RecordingMessages rec;

    // Reads the table with its own query, not through the test's cursor, so a row still in edit or
    // insert shows its old values or is absent. The order is that of RecordID, not of the date: in
    // ruleMovesTheCursorDuringCommit the new row is number 3 here but number 2 in the grid.
    QueryResult entries()
    {
        return db->select(QStringLiteral("SELECT Hizuke, HimokuCode, Shuunyuu, Sishutu, Bikou FROM NyuuryokuData ORDER BY RecordID"));
    }

    // Three entries of June 2026.
    void addEntries(Cursor &c)
    {
        // Income and expense of each row. A zero is skipped below and the field stays null, which
        // lets the tests tell an empty amount from a stored one. The sums the footers start from
        // are 1000 + 20000 = 21,000 and 250 + 1200 = 1,450.
        const int amounts[][2] = {{1000, 0}, {0, 250}, {20000, 1200}};
        for (int i = 0; i < 3; ++i) {
            c.append();
            // Rising dates make the date order equal to the order of entry, so that row index i
            // holds the note "行" followed by i + 1 until a test changes a date.
            c.setDate(kHizuke, QDate(2026, 6, i + 1));
            c.setInt(kHimoku, 110);
            if (amounts[i][0])
                c.setMoney(kShuunyuu, Money::yen(amounts[i][0]));
            if (amounts[i][1])
                c.setMoney(kSishutu, Money::yen(amounts[i][1]));
            c.setString(kBikou, QStringLiteral("行%1").arg(i + 1));
            c.post();
        }
        // Posting leaves the cursor on the row added last. The tests start from row 0.
        c.first();
    }

    // The tests address cells by position: 0 date, 1 code, 2 income, 3 expense, 4 note. Columns 2
    // and 3 carry sums, so footer()->text(2) and text(3) are the totals. Inserting a column here
    // shifts the numbers throughout the tests.
    QList<GridColumn> ledgerColumns()
    {
        return {GridColumn(kHizuke, QStringLiteral("日付")).date(), GridColumn(kHimoku, QStringLiteral("費目")).integer(),
                GridColumn(kShuunyuu, QStringLiteral("収入")).money().sum(), GridColumn(kSishutu, QStringLiteral("支出")).money().sum(),
                GridColumn(kBikou, QStringLiteral("備考")).japanese()};
    }

    // Types into the current cell of the grid and finishes with Enter.
    void typeCell(CursorGridView *view, const QString &text)
    {
        // The text goes to the view, whose key handling opens the editor. Enter then has to go to
        // that editor, since it holds the typed text that is to be committed.
        GuiKeys::typeText(text, view);
        QVERIFY(view->openEditor());
        QTest::keyClick(view->openEditor(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits Enter through the event loop
    }

    // Gives a widget the keyboard focus for real. The focus is set after the window is exposed,
    // and the events are run so that the focus change has been delivered before the caller sends
    // keys or looks at focusWidget().
    void showAndFocus(QWidget &w, QWidget *focus)
    {
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        focus->setFocus();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    // A window sized by a rule keeps its title bar on the screen: moved in, shrunk to the work area,
    // never below its minimum.
    void windowsFitTheScreen_data()
    {
        QTest::addColumn<QRect>("work");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("expected");
        // With this work area and a minimum of 1024 x 700, the second row goes from height 1024 to
        // 1000 and from top -12 to 0. In the third, the left edge becomes 1600 - 1280 = 320. In
        // the fourth, the work area is smaller than the minimum, so the size stops at 1024 x 700
        // and sticks out to the right and below, with the top left corner at 0, 0.
        const QRect screen(0, 0, 1600, 1000);
        QTest::newRow("fits") << screen << QRect(100, 50, 1280, 900) << QRect(100, 50, 1280, 900);
        QTest::newRow("too tall: shrunk to the work area") << screen << QRect(160, -12, 1280, 1024) << QRect(160, 0, 1280, 1000);
        QTest::newRow("off the right: moved in") << screen << QRect(500, 0, 1280, 800) << QRect(320, 0, 1280, 800);
        QTest::newRow("work area below the minimum: title bar kept") << QRect(0, 0, 1000, 600) << QRect(-30, -40, 1100, 760)
                                                                     << QRect(0, 0, 1024, 700);
    }
    void windowsFitTheScreen()
    {
        QFETCH(QRect, work);
        QFETCH(QRect, frame);
        QFETCH(QRect, expected);
        QCOMPARE(frameInside(frame, work, QSize(1024, 700)), expected);
        // The client area of a window placed by its frame leaves room for the title bar.
        QWidget w;
        // geometry() leaves out the window frame, so its top must lie below the top of the work
        // area by the height of the title bar. The test does not show the window, so the room has
        // to be reckoned without a frame on the screen to measure.
        setFrameGeometry(&w, work);
        QVERIFY(w.geometry().top() > work.top());
        QVERIFY(work.contains(w.geometry()));
    }

    // Runs once, before the first init(), because the style belongs to the application and not to
    // a single test.
    void initTestCase() { AppStyle::apply(*qApp); }

    // QtTest calls this before each test and also before each data row, so both rows of
    // refusedPost start with an empty table of their own.
    void init()
    {
        folder = std::make_unique<TempDataFolder>();
        db = std::make_unique<Database>();
        db->registerTables(Tables::all());
        db->open(folder->path());
        // Messages or unused answers left by the previous test would upset checks such as
        // rec.shown.size() being 1, or answer the wrong question.
        rec.clear();
        rec.confirmAnswers.clear();
        Dialogs::setResponder(&rec);
    }

    // Undoes init() in reverse: the responder first, then the database, and the folder last, as
    // the database was opened on it.
    void cleanup()
    {
        Dialogs::resetResponder();
        db.reset();
        folder.reset();
    }

    // The model keeps Qt's model contract through every kind of cursor change.
    void modelContract()
    {
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        CursorModel model;
        model.setColumns(ledgerColumns());
        model.bind(&c);
        // Attached while the model is still empty, so that it watches the signals of all the
        // changes below. It checks the model at each of them and reports a breach as a failure of
        // this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        addEntries(c); // appends and posts
        QCOMPARE(model.rowCount(), 3);
        c.last();
        // No call of edit() is needed: setting a field on a browsing cursor puts the row into
        // edit.
        c.setString(kBikou, QStringLiteral("変更"));
        c.post();
        c.append();
        // The appended row counts in the model before it is posted, and cancel() has to take it
        // out again with the proper signals.
        QCOMPARE(model.rowCount(), 4);
        c.cancel();
        QCOMPARE(model.rowCount(), 3);
        c.first();
        // Row 0 moves from 1 June to 1 July and so sorts behind 2 and 3 June. Its new index is 2,
        // where the short date format shows it as 26/07/01.
        c.setDate(kHizuke, QDate(2026, 7, 1)); // posting moves the row to the end
        c.post();
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("26/07/01"));
        c.first();
        c.deleteRecord();
        QCOMPARE(model.rowCount(), 2);
        // While the controls are off the model is not told of the single steps. It has to catch up
        // in one go at enableControls(): the two rows left after the deletion plus this one make
        // three.
        c.disableControls();
        c.append();
        c.setDate(kHizuke, QDate(2026, 6, 9));
        c.setInt(kHimoku, 120);
        c.post();
        c.enableControls();
        QCOMPARE(model.rowCount(), 3);
        c.refresh();
        c.close();
        // A closed cursor gives an empty model, but the binding stays: the next open() fills it
        // again without another bind().
        QCOMPARE(model.rowCount(), 0);
        c.open();
        QCOMPARE(model.rowCount(), 3);
    }

    void displayFormatsAndFooters()
    {
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        addEntries(c);
        CursorGrid grid;
        grid.setColumns(ledgerColumns());
        grid.bind(&c);
        CursorModel *m = grid.model();
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("26/06/01"));
        QCOMPARE(m->index(2, 2).data().toString(), QStringLiteral("20,000"));
        QCOMPARE(m->index(0, 3).data().toString(), QString()); // empty amount shows nothing
        QCOMPARE(grid.footer()->text(2), QStringLiteral("21,000"));
        QCOMPARE(grid.footer()->text(3), QStringLiteral("1,450"));
        QVERIFY(grid.footer()->text(4).isEmpty());
        // isHidden() and not isVisible(), because the grid has not been shown yet and isVisible()
        // would be false for its children in any case.
        QVERIFY(!grid.footer()->isHidden());
        // The footer follows every change of the cursor, whoever makes it, also while the grid is
        // hidden or the cursor's controls are off (its sums are kept between paints).
        const struct {
            // The steps build on each other, so their order matters. Row 1 goes from 250 to
            // 1,000,250, which with 1,200 makes 1,001,450. The unposted 5 already counts and
            // cancel() takes it back. The new row adds 7, and deleting the first row takes away
            // 1,000: 21,007 - 1,000 = 20,007.
            const char *what;
            std::function<void()> change;
            // In "hidden grid" the last row is the one of 9 June, and its 1 brings the expenses to
            // 1,001,451. In "controls off" the first row's 1,000,250 becomes 2, so 2 + 1,200 + 1 =
            // 1,203. The filter then drops the row of 9 June, which has no note, and with it 7 of
            // income and 1 of expense.
            const char *income, *expense;
        } changes[] = {
            {"edit", [&] { c.moveTo(1); c.setMoney(kSishutu, Money::yen(1000250)); c.post(); }, "21,000", "1,001,450"},
            {"edit not posted", [&] { c.edit(); c.setMoney(kShuunyuu, Money::yen(5)); }, "21,005", "1,001,450"},
            {"cancel", [&] { c.cancel(); }, "21,000", "1,001,450"},
            {"append", [&] { c.append(); c.setDate(kHizuke, QDate(2026, 6, 9)); c.setInt(kHimoku, 110); c.setMoney(kShuunyuu, Money::yen(7)); c.post(); }, "21,007", "1,001,450"},
            {"delete", [&] { c.first(); c.deleteRecord(); }, "20,007", "1,001,450"},
            {"shown", [&] { grid.show(); }, "20,007", "1,001,450"},
            {"hidden grid", [&] { grid.hide(); c.last(); c.setMoney(kSishutu, Money::yen(1)); c.post(); }, "20,007", "1,001,451"},
            {"shown again", [&] { grid.show(); }, "20,007", "1,001,451"},
            {"controls off", [&] { c.disableControls(); c.first(); c.setMoney(kSishutu, Money::yen(2)); c.post(); c.enableControls(); }, "20,007", "1,203"},
            {"filter", [&] { c.setFilterSql(QStringLiteral("Bikou IS NOT NULL")); c.refresh(); }, "20,000", "1,202"},
            {"closed", [&] { c.close(); }, "0", "0"},
        };
        // The texts are read straight after each change, with no event processing between, so the
        // footer has to recompute when asked and cannot wait for the next paint.
        for (const auto &step : changes) {
            step.change();
            QCOMPARE(grid.footer()->text(2), QLatin1String(step.income));
            QCOMPARE(grid.footer()->text(3), QLatin1String(step.expense));
        }
    }

    void rowAndCellStyles()
    {
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        addEntries(c);
        CursorGrid grid;
        grid.setColumns(ledgerColumns());
        grid.bind(&c);
        // Even is counted from one: the colour falls on index 1, while index 0 has no background
        // of its own and returns an invalid QVariant.
        grid.setEvenRowBackground(QColor(0xFD, 0xF4, 0xE1));
        grid.model()->setRowStyle([](const GridRow &r, CellStyle &s) {
            if (r.text(QStringLiteral("Bikou")) == QStringLiteral("行3"))
                s.background = QColor(0xFF, 0xFF, 0xB3);
        });
        // The rule sees each cell with its column. Of the incomes, 20,000 in row 2 is above 5,000
        // and turns red, while 1,000 in row 0 does not. The expense in row 2 stays plain because
        // the field name differs.
        grid.model()->setCellStyle([](const GridRow &r, const GridColumn &col, CellStyle &s) {
            if (col.field == QStringLiteral("Shuunyuu") && r.money(col.field) > Money::yen(5000))
                s.text = Qt::red;
        });
        CursorModel *m = grid.model();
        QCOMPARE(m->index(0, 0).data(Qt::BackgroundRole), QVariant());
        QCOMPARE(m->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFD, 0xF4, 0xE1));
        QCOMPARE(m->index(2, 4).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0xB3)); // row style wins
        QCOMPARE(m->index(2, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(m->index(2, 3).data(Qt::ForegroundRole), QVariant());
        QCOMPARE(m->index(0, 2).data(Qt::ForegroundRole), QVariant());
    }

    // Typing edits the current row, leaving the row posts it, Enter moves on cell by cell.
    void editAndPostOnRowChange()
    {
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        addEntries(c);
        QWidget w;
        auto *grid = new CursorGrid(&w);
        (new QVBoxLayout(&w))->addWidget(grid);
        grid->setColumns(ledgerColumns());
        grid->bind(&c);
        CursorGridView *view = grid->view();
        showAndFocus(w, view);
        view->setCurrentIndex(grid->model()->index(0, 3));
        typeCell(view, QStringLiteral("300"));
        // Enter stored the 300 in the cursor's row but did not post it. Edit here and a null in
        // the table below show the two stages apart.
        QCOMPARE(c.state(), Cursor::State::Edit);
        QCOMPARE(view->currentIndex().column(), 4); // Enter went to the next cell
        QVERIFY(entries().value(0, kSishutu).isNull()); // nothing written yet
        typeCell(view, QStringLiteral("メモ"));
        // Enter after the last cell goes to the first cell of the next row and posts this one.
        QCOMPARE(view->currentIndex(), grid->model()->index(1, 0));
        QCOMPARE(c.state(), Cursor::State::Browse);
        QCOMPARE(c.recNo(), 1);
        QCOMPARE(entries().toMoney(0, kSishutu), Money::yen(300));
        QCOMPARE(entries().toString(0, kBikou), QStringLiteral("メモ"));
        // The footer has taken in the new amount: 300 + 250 + 1,200 = 1,750.
        QCOMPARE(grid->footer()->text(3), QStringLiteral("1,750"));
        // A click on another row posts too.
        view->setCurrentIndex(grid->model()->index(1, 4));
        GuiKeys::typeText(QStringLiteral("二行目"), view);
        QVERIFY(view->openEditor());
        // The editor is still open here. One click must therefore commit the typed text, post row
        // 1 and then move to row 2, in this order, or the text would be lost. The click goes to
        // the viewport because visualRect() gives viewport coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(grid->model()->index(2, 1)).center());
        QCOMPARE(c.state(), Cursor::State::Browse);
        QCOMPARE(c.recNo(), 2);
        QCOMPARE(entries().toString(1, kBikou), QStringLiteral("二行目"));
        QVERIFY(rec.shown.isEmpty());
    }

    // A date typed into a row that sorts elsewhere: the row is posted and the grid follows the cursor.
    void postedRowMovesAndGridFollows()
    {
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        addEntries(c);
        QWidget w;
        auto *grid = new CursorGrid(&w);
        (new QVBoxLayout(&w))->addWidget(grid);
        grid->setColumns(ledgerColumns());
        grid->bind(&c);
        CursorGridView *view = grid->view();
        showAndFocus(w, view);
        view->setCurrentIndex(grid->model()->index(0, 0));
        typeCell(view, QStringLiteral("2026/06/30"));
        QTest::keyClick(view, Qt::Key_Down); // leaving row 0 (now dated last) for the row "行2"
        QCOMPARE(c.state(), Cursor::State::Browse);
        // Posting reorders the rows to 行2, 行3, 行1. The key aimed at index 1, which was 行2 before
        // the post and is 行3 after it, so the target has to be followed as a record and not as a
        // row number.
        QCOMPARE(c.asString(kBikou), QStringLiteral("行2"));
        QCOMPARE(view->currentIndex().row(), c.recNo());
        QCOMPARE(grid->model()->index(2, 4).data().toString(), QStringLiteral("行1"));
    }

    // Refusals: the message is shown once, the row stays in edit and the grid stays on it.
    void refusedPost_data()
    {
        QTest::addColumn<bool>("ownRule");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // In this case beforePost shows the warning itself and throws Refused, and the grid must
        // add no message. In the other the engine's refusal has to be turned into an error message
        // by the grid. Either way just one message is expected.
        QTest::newRow("rule shows its own warning") << true << "warning" << QStringLiteral("日付が必要です。");
        QTest::newRow("engine refuses an empty required field") << false << "error" << QString();
    }
    void refusedPost()
    {
        QFETCH(bool, ownRule);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        addEntries(c);
        if (ownRule)
            c.beforePost = [this](Cursor &cur) {
                // The rule looks for one particular note, so the rows that addEntries() has posted
                // and the later move after Escape do not trigger it.
                if (cur.asString(QStringLiteral("Bikou")) == QStringLiteral("だめ")) {
                    rec.warning(QStringLiteral("日付が必要です。"));
                    throw Refused();
                }
            };
        QWidget w;
        auto *grid = new CursorGrid(&w);
        (new QVBoxLayout(&w))->addWidget(grid);
        grid->setColumns(ledgerColumns());
        grid->bind(&c);
        CursorGridView *view = grid->view();
        showAndFocus(w, view);
        view->setCurrentIndex(grid->model()->index(1, ownRule ? 4 : 1));
        if (ownRule) {
            GuiKeys::typeText(QStringLiteral("だめ"), view);
        } else {
            // F2 opens the editor on the present value. Clearing it then commits an empty code,
            // whereas typing would put in a new one.
            QTest::keyClick(view, Qt::Key_F2);
            QVERIFY(view->openEditor());
            qobject_cast<QLineEdit *>(view->openEditor())->clear();
        }
        view->commitOpenEditor(); // as when the cell loses the focus
        QCOMPARE(c.state(), Cursor::State::Edit);
        // Leaving the row is what tries the post. When it is refused, both the cursor and the
        // grid's current index have to be back on row 1, or the user would see another row than
        // the one in edit.
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(c.state(), Cursor::State::Edit);
        QCOMPARE(c.recNo(), 1);
        QCOMPARE(view->currentIndex().row(), 1);
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].kind, kind);
        if (!message.isEmpty())
            QCOMPARE(rec.shown[0].text, message);
        else
            QCOMPARE(rec.shown[0].text, QStringLiteral("「費目」を入力してください。")); // the caption, not the engine's names
        // Nothing of the refused row reached the table.
        QCOMPARE(entries().toString(1, kBikou), QStringLiteral("行2"));
        QCOMPARE(entries().toInt(1, kHimoku), 110);
        // Escape cancels the edit; then the grid moves again.
        QTest::keyClick(view, Qt::Key_Escape);
        // The old values are back and nothing is left to post, so the next Up passes without a
        // refusal.
        QCOMPARE(c.state(), Cursor::State::Browse);
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(c.recNo(), 0);
    }

    // New rows at the end: Down on the last row, typed in from the first cell, posted on leaving;
    // a new row left untouched disappears.
    void appendAtEnd()
    {
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        addEntries(c);
        QWidget w;
        auto *grid = new CursorGrid(&w);
        (new QVBoxLayout(&w))->addWidget(grid);
        grid->setColumns(ledgerColumns());
        grid->bind(&c);
        CursorGridView *view = grid->view();
        showAndFocus(w, view);
        view->setCurrentIndex(grid->model()->index(2, 3));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(c.state(), Cursor::State::Insert);
        QCOMPARE(grid->model()->rowCount(), 4);
        // The new row starts in the first column although Down was pressed in column 3.
        QCOMPARE(view->currentIndex(), grid->model()->index(3, 0));
        // Had the grid tried to post the empty row, the engine would have refused it for its
        // missing HimokuCode, as refusedPost shows. It has to be cancelled instead.
        QTest::keyClick(view, Qt::Key_Up); // untouched: dropped again
        QCOMPARE(c.state(), Cursor::State::Browse);
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(view->currentIndex().row(), 2);

        QTest::keyClick(view, Qt::Key_Down);
        typeCell(view, QStringLiteral("2026/06/15"));
        typeCell(view, QStringLiteral("120"));
        typeCell(view, QStringLiteral("5000"));
        // Three cells finished with Enter lead from column 0 to column 3. The row is still
        // unposted at this point, and the Up below posts it.
        QCOMPARE(view->currentIndex(), grid->model()->index(3, 3));
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(c.state(), Cursor::State::Browse);
        const QueryResult r = entries();
        QCOMPARE(r.size(), 4);
        QCOMPARE(r.toDate(3, kHizuke), QDate(2026, 6, 15));
        QCOMPARE(r.toInt(3, kHimoku), 120);
        QCOMPARE(r.toMoney(3, kShuunyuu), Money::yen(5000));
        // The total takes in the new row: 21,000 + 5,000 = 26,000.
        QCOMPARE(grid->footer()->text(2), QStringLiteral("26,000"));
    }

    // A rule that posts and walks the cursor while a typed amount is being stored (as the running
    // balances do): the grid survives the reset under its open cell and follows the cursor.
    void ruleMovesTheCursorDuringCommit()
    {
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        addEntries(c);
        // Runs inside the storing of the income, while the grid's delegate is still at work on its
        // editor. The post in first() changes the rows under it. A new row may yield no bookmark,
        // so it is tested before use and the rule falls back to the last row.
        c.setOnFieldChange(kShuunyuu, [](Cursor &cur) {
            const Cursor::Bookmark keep = cur.bookmark();
            cur.first(); // posts the row being entered
            // The loop needs no body: moving the cursor over every row is the strain put on the
            // grid.
            for (; !cur.eof(); cur.next()) {
            }
            if (keep)
                cur.gotoBookmark(keep);
            else
                cur.last();
        });
        QWidget w;
        auto *grid = new CursorGrid(&w);
        (new QVBoxLayout(&w))->addWidget(grid);
        grid->setColumns(ledgerColumns());
        grid->bind(&c);
        CursorGridView *view = grid->view();
        showAndFocus(w, view);
        view->setCurrentIndex(grid->model()->index(2, 0));
        QTest::keyClick(view, Qt::Key_Down);
        typeCell(view, QStringLiteral("2026/06/02"));
        typeCell(view, QStringLiteral("130"));
        // This third entry sets off the rule. The state is therefore Browse right after Enter,
        // although the row has not been left and Enter would otherwise just go on to column 3.
        typeCell(view, QStringLiteral("777"));
        QCOMPARE(c.state(), Cursor::State::Browse);
        QCOMPARE(entries().size(), 4);
        // The new record comes last by RecordID. In the grid it stands at index 2, behind 行2 of
        // the same date and before 行3 of 3 June.
        QCOMPARE(entries().toMoney(3, kShuunyuu), Money::yen(777));
        // The posted row sorts after the other 2026-06-02 row; the grid stands on the cursor's row.
        QCOMPARE(view->currentIndex().row(), c.recNo());
        QCOMPARE(grid->model()->index(2, 2).data().toString(), QStringLiteral("777"));
        QCOMPARE(grid->footer()->text(2), QStringLiteral("21,777"));
        QVERIFY(rec.shown.isEmpty());
    }

    // Without rows there is no cell to type into, so the first key has to append a row and open
    // its first column. After Enter the row stays in insert, since the grid moved to the next
    // column and not off the row.
    void emptyGridStartsARowWhenTyping()
    {
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        QWidget w;
        auto *grid = new CursorGrid(&w);
        (new QVBoxLayout(&w))->addWidget(grid);
        grid->setColumns(ledgerColumns());
        grid->bind(&c);
        CursorGridView *view = grid->view();
        showAndFocus(w, view);
        typeCell(view, QStringLiteral("2026/06/02"));
        QCOMPARE(c.state(), Cursor::State::Insert);
        QCOMPARE(c.asDate(kHizuke), QDate(2026, 6, 2));
        QCOMPARE(view->currentIndex(), grid->model()->index(0, 1));
    }

    // The two kinds of list differ in what they store: the lookup column shows a label and stores
    // its number, 食費 for 110, while the pick column stores the chosen text itself.
    void pickListAndLookupColumns()
    {
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        addEntries(c);
        QWidget w;
        auto *grid = new CursorGrid(&w);
        (new QVBoxLayout(&w))->addWidget(grid);
        grid->setColumns({GridColumn(kHizuke).date(),
                          GridColumn(kHimoku, QStringLiteral("費目")).lookup([] {
                              return QList<LookupItem>{{110, QStringLiteral("食費")}, {120, QStringLiteral("日用品")}};
                          }),
                          GridColumn(QStringLiteral("Tenmei"), QStringLiteral("お店")).pick({QStringLiteral("スーパー"), QStringLiteral("コンビニ")})});
        grid->bind(&c);
        CursorGridView *view = grid->view();
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("食費"));
        QCOMPARE(grid->model()->index(0, 0).data(Qt::DisplayRole).toString(), QStringLiteral("26/06/01"));
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("日付")); // the field's caption
        showAndFocus(w, view);
        view->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClick(view, Qt::Key_F2);
        auto *combo = qobject_cast<QComboBox *>(view->openEditor());
        QVERIFY(combo);
        QTRY_VERIFY(combo->view()->isVisible()); // F2 opens the list of a list cell
        // The popup is closed first so that the Enter below reaches the combo box itself and
        // finishes the cell.
        combo->hidePopup();
        QCOMPARE(combo->currentText(), QStringLiteral("食費"));
        combo->setCurrentIndex(combo->findText(QStringLiteral("日用品")));
        QTest::keyClick(combo, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(c.asInt(kHimoku), 120);
        QCOMPARE(view->currentIndex().column(), 2);
        QTest::keyClick(view, Qt::Key_F2);
        // Fetched again, because the editor of the previous cell was finished with Enter and this
        // cell has its own.
        combo = qobject_cast<QComboBox *>(view->openEditor());
        QVERIFY(combo && !combo->isEditable());
        combo->hidePopup();
        QCOMPARE(combo->findText(QStringLiteral("コンビニ")), 2); // an empty entry first
        combo->setCurrentIndex(2);
        QTest::keyClick(combo, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(c.recNo(), 1); // Enter after the last cell posted the row and went on
        // Row 0 is read by number, since the cursor already stands on row 1.
        QCOMPARE(c.rowValue(0, QStringLiteral("Tenmei")).toString(), QStringLiteral("コンビニ"));
        QVERIFY(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);
    }

    // A band number is the position in the list given to setBands(): 0 is 日付 and 1 is 金額. The
    // column setters change the list in place, so they have to run before setColumns() receives
    // it.
    void readOnlyColumnsAndBands()
    {
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        addEntries(c);
        CursorGrid grid;
        QList<GridColumn> cols = ledgerColumns();
        cols[2].readOnlyColumn().inBand(1);
        cols[3].inBand(1);
        cols[0].inBand(0);
        grid.setColumns(cols);
        grid.setBands({{QStringLiteral("日付")}, {QStringLiteral("金額")}});
        grid.bind(&c);
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 2)) & Qt::ItemIsEditable));
        QVERIFY(grid.model()->flags(grid.model()->index(0, 3)) & Qt::ItemIsEditable);
        // The flags merely tell a view what it may edit. setData() has to refuse by itself as
        // well, and without putting the cursor into edit on the way, which the next check
        // confirms.
        QVERIFY(!grid.model()->setData(grid.model()->index(0, 2), QStringLiteral("5")));
        QCOMPARE(c.state(), Cursor::State::Browse);
        // Two header lines once there are bands.
        QVERIFY(grid.view()->horizontalHeader()->height() >= 2 * grid.fontMetrics().height());
        // Read-only for the grid as a whole overrides the columns: column 3 was editable a moment
        // ago.
        grid.setReadOnly(true);
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 3)) & Qt::ItemIsEditable));
    }

    // The navigator: enabling follows the cursor; delete asks first and deletes only on OK.
    void navigator()
    {
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        addEntries(c);
        TCaptionDBNavi nav;
        nav.bind(&c);
        // Buttons left out of this set are hidden, as the check on Edit shows.
        nav.setVisibleButtons({TCaptionDBNavi::First, TCaptionDBNavi::Prior, TCaptionDBNavi::Next, TCaptionDBNavi::Last,
                               TCaptionDBNavi::Insert, TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
        nav.setCaption(TCaptionDBNavi::Prior, QStringLiteral("前行"));
        QCOMPARE(nav.caption(TCaptionDBNavi::Insert), QStringLiteral("挿入"));
        QVERIFY(!nav.button(TCaptionDBNavi::First)->isEnabled());
        QVERIFY(nav.button(TCaptionDBNavi::Next)->isEnabled());
        QVERIFY(!nav.button(TCaptionDBNavi::Post)->isEnabled());
        QVERIFY(nav.button(TCaptionDBNavi::Edit)->isHidden());
        nav.button(TCaptionDBNavi::Last)->click();
        QCOMPARE(c.recNo(), 2);
        QVERIFY(!nav.button(TCaptionDBNavi::Next)->isEnabled());
        // Changing a field through the cursor, not through the navigator, must enable Post too, as
        // the buttons follow the state of the cursor.
        c.setString(kBikou, QStringLiteral("x"));
        QVERIFY(nav.button(TCaptionDBNavi::Post)->isEnabled());
        nav.button(TCaptionDBNavi::Cancel)->click();
        QCOMPARE(c.asString(kBikou), QStringLiteral("行3"));

        // One answer is queued for each question. After No the table still has three entries, and
        // after Yes both the table and the cursor have two.
        rec.confirmAnswers = {false};
        nav.button(TCaptionDBNavi::Delete)->click();
        QCOMPARE(rec.texts(QStringLiteral("confirm")), QStringList{QStringLiteral("レコードを削除しますか？")});
        QCOMPARE(entries().size(), 3);
        rec.confirmAnswers = {true};
        nav.button(TCaptionDBNavi::Delete)->click();
        QCOMPARE(entries().size(), 2);
        QCOMPARE(c.recordCount(), 2);

        // A refused post through the navigator: the message, and the row stays in edit.
        c.beforePost = [](Cursor &) { throw EngineError(QStringLiteral("拒否")); };
        nav.button(TCaptionDBNavi::Insert)->click();
        QCOMPARE(c.state(), Cursor::State::Insert);
        // The exception from beforePost must not escape from the click. The navigator turns its
        // text into an error message and leaves the new row as it is.
        nav.button(TCaptionDBNavi::Post)->click();
        QCOMPARE(c.state(), Cursor::State::Insert);
        QVERIFY(rec.has(QStringLiteral("error"), QStringLiteral("拒否")));
    }

    // A grid and a navigator hidden with their page let their lazy cursor be re-filtered without
    // reading it; the model still answers from the cursor, and showing the page brings the grid,
    // its current row, footers and buttons up to date.
    void hiddenGridDoesNotReadItsCursor()
    {
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        addEntries(c);
        // The hook below captures this by reference, so changing the variable changes the filter
        // at the next close(). A value of 0 selects the rows without an account, which are the
        // three entries.
        int kouza = 9999; // no rows yet: the entries above have no account
        c.setLazy(true);
        c.beforeClose = [&](Cursor &self) {
            self.setFilterSql(kouza ? QStringLiteral("KouzaCode = :k") : QStringLiteral("KouzaCode IS NULL"), {{QStringLiteral("k"), kouza}});
        };
        // The filter is set during close(), so the cursor has to be closed and opened once before
        // the 9999 takes effect and the grid comes up empty.
        c.close();
        c.open();
        QWidget page;
        auto *lay = new QVBoxLayout(&page);
        auto *grid = new CursorGrid(&page);
        grid->setColumns(ledgerColumns());
        grid->bind(&c);
        auto *nav = new TCaptionDBNavi(&page);
        nav->bind(&c);
        lay->addWidget(grid);
        lay->addWidget(nav);
        QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        showAndFocus(page, grid->view());
        QCOMPARE(grid->model()->rowCount(), 0);
        page.hide();

        kouza = 0;
        {
            // The block ends the suspension before the check below. Switching the controls back on
            // must not make the hidden grid read the rows either.
            ControlsSuspended suspended(c);
            c.close();
            c.open();
            c.last();
        }
        QVERIFY(!c.isLoaded());
        QCOMPARE(grid->model()->rowCount(), 3); // asked, the model reads the cursor
        QVERIFY(c.isLoaded());
        QCOMPARE(grid->model()->index(2, 4).data().toString(), QStringLiteral("行3"));

        // The same again with the controls on: each single step now notifies the hidden grid and
        // navigator, and still none of them may load the cursor.
        c.close();
        c.open();
        c.last();
        QVERIFY(!c.isLoaded());
        // Created after the cursor was reopened, so it counts what showing the page causes: one
        // reset and no more.
        QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(resets.size(), 1);
        QVERIFY(c.isLoaded());
        // last() was called before any row had been read. The position still has to hold once the
        // rows are loaded, here as index 2 of three.
        QCOMPARE(grid->view()->currentIndex().row(), 2);
        QCOMPARE(grid->footer()->text(2), QStringLiteral("21,000"));
        QVERIFY(nav->button(TCaptionDBNavi::First)->isEnabled());
        QVERIFY(!nav->button(TCaptionDBNavi::Last)->isEnabled());
    }

    // Cancelling a new, partly filled row from the navigator drops it; the grid must not try
    // to post the row while it is being removed.
    void cancelNewRowFromNavigator()
    {
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        addEntries(c);
        QWidget w;
        auto *grid = new CursorGrid(&w);
        auto *nav = new TCaptionDBNavi(&w);
        auto *lay = new QVBoxLayout(&w);
        lay->addWidget(nav);
        lay->addWidget(grid);
        grid->setColumns(ledgerColumns());
        grid->bind(&c);
        nav->bind(&c);
        showAndFocus(w, grid->view());
        nav->button(TCaptionDBNavi::Insert)->click();
        // The row has a note but no HimokuCode, so an attempt to post it during the cancel would
        // be refused. The check for error messages at the end would reveal that attempt.
        c.setString(kBikou, QStringLiteral("途中"));
        QCOMPARE(grid->model()->rowCount(), 4);
        nav->button(TCaptionDBNavi::Cancel)->click();
        QCOMPARE(c.state(), Cursor::State::Browse);
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(entries().size(), 3);
        QVERIFY(rec.texts(QStringLiteral("error")).isEmpty());
    }

    // The navigator writes a cell still being typed into before it posts.
    void navigatorCommitsOpenCell()
    {
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        addEntries(c);
        QWidget w;
        auto *lay = new QVBoxLayout(&w);
        auto *grid = new CursorGrid(&w);
        auto *nav = new TCaptionDBNavi(&w);
        lay->addWidget(nav);
        lay->addWidget(grid);
        grid->setColumns(ledgerColumns());
        grid->bind(&c);
        nav->bind(&c);
        showAndFocus(w, grid->view());
        grid->view()->setCurrentIndex(grid->model()->index(0, 4));
        GuiKeys::typeText(QStringLiteral("保存前"), grid->view());
        QVERIFY(grid->view()->openEditor());
        // Called directly and not with the mouse, so the editor does not lose the focus and
        // nothing else commits its text. The navigator has to do it before the post, or the note
        // would be missing from the table.
        nav->clickButton(TCaptionDBNavi::Post);
        QCOMPARE(c.state(), Cursor::State::Browse);
        QCOMPARE(entries().toString(0, kBikou), QStringLiteral("保存前"));
    }

    // The key table of the Enter-moves-focus controls.
    void returnKeys_data()
    {
        QTest::addColumn<bool>("radio");
        QTest::addColumn<bool>("returnNext");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("expected"); // -1 previous, 0 stays, 1 next
        const int shift = int(Qt::ShiftModifier), none = 0;
        QTest::newRow("Enter") << false << true << int(Qt::Key_Return) << none << 1;
        // Qt reports the keypad's Enter with KeypadModifier set, so a control that asks for no
        // modifiers at all would miss it.
        QTest::newRow("keypad Enter") << false << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        QTest::newRow("Shift+Enter") << false << true << int(Qt::Key_Return) << shift << -1;
        QTest::newRow("Enter, ReturnNext off") << false << false << int(Qt::Key_Return) << none << 0;
        QTest::newRow("Shift+Enter, ReturnNext off") << false << false << int(Qt::Key_Return) << shift << 0;
        // ReturnNext governs Enter alone. Shift with Up or Down moves the focus whether it is on
        // or off.
        QTest::newRow("Shift+Down, ReturnNext off") << false << false << int(Qt::Key_Down) << shift << 1;
        QTest::newRow("Shift+Up, ReturnNext off") << false << false << int(Qt::Key_Up) << shift << -1;
        QTest::newRow("Shift+Down") << false << true << int(Qt::Key_Down) << shift << 1;
        QTest::newRow("Down alone") << false << true << int(Qt::Key_Down) << none << 0;
        QTest::newRow("radio Enter") << true << true << int(Qt::Key_Return) << none << 1;
        QTest::newRow("radio Shift+Up, ReturnNext off") << true << false << int(Qt::Key_Up) << shift << -1;
        QTest::newRow("radio Enter, ReturnNext off") << true << false << int(Qt::Key_Return) << none << 0;
    }
    void returnKeys()
    {
        QFETCH(bool, radio);
        QFETCH(bool, returnNext);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, expected);
        QWidget w;
        auto *lay = new QVBoxLayout(&w);
        // The three controls are created in the order in which the focus should pass through them,
        // as Qt's default tab order is the order of creation. Having a neighbour on each side
        // gives "previous", "stays" and "next" three different widgets.
        auto *before = new QLineEdit(&w);
        QWidget *middle = nullptr;
        if (radio) {
            auto *r = new TReturnRadioButton(QStringLiteral("口座名を指定する"), &w);
            r->setReturnNext(returnNext);
            middle = r;
        } else {
            auto *e = new TReturnEdit(&w);
            e->setReturnNext(returnNext);
            middle = e;
        }
        auto *after = new QLineEdit(&w);
        lay->addWidget(before);
        lay->addWidget(middle);
        lay->addWidget(after);
        showAndFocus(w, middle);
        QCOMPARE(QApplication::focusWidget(), middle);
        QTest::keyClick(middle, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QWidget *want = expected < 0 ? before : expected > 0 ? after : middle;
        QCOMPARE(QApplication::focusWidget(), want);
    }

    // With the setting on, gaining the focus puts the caret behind the text, here at 5 for
    // "12345". The other field takes the focus in between, because setFocus() on a control that
    // already has it brings no focus event.
    void carretEnd()
    {
        QWidget w;
        auto *lay = new QVBoxLayout(&w);
        auto *first = new QLineEdit(&w);
        auto *e = new TReturnEdit(&w);
        lay->addWidget(first);
        lay->addWidget(e);
        e->setText(QStringLiteral("12345"));
        e->setCursorPosition(0);
        showAndFocus(w, first);
        // A focus reason other than Tab, because a line edit selects its whole text when reached
        // with Tab, and that would move the caret by itself.
        e->setFocus(Qt::OtherFocusReason);
        QCOMPARE(e->cursorPosition(), 0); // off by default
        first->setFocus();
        e->setCarretEnd(true);
        e->setCursorPosition(0);
        e->setFocus(Qt::OtherFocusReason);
        QCOMPARE(e->cursorPosition(), 5);
    }

    // The facade in test mode: messages go to the responder, dialogs are answered without an event loop.
    void facadeResponder()
    {
        Dialogs &d = Dialogs::instance();
        d.warning(QStringLiteral("警告です。"));
        // One answer for two questions: the first takes the No, and the second finds the queue
        // empty and gets the default. With the warning that makes three recorded messages.
        rec.confirmAnswers = {false};
        QVERIFY(!d.confirmOkCancel(QStringLiteral("レコードを削除しますか？")));
        QVERIFY(d.confirm(QStringLiteral("残高を計算しますか？"))); // default answer Yes
        QCOMPARE(rec.shown.size(), 3);
        QCOMPARE(rec.shown[0].kind, QStringLiteral("warning"));

        QDialog answered;
        answered.setObjectName(QStringLiteral("TFormInputCurrency"));
        auto *edit = new QLineEdit(&answered);
        // The handler stands in for the user: it is given the dialog, fills it in and returns the
        // result code that exec() hands back.
        Dialogs::answerNextDialog([](QDialog &dlg) {
            dlg.findChild<QLineEdit *>()->setText(QStringLiteral("1,000"));
            return int(QDialog::Accepted);
        });
        QCOMPARE(d.exec(answered), int(QDialog::Accepted));
        QCOMPARE(edit->text(), QStringLiteral("1,000"));
        QDialog unanswered;
        // A dialog without a prepared answer counts as cancelled, so a test does not hang in it.
        // It is still listed, under its class name because it has no object name.
        QCOMPARE(d.exec(unanswered), int(QDialog::Rejected));
        QCOMPARE(Dialogs::shownDialogs(), (QStringList{QStringLiteral("TFormInputCurrency"), QStringLiteral("QDialog")}));

        // The queued name serves one file dialog. saveFileName() uses it up, so the folder chooser
        // after it returns an empty string.
        Dialogs::answerNextFile(QStringLiteral("/tmp/x.pdf"));
        QCOMPARE(d.saveFileName(nullptr, QStringLiteral("保存")), QStringLiteral("/tmp/x.pdf"));
        QCOMPARE(d.existingFolder(nullptr, QStringLiteral("フォルダ")), QString()); // nothing queued: cancelled
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
