// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the tax sub-pages and the two copy dialogs of the real main window on a small sample book and
// saves them as PNG files (docs/screenshots), to look at them as a user would.
#include "ScreenBook.h"
#include "app/FormMobuly.h"
#include "data/DtmMobu.h"
#include "tax/DtmZeiHoken.h"
#include "tax/ZeiHokenPage.h"
#include "tools/DataCopyDialog.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {
// findText gives -1 for a text the box does not hold, and setCurrentIndex(-1) then leaves nothing
// chosen: a misspelt name ends as an empty box in the picture, not as an error.
void choose(QComboBox *c, const QString &text) { c->setCurrentIndex(c->findText(text)); }

// Fills a slip without saving it. The withholdings add up to 87,420 yen, so a gross of 300,000
// leaves a take-home pay of 212,580 and a gross of 320,000 leaves 232,580.
void fillSlip(TZeiHokenInputPage *p, const QDate &d, qint64 gross)
{
    p->DateEditTenbiki->setDate(d);
    p->setLine(0, 310, QStringLiteral("基本給"), Money::yen(gross));
    p->setLine(1, 220, QString(), Money::yen(8420));
    p->setLine(2, 230, QString(), Money::yen(15200));
    p->setLine(3, 240, QString(), Money::yen(14850));
    p->setLine(4, 260, QString(), Money::yen(27450));
    p->setLine(5, 270, QString(), Money::yen(1500));
    p->setLine(6, 250, QString(), Money::yen(20000));
    choose(p->ComboBoxTenbikiAzukesaki[5], QStringLiteral("ゆうちょ銀行"));
    choose(p->ComboBoxTenbikiIkisaki, QStringLiteral("みずほ銀行"));
}
} // namespace

int main(int argc, char **argv)
{
    ScreenBook book(argc, argv);
    // The names inserted here must equal the texts fillSlip chooses.
    const auto accounts = [](Database &db) {
        db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES "
                               "(3010, '銀行口座', 1, 'みずほ銀行'), (3020, '銀行口座', 1, 'ゆうちょ銀行')"));
    };
    if (!book.start(accounts, QSize(1280, 860)))
        return 1;
    TDtmMobu &mobu = *book.mobu;
    TDtmZeiHoken &zei = *book.zei;
    TFormMobuly &form = *book.form;

    form.ButtonZeiHokenClick();
    auto *input = form.page<TZeiHokenInputPage>(MobuPage::ZeiHokenInput);
    // Saved slips answer their question without a box.
    book.quiet();
    for (int m = 1; m <= 11; ++m) {
        fillSlip(input, QDate(2026, m, 25), m == 6 ? 320000 : 300000);
        input->ButtonTenbikiOK->click();
    }
    book.quiet(false);
    // December is filled but not saved: the input picture shows a full form, while the lists hold
    // the eleven slips of January to November.
    fillSlip(input, QDate(2026, 12, 25), 300000);
    book.save(&form, QStringLiteral("tax-slip-input.png"));
    form.PageControlZeiHoken->setCurrentIndex(1);
    book.save(&form, QStringLiteral("tax-list.png"));
    form.PageControlZeiHoken->setCurrentIndex(2);
    book.save(&form, QStringLiteral("tax-check.png"));

    form.PageControlZeiHoken->setCurrentIndex(0);
    zei.TableShuunyuuZeikinItiran->last();
    {
        TFormZeiHokenDataCopy dlg(zei, &form);
        dlg.show();
        (void)QTest::qWaitForWindowExposed(&dlg);
        book.save(&dlg, QStringLiteral("slip-copy-dialog.png"));
    }

    form.ButtonGenkinClick();
    Cursor &c = *mobu.TableDataGenkin;
    c.append();
    c.setDate(QStringLiteral("Hizuke"), QDate(2026, 12, 1));
    c.setInt(QStringLiteral("HimokuCode"), 150);
    c.setString(QStringLiteral("Utiwake"), QStringLiteral("携帯電話"));
    c.setString(QStringLiteral("Bikou"), QStringLiteral("毎月の支払い"));
    c.setMoney(QStringLiteral("Sishutu"), Money::yen(6980));
    c.checkBrowseMode();
    {
        TFormDataCopy dlg(mobu, LedgerKind::Genkin, &form);
        DataCopy::copySelectedRow(mobu, LedgerKind::Genkin);
        dlg.SpinEditCopyKaiisuu->setValue(3);
        dlg.ButtonCopyClick();
        Cursor &w = *mobu.TableDataMemory;
        int week = 0;
        // The copied row and its three copies make four rows, dated 1, 8, 15 and 22 December.
        for (w.first(); !w.eof(); w.next(), ++week) {
            w.setDate(QStringLiteral("Hizuke"), QDate(2026, 12, 1).addDays(7 * week));
            w.post();
        }
        w.first();
        dlg.show();
        (void)QTest::qWaitForWindowExposed(&dlg);
        book.save(&dlg, QStringLiteral("ledger-copy-dialog.png"));
        // The button that writes the copies is not pressed, so they are still in the shared work
        // table and have to be emptied from it here.
        DataCopy::clearWork(mobu);
    }
    return 0;
}
