// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the statement import (the preview of a bank statement with お支払金額/お預り金額 columns and of
// a card statement with its refused rows), the list of imports and the bank page after the import as PNG files
// (docs/screenshots), to look at them as a user would.
#include "ScreenBook.h"
#include "app/FormMobuly.h"
#include "data/DtmMobu.h"
#include "import/ImportDialog.h"
#include "ledger/LedgerPage.h"
#include <QTest>

namespace {
// Runs on the new book before the form is shown, as the callback given to book.start(). The
// accounts, shops and the 2026 fiscal year are what the two statements need for their rows to be
// recognised and accepted.
void sample(Database &db)
{
    db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (3010, '銀行口座', 1, 'みずほ銀行')"));
    db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei, Simebi, Siharaigetu, Siharaibi, "
                           "HikiotosiKouzaCode, KyuujituTaiouHouhou) VALUES (4010, 'クレジットカード', 0, 'Aカード', '15日', '翌月', '27日', 3010, '前営業日')"));
    db.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1) VALUES (110, 'マルエツ', 110), (120, 'デンキダイ', 190)"));
    // The column holds ten-thousandths of a yen, so 50000000 is 5000 yen. Date, amount and note
    // equal the first row of regional_bank.csv, so the preview has a row already in the book to
    // show beside new ones.
    db.exec(QStringLiteral("INSERT INTO NyuuryokuDataBank (Hizuke, HimokuCode, KouzaCode, Hikidasi, Bikou) VALUES ('2026-04-02', 290, 3010, 50000000, 'ｶｰﾄﾞ')"));
    db.exec(QStringLiteral("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) SELECT 2026, '2026-01-01', '2026-12-31' "
                           "WHERE NOT EXISTS (SELECT 1 FROM NendoList WHERE KaikeiNendo = 2026)"));
}
} // namespace

// The order matters: the bank page is opened first, the bank preview is drawn and then imported,
// and only after that are the ledger and the list of imports drawn, since both show the result of
// that import.
int main(int argc, char **argv)
{
    ScreenBook book(argc, argv);
    if (!book.start(sample))
        return 1;
    TDtmMobu &mobu = *book.mobu;
    TFormMobuly &form = *book.form;
    form.ButtonBankClick();
    const QString path = QFINDTESTDATA("fixtures/layouts/regional_bank.csv");
    const StatementSniff sniff = StatementReader::sniff(path);
    {
        ImportDialog dlg(mobu, 3010, path, sniff, StatementColumns::guessFile(mobu.dataFolder(), sniff, ImportTarget::Bank), &form);
        dlg.show();
        (void)QTest::qWaitForWindowExposed(&dlg);
        book.save(&dlg, QStringLiteral("import-preview.png"));
        // Clicked only after the preview has been saved; the pictures of the ledger and the import
        // list depend on the rows it writes.
        dlg.ButtonImportClick();
    }
    book.save(&form, QStringLiteral("import-bank-ledger.png"));
    {
        const QString card = QFINDTESTDATA("fixtures/card_utf8bom.csv");
        const StatementSniff s = StatementReader::sniff(card);
        // Guessed from the header alone, without the folder, so no remembered mapping can change
        // the picture. The card dialog is only drawn and never confirmed.
        ImportDialog dlg(mobu, 4010, card, s, ColumnGuess{StatementColumns::guess(s.header, ImportTarget::Card)}, &form);
        dlg.show();
        (void)QTest::qWaitForWindowExposed(&dlg);
        book.save(&dlg, QStringLiteral("import-card-preview.png"));
    }
    {
        ImportListDialog list(mobu, &form);
        list.show();
        (void)QTest::qWaitForWindowExposed(&list);
        book.save(&list, QStringLiteral("import-list.png"));
    }
    return 0;
}
