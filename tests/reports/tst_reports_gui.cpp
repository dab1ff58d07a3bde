// SPDX-License-Identifier: GPL-3.0-or-later
// The print buttons of the pages, pressed in the running program: each asks what its report needs,
// opens the preview over the rows its page shows, and exports the PDF under the report's name.
#include "credit/CreditListRules.h"
#include "credit/SiharaiYoteiRules.h"
#include "MainWindowFixture.h"
#include "ReportPdf.h"
#include "app/AppStyle.h"
#include "app/FormMobuly.h"
#include "data/DtmMobu.h"
#include "ledger/LedgerPage.h"
#include "master/HimokuListPage.h"
#include "master/KouzaListPage.h"
#include "reports/KakuninForm.h"
#include "reports/ReportPreviewDialog.h"
#include "reports/ZeroRowDialog.h"
#include "summary/NenkanShuukeiPage.h"
#include "summary/YosanJissekiTaihiPage.h"
#include "summary/YosanSakuseiPage.h"
#include "summary/ZandakaListPage.h"
#include "tax/ZeiHokenPage.h"
#include "widgets/Dialogs.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QToolBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace ReportPdf;

namespace {
// The Japanese literals in this source are UTF-8 bytes, so they are decoded explicitly before
// being compared with captions, file names or PDF text.
QString S(const char *s) { return QString::fromUtf8(s); }
// A file that cannot be opened gives an empty array, so a missing export fails the comparison with
// "keep" or "%PDF" instead of stopping the test with an error.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Every test prepares its rows in the database, sets the answers for the dialogs to come, and then
// presses the button or calls the print function. The answers must be set first because the
// dialogs run inside that call, and in the order in which the dialogs appear: the question, then
// the preview. The preview's answer copies report and rows into shown and shownRows and writes the
// PDF, so a test can check the report's variables, the raw rows and the text on the page
// separately. shown, shownRows and the last export's settings outlive a single print.
class TestReportButtons : public QObject, protected MainWindowFixture {
    Q_OBJECT

    QTemporaryDir out;
    Report::Report shown; // the report of the last preview answered
    // Copied out of the dialog along with the report, because columns such as BackColor steer the
    // drawing and cannot be read back from the PDF text.
    Report::DataSet shownRows;

    // Rows written through here go around the cursors of the pages. A table that is already open
    // has to be refreshed or reopened before its page prints them.
    Database &db() { return mobu->DatabaseMobu; }
    // The folder belongs to the test object and not to a single test, so a file exported earlier
    // is still there when a later test or data row uses the same name.
    QString path(const char *name) const { return out.filePath(QString::fromUtf8(name)); }

    // The next preview is answered by exporting its PDF to file.
    void exportNextPreview(const QString &file)
    {
        // The lambda runs later, when the program opens the dialog. It therefore holds its own
        // copy of the path, while the results go to the members through this.
        Dialogs::answerNextDialog([this, file](QDialog &d) {
            auto *p = qobject_cast<ReportPreviewDialog *>(&d);
            // Any other dialog arriving here is rejected and nothing is exported. shown and
            // shownRows then still hold the previous report, which is why the tests also check the
            // list of dialogs shown.
            if (!p)
                return int(QDialog::Rejected);
            shown = p->report();
            shownRows = p->data();
            // The file question is asked from within exportPdf(), so its answer has to be waiting
            // before the call.
            Dialogs::answerNextFile(file);
            p->exportPdf();
            return int(QDialog::Accepted);
        });
    }
    // The next grouping question is answered with "月ごと" (a page per group) or "まとめて".
    static void answerKakunin(bool pagePerGroup)
    {
        Dialogs::answerNextDialog([pagePerGroup](QDialog &d) {
            // The cast is to a reference: a different dialog throws std::bad_cast here instead of
            // being answered by mistake.
            auto &k = dynamic_cast<TFormKakunin &>(d);
            (pagePerGroup ? k.RadioTukigotoInsatu : k.RadioMatometeInsatu)->setChecked(true);
            // The form's own OK handler runs as it would for a real press; returning Accepted
            // alone would bypass it.
            k.ButtonOKClick();
            return int(QDialog::Accepted);
        });
    }
    // The next "確認" page of the summary reports is answered with OK, its box as given.
    static void answerZeroRows(bool hide)
    {
        // The box is set in both cases, so the outcome does not depend on the state in which the
        // dialog opens.
        Dialogs::answerNextDialog([hide](QDialog &d) {
            dynamic_cast<ZeroRowDialog &>(d).CheckBoxHideZero->setChecked(hide);
            return int(QDialog::Accepted);
        });
    }
    // QComboBox emits activated for a choice by the user but not for setCurrentIndex(), so the
    // signal is sent by hand. Without it, code listening for the user's choice would not run.
    static void choose(QComboBox *box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Gives the first matching row, or -1 when there is none. Rows are found by a field's value,
    // so the tests need not know at which position a line such as 支出合計 lands.
    int rowWith(const Report::DataSet &d, const QString &field, const QVariant &value)
    {
        for (int r = 0; r < d.size(); ++r)
            if (d.value(r, field) == value)
                return r;
        return -1;
    }
    // Adds an expense to the cash table under account 1010, the wallet (財布). The amount is bound
    // as Money, whose stored number is the yen times 10000; the tests that write plain numbers in
    // their SQL do that multiplication themselves.
    void cash(const QDate &d, int himoku, const char *utiwake, int yen)
    {
        db().exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, Utiwake, Sishutu, KouzaCode) VALUES (:d, :h, :u, :s, 1010)"),
                  {{"d", d}, {"h", himoku}, {"u", S(utiwake)}, {"s", QVariant::fromValue(Money::yen(yen))}});
    }

private Q_SLOTS:
    // The style is set once on the application, before the first test builds any window.
    void initTestCase() { AppStyle::apply(*qApp); }
    // Qt Test calls init() and cleanup() around each test function and each of its data rows, so
    // both rows of a data-driven test start from a new setup.
    void init() { setUpFolder(); }
    void cleanup() { tearDown(); }

    // Prints the account list three times to the same path: to a new file, over an existing file
    // with "No", and over it with "Yes".
    void accountListWithOverwriteQuestion()
    {
        startProgram();
        db().exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (4010, 'クレジットカード', 0, 'Aカード')"));
        // The card was inserted by SQL, so the open cursor has to read the table again before the
        // page can print it.
        mobu->TableKouzaList->refresh();
        auto *page = form->page<TKouzaListPage>(MobuPage::SetteiKouzaList);
        const QString file = path("口座.pdf");
        exportNextPreview(file);
        page->printButton()->click();
        QCOMPARE(Dialogs::shownDialogs(), QStringList{S("ReportPreviewDialog")});
        // This is the name the report proposes. The file itself goes to the path given as the
        // answer to the file question, here 口座.pdf.
        QCOMPARE(Report::pdfExport().fileName, S("口座リスト.pdf"));
        QCOMPARE(Dialogs::askedFiles(), QStringList{S("PDF ファイルに出力")});
        const QString text = ReportPdf::text(file);
        QVERIFY(has(text, S("口座リスト")));
        // The expected strings are the cells of a row run together without spaces: code 1010, type
        // 現金, side 資産, name 財布. The card's SisanHusai of 0 comes out as 負債.
        QVERIFY(has(lineWith(text, S("財布")), S("1010現金資産財布")));
        QVERIFY(has(lineWith(text, S("Aカード")), S("4010クレジットカード負債Aカード")));
        // Checks the order of the rows: account 1010 has to come before 4010.
        QVERIFY(squash(text).indexOf(S("財布")) < squash(text).indexOf(S("Aカード")));
        // No message at all is expected, since the first export found no file to overwrite.
        QCOMPARE(rec.texts(), QStringList{});

        // The file is there: the export asks first, and "No" keeps it.
        QFile::remove(file);
        // The PDF is replaced by a few known bytes, so that a refused export can be told from one
        // that wrote the file again.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
        f.close();
        // One answer for each of the two exports below: the first is refused and leaves "keep" in
        // place, the second is confirmed and writes the PDF.
        rec.confirmAnswers << false << true;
        exportNextPreview(file);
        page->ButtonKouzaInsatuClick();
        QVERIFY(rec.has(QStringLiteral("confirm"), S("口座.pdf は既に存在します。\r\n上書きしますか？")));
        QCOMPARE(contents(file), QByteArray("keep"));
        exportNextPreview(file);
        page->ButtonKouzaInsatuClick();
        // A PDF file begins with the signature "%PDF", so this shows that "keep" was really
        // replaced.
        QVERIFY(contents(file).startsWith("%PDF"));
    }

    void categoriesWithTheirSubItems_data()
    {
        // Qt Test runs the function with the suffix _data first and then the test once per row,
        // with QFETCH reading the column by this name.
        QTest::addColumn<bool>("withSubItems");
        QTest::newRow("内訳も印刷する") << true;
        QTest::newRow("費目だけ") << false;
    }
    void categoriesWithTheirSubItems()
    {
        QFETCH(bool, withSubItems);
        startProgram();
        auto *page = form->page<THimokuListPage>(MobuPage::SetteiHimokuList);
        Cursor &himoku = *mobu->TableHimokuList;
        // The cursor is put on a category in the middle of the list. Printing walks through the
        // categories and their sub-items, and the checks further down show that both cursors are
        // back where they were.
        QVERIFY(himoku.locate(QStringLiteral("HimokuCode"), 140));
        page->printUtiwakeCheck()->setChecked(withSubItems);
        const QString file = path("費目.pdf");
        exportNextPreview(file);
        page->printButton()->click();
        QCOMPARE(Report::pdfExport().fileName, S("費目リスト.pdf"));
        QCOMPARE(shown.variables.text(QStringLiteral("vIsUtiwakePress")), withSubItems ? S("True") : S("False"));
        // The leading blank is part of the category's name, so the comparison needs it.
        QCOMPARE(shown.variables.categories(), QStringList{S(" MyReportCategory")});
        // The page stays on the category it was on.
        QCOMPARE(himoku.asInt(QStringLiteral("HimokuCode")), 140);
        QCOMPARE(mobu->TableUtiwakeShosai->asString(QStringLiteral("Utiwakemei")), S("電気"));
        const QString text = squash(ReportPdf::text(file));
        QVERIFY(text.contains(S("110食費支出－")));
        QVERIFY(text.contains(S("290雑費支出－")));
        // Squashing removes the blanks between the cells, so the sub-items of 食費 form one unbroken
        // string. It may appear just when the box was checked.
        QCOMPARE(text.contains(S("主食副食外食飲料・菓子")), withSubItems);
        QCOMPARE(text.contains(S("電気ガス水道")), withSubItems);
        if (withSubItems) // in display order under their category
            QVERIFY(text.indexOf(S("水道光熱費")) < text.indexOf(S("電気ガス水道")) && text.indexOf(S("電気ガス水道")) < text.indexOf(S("通信費")));
    }

    // The cash list asks how to print, starting from "まとめて"; the bank list keeps the last choice.
    void ledgerListsAskHowToGroup()
    {
        cashSetUp();
        auto *genkin = form->page<GenkinPage>(MobuPage::Genkin);
        const QString file = path("現金.pdf");
        answerKakunin(true);
        exportNextPreview(file);
        // Two dialogs open during this one click: the grouping question takes the first answer set
        // above and the preview the second.
        genkin->BtnInsatu->click();
        QCOMPARE(Dialogs::shownDialogs(), (QStringList{S("FormKakunin"), S("ReportPreviewDialog")}));
        QCOMPARE(Report::pdfExport().fileName, S("現金電子マネー一覧表.pdf"));
        QCOMPARE(shown.variables.text(QStringLiteral("vIsKaipage")), S("True"));
        // One page for each month with entries: January and February.
        QCOMPARE(ReportPdf::pages(file), 2);
        QVERIFY(has(ReportPdf::text(file, 1), S("現金・電子マネー入力データ一覧表")));
        // Income and expense stand side by side, so "01,170" is 0 and 1,170. January has 1,000 +
        // 170 = 1,170, February 0 and 30, and the running total on the second page is 0 and 1,200.
        QVERIFY(has(ReportPdf::text(file, 1), S("月合計：01,170")));
        QVERIFY(has(ReportPdf::text(file, 2), S("月合計：030")));
        QVERIFY(has(ReportPdf::text(file, 2), S("累計：01,200")));
        // The entry of 999 dated last December is labelled 去年 and must not get into this year's
        // list.
        QVERIFY(!has(ReportPdf::text(file), S("去年")));

        // The bank page: closed without OK (キャンセル), nothing is printed; OK then keeps the choice
        // made above.
        db().exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (3010, '銀行口座', 1, 'A銀行')"));
        db().exec(QStringLiteral("INSERT INTO NyuuryokuDataBank (Hizuke, HimokuCode, Azukeire, KouzaCode, Utiwake) VALUES (:d, 310, :y, 3010, '給料')"),
                  {{"d", QDate(2026, 5, 25)}, {"y", QVariant::fromValue(Money::yen(250000))}});
        form->ButtonBankClick();
        auto *bank = form->page<BankPage>(MobuPage::Bank);
        const QString bankFile = path("銀行.pdf");
        // The question is rejected, so no preview may follow. The count below stays at 1, which is
        // the preview of the cash list.
        Dialogs::answerNextDialog([](QDialog &) { return int(QDialog::Rejected); });
        bank->BtnInsatu->click();
        QCOMPARE(Dialogs::shownDialogs().count(S("ReportPreviewDialog")), 1);
        // Accepted without touching the radio buttons, so what gets printed shows which choice the
        // form started with.
        Dialogs::answerNextDialog([](QDialog &) { return int(QDialog::Accepted); });
        exportNextPreview(bankFile);
        bank->BtnInsatu->click();
        QCOMPARE(Report::pdfExport().fileName, S("銀行口座入力データ一覧表.pdf"));
        QCOMPARE(shown.variables.text(QStringLiteral("vIsKaipage")), S("True"));
        QVERIFY(has(lineWith(ReportPdf::text(bankFile), S("給料")), S("A銀行給与給料250,000")));

        // The cash list starts from "まとめて" again (OK without a change).
        form->ButtonGenkinClick();
        Dialogs::answerNextDialog([](QDialog &) { return int(QDialog::Accepted); });
        exportNextPreview(file);
        genkin->BtnInsatu->click();
        // "False" and a single page show that the choice made for the earlier lists was not
        // carried over to this one.
        QCOMPARE(shown.variables.text(QStringLiteral("vIsKaipage")), S("False"));
        QCOMPARE(ReportPdf::pages(file), 1);
    }

    void annualSummaryLeavesOutZeroRows_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::newRow("checked") << true;
        QTest::newRow("unchecked") << false;
    }
    void annualSummaryLeavesOutZeroRows()
    {
        QFETCH(bool, hide);
        cashSetUp();
        form->BtnNenkanShuukeiClick();
        auto *page = form->page<TNenkanShuukeiPage>(MobuPage::NenkanShuukei);
        // The order matters here too: this answer is for the zero-row question, and the one set by
        // exportNextPreview() for the preview that follows it.
        Dialogs::answerNextDialog([hide](QDialog &d) {
            dynamic_cast<ZeroRowDialog &>(d).CheckBoxHideZero->setChecked(hide);
            return int(QDialog::Accepted);
        });
        const QString file = path("集計.pdf");
        exportNextPreview(file);
        page->ButtonNenkanShuukeiPrint->click();
        QCOMPARE(Dialogs::shownDialogs(), (QStringList{S("ZeroRowDialog"), S("ReportPreviewDialog")}));
        QCOMPARE(Report::pdfExport().fileName, S("年間集計表.pdf"));
        // expression() gives the value with its quotes, as a string literal of the report, whereas
        // text() in the other tests gives the bare value.
        QCOMPARE(shown.variables.expression(QStringLiteral("vKikan1")), S("'1月実績'"));
        const QString text = ReportPdf::text(file);
        QVERIFY(has(text, S("2026年度　年間集計表")));
        QVERIFY(has(text, S("費目1月実績2月実績")));
        // The entries of this year add up to 1,000 + 170 + 30 = 1,200; last year's 999 is not part
        // of it.
        QVERIFY(has(lineWith(text, S("食費")), S("1,200")));
        QVERIFY(has(text, S("支出合計")));
        // No payments are scheduled, so the line 支払い予定合計 is all zeros. It is there exactly when
        // the box is unchecked, while 支出合計 has amounts and stays in both cases.
        QCOMPARE(has(text, S("支払い予定合計")), !hide);
    }

    void annualSummaryNotPrintedWithoutOk()
    {
        startProgram();
        form->BtnNenkanShuukeiClick();
        // No answer was set for the question, and the print ends there: the list below holds the
        // question but no preview.
        form->page<TNenkanShuukeiPage>(MobuPage::NenkanShuukei)->ButtonNenkanShuukeiPrintClick();
        QCOMPARE(Dialogs::shownDialogs(), QStringList{S("ZeroRowDialog")});
    }

    void balanceListOfTheChosenYear()
    {
        startProgram();
        // There is no WHERE, so every balance row gets the same two amounts, whatever its year.
        db().exec(QStringLiteral("UPDATE ZandakaList SET KishuZandaka = :a, KimatuZandaka = :b"),
                  {{"a", QVariant::fromValue(Money::yen(12000))}, {"b", QVariant::fromValue(Money::yen(3400))}});
        form->BtnSetteiClick();
        auto *page = form->page<ZandakaListPage>(MobuPage::SetteiZandakaList);
        // The year is chosen explicitly, and the row checked below carries it after the account's
        // name.
        page->chooseNendo(QDate::currentDate().year());
        const QString file = path("残高.pdf");
        exportNextPreview(file);
        page->ButtonZandakaInsatu->click();
        QCOMPARE(Report::pdfExport().fileName, S("残高リスト.pdf"));
        const QString text = ReportPdf::text(file);
        QVERIFY(has(text, S("残高リスト一覧")));
        QVERIFY(has(lineWith(text, S("財布")), QStringLiteral("1010現金財布%1").arg(QDate::currentDate().year())));
        // With a single account listed, the sum of the year equals its row, so each amount has to
        // occur exactly twice. A count of 1 would mean that the row or the sum is missing.
        QCOMPARE(count(text, S("12,000")), 2); // the row and the year's sum
        QCOMPARE(count(text, S("3,400")), 2);
    }

    // The budget sheet of February: January's actual amounts as the budget, the month before the title,
    // total lines shaded, zero lines left out.
    void budgetSheetOfTheChosenMonth()
    {
        TYosanSakuseiPage *s = budgetSetUp();
        QVERIFY(s->ButtonYosanhyouPress->isEnabled());
        // The hidden zero rows are what the missing 支払い予定合計 is checked against below.
        answerZeroRows(true);
        const QString file = path("予算.pdf");
        exportNextPreview(file);
        s->ButtonYosanhyouPress->click();
        QCOMPARE(Dialogs::shownDialogs(), (QStringList{S("ZeroRowDialog"), S("ReportPreviewDialog")}));
        QCOMPARE(Report::pdfExport().fileName, S("予算表.pdf"));
        const QString y = QString::number(QDate::currentDate().year());
        // The month is padded with a blank to two places, " 2月", and the blank is part of the
        // expected text.
        QCOMPARE(shown.variables.expression(QStringLiteral("vYosanNengetu")), QStringLiteral("'%1年 2月'").arg(y));
        const QString text = ReportPdf::text(file);
        QVERIFY(has(text, y + S("年 2月度　予算表")));
        // The cells run together again. They begin with January: budget 0, actual 1,170 and the
        // difference 0 - 1,170 = -1,170. After them comes February's budget of 1,200. QVERIFY2
        // prints the line found if the check fails.
        QVERIFY2(has(lineWith(text, S("食費")), S("食費01,170-1,1701,20030001,200600")), qPrintable(lineWith(text, S("食費"))));
        QVERIFY(has(text, S("支出合計")));
        QVERIFY(!has(text, S("支払い予定合計")));
        // The shading cannot be read from the PDF text, so it is checked in the rows handed to the
        // preview: BackColor is 1 on a total line and 0 on an ordinary category.
        const int total = rowWith(shownRows, QStringLiteral("Himokumei"), S("支出合計"));
        QVERIFY(total >= 0);
        QCOMPARE(shownRows.value(total, QStringLiteral("BackColor")).toInt(), 1);
        QCOMPARE(shownRows.value(rowWith(shownRows, QStringLiteral("Himokumei"), S("食費")), QStringLiteral("BackColor")).toInt(), 0);
    }

    // The comparison of the year shown, after February's budget was saved: two pages, the months of
    // the grid's bands as headings, the annual totals on the second.
    void budgetAgainstActualOfTheYearShown()
    {
        TYosanSakuseiPage *s = budgetSetUp();
        // The budget has to be saved before the tab changes, because the comparison is to show
        // February's 1,200 as a budget.
        s->ButtonYosanKakutei->click();
        form->PageControlYosan->setCurrentIndex(0);
        auto *t = form->page<TYosanJissekiTaihiPage>(MobuPage::YosanTaihi);
        QVERIFY(t->ButtonYosanJissekiPrint->isEnabled());
        answerZeroRows(true);
        const QString file = path("対比.pdf");
        exportNextPreview(file);
        t->ButtonYosanJissekiPrint->click();
        QCOMPARE(Report::pdfExport().fileName, S("予算実績対比表.pdf"));
        const QString y = QString::number(QDate::currentDate().year());
        QCOMPARE(shown.variables.expression(QStringLiteral("vKaikeiNendo")), QStringLiteral("'%1'").arg(y));
        QCOMPARE(shown.variables.expression(QStringLiteral("vKikan12")), QStringLiteral("'%1年 12月'").arg(y));
        QCOMPARE(ReportPdf::pages(file), 2);
        // Each half of the year has its own page, so the pages are read separately; text of the
        // whole file would not show on which one a month stands.
        const QString first = ReportPdf::text(file, 1), second = ReportPdf::text(file, 2);
        QVERIFY(has(first, y + S("年度 予算実績対比表（上半期）")));
        QVERIFY(has(first, y + S("年 1月")) && !has(first, y + S("年 7月")));
        // As on the screen: a month without a budget or without entries is an empty cell.
        QVERIFY2(squash(lineWith(first, S("食費"))) == squash(S("食費 1,170 1,200 30")), qPrintable(lineWith(first, S("食費"))));
        QVERIFY(has(second, y + S("年度 予算実績対比表（下半期）")));
        QVERIFY(has(second, y + S("年 12月")));
        // The last two cells are the year's budget and actual amount. Both are 1,200: the one
        // budget saved for February, and 1,170 + 30 spent.
        QVERIFY2(lineWith(second, S("食費")).simplified().endsWith(S("1,200 1,200")), qPrintable(lineWith(second, S("食費"))));
        QCOMPARE(shownRows.value(rowWith(shownRows, QStringLiteral("Himokumei"), S("支出合計")), QStringLiteral("BackColor")).toInt(), 1);
    }

    // The salary slip as the screen holds it; with take-home pay and no destination only the warning.
    void salarySlipAsShown()
    {
        startProgram();
        form->ButtonZeiHokenClick();
        auto *p = form->page<TZeiHokenInputPage>(MobuPage::ZeiHokenInput);
        QVERIFY(p->LMDButtonPrint->isEnabled());
        p->DateEditTenbiki->setDate(QDate(2026, 6, 25));
        p->setLine(0, 310, S("基本給"), Money::yen(300000));
        p->setLine(1, 220, QString(), Money::yen(30000));
        p->LMDButtonPrint->click();
        // While no destination is chosen, the button stops at the warning and no preview opens.
        QCOMPARE(rec.texts(), QStringList{ZeiHokenTexts::NoIkisakiPrint});
        QCOMPARE(Dialogs::shownDialogs(), QStringList{});

        // The destination is looked up by its caption, so the test does not depend on the order of
        // the accounts in the box.
        p->ComboBoxTenbikiIkisaki->setCurrentIndex(p->ComboBoxTenbikiIkisaki->findText(S("財布")));
        const QString file = path("給与.pdf");
        exportNextPreview(file);
        p->LMDButtonPrint->click();
        QCOMPARE(Dialogs::shownDialogs(), QStringList{S("ReportPreviewDialog")});
        const QString text = ReportPdf::text(file);
        QVERIFY(has(text, S("日付：") + p->DateEditTenbiki->text()));
        QVERIFY(has(lineWith(text, S("基本給")), S("費目：給与内訳：基本給300,000円")));
        QVERIFY(has(lineWith(text, S("所得税")), S("費目：所得税内訳：30,000円")));
        QVERIFY(has(text, S("手取額：270,000円")));
        QVERIFY(has(text, S("行き先：財布")));
        QVERIFY(p->ComboTenbikiHimokuIn1->currentIndex() >= 0); // nothing saved, nothing cleared
    }

    // The tax rows of the check page: the year chosen there, then all years.
    void taxRowsAsTheGridShows()
    {
        startProgram();
        const int y = QDate::currentDate().year();
        // Amounts are written as stored, in yen times 10000. Two rows fall in June of this year
        // and one in December of last year, so the year filter has something to leave out.
        db().exec(QStringLiteral("INSERT INTO NyuuryokuDataZeiHoken (Hizuke, HimokuCode, Utiwake, Sishutu) VALUES "
                                 "(:a, 310, '基本給', 300000 * 10000), (:a, 220, NULL, 10000 * 10000), (:b, 310, '去年', 1000 * 10000)"),
                  {{"a", QDate(y, 6, 25)}, {"b", QDate(y - 1, 12, 25)}});
        form->ButtonZeiHokenClick();
        // The page is reached by switching the tab, as a user would, before its button is checked.
        form->PageControlZeiHoken->setCurrentIndex(2);
        auto *edit = form->page<TZeiHokenEditPage>(MobuPage::ZeiHokenEdit);
        QVERIFY(edit->LMDButton1->isEnabled());
        const QString file = path("税金.pdf");
        exportNextPreview(file);
        edit->LMDButton1->click();
        QCOMPARE(Dialogs::shownDialogs(), QStringList{S("ReportPreviewDialog")});
        QString text = ReportPdf::text(file);
        QVERIFY(has(text, S("給与明細・収入・税金等のデータ一覧")));
        QVERIFY2(has(lineWith(text, S("基本給")), S("310給与基本給300,000")), qPrintable(text));
        QVERIFY(has(lineWith(text, S("所得税")), S("220所得税10,000")));
        QVERIFY(!has(text, S("去年")));

        // click() toggles the box and sends its signals like a real press, so the page shows all
        // years before the second print.
        edit->CheckBoxZeiHokeniNendo->click();
        exportNextPreview(file);
        edit->LMDButton1->click();
        text = ReportPdf::text(file);
        QVERIFY(has(lineWith(text, S("去年")), S("310給与去年1,000")));
        // The rows are in date order: last December comes before this June.
        QVERIFY(squash(text).indexOf(S("去年")) < squash(text).indexOf(S("基本給")));
    }

    // The helpers the pages still to come call: the credit list over the edit cursors and their
    // instalments, the schedule with its relabelled question, the salary slip from its texts.
    void printHelpersOfPagesToCome()
    {
        startProgram();
        db().exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (4010, 'クレジットカード', 0, 'Aカード'), "
                                 "(3010, '銀行口座', 1, 'A銀行')"));
        // A purchase of 36,000 yen in 3 instalments, stored as 360000000. The first instalment is
        // already paid, which leaves a Zandaka of 24,000.
        db().exec(QStringLiteral("INSERT INTO CreditMaster (KouzaCode, RiyouNengappi, HimokuCode, CreditKingaku, BunkatuKaisuu, Zandaka, "
                                 "TotalSiharaigaku, HikiotosisakiKouzaCode) VALUES (4010, '2026-04-10', 190, 360000000, 3, 240000000, 360000000, 3010)"));
        // The key is given by the database on insertion, so it is read back to tie the instalments
        // to their purchase. The table holds just this one row.
        const qint64 master = db().select(QStringLiteral("SELECT AutoCounter FROM CreditMaster")).toInt(0, QStringLiteral("AutoCounter"));
        // Instalment k falls on the 27th of month 4 + k and leaves 36,000 - 12,000 × k: 24,000 on
        // 5/27, 12,000 on 6/27 and 0 on 7/27. Only the first is marked as paid.
        for (int k = 1; k <= 3; ++k)
            db().exec(QStringLiteral("INSERT INTO CreditShousai (CreditMasterCounter, BunkatuBaraiNankaime, Hikiotosibi, HikiotosiKingaku, "
                                     "Hikiotosizumika, KariireZangaku) VALUES (:m, :k, :d, 120000000, :z, :r)"),
                      {{"m", master}, {"k", k}, {"d", QDate(2026, 4 + k, 27)}, {"z", k == 1}, {"r", (36000 - 12000 * k) * 10000LL}});
        // Every purchase of every card in the fiscal year, as the credit edit view shows them.
        CreditListRules &list = CreditListRules::install(*mobu);
        // The view and the year limits are set first and take effect with reopen(). The limits are
        // fixed to 2026 because the purchase date is, so the row is found whatever year the test
        // runs in.
        list.setView(CreditListRules::View::All);
        list.setKouzaShitei(false);
        mobu->CurNendoKaisibi = QDate(2026, 1, 1);
        mobu->CurNendoShuuryoubi = QDate(2026, 12, 31);
        list.reopen();
        const QString file = path("クレジット.pdf");
        answerKakunin(false);
        exportNextPreview(file);
        ReportPrint::creditData(form.get(), *mobu->TableCreditMasterEdit, *mobu->TableCreditShousaiEdit);
        QCOMPARE(Report::pdfExport().fileName, S("クレジット入力データ一覧表.pdf"));
        QCOMPARE(shown.variables.text(QStringLiteral("vIsKaipage")), S("False"));
        const QString credit = ReportPdf::text(file);
        // The amount 36,000, the 3 instalments and the account 3010 that pays, without gaps. The
        // instalment lines below read the same way: number, date, amount, 済み or 未, and what
        // remains.
        QVERIFY(has(lineWith(credit, S("2026/04/10")), S("36,00033010")));
        QVERIFY(has(credit, S("12026/05/2712,000済み24,000")));
        QVERIFY(has(credit, S("22026/06/2712,000未12,000")));
        QVERIFY(has(credit, S("32026/07/2712,000未0")));

        // The schedule: without the year box, the question offers "年度別に印刷する", "まとめて" checked.
        db().exec(QStringLiteral("INSERT INTO SiharaiYoteihyou (Hikiotosibi, KouzaCode, HimokuCode, Counter, Hikiotosigaku, HikiotosisakiCode, "
                                 "IsHikiotosizumi, Shubetu) VALUES ('2026-05-27', 4010, 190, 1, 120000000, 3010, 1, 'ボ')"));
        // The schedule page's list without its year box, every state.
        SiharaiYoteiRules &schedule = SiharaiYoteiRules::install(*mobu);
        // The filter fields are only settings until apply() is called, so the cursor passed to the
        // print function shows the row after that call.
        schedule.filter.nendo = false;
        schedule.filter.state = HikiotosiState::All;
        schedule.apply();
        QString caption;
        bool matometeFirst = false;
        // The caption and the checked button are read before the choice is changed, since they are
        // what the form opened with. The locals are captured by reference, which holds because the
        // dialog runs within the yoteihyou() call below.
        Dialogs::answerNextDialog([&](QDialog &d) {
            auto &k = dynamic_cast<TFormKakunin &>(d);
            caption = k.RadioTukigotoInsatu->text();
            matometeFirst = k.RadioMatometeInsatu->isChecked();
            k.RadioTukigotoInsatu->setChecked(true);
            k.ButtonOKClick();
            return int(QDialog::Accepted);
        });
        const QString yotei = path("予定.pdf");
        exportNextPreview(yotei);
        // The last argument tells whether the year box is on. With false the grouping question is
        // asked; with true, further down, it is skipped.
        ReportPrint::yoteihyou(form.get(), *mobu->TableSiharaiYoteihyou0, false);
        QCOMPARE(caption, S("年度別に印刷する"));
        QVERIFY(matometeFirst);
        QCOMPARE(shown.variables.text(QStringLiteral("vIsKaipage")), S("True"));
        QVERIFY(has(lineWith(ReportPdf::text(yotei), S("2026/05/27")), S("ボ")));
        // The row was inserted as already withdrawn (IsHikiotosizumi 1), and its line ends with an
        // X.
        QVERIFY(lineWith(ReportPdf::text(yotei), S("2026/05/27")).trimmed().endsWith(QLatin1Char('X')));
        // With the year box: no question, the years run on.
        const int asked = Dialogs::shownDialogs().size();
        exportNextPreview(yotei);
        ReportPrint::yoteihyou(form.get(), *mobu->TableSiharaiYoteihyou0, true);
        QCOMPARE(Dialogs::shownDialogs().mid(asked), QStringList{S("ReportPreviewDialog")});
        QCOMPARE(shown.variables.text(QStringLiteral("vIsKaipage")), S("False"));
        QCOMPARE(Report::pdfExport().fileName, S("支払い予定表.pdf"));

        // The salary slip sets no file name of its own.
        const QString slip = path("給与.pdf");
        exportNextPreview(slip);
        ReportPrint::kyuuyoMeisai(form.get(), {{S("Hizuke"), S("2026/05/25")}, {S("InMoney"), S("   300,000")}, {S("Tedorigaku"), S("   250,000")}});
        QCOMPARE(Report::pdfExport().fileName, S("支払い予定表.pdf"));
        QVERIFY(has(ReportPdf::text(slip), S("日付：2026/05/25")));
        QVERIFY(has(ReportPdf::text(slip), S("手取額：250,000円")));
    }

    // The preview itself: the pages are made on the printer it shows, its toolbar offers the export.
    void previewShowsThePages()
    {
        startProgram();
        // Built without the program's data: three rows that differ in CalcNenGetu, the month they
        // are grouped by, and a page break per group. That gives exactly three pages.
        Report::Variables v;
        v.add(QStringLiteral("vIsKaipage"), S("True"));
        const Templates::Template t = Templates::frxReportDataGenkin(v);
        Report::DataSet d(t.fields);
        for (int m = 1; m <= 3; ++m) {
            QVariantList row;
            // One value per field of the template, in the order of its fields; all but the month
            // stay empty.
            for (const QString &f : t.fields)
                row << (f == QLatin1String("CalcNenGetu") ? QVariant(QStringLiteral("26年%1月").arg(m)) : QVariant());
            d.append(row);
        }
        ReportPreviewDialog dlg(t.report, d, form.get());
        QVERIFY(dlg.findChild<QToolBar *>()->actions().contains(dlg.pdfAction()));
        QCOMPARE(dlg.pdfAction()->text(), S("PDF出力"));
        QCOMPARE(dlg.printer()->pageLayout().orientation(), QPageLayout::Landscape);
        dlg.show();
        auto *widget = dlg.findChild<QPrintPreviewWidget *>();
        QVERIFY(widget);
        // The preview lays out its pages once it is shown, so the count is waited for with the
        // event loop running instead of being read at once.
        QTRY_COMPARE(widget->pageCount(), 3);
        // Hidden actions are still in the toolbar's list, so the captions are filtered by
        // visibility. Otherwise the slip's missing navigation could not be seen.
        auto visibleTexts = [](const ReportPreviewDialog &d) {
            QStringList out;
            for (QAction *a : d.findChild<QToolBar *>()->actions())
                if (a->isVisible())
                    out << a->text();
            return out;
        };
        // Qt's own captions, in Japanese.
        const QString nextPage = QCoreApplication::translate("QPrintPreviewDialog", "Next page");
        // Makes sure that a translation is loaded. Without one, translate() returns the English
        // source text, and the next check would pass with English captions.
        QVERIFY(nextPage != QLatin1String("Next page"));
        QVERIFY(visibleTexts(dlg).contains(nextPage));
        dlg.close();
        // The salary slip's preview has no page navigation.
        ReportPreviewDialog slip(Templates::frxReportKyuuyoMeisai({}).report, Report::DataSet(), form.get());
        QVERIFY(!visibleTexts(slip).contains(nextPage));
        QVERIFY(visibleTexts(slip).contains(S("PDF出力")));
    }

private:
    // The cash entries below summed, the budget sheet of this year on February with January's actual
    // amounts as its budgets (食費: 1,170 becomes 1,200).
    TYosanSakuseiPage *budgetSetUp()
    {
        cashSetUp();
        form->BtnNenkanShuukeiClick();
        form->BtnYosanClick();
        form->PageControlYosan->setCurrentIndex(1);
        auto *s = form->page<TYosanSakuseiPage>(MobuPage::YosanSakusei);
        // Index 1 is February, as the list starts with January. choose() also sends the signal
        // that a user's choice would.
        choose(s->ComboYosanNengetu, 1);
        s->ButtonZengetuJissekiToYosan->click();
        return s;
    }
    // Two months of cash entries in this year and one of last year, the cash page shown.
    void cashSetUp()
    {
        // The program has to be started first, as cash() writes to its database; the cash page is
        // opened after the rows are in.
        startProgram();
        // The dates follow the current year, so the entries fall in the year the program opens
        // with.
        const int y = QDate::currentDate().year();
        cash({y, 1, 5}, 110, "米", 1000);
        cash({y, 1, 6}, 110, "パン", 170);
        cash({y, 2, 1}, 110, "牛乳", 30);
        // Outside the year on purpose: a total that wrongly takes it in is off by 999, and its
        // label 去年 can be searched for in the PDF.
        cash({y - 1, 12, 30}, 110, "去年", 999);
        form->BtnInputSheetClick();
        form->ButtonGenkinClick();
    }
};

// Supplies main() with the application object and runs the slots above. The .moc file is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestReportButtons)
#include "tst_reports_gui.moc"
