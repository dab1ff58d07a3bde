// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the ledger pages of the real main window on a small sample book and saves them as PNG
// files (docs/screenshots), to look at them as a user would.
#include "ScreenBook.h"
#include "app/FormMobuly.h"
#include "data/DtmMobu.h"
#include "ledger/InputCurrencyDialog.h"
#include "ledger/LedgerPage.h"
#include "ledger/LedgerRules.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include <QScrollBar>
#include "summary/ZandakaListPage.h"
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// Builds a sample household book, enters rows through the real main window's data module and saves
// the window and two of its dialogs as pictures at several stages. sample() writes the accounts,
// categories, shops and opening balances with SQL, while typeRows() works on the live cursors, so
// that balances and counter-entries come from the ledger rules. main() is one sequence over a
// single book and window, and later pictures depend on what earlier steps left there.
void sample(Database &db)
{
    db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES "
                           "(2010, '電子マネー', 1, 'Suica'), (3010, '銀行口座', 1, 'みずほ銀行'), (3020, '銀行口座', 1, 'ゆうちょ銀行'), "
                           "(4010, 'クレジットカード', 0, '楽天カード')"));
    // A row under 510 can write its counter-entry on e-money 2010, and one under 530 on purse
    // 1010.
    db.exec(QStringLiteral("INSERT INTO HimokuList (HimokuCode, Himokumei, HimokuZokusei, TaiouKouzaCode) VALUES "
                           "(510, 'Suicaチャージ', '支出－', 2010), (530, '現金引出し', '支出－', 1010)"));
    db.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1, HimokuCode2) VALUES "
                           "(110, 'イオン', 110, 120), (120, 'セブンイレブン', 110, NULL), (130, 'マツモトキヨシ', 120, 170), (140, 'ユニクロ', 200, NULL)"));
    // An UPDATE changes nothing unless purse 1010 already has its balance row. Amounts are stored
    // in ten-thousandths of a yen, so 30000 * 10000 is 30,000 yen.
    db.exec(QStringLiteral("UPDATE ZandakaList SET KishuZandaka = 30000 * 10000 WHERE KouzaCode = 1010"));
    db.exec(QStringLiteral("INSERT INTO ZandakaList (KouzaCode, KaikeiNendo, KishuZandaka) VALUES (3010, 2026, 850000 * 10000)"));
}

// One row to type, with its date as yyyy-MM-dd. A null text leaves its column empty.
struct Row {
    const char *date;
    int himoku;
    const char *tenmei;
    const char *utiwake;
    // Whole yen, with 0 for an empty column. An int has room for 999,999,999 but not for
    // 99,999,999,999, which main() therefore sets on the cursor itself.
    int out, in;
};

// Types the rows into the account the ledger has chosen, as no account is set here. The amounts go
// in last because an amount's change posts the row, which needs its date and category by then.
void typeRows(Cursor &c, LedgerKind k, const QList<Row> &rows)
{
    const bool g = k == LedgerKind::Genkin;
    for (const Row &r : rows) {
        c.append();
        c.setDate(QStringLiteral("Hizuke"), QDate::fromString(QString::fromLatin1(r.date), QStringLiteral("yyyy-MM-dd")));
        c.setInt(QStringLiteral("HimokuCode"), r.himoku);
        // A shop name is written in the cash ledger only; one given for a bank row is ignored.
        if (g && r.tenmei)
            c.setString(QStringLiteral("Tenmei"), QString::fromUtf8(r.tenmei));
        if (r.utiwake)
            c.setString(QStringLiteral("Utiwake"), QString::fromUtf8(r.utiwake));
        if (r.out)
            c.setMoney(g ? QStringLiteral("Sishutu") : QStringLiteral("Hikidasi"), Money::yen(r.out));
        if (r.in)
            c.setMoney(g ? QStringLiteral("Shuunyuu") : QStringLiteral("Azukeire"), Money::yen(r.in));
        c.checkBrowseMode();
    }
}
} // namespace

int main(int argc, char **argv)
{
    ScreenBook book(argc, argv);
    if (!book.start(sample))
        return 1;
    TDtmMobu &mobu = *book.mobu;
    TFormMobuly &form = *book.form;

    // A few weeks of entries, typed through the ledgers so that their rules run.
    typeRows(*mobu.TableDataGenkin, LedgerKind::Genkin,
             {{"2026-12-01", 310, nullptr, "基本給", 0, 50000}, {"2026-12-01", 110, "イオン", "主食", 3280, 0},
              {"2026-12-02", 110, "セブンイレブン", "飲料・菓子", 540, 0}, {"2026-12-03", 510, nullptr, nullptr, 3000, 0},
              {"2026-12-05", 120, "マツモトキヨシ", "衛生用品", 1980, 0}, {"2026-12-07", 160, nullptr, "電車・バス", 420, 0},
              {"2026-12-08", 110, "イオン", "副食", 2750, 0}, {"2026-12-10", 190, nullptr, "書籍", 1650, 0},
              {"2026-12-12", 200, "ユニクロ", nullptr, 3990, 0}, {"2026-12-14", 110, nullptr, "外食", 1200, 0}});
    // The bank page has to be chosen before its rows are typed, since typeRows() relies on the
    // current account.
    form.ButtonBankClick();
    typeRows(*mobu.TableDataBank, LedgerKind::Bank,
             {{"2026-12-05", 140, nullptr, "電気", 8420, 0}, {"2026-12-10", 150, nullptr, "携帯電話", 6980, 0},
              {"2026-12-11", 530, nullptr, nullptr, 20000, 0}, {"2026-12-25", 310, nullptr, "基本給", 0, 285000},
              {"2026-12-27", 130, nullptr, "家賃", 78000, 0}});
    book.save(&form, QStringLiteral("bank-ledger.png"));
    form.ButtonGenkinClick();
    book.save(&form, QStringLiteral("cash-ledger.png"));

    // The largest amount a household may type, in its cell, the balance and the footer.
    typeRows(*mobu.TableDataGenkin, LedgerKind::Genkin, {{"2026-12-15", 200, nullptr, "リフォーム", 999999999, 0}});
    // The cursor still stands on the row just typed, so this raises its 999,999,999 yen to the
    // limit.
    mobu.TableDataGenkin->setMoney(QStringLiteral("Sishutu"), Money::yen(99'999'999'999));
    mobu.TableDataGenkin->checkBrowseMode();
    if (auto *genkin = form.page<GenkinPage>(MobuPage::Genkin)) // the amount columns in view
        genkin->Grid->view()->horizontalScrollBar()->setValue(genkin->Grid->view()->horizontalScrollBar()->maximum());
    book.save(&form, QStringLiteral("cash-ledger-large-amount.png"));

    // A row without category, as the user is told of it: the column by its caption, no table names.
    QTimer::singleShot(300, [&] {
        // A modal box holds up the code below until it is closed, so the timer is armed before the
        // post. This callback saves the box and closes it.
        if (QWidget *box = QApplication::activeModalWidget()) {
            book.save(box, QStringLiteral("plain-error-message.png"));
            box->close();
        }
    });
    {
        Cursor &g = *mobu.TableDataGenkin;
        g.append();
        g.setDate(QStringLiteral("Hizuke"), QDate(2026, 12, 15));
        try {
            g.post();
        } catch (...) {
            reportException(std::current_exception());
        }
        // Gives up the refused row, which would otherwise stay open for input.
        g.cancel();
    }

    // The dialog is filled by hand and shown without waiting for an answer, so the ledger gets no
    // row from it.
    TFormInputCurrency dlg(mobu, &form);
    InputCurrencyValues v;
    v.caption = v.labelQuery = QStringLiteral("支出額");
    v.labelQuery = QStringLiteral("支出額：");
    v.hizuke = QDate(2026, 12, 15);
    v.kouzamei = QStringLiteral("財布");
    v.himokuCode = 110;
    v.tenmei = QStringLiteral("イオン");
    v.kingaku = Money::yen(2480);
    dlg.setValues(v);
    dlg.show();
    (void)QTest::qWaitForWindowExposed(&dlg);
    book.save(&dlg, QStringLiteral("amount-dialog.png"));
    dlg.hide();

    form.BtnSetteiClick();
    form.PageControlSettei->setCurrentIndex(2);
    auto *zandaka = form.page<ZandakaListPage>(MobuPage::SetteiZandakaList);
    if (zandaka)
        zandaka->ButtonCalcZandakaClick();
    book.save(&form, QStringLiteral("balance-list.png"));

    // A deposit booked under the e-money card's charge, then given the purse's category: its
    // counter-entry moves from the card to the purse, with the balances. (The large amount goes first.)
    form.BtnInputSheetClick();
    form.ButtonGenkinClick();
    // Left in place, the expense of 15 December would weigh on the purse's balance of 18 December,
    // which the last picture shows.
    if (mobu.TableDataGenkin->locate(QStringLiteral("Utiwake"), QStringLiteral("リフォーム")))
        mobu.TableDataGenkin->deleteRecord();
    form.ButtonBankClick();
    // A deposit of 10,000 under 510 writes 10,000 going out of card 2010.
    typeRows(*mobu.TableDataBank, LedgerKind::Bank, {{"2026-12-18", 510, nullptr, nullptr, 0, 10000}});
    mobu.TableDataBank->locate(QStringLiteral("Hizuke"), QDate(2026, 12, 18));
    // Category 530 is tied to purse 1010, so the post takes the entry off the card and writes
    // 10,000 going out of the purse.
    mobu.TableDataBank->setInt(QStringLiteral("HimokuCode"), 530);
    mobu.TableDataBank->post();
    form.ButtonGenkinClick();
    if (auto *genkin = form.page<GenkinPage>(MobuPage::Genkin)) {
        genkin->Grid->view()->horizontalScrollBar()->setValue(0);
        genkin->Grid->view()->setFocus();
    }
    book.save(&form, QStringLiteral("firstweeks-counter-entry-follows.png"));
    return 0;
}
