// SPDX-License-Identifier: GPL-3.0-or-later
// A household's first week through the real main window, keys as a user presses them: the amount
// dialog on Enter, amounts and texts at their limits, balances after deletes and transfers, a row
// dated outside the fiscal year, plain messages, boxes that belong to the window, and the grid's
// keyboard flow after an amount and after "追加".
#include "MainWindowFixture.h"
#include "GuiKeys.h"
#include "app/AppStyle.h"
#include "app/FormMobuly.h"
#include "data/DtmMobu.h"
#include "engine/Money.h"
#include "ledger/InputCurrencyDialog.h"
#include "ledger/LedgerPage.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "widgets/NameLists.h"
#include <QFile>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using GuiKeys::key;
using GuiKeys::typeText;

namespace {
// Columns of the cash grid.
enum Col { Hizuke, Kouza, Himoku, Tenmei, Utiwake, Shuunyuu, Sishutu, Zandaka, Bikou };
}

class TstFirstWeek : public QObject, protected MainWindowFixture {
    Q_OBJECT

    GenkinPage *genkin = nullptr;
    CursorGridView *view = nullptr;

    Database &db() { return mobu->DatabaseMobu; }
    int count(const QString &where = QStringLiteral("1"))
    {
        return int(db().select(QStringLiteral("SELECT COUNT(*) AS n FROM NyuuryokuData.NyuuryokuData WHERE %1").arg(where)).toInt(0, QStringLiteral("n")));
    }
    QStringList balances()
    {
        const QueryResult r = db().select(QStringLiteral("SELECT Zandaka FROM NyuuryokuData.NyuuryokuData WHERE KouzaCode = 1010 ORDER BY Hizuke, RecordID"));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << (r.isNull(i, QStringLiteral("Zandaka")) ? QStringLiteral("-") : QString::number(r.toMoney(i, QStringLiteral("Zandaka")).toYen()));
        return out;
    }
    QString cell(int row, int col) const { return view->model()->index(row, col).data().toString(); }

    void openCashPage()
    {
        startProgram();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->BtnInputSheetClick();
        form->ButtonGenkinClick();
        genkin = form->page<GenkinPage>(MobuPage::Genkin);
        QVERIFY(genkin);
        view = genkin->Grid->view();
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
    }
    // A row typed into the grid as a user does: Insert, date, category by its first letter, amount.
    void typeRow(const QString &date, const QString &amount) { GuiKeys::typeEntryRow(view, date, amount); }
    // Goes to a cell and types over it, then Enter.
    void typeInto(int row, int col, const QString &text)
    {
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, col));
        typeText(text);
        key(Qt::Key_Return);
    }

private slots:
    void initTestCase() { AppStyle::apply(*qApp); }
    void init()
    {
        // The grid never hands Qt an editor it already took away (once logged about twenty times a week).
        QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to this view")));
        setUpFolder();
    }
    void cleanup() { tearDown(); }

    // Enter walks the amount dialog to its OK button and confirms there, as a click does; the next
    // dialog starts from 0 and Esc gives it up. A date typed over the selected year is that date.
    void amountDialogByKeyboard()
    {
        openCashPage();
        auto *lists = form->page<CursorGrid>(MobuPage::HimokuList);
        QVERIFY(lists);
        QVERIFY(mobu->TableHimokuList->locate(QStringLiteral("HimokuCode"), 110));
        InputCurrencyValues second;
        QDate typedDate;
        Dialogs::answerNextDialog([&](QDialog &d) {
            auto &f = static_cast<TFormInputCurrency &>(d);
            f.show();
            f.activateWindow();
            if (!QTest::qWaitForWindowActive(&f))
                return int(QDialog::Rejected);
            f.DateEditInput->setFocus();
            QCoreApplication::processEvents();
            typeText(QStringLiteral("2026/12/09"));
            typedDate = f.DateEditInput->date();
            key(Qt::Key_Return); // to the category
            key(Qt::Key_Return); // to the sub-item
            key(Qt::Key_Return); // to the amount
            typeText(QStringLiteral("980"));
            key(Qt::Key_Return); // to OK
            key(Qt::Key_Return); // OK
            return f.result();
        });
        lists->view()->setFocus();
        QTest::keyClick(lists->view(), Qt::Key_Return);
        QCOMPARE(typedDate, QDate(2026, 12, 9));
        QCOMPARE(count(QStringLiteral("Sishutu = 9800000 AND Hizuke = '2026-12-09'")), 1);

        Dialogs::answerNextDialog([&](QDialog &d) {
            auto &f = static_cast<TFormInputCurrency &>(d);
            second = f.values();
            f.show();
            f.activateWindow();
            if (!QTest::qWaitForWindowActive(&f))
                return int(QDialog::Accepted);
            key(Qt::Key_Escape);
            return f.result();
        });
        lists->view()->setFocus();
        QTest::keyClick(lists->view(), Qt::Key_Return);
        QCOMPARE(second.kingaku, Money());
        QCOMPARE(count(), 1);
        QCOMPARE(rec.texts(), QStringList{});
    }

    // An amount beyond what a household means is refused with a plain message and writes nothing;
    // the largest allowed one fits its cell and its footer without being cut.
    void amountsAtTheirLimit()
    {
        openCashPage();
        typeRow(QStringLiteral("2026/05/10"), QStringLiteral("100000000000"));
        QCOMPARE(rec.texts(QStringLiteral("warning")), QStringList{Money::typedLimitText()});
        QCOMPARE(count(QStringLiteral("Sishutu IS NOT NULL")), 0);
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        rec.clear();
        typeRow(QStringLiteral("2026/05/10"), QStringLiteral("99999999999"));
        QCOMPARE(count(QStringLiteral("Sishutu = 999999999990000")), 1);
        const QFontMetrics fm = view->fontMetrics();
        QVERIFY(view->columnWidth(Sishutu) > fm.horizontalAdvance(QStringLiteral("-99,999,999,999")));
        QCOMPARE(cell(0, Sishutu), QStringLiteral("99,999,999,999"));
        QCOMPARE(genkin->Grid->footer()->text(Sishutu), QStringLiteral("99,999,999,999"));
        QCOMPARE(rec.texts(), QStringList{});
    }

    // The note cell shows its limit while typing; a longer paste is cut with a message.
    void notesStopAtTheFieldSize()
    {
        openCashPage();
        typeRow(QStringLiteral("2026/05/10"), QStringLiteral("100"));
        view->setCurrentIndex(view->model()->index(0, Bikou));
        QTest::keyClick(view, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(view->openEditor());
        QVERIFY(editor);
        QCOMPARE(editor->maxLength(), 30);
        QApplication::clipboard()->setText(QString(40, QChar(u'あ')));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor->text().size(), 30);
        QCOMPARE(rec.texts(QStringLiteral("warning")), QStringList{QStringLiteral("この欄に入るのは 30 文字までです。入りきらない文字は切り捨てました。")});
        key(Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(db().select(QStringLiteral("SELECT Bikou FROM NyuuryokuData.NyuuryokuData")).toString(0, QStringLiteral("Bikou")), QString(30, QChar(u'あ')));
    }

    // Deleting a row from the navigator and typing an earlier row leave every shown balance right;
    // a row dated outside the year on screen is asked about; a missing category is named plainly.
    void balancesYearAndMessages()
    {
        openCashPage();
        typeRow(QStringLiteral("2026/05/01"), QStringLiteral("100"));
        typeRow(QStringLiteral("2026/05/02"), QStringLiteral("200"));
        typeRow(QStringLiteral("2026/05/03"), QStringLiteral("300"));
        QCOMPARE(balances(), (QStringList{"-100", "-300", "-600"}));
        view->setCurrentIndex(view->model()->index(1, Hizuke));
        rec.confirmAnswers = {true};
        genkin->Navi->clickButton(TCaptionDBNavi::Delete);
        QCOMPARE(balances(), (QStringList{"-100", "-400"}));
        QCOMPARE(cell(1, Zandaka), QStringLiteral("-400"));

        // 27/01/05 while 2026 is shown: asked, No keeps the row in edit and writes nothing
        rec.clear();
        rec.confirmAnswers = {false};
        typeRow(QStringLiteral("27/01/05"), QStringLiteral("500"));
        QCOMPARE(rec.texts(QStringLiteral("confirm")).size(), 1);
        QVERIFY(rec.texts(QStringLiteral("confirm"))[0].startsWith(QStringLiteral("日付 2027/01/05 は表示中の 2026年度")));
        QCOMPARE(mobu->TableDataGenkin->state(), Cursor::State::Insert);
        QCOMPARE(count(), 2);
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        QCOMPARE(mobu->TableDataGenkin->state(), Cursor::State::Browse);

        // a date and an amount but no category: the message names the column, not the table
        rec.clear();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Insert);
        typeText(QStringLiteral("2026/05/04"));
        key(Qt::Key_Return);
        view->setCurrentIndex(view->model()->index(view->currentIndex().row(), Sishutu));
        typeText(QStringLiteral("abc50"));
        QCOMPARE(qobject_cast<QLineEdit *>(view->openEditor())->text(), QStringLiteral("50"));
        key(Qt::Key_Return);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("「費目」を入力してください。")});
        QCOMPARE(count(), 2);
    }

    // After an amount is typed the current row stays where the user was; after "追加" typing goes
    // straight into the new row's date cell.
    void keyboardStaysOnTheRow()
    {
        openCashPage();
        typeRow(QStringLiteral("2026/05/01"), QStringLiteral("100"));
        typeRow(QStringLiteral("2026/05/02"), QStringLiteral("200"));
        QCOMPARE(view->currentIndex().row(), 1);
        typeRow(QStringLiteral("2026/05/03"), QStringLiteral("300"));
        QCOMPARE(view->currentIndex().row(), 2);
        QCOMPARE(mobu->TableDataGenkin->recNo(), 2);
        typeInto(1, Sishutu, QStringLiteral("250"));
        QCOMPARE(mobu->TableDataGenkin->recNo(), 1);
        QCOMPARE(view->currentIndex().row(), 1);
        QCOMPARE(balances(), (QStringList{"-100", "-350", "-650"}));

        genkin->Navi->clickButton(TCaptionDBNavi::Insert);
        QCOMPARE(view->currentIndex().column(), int(Hizuke));
        QVERIFY(view->openEditor());
        typeText(QStringLiteral("2026/05/04"));
        key(Qt::Key_Return);
        QCOMPARE(mobu->TableDataGenkin->asDate(QStringLiteral("Hizuke")), QDate(2026, 5, 4));
        QCOMPARE(rec.texts(), QStringList{});
    }

    // The category grid of the settings: Alt+Down and F4 open the attribute and account lists.
    void categoryListsOpenFromTheKeyboard()
    {
        startProgram();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->BtnSetteiClick();
        QWidget *host = form->host(MobuPage::SetteiHimokuList);
        for (int i = 0; i < form->PageControlSettei->count(); ++i)
            if (form->PageControlSettei->widget(i) == host || form->PageControlSettei->widget(i)->isAncestorOf(host))
                form->PageControlSettei->setCurrentIndex(i);
        auto *grid = host->findChild<CursorGrid *>(QStringLiteral("cxGridHimokuList"));
        QVERIFY(grid);
        CursorGridView *v = grid->view();
        for (const auto &[column, k, mods] : {std::tuple{2, Qt::Key_Down, Qt::AltModifier}, std::tuple{3, Qt::Key_F4, Qt::NoModifier}}) {
            v->setFocus();
            v->setCurrentIndex(v->model()->index(0, column));
            QTest::keyClick(v, k, mods);
            auto *combo = qobject_cast<QComboBox *>(v->openEditor());
            QVERIFY(combo);
            QTRY_VERIFY(combo->view()->isVisible());
            combo->hidePopup();
            QTest::keyClick(combo, Qt::Key_Escape);
            QCOMPARE(v->currentIndex().row(), 0);
        }
        QCOMPARE(rec.texts(), QStringList{});
    }

    // A name in a name-list file longer than the account name field is cut with a message.
    void longNamesFromTheListsAreCutWithAWord()
    {
        programDir = std::make_unique<QTemporaryDir>();
        for (const QString &f : NameLists::fileNames()) {
            QFile file(programDir->filePath(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(f == QLatin1String("BankList.ini") ? "A銀行\nとても長い名前の銀行の本店営業部普通預金口座\n" : "Suica\n");
        }
        startProgram();
        form->BtnSetteiClick();
        QCOMPARE(rec.texts(QStringLiteral("warning")),
                 QStringList{NameLists::cutMessage(QStringLiteral("BankList.ini"), {QStringLiteral("とても長い名前の銀行の本店営業部普通預金口座")})});
        QCOMPARE(form->nameLists().bank, (QStringList{QStringLiteral("A銀行"), QStringLiteral("とても長い名前の銀行の本店営業部普通預金")}));
    }

    // A box shown while no window of the program is active still belongs to the main window.
    void boxesBelongToTheMainWindow()
    {
        startProgram();
        QApplication::setActiveWindow(nullptr);
        QCOMPARE(Dialogs::dialogParent(), static_cast<QWidget *>(form.get()));
    }
};

QTEST_MAIN(TstFirstWeek)
#include "tst_firstweek.moc"
