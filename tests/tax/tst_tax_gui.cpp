// SPDX-License-Identifier: GPL-3.0-or-later
// The tax page and the copy dialogs through the real main window: a slip typed with Enter, saved,
// seen on the cash and bank pages and in both lists, copied into a new slip, and a ledger row copied.
#include "MainWindowFixture.h"
#include "GuiKeys.h"
#include "app/AppStyle.h"
#include "app/FormMobuly.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "ledger/LedgerPage.h"
#include "tax/ZeiHokenPage.h"
#include "tools/DataCopyDialog.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using GuiKeys::key;
using GuiKeys::typeText;

class TstTaxGui : public QObject, protected MainWindowFixture {
    Q_OBJECT

    Database &db() { return mobu->DatabaseMobu; }
    TZeiHokenInputPage *input() { return form->page<TZeiHokenInputPage>(MobuPage::ZeiHokenInput); }
    TZeiHokenListPage *list() { return form->page<TZeiHokenListPage>(MobuPage::ZeiHokenList); }
    TZeiHokenEditPage *edit() { return form->page<TZeiHokenEditPage>(MobuPage::ZeiHokenEdit); }
    static void choose(QComboBox *c, const QString &text)
    {
        const int i = c->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    // Types an amount where the focus is and presses Enter, as a user does.
    static void typeAmount(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        typeText(text);
        key(Qt::Key_Return);
    }
    void start()
    {
        {
            Database d;
            d.registerTables(Tables::all());
            d.open(folder->path());
            d.exec("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (3001, '銀行口座', 1, '給与口座'), (3010, '銀行口座', 1, 'A銀行')");
            d.close();
        }
        startProgram();
        form->ButtonZeiHokenClick();
        QCOMPARE(form->PageControlZeiHoken->currentIndex(), 0);
    }
    QStringList texts(CursorGrid *g)
    {
        QStringList out;
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->model()->columnCount(); ++c)
                if (!g->model()->column(c).hidden)
                    cells << g->model()->cellText(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

private slots:
    void initTestCase() { AppStyle::apply(*qApp); }
    void init() { setUpFolder(); }
    void cleanup() { tearDown(); }

    // A slip with a savings line, typed as a user does, and where its rows show up.
    void slipThroughTheMainWindow()
    {
        start();
        QVERIFY(!form->PanelRight->isVisible());
        TZeiHokenInputPage *p = input();
        QCOMPARE(p->DateEditTenbiki->date(), QDate::currentDate());
        p->DateEditTenbiki->setDate(QDate(2026, 6, 25));
        choose(p->ComboTenbikiHimokuIn1, QStringLiteral("給与"));
        QCOMPARE(p->ComboTenbikiUtiwakeIn1->count(), 3);
        choose(p->ComboTenbikiUtiwakeIn1, QStringLiteral("基本給"));
        typeAmount(p->CalcEditTenbikiIn1, QStringLiteral("300000"));
        QCOMPARE(p->CalcEditTenbikiIn1->text(), QStringLiteral("300,000"));
        QCOMPARE(QApplication::focusWidget(), p->ComboTenbikiHimokuOut[0]); // Enter moved on
        choose(p->ComboTenbikiHimokuOut[0], QStringLiteral("所得税"));
        typeAmount(p->CalcEditTenbikiOut[0], QStringLiteral("10000"));
        // The deposit chooser follows the category 250, and only it.
        choose(p->ComboTenbikiHimokuOut[1], QStringLiteral("財形貯蓄等"));
        QVERIFY(p->ComboBoxTenbikiAzukesaki[1]->isEnabled() && p->LabelAzukesaki[1]->isEnabled());
        choose(p->ComboTenbikiHimokuOut[2], QStringLiteral("住民税"));
        QVERIFY(!p->ComboBoxTenbikiAzukesaki[2]->isEnabled());
        choose(p->ComboTenbikiHimokuOut[2], QStringLiteral("財形貯蓄等"));
        QVERIFY(p->ComboBoxTenbikiAzukesaki[2]->isEnabled());
        choose(p->ComboTenbikiHimokuOut[2], QStringLiteral("住民税"));
        QVERIFY(!p->ComboBoxTenbikiAzukesaki[2]->isEnabled());
        typeAmount(p->CalcEditTenbikiOut[1], QStringLiteral("20000"));
        QCOMPARE(QApplication::focusWidget(), p->ComboBoxTenbikiAzukesaki[1]);
        choose(p->ComboBoxTenbikiAzukesaki[1], QStringLiteral("給与口座"));
        QCOMPARE(p->CalcEditTenbikiTedorigaku->text(), QStringLiteral("270,000"));
        // A line cleared after its question.
        typeAmount(p->CalcEditTenbikiOut[2], QStringLiteral("5000"));
        QCOMPARE(p->CalcEditTenbikiTedorigaku->text(), QStringLiteral("265,000"));
        p->SBClear[2]->click();
        QCOMPARE(rec.texts(), QStringList{ZeiHokenTexts::askClearLine(3)});
        QCOMPARE(p->CalcEditTenbikiTedorigaku->text(), QStringLiteral("270,000"));
        QCOMPARE(p->ComboTenbikiHimokuOut[2]->currentIndex(), -1);
        rec.clear();
        // Without a destination the save is refused after its question; then saved.
        p->ButtonTenbikiOK->click();
        QCOMPARE(rec.texts(), (QStringList{ZeiHokenTexts::AskSave, ZeiHokenTexts::NoIkisaki}));
        choose(p->ComboBoxTenbikiIkisaki, QStringLiteral("財布"));
        rec.clear();
        p->ButtonTenbikiOK->click();
        QCOMPARE(rec.texts(), QStringList{ZeiHokenTexts::AskSave});
        // Everything but the date is cleared.
        QCOMPARE(p->ComboTenbikiHimokuIn1->currentIndex(), -1);
        QCOMPARE(p->CalcEditTenbikiOut[1]->text(), QStringLiteral("0"));
        QVERIFY(!p->ComboBoxTenbikiAzukesaki[1]->isEnabled());
        QCOMPARE(p->DateEditTenbiki->date(), QDate(2026, 6, 25));

        // The cash page shows the take-home pay, the bank page the savings deposit.
        form->ButtonGenkinClick();
        QVERIFY(form->PanelRight->isVisible());
        auto *genkin = form->page<LedgerPage>(MobuPage::Genkin);
        QCOMPARE(texts(genkin->Grid), QStringList{"26/06/25|財布|給与||基本給|270,000||270,000|"});
        form->ButtonBankClick();
        auto *bank = form->page<LedgerPage>(MobuPage::Bank);
        choose(bank->ComboKouza, QStringLiteral("給与口座"));
        QCOMPARE(texts(bank->Grid), QStringList{"26/06/25|給与口座|財形貯蓄等|||20,000|20,000|"});

        // Both lists show the slip of the year the page was entered with, and share the year.
        form->ButtonZeiHokenClick();
        QCOMPARE(list()->ComboShuunyuuZeikinNendo->currentText(), QStringLiteral("2026"));
        form->PageControlZeiHoken->setCurrentIndex(1);
        QCOMPARE(texts(list()->Grid), QStringList{"26/06/25|300,000|30,000|270,000"});
        QCOMPARE(list()->Grid->footer()->text(3), QStringLiteral("270,000"));
        form->PageControlZeiHoken->setCurrentIndex(2);
        QCOMPARE(texts(edit()->Grid), (QStringList{"26/06/25|220|所得税||10,000", "26/06/25|250|財形貯蓄等||20,000", "26/06/25|310|給与|基本給|300,000"}));

        // Copied back with its amounts into a new slip for July, and saved.
        form->PageControlZeiHoken->setCurrentIndex(0);
        Dialogs::answerNextDialog([](QDialog &d) {
            auto &f = static_cast<TFormZeiHokenDataCopy &>(d);
            if (!f.RetRadioCopy->isChecked() || f.Grid->cursor()->recordCount() != 1)
                return int(QDialog::Rejected);
            f.LMDButton1->click();
            return d.result();
        });
        p->ButtonShuunyuuCopy->click();
        QCOMPARE(Dialogs::shownDialogs().last(), QStringLiteral("TFormZeiHokenDataCopy"));
        QCOMPARE(p->ComboTenbikiHimokuIn1->currentText(), QStringLiteral("給与"));
        QCOMPARE(p->ComboTenbikiUtiwakeIn1->currentText(), QStringLiteral("基本給"));
        QCOMPARE(p->ComboTenbikiHimokuOut[1]->currentText(), QStringLiteral("財形貯蓄等"));
        QVERIFY(p->ComboBoxTenbikiAzukesaki[1]->isEnabled());
        QCOMPARE(p->CalcEditTenbikiTedorigaku->text(), QStringLiteral("270,000"));
        p->DateEditTenbiki->setDate(QDate(2026, 7, 24));
        choose(p->ComboBoxTenbikiAzukesaki[1], QStringLiteral("給与口座"));
        choose(p->ComboBoxTenbikiIkisaki, QStringLiteral("A銀行"));
        rec.clear();
        p->ButtonTenbikiOK->click();
        QCOMPARE(rec.texts(), QStringList{ZeiHokenTexts::AskSave});
        form->PageControlZeiHoken->setCurrentIndex(1);
        QCOMPARE(texts(list()->Grid), (QStringList{"26/06/25|300,000|30,000|270,000", "26/07/24|300,000|30,000|270,000"}));
        QCOMPARE(db().select("SELECT COUNT(*) AS n FROM NyuuryokuDataBank.NyuuryokuDataBank WHERE KouzaCode = 3010 AND Azukeire = 270000 * 10000").toInt(0, "n"), 1);
    }

    // The year and its check box on the two list sub-pages; a copy with no list reports it.
    void listYearsAndEmptyCopy()
    {
        start();
        db().exec("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (2025, '2025-01-01', '2025-12-31')");
        db().exec("INSERT INTO NyuuryokuDataZeiHoken (Hizuke, HimokuCode, Sishutu) VALUES ('2025-12-25', 310, 1000 * 10000), ('2026-01-25', 310, 2000 * 10000)");
        form->ButtonZeiHokenClick();
        input()->ButtonShuunyuuCopy->click(); // the list of 2026 has a row: answered by no dialog, copied as is
        QCOMPARE(input()->CalcEditTenbikiIn1->text(), QStringLiteral("2,000"));
        form->PageControlZeiHoken->setCurrentIndex(2);
        QCOMPARE(edit()->Grid->model()->rowCount(), 1);
        choose(edit()->ComboZeiHokeniNendo, QStringLiteral("2025"));
        QCOMPARE(edit()->Grid->model()->rowCount(), 1);
        QCOMPARE(list()->ComboShuunyuuZeikinNendo->currentText(), QStringLiteral("2025"));
        edit()->CheckBoxZeiHokeniNendo->click();
        QVERIFY(!edit()->ComboZeiHokeniNendo->isEnabled());
        QCOMPARE(edit()->Grid->model()->rowCount(), 2);
        form->PageControlZeiHoken->setCurrentIndex(1);
        QCOMPARE(texts(list()->Grid), QStringList{"25/12/25|1,000||1,000"});
        // A year without slips: nothing to copy.
        db().exec("DELETE FROM NyuuryokuDataZeiHoken");
        form->PageControlZeiHoken->setCurrentIndex(0);
        rec.clear();
        input()->ButtonShuunyuuCopy->click();
        QCOMPARE(rec.texts("information"), QStringList{DataCopyTexts::NothingToCopy});
    }

    // "データをコピーする" on a cash row: three more copies, one changed, all written.
    void ledgerRowCopiedFromTheContextMenu()
    {
        start();
        form->ButtonGenkinClick();
        auto *genkin = form->page<LedgerPage>(MobuPage::Genkin);
        Cursor &c = *mobu->TableDataGenkin;
        c.append();
        c.setDate("Hizuke", QDate(2026, 5, 1));
        c.setInt("HimokuCode", 110);
        c.setString("Tenmei", QStringLiteral("イオン"));
        c.setMoney("Sishutu", Money::yen(800));
        c.checkBrowseMode();
        QCOMPARE(genkin->PopupMenuDataCopy->actions().size(), 2);
        QCOMPARE(genkin->N1DataCopy->text(), QStringLiteral("データをコピーする"));
        Dialogs::answerNextDialog([](QDialog &d) {
            auto &f = static_cast<TFormDataCopy &>(d);
            if (f.Grid->cursor()->recordCount() != 1 || f.Grid->model()->headerData(5, Qt::Horizontal).toString() != QStringLiteral("収入"))
                return int(QDialog::Rejected);
            f.SpinEditCopyKaiisuu->setValue(3);
            f.ButtonCopy->click();
            Cursor &w = *f.Grid->cursor();
            w.last();
            w.setMoney("Sishutu", Money::yen(900));
            f.ButtonNyuuryoku->click();
            return d.result();
        });
        genkin->N1DataCopy->trigger();
        QCOMPARE(rec.texts(), QStringList{});
        QCOMPARE(genkin->Grid->model()->rowCount(), 5);
        QCOMPARE(genkin->Grid->footer()->text(genkin->Grid->model()->columnOf("Sishutu")), QStringLiteral("4,100"));
        QVERIFY(mobu->TableDataMemory->isEmpty());
        // Cancelled on the bank page: nothing written, the work table empty again.
        form->ButtonBankClick();
        auto *bank = form->page<LedgerPage>(MobuPage::Bank);
        choose(bank->ComboKouza, QStringLiteral("A銀行"));
        Cursor &b = *mobu->TableDataBank;
        b.append();
        b.setDate("Hizuke", QDate(2026, 5, 2));
        b.setInt("HimokuCode", 110);
        b.setMoney("Hikidasi", Money::yen(10000));
        b.checkBrowseMode();
        bool ok = false;
        Dialogs::answerNextDialog([&ok](QDialog &d) {
            auto &f = static_cast<TFormDataCopy &>(d);
            ok = f.Grid->model()->headerData(5, Qt::Horizontal).toString() == QStringLiteral("引出")
                && f.Grid->model()->cellText(0, 5) == QStringLiteral("10,000") && f.Grid->view()->isColumnHidden(3);
            f.ButtonCopy->click();
            f.ButtonCancel->click();
            return d.result();
        });
        bank->N1DataCopy->trigger();
        QVERIFY(ok);
        QCOMPARE(bank->Grid->model()->rowCount(), 1);
        QVERIFY(mobu->TableDataMemory->isEmpty());
    }

    // "入力する" writes all or nothing: a date in no fiscal year is asked about first, an amount beyond
    // what can be typed is refused, a balance that cannot be written undoes the copy; each time the
    // dialog stays open with its rows, and only the write that succeeds empties it.
    void ledgerCopyWritesAllOrNothing()
    {
        start();
        form->ButtonGenkinClick();
        auto *genkin = form->page<LedgerPage>(MobuPage::Genkin);
        Cursor &c = *mobu->TableDataGenkin;
        c.append();
        c.setDate("Hizuke", QDate(2026, 5, 1));
        c.setInt("HimokuCode", 110);
        c.setMoney("Sishutu", Money::yen(800));
        c.checkBrowseMode();
        const int before = int(db().select("SELECT COUNT(*) AS n FROM NyuuryokuData.NyuuryokuData").toInt(0, "n"));
        QStringList steps;
        Dialogs::answerNextDialog([&](QDialog &d) {
            auto &f = static_cast<TFormDataCopy &>(d);
            Cursor &w = *f.Grid->cursor();
            auto press = [&](const QString &what) {
                rec.clear();
                f.ButtonNyuuryoku->click();
                const int written = int(db().select("SELECT COUNT(*) AS n FROM NyuuryokuData.NyuuryokuData").toInt(0, "n")) - before;
                QStringList kinds;
                for (const auto &m : std::as_const(rec.shown))
                    kinds << m.kind;
                steps << QStringLiteral("%1: %2 written, %3 kept, %4, %5").arg(what).arg(written).arg(w.recordCount())
                             .arg(kinds.join('+'), d.result() == QDialog::Accepted ? "closed" : "open");
            };
            f.ButtonCopy->click();
            w.last();
            w.edit();
            w.setDate("Hizuke", QDate(2035, 6, 15)); // no fiscal year holds it
            w.post();
            rec.confirmAnswers << false;
            press("no fiscal year, No");
            w.first();
            w.edit();
            w.setMoney("Sishutu", Money::yen(Money::MaxTypedYen + 1));
            w.post();
            press("beyond the limit");
            w.first();
            w.edit();
            w.setMoney("Sishutu", Money::yen(800));
            w.post();
            db().exec("CREATE TRIGGER NyuuryokuData.FailOnWalk BEFORE UPDATE OF Zandaka ON NyuuryokuData BEGIN SELECT RAISE(ABORT, 'disk full'); END");
            press("balance walk fails");
            db().exec("DROP TRIGGER NyuuryokuData.FailOnWalk");
            press("written");
            return d.result();
        });
        genkin->N1DataCopy->trigger();
        // The limit is checked before the date is asked about; the walk fails after the question.
        QCOMPARE(steps, (QStringList{"no fiscal year, No: 0 written, 2 kept, confirm, open", "beyond the limit: 0 written, 2 kept, warning, open",
                                     "balance walk fails: 0 written, 2 kept, confirm+error, open", "written: 2 written, 0 kept, confirm, closed"}));
        QVERIFY(mobu->TableDataMemory->isEmpty());
        // The row of 2026 is on the page with its balance; the one of 2035 is in no year's ledger.
        QCOMPARE(genkin->Grid->model()->rowCount(), 2);
        QCOMPARE(db().select("SELECT COUNT(*) AS n FROM NyuuryokuData.NyuuryokuData WHERE Hizuke = '2035-06-15' AND Zandaka IS NULL").toInt(0, "n"), 1);
    }
};

QTEST_MAIN(TstTaxGui)
#include "tst_tax_gui.moc"
