// SPDX-License-Identifier: GPL-3.0-or-later
// The search through the window with the keys a user presses: Ctrl+F from a page, the words typed
// (half-width, hiragana), Enter on the words or on a row of the list, and the page the row lives
// on in front, in the row's fiscal year, with the row current: both ledgers, a card purchase, a loan
// and a salary-slip line. The list saved as CSV from its context menu, and printed as PDF.
#include "GuiKeys.h"
#include "MainWindowFixture.h"
#include "SearchBook.h"
#include "app/FormMobuly.h"
#include "credit/CreditEditPage.h"
#include "data/Tables.h"
#include "engine/Cursor.h"
#include "import/CsvSaveDialog.h"
#include "ledger/LedgerPage.h"
#include "reports/ReportPreviewDialog.h"
#include "search/SearchDialog.h"
#include "tax/DtmZeiHoken.h"
#include "tax/ZeiHokenPage.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "../reports/ReportPdf.h"
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTableView>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace GuiKeys;

class TstSearchGui : public QObject, public MainWindowFixture {
    Q_OBJECT

    TSearchDialog *dialog() const { return form->findChild<TSearchDialog *>(); }

    // Ctrl+F where the keyboard is, the words typed into the search (replacing what was there), the
    // search left to end as the window runs it.
    TSearchDialog *search(const QString &words)
    {
        if (!shownActive(form.get()))
            return nullptr;
        QWidget *where = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QTest::keyClick(where, Qt::Key_F, Qt::ControlModifier);
        TSearchDialog *dlg = dialog();
        if (!dlg || !dlg->isVisible() || !shownActive(dlg))
            return nullptr;
        if (QApplication::focusWidget() != dlg->EditKensaku)
            return nullptr;
        typeText(words);
        if (!QTest::qWaitFor([dlg] { return !dlg->searching(); }, 5000))
            return nullptr;
        return dlg;
    }

private slots:
    void init()
    {
        setUpFolder();
        Database db;
        db.registerTables(Tables::all());
        db.open(folder->path());
        SearchBook::fill(db);
        db.close();
        startProgram();
        QVERIFY(shownActive(form.get()));
    }
    void cleanup()
    {
        tearDown();
        Dialogs::resetResponder();
        Dialogs::setResponder(&rec);
    }

    void ctrlFTypeEnterLandsOnTheRow()
    {
        form->ButtonGenkinClick();
        form->page<LedgerPage>(MobuPage::Genkin)->Grid->view()->setFocus();
        // A bank row of this year, its note typed in hiragana for the half-width text.
        TSearchDialog *dlg = search(QStringLiteral("でんき"));
        QVERIFY(dlg);
        QCOMPARE(dlg->GridKekka->model()->rowCount(), 1);
        QCOMPARE(dlg->LabelGoukei->text(), QStringLiteral("件数：1件　収入合計：0円　支出合計：8,000円"));
        key(Qt::Key_Return);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(form->visibleInputPage(), MobuPage::Bank);
        auto *bank = form->page<LedgerPage>(MobuPage::Bank);
        Cursor &rows = bank->rules().cursor(LedgerKind::Bank);
        QCOMPARE(rows.asString(QStringLiteral("Tenmei")), QStringLiteral("東京電力"));
        QCOMPARE(bank->chosenNendo(), std::optional<int>(2026));
        QCOMPARE(bank->Grid->view()->currentIndex().row(), rows.recNo());
        QCOMPARE(form->focusWidget(), static_cast<QWidget *>(bank->Grid->view()));

        // A cash row of the year before, on the page of the other ledger: the year follows the row.
        dlg = search(QStringLiteral("ＮＴＴ　しょくどう"));
        QVERIFY(dlg);
        QCOMPARE(dlg->GridKekka->model()->rowCount(), 0); // kana do not find kanji
        QCOMPARE(dlg->LabelJoutai->text(), QStringLiteral("見つかりませんでした。"));
        key(Qt::Key_Return); // nothing to open: the search stays
        QVERIFY(dlg->isVisible());
        dlg->EditKensaku->selectAll();
        typeText(QStringLiteral("ntt 食堂"));
        QTRY_VERIFY(!dlg->searching());
        QCOMPARE(dlg->GridKekka->model()->rowCount(), 1);
        key(Qt::Key_Return);
        QCOMPARE(form->visibleInputPage(), MobuPage::Genkin);
        auto *cash = form->page<LedgerPage>(MobuPage::Genkin);
        QCOMPARE(cash->chosenNendo(), std::optional<int>(2025));
        QCOMPARE(cash->rules().cursor(LedgerKind::Genkin).asString(QStringLiteral("Tenmei")), QStringLiteral("ＮＴＴ食堂"));
        QCOMPARE(cash->Grid->view()->currentIndex().row(), cash->rules().cursor(LedgerKind::Genkin).recNo());
    }

    void rowsOfEveryPageOpen()
    {
        struct Case {
            QString words;
            MobuPage page;
            std::function<QString()> current;
        };
        const QList<Case> cases{
            {QStringLiteral("ｶﾒﾗ"), MobuPage::Credit, [&] { return mobu->TableCreditMasterEdit->asString(QStringLiteral("LoanTitle")); }},
            {QStringLiteral("りふぉーむ"), MobuPage::Loan, [&] { return mobu->TableLoanMasterEdit->asString(QStringLiteral("LoanTitle")); }},
            {QStringLiteral("ｹﾝﾎﾟ"), MobuPage::ZeiHoken, [&] { return zei->TableDataZeiHokenItiran->asString(QStringLiteral("Utiwake")); }},
            {QStringLiteral("がす"), MobuPage::Genkin, [&] { return mobu->TableDataGenkin->asString(QStringLiteral("Tenmei")); }},
        };
        const QStringList expected{QStringLiteral("ヨドバシカメラ"), QStringLiteral("住宅ローン"), QStringLiteral("けんぽ"), QStringLiteral("東京ｶﾞｽ")};
        for (int i = 0; i < cases.size(); ++i) {
            const Case &c = cases[i];
            TSearchDialog *dlg = dialog();
            if (dlg && dlg->isVisible())
                dlg->EditKensaku->clear();
            dlg = search(c.words);
            QVERIFY2(dlg, qPrintable(c.words));
            QVERIFY2(dlg->GridKekka->model()->rowCount() >= 1, qPrintable(c.words));
            // Down into the list, to the last row (the oldest: the cash row of "がす" is older than
            // the flea-market sale whose note has the word), then Enter.
            key(Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), dlg->GridKekka);
            while (dlg->GridKekka->currentIndex().row() < dlg->GridKekka->model()->rowCount() - 1)
                key(Qt::Key_Down);
            key(Qt::Key_Return);
            QVERIFY2(!dlg->isVisible(), qPrintable(c.words + rec.texts().join(QLatin1Char('|'))));
            QCOMPARE(form->visibleInputPage(), c.page);
            QCOMPARE(c.current(), expected[i]);
            QVERIFY(shownActive(form.get()));
        }
        QCOMPARE(form->PageControlInput->currentIndex(), 0);
        QVERIFY(rec.shown.isEmpty());
    }

    void buttonFiltersAndLists()
    {
        // The button on the main window opens the same search.
        auto *button = form->findChild<QToolButton *>(QStringLiteral("BtnKensaku"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("検索"));
        button->click();
        TSearchDialog *dlg = dialog();
        QVERIFY(dlg->isVisible());
        QVERIFY(shownActive(dlg));
        // Filters without words: expenditure of 5,000 yen or more on A銀行.
        dlg->EditKingaku->setFocus();
        typeText(QStringLiteral("５０００～"));
        chooseByKeys(dlg->ComboKouza, QStringLiteral("A銀行"));
        chooseByKeys(dlg->ComboShuushi, QStringLiteral("支出"));
        QTRY_VERIFY(!dlg->searching());
        QCOMPARE(dlg->sumsText(), QStringLiteral("件数：2件　収入合計：0円　支出合計：13,000円"));
        QCOMPARE(dlg->conditionsText(), QStringLiteral("金額：５０００～　口座：A銀行　支出"));
        // A bad amount says how to type one and searches nothing.
        dlg->EditKingaku->setFocus();
        typeText(QStringLiteral("円"));
        QCOMPARE(dlg->hits().size(), 0);
        QVERIFY(dlg->LabelJoutai->text().contains(QStringLiteral("1000～5000")));
        key(Qt::Key_Backspace);
        QTRY_COMPARE(dlg->hits().size(), 2);
        // More rows found than the list takes: the newest listed, the count and the sums of all.
        dlg->setListCap(1);
        typeText(QStringLiteral(" "));
        QTRY_VERIFY(!dlg->searching());
        QCOMPARE(dlg->hits().size(), 1);
        QCOMPARE(dlg->hits().constFirst().date, QDate(2026, 2, 27));
        QCOMPARE(dlg->sumsText(), QStringLiteral("件数：2件　収入合計：0円　支出合計：13,000円（一覧は新しい 1 件）"));
        QCOMPARE(dlg->LabelGoukei->text(), dlg->sumsText());
        dlg->setListCap(TSearchDialog::ListCap);
        key(Qt::Key_Backspace);
        QTRY_COMPARE(dlg->hits().size(), 2);

        // "CSVで保存…" of the list's context menu: the columns shown, the rows in their order.
        const QString csv = QDir(folder->path()).filePath(QStringLiteral("out.csv"));
        Dialogs::answerNextDialog([](QDialog &d) {
            auto &f = dynamic_cast<CsvSaveDialog &>(d);
            if (!shownActive(&f))
                return int(QDialog::Rejected);
            f.RadioUtf8->setFocus();
            key(Qt::Key_Return);
            return f.result();
        });
        Dialogs::answerNextFile(csv);
        auto *save = dlg->GridKekka->findChild<QAction *>(QStringLiteral("ActionCsvSave"));
        QVERIFY(save && dlg->GridKekka->actions().contains(save));
        save->trigger();
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines, (QStringList{QStringLiteral("日付,種類,口座,費目,内訳,店名・内容,収入,支出,備考"),
                                     QStringLiteral("2026/02/27,銀行口座,A銀行,水道光熱費,電気,東京電力,,8000,ﾃﾞﾝｷﾀﾞｲ"),
                                     QStringLiteral("2026/01/27,銀行口座,A銀行,通信費,インターネット,NTTコミュニケーションズ,,5000,")}));

        // "印刷…": the preview of the rows found, what was searched and the sums.
        const QString pdf = QDir(folder->path()).filePath(QStringLiteral("out.pdf"));
        Dialogs::answerNextDialog([pdf](QDialog &d) {
            auto &p = dynamic_cast<ReportPreviewDialog &>(d);
            return Report::writePdf(p.report(), p.data(), pdf).error.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        dlg->ButtonInsatu->click();
        const QString text = ReportPdf::squash(ReportPdf::text(pdf));
        for (const QString &s : {QStringLiteral("検索結果"), QStringLiteral("金額：５０００"), QStringLiteral("口座：A銀行支出"), QStringLiteral("件数：2件"),
                                 QStringLiteral("支出合計：13,000円"), QStringLiteral("東京電力"), QStringLiteral("NTTコミュニケーションズ")})
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" in ") + text));
        // Escape closes the search.
        QVERIFY(shownActive(dlg));
        dlg->EditKensaku->setFocus();
        key(Qt::Key_Escape);
        QVERIFY(!dlg->isVisible());
    }
};

QTEST_MAIN(TstSearchGui)
#include "tst_search_gui.moc"
