// SPDX-License-Identifier: GPL-3.0-or-later
// The settings tabs of the master data, driven as a user drives them: registering electronic money
// from the name list, and registering shops and attaching categories to one.
#include "TestSupport.h"
#include "app/AppStyle.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "data/DtmMobu.h"
#include "master/HimokuListPage.h"
#include "master/KouzaListPage.h"
#include "master/NameCheckListWidget.h"
#include "master/OmiseListPage.h"
#include "master/ShokiSetteiPage.h"
#include <QAbstractButton>
#include <QGroupBox>
#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {
// Decodes UTF-8, because the Japanese literals in this file would come out garbled through a
// Latin-1 conversion.
QString S(const char *s) { return QString::fromUtf8(s); }

// Checks an item of a check list with the keyboard.
void checkItem(NameCheckListWidget *list, int row)
{
    // The space key acts on the current item, so focus and row have to be set before the key
    // press.
    list->setFocus();
    list->setCurrentRow(row);
    QTest::keyClick(list, Qt::Key_Space);
}

// Reads what the grid shows, top to bottom, so a row still being inserted counts too; the database
// may hold fewer rows.
QStringList columnTexts(CursorGrid *grid, const QString &field)
{
    QStringList out;
    const int c = grid->model()->columnOf(field);
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->cellText(r, c);
    return out;
}

// Clicks the way a user would, which also moves the grid's cursor to the row. The tests rely on
// that to choose the current shop, category or sub-item.
void clickCell(CursorGrid *grid, int row, const QString &field)
{
    CursorGridView *v = grid->view();
    const QModelIndex ix = grid->model()->index(row, grid->model()->columnOf(field));
    // Scrolling comes first, since visualRect() of a cell outside the viewport would give a point
    // the click cannot hit.
    v->scrollTo(ix);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(ix).center());
}
} // namespace

// Shows real pages on a freshly started data module and reads results back from the grid, the
// recorded messages and the database. init() and cleanup() rebuild folder, module and messages
// around each test, so no rows or answers carry over.
class TestMasterPages : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataFolder> folder;
    std::unique_ptr<TDtmMobu> dm;
    RecordingMessages rec;

private Q_SLOTS:
    void initTestCase() { AppStyle::apply(*qApp); }
    void init()
    {
        // A new recorder drops messages and answers left by the previous test. It is installed as
        // responder before the module is built, because the module is handed Dialogs::instance().
        rec = RecordingMessages();
        Dialogs::setResponder(&rec);
        folder = std::make_unique<TempDataFolder>();
        dm = std::make_unique<TDtmMobu>(Dialogs::instance());
        QCOMPARE(dm->start({QStringLiteral("Mobuly"), folder->path()}), TDtmMobu::StartResult::Ok);
    }
    void cleanup()
    {
        // Undoes init() in reverse: the module goes before the folder it was started on, and the
        // responder stays until both are gone.
        dm.reset();
        folder.reset();
        Dialogs::resetResponder();
    }

    void registerElectronicMoneyFromTheList()
    {
        TKouzaListPage page(*dm);
        page.resize(1100, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The lists go in by index: nameList(0) gets the e-money names and nameList(2) the card
        // name, matching the registration buttons used below.
        page.setNameLists({S("Suica"), S("PASMO"), S("nanaco")}, {S("ゆうちょ銀行")}, {S("VISA")}, {S("住宅ローン")});
        QVERIFY(!page.rightPanel()->isVisible());

        // The bank button brings its tab to the front, the e-money button then its own.
        QTest::mouseClick(page.registrationButton(1), Qt::LeftButton);
        QVERIFY(page.rightPanel()->isVisible());
        QCOMPARE(page.kindTabs()->currentIndex(), 1);
        QTest::mouseClick(page.registrationButton(0), Qt::LeftButton);
        QCOMPARE(page.kindTabs()->currentIndex(), 0);

        // Rows 0 and 2 leave PASMO out, so the codes below show that numbering follows the checked
        // names and leaves no gap for an unchecked one.
        checkItem(page.nameList(0), 0);
        checkItem(page.nameList(0), 2);
        QCOMPARE(page.nameList(0)->checkedNames(), (QStringList{S("Suica"), S("nanaco")}));
        QTest::mouseClick(page.registerButton(), Qt::LeftButton);
        QVERIFY(rec.shown.isEmpty());

        // 1010 is the wallet a fresh folder already has. E-money starts at 2010 and goes up in
        // tens: Suica 2010, nanaco 2020.
        QCOMPARE(columnTexts(page.grid(), QStringLiteral("KouzaCode")), (QStringList{"1010", "2010", "2020"}));
        QCOMPARE(columnTexts(page.grid(), QStringLiteral("Kouzamei")), (QStringList{S("財布"), S("Suica"), S("nanaco")}));
        QCOMPARE(columnTexts(page.grid(), QStringLiteral("KouzaShurui")).mid(1), (QStringList{S("電子マネー"), S("電子マネー")}));
        QCOMPARE(columnTexts(page.grid(), QStringLiteral("SisanHusai")), (QStringList{S("資産"), S("資産"), S("資産")}));
        // Check marks stay; registering again adds nothing.
        QTest::mouseClick(page.registerButton(), Qt::LeftButton);
        QCOMPARE(page.grid()->model()->rowCount(), 3);

        // A card stays as the grid's unposted row with the first missing attribute named.
        QTest::mouseClick(page.registrationButton(2), Qt::LeftButton);
        QCOMPARE(page.kindTabs()->currentIndex(), 2);
        checkItem(page.nameList(2), 0);
        QTest::mouseClick(page.registerButton(), Qt::LeftButton);
        // Checking the name fills none of the card attributes, so the closing day, first in the
        // order of checks, is the one named.
        QCOMPARE(rec.texts(QStringLiteral("warning")), QStringList{S("締め日が必要です。")});
        // The refusal is reported once, as a warning, and must not turn up again as a general
        // error.
        QCOMPARE(rec.texts(QStringLiteral("error")), QStringList{});
        QCOMPARE(dm->TableKouzaList->state(), Cursor::State::Insert);
        // Three posted rows plus the card that is still being inserted.
        QCOMPARE(page.grid()->model()->rowCount(), 4);
        // Completed in the grid, it posts with the navigator.
        Cursor &k = *dm->TableKouzaList;
        k.setString(QStringLiteral("Simebi"), S("月末"));
        k.setString(QStringLiteral("Siharaigetu"), S("翌月"));
        k.setString(QStringLiteral("Siharaibi"), S("27日"));
        // No account 3010 has been registered here: the card rule wants the field filled and does
        // not look the account up.
        k.setInt(QStringLiteral("HikiotosiKouzaCode"), 3010);
        k.setString(QStringLiteral("KyuujituTaiouHouhou"), S("次営業日"));
        page.editNavigator()->clickButton(TCaptionDBNavi::Post);
        QCOMPARE(k.state(), Cursor::State::Browse);
        QCOMPARE(columnTexts(page.grid(), QStringLiteral("Kouzamei")).last(), S("VISA"));
        QCOMPARE(columnTexts(page.grid(), QStringLiteral("SisanHusai")).last(), S("負債"));

        // Releasing a button hides the panel.
        QTest::mouseClick(page.registrationButton(2), Qt::LeftButton);
        QVERIFY(!page.rightPanel()->isVisible());
    }

    void attachCategoriesToAShop()
    {
        TOmiseListPage page(*dm);
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.tabEntered();
        page.setNameList({S("スーパー"), S("ドラッグストア"), S("本屋")});
        // The register button acts on the tab in front: with tab 0 it registers the checked shop
        // names, with tab 1 it attaches the marked categories.
        page.rightTabs()->setCurrentIndex(0);
        checkItem(page.nameList(), 0);
        checkItem(page.nameList(), 1);
        QTest::mouseClick(page.registerButton(), Qt::LeftButton);
        QCOMPARE(columnTexts(page.grid(), QStringLiteral("TenmeiCode")), (QStringList{"110", "120"}));

        // The second shop; then mark 120 日用品 and 170 医療費 in the category grid.
        clickCell(page.grid(), 1, QStringLiteral("Tenmei"));
        // Attaching works on the shop cursor's current row, so the click must have moved it to 120
        // first.
        QCOMPARE(dm->TableOmiseList->asInt(QStringLiteral("TenmeiCode")), 120);
        page.rightTabs()->setCurrentIndex(1);
        CursorGrid *cats = page.himokuGrid();
        const QStringList codes = columnTexts(cats, QStringLiteral("HimokuCode"));
        QVERIFY(!codes.contains(QStringLiteral("310"))); // expenditure categories only
        // Marked in descending order on purpose: the slots read back below are 120 then 170, so
        // slot order comes from the code and not from the order of marking.
        for (const char *code : {"170", "120"}) {
            const int row = int(codes.indexOf(QString::fromLatin1(code)));
            QVERIFY(row >= 0);
            const QModelIndex ix = cats->model()->index(row, cats->model()->columnOf(QStringLiteral("IsAppend")));
            QVERIFY(cats->model()->setData(ix, Qt::Checked, Qt::CheckStateRole));
        }
        // The answer has to be queued before the click, as the confirmation is asked while the
        // click is handled.
        rec.confirmAnswers = {true};
        QTest::mouseClick(page.registerButton(), Qt::LeftButton);
        QCOMPARE(rec.texts(QStringLiteral("confirm")), QStringList{S("選択されている費目を\r\n登録してよろしいですか？")});
        // Read with SQL, not from the cursor, to prove that the slots were posted.
        const QueryResult r = dm->DatabaseMobu.select(QStringLiteral("SELECT HimokuCode1, HimokuCode2, HimokuCode3 FROM OmiseList WHERE TenmeiCode = 120"));
        QCOMPARE(r.toInt(0, QStringLiteral("HimokuCode1")), 120);
        QCOMPARE(r.toInt(0, QStringLiteral("HimokuCode2")), 170);
        QVERIFY(r.isNull(0, QStringLiteral("HimokuCode3")));
        // Every name is followed by a line break, the last one too, hence the trailing one here.
        QCOMPARE(columnTexts(page.grid(), QStringLiteral("LookHimokumei1")).value(1), S("日用品\n医療費\n"));
        QCOMPARE(cats->cursor()->recNo(), 0);

        // Leaving the tab offers the shop's categories in the pick list.
        page.tabLeft();
        const QueryResult pairs = dm->DatabaseMobu.select(QStringLiteral("SELECT TenmeiCode, HimokuCode FROM OmiseListSelect ORDER BY RecordID"));
        QCOMPARE(pairs.size(), 2);
        // Pairs are written in slot order, so index 1 is the second slot, 170.
        QCOMPARE(pairs.toInt(1, QStringLiteral("HimokuCode")), 170);
    }

    void categoriesTabShowsReservedCodesAndMovesSubItems()
    {
        THimokuListPage page(*dm);
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        CursorGrid *g = page.grid();
        const int row940 = int(columnTexts(g, QStringLiteral("HimokuCode")).indexOf(QStringLiteral("940")));
        const int row110 = int(columnTexts(g, QStringLiteral("HimokuCode")).indexOf(QStringLiteral("110")));
        const int codeCol = g->model()->columnOf(QStringLiteral("HimokuCode"));
        // The reserved code 940 has a background colour of its own; the ordinary code 110 has
        // none.
        QVERIFY(g->model()->cellStyle(row940, codeCol).background.isValid());
        QVERIFY(!g->model()->cellStyle(row110, codeCol).background.isValid());

        // 110 食費 has 主食, 副食, 外食, 飲料・菓子: move 外食 up.
        clickCell(g, row110, QStringLiteral("Himokumei"));
        CursorGrid *u = page.utiwakeGrid();
        QCOMPARE(u->model()->rowCount(), 4);
        clickCell(u, 2, QStringLiteral("Utiwakemei"));
        QTest::mouseClick(page.upButton(), Qt::LeftButton);
        // The item at index 2 changes places with the one at index 1; the other two keep their
        // positions.
        QCOMPARE(columnTexts(u, QStringLiteral("Utiwakemei")), (QStringList{S("主食"), S("外食"), S("副食"), S("飲料・菓子")}));
        // The cursor stays with the moved item, so pressing the button again would move the same
        // one further.
        QCOMPARE(dm->TableUtiwakeShosai->asString(QStringLiteral("Utiwakemei")), S("外食"));
    }

    void closingMonthEditor()
    {
        TShokiSetteiPage page(*dm);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.tabEntered();
        QSpinBox *spin = page.simegetuEditor();
        // 12 is the closing month a fresh folder starts with.
        QCOMPARE(spin->value(), 12);
        QVERIFY(spin->hasFocus());
        // With the old text selected, the typed 3 replaces 12 instead of being added to its
        // digits.
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("3"));
        // Enter commits the value, and the checks below look for it both in the module's
        // CurSimegetu and in the stored settings row.
        QTest::keyClick(spin, Qt::Key_Enter);
        QCOMPARE(dm->CurSimegetu, 3);
        QCOMPARE(dm->DatabaseMobu.select(QStringLiteral("SELECT Simegetu FROM ShokiSettei")).toInt(0, QStringLiteral("Simegetu")), 3);
        QVERIFY(!page.shouhizeiGroup()->isVisible());
    }
};

// Widgets need a QApplication, which this macro creates; initTestCase() reaches it through qApp.
QTEST_MAIN(TestMasterPages)
#include "tst_masterpages.moc"
