// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the payment schedule page, the card check list with its confirmation dialog, the loan check
// list and the list of booked card withdrawals of the real main window into PNG files
// (docs/screenshots).
#include "ScreenBook.h"
#include "app/FormMobuly.h"
#include "credit/CreditRegistration.h"
#include "credit/HikiotosiCheckForm.h"
#include "credit/HikiotosiCheckPage.h"
#include "credit/SiharaiYoteihyouPage.h"
#include "data/DtmMobu.h"
#include "widgets/CursorGrid.h"
#include <QPainter>
#include <QTabWidget>
#include <QTest>

namespace {
// Seeds a bank, a card and a housing loan, registers card purchases, books some withdrawals of
// both kinds and saves pictures of the pages that list them. sample writes the loan and its
// instalments with plain inserts, while main registers purchases through saveCredit2Kaimade and
// books through bookRow. Booking comes before the pictures, because the lists are meant to show
// booked and open rows together. The card dialog is grabbed separately and painted onto a grab of
// the window.
void sample(Database &db)
{
    db.exec(QStringLiteral(
        "INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei, Simebi, Siharaigetu, Siharaibi, HikiotosiKouzaCode, "
        "KyuujituTaiouHouhou) VALUES "
        "(3010, '銀行口座', 1, 'みずほ銀行', NULL, NULL, NULL, NULL, NULL), "
        "(4010, 'クレジットカード', 0, '楽天カード', '月末', '翌月', '27日', 3010, '次営業日'), "
        "(5010, 'ローン', 0, '住宅ローン', NULL, NULL, NULL, NULL, NULL)"));
    // The instalments below refer to this registration as 1, so it has to be the first row the
    // table ever gets.
    db.exec(QStringLiteral("INSERT INTO CreditMaster (KouzaCode, RiyouNengappi, HimokuCode, CreditKingaku, TotalSiharaigaku, Zandaka, "
                           "SiharaizumiGoukeiKingaku, BunkatuKaisuu, HikiotosisakiKouzaCode, LoanTitle) "
                           "VALUES (5010, '2026-03-20', 950, 0, 0, 8520000000, 0, 420, 3010, '自宅マンション')"));
    // Nine months, April to December; m - 3 numbers them 1 to 9. Each month goes into both tables
    // with the same date and amount, 850000000 being 85,000 yen in ten-thousandths.
    for (int m = 4; m <= 12; ++m)
        for (const char *table : {"CreditShousai", "SiharaiYoteihyou"}) {
            // Padded to two digits, so 4 gives 2026-04-27, the ISO form in which dates are stored
            // and sorted as text.
            const QString d = QStringLiteral("2026-%1-27").arg(m, 2, 10, QLatin1Char('0'));
            if (QLatin1String(table) == QLatin1String("CreditShousai"))
                db.exec(QStringLiteral("INSERT INTO CreditShousai (CreditMasterCounter, BunkatuBaraiNankaime, Hikiotosibi, HikiotosiKingaku, "
                                       "Hikiotosizumika, KariireZangaku) VALUES (1, :n, :d, 850000000, 0, 0)"),
                        {{QStringLiteral("n"), m - 3}, {QStringLiteral("d"), d}});
            else
                db.exec(QStringLiteral("INSERT INTO SiharaiYoteihyou (Hikiotosibi, KouzaCode, HimokuCode, Counter, Hikiotosigaku, "
                                       "HikiotosisakiCode, Hizuke, IsHikiotosizumi, Shubetu, LoanTitle) "
                                       "VALUES (:d, 5010, 950, 1, 850000000, 3010, '2026-03-20', 0, 'ロ', '自宅マンション')"),
                        {{QStringLiteral("d"), d}});
        }
}

// Ticks the current row of a check list and books it as the dialog's OK does.
void bookRow(TDtmMobu &mobu, HikiotosiKind kind, int row)
{
    // Rows count from 0. The tick has to be on the cursor's row before postHikiotosi runs, as that
    // call is given only the kind and no row.
    Cursor &c = HikiotosiCheckRules::install(mobu).cursor(kind);
    c.moveTo(row);
    c.setBool(QStringLiteral("IsHikiotosizumi"), true);
    postHikiotosi(mobu, kind);
}
} // namespace

int main(int argc, char **argv)
{
    ScreenBook book(argc, argv);
    if (!book.start(sample))
        return 1;
    TDtmMobu &mobu = *book.mobu;
    TFormMobuly &form = *book.form;
    book.quiet();

    struct Buy {
        const char *date;
        int himoku;
        const char *shop;
        int yen;
        const char *houhou;
    };
    const QList<Buy> buys{{"2026-06-03", 110, "イオン", 6480, "一括払い"},
                          {"2026-06-12", 190, "ヨドバシカメラ", 39800, "二回払い"},
                          {"2026-07-28", 200, "ユニクロ", 12900, "一括払い"},
                          {"2026-08-05", 110, "イオン", 4310, "一括払い"},
                          {"2026-09-14", 190, "ビックカメラ有楽町店", 128000, "二回払い"},
                          {"2026-10-01", 150, "ドコモショップ", 9800, "一括払い"}};
    // The two purchases in two payments give two withdrawals each, so the six purchases make
    // eight; 39,800 yen becomes twice 19,900.
    for (const Buy &b : buys) {
        CreditPurchase p;
        p.kouzaCode = 4010;
        p.riyoubi = QDate::fromString(QString::fromLatin1(b.date), Qt::ISODate);
        p.himokuCode = b.himoku;
        p.tenmei = QString::fromUtf8(b.shop);
        p.kingaku = Money::yen(b.yen);
        p.siharaiHouhou = QString::fromUtf8(b.houhou);
        saveCredit2Kaimade(mobu, p);
    }

    // Three card withdrawals and five loan instalments checked off.
    form.ButtonCreditClick();
    form.PageControlCredit->setCurrentIndex(2);
    for (int i = 0; i < 3; ++i)
        bookRow(mobu, HikiotosiKind::Credit, i);
    form.ButtonLoanClick();
    form.PageControlLoan->setCurrentIndex(1);
    for (int i = 0; i < 5; ++i)
        bookRow(mobu, HikiotosiKind::Loan, i);
    auto *loanCheck = form.page<HikiotosiCheckPage>(MobuPage::LoanCheck);
    // The tab was opened before the five bookings, so it is entered again to draw them.
    loanCheck->tabEntered();
    book.save(&form, QStringLiteral("loan-check-list.png"));

    form.BtnSiharaiYoteiClick();
    auto *yotei = form.page<SiharaiYoteihyouPage>(MobuPage::SiharaiYotei);
    yotei->RadioButtonSiharaiAll->setChecked(true);
    // setChecked emits no clicked signal, so the change handler is called directly.
    yotei->NendoSiharaizumiChange();
    book.save(&form, QStringLiteral("payment-schedule.png"));

    // The card check list with the dialog asked for its next withdrawal, drawn over it.
    form.BtnInputSheetClick();
    form.ButtonCreditClick();
    form.PageControlCredit->setCurrentIndex(2);
    auto *check = form.page<HikiotosiCheckPage>(MobuPage::CreditCheck);
    Cursor &c = *check->Grid->cursor();
    // The dialog reads the tick before the page's own (queued) dialog would put it back.
    c.setBool(QStringLiteral("IsHikiotosizumi"), true);
    TFormHikiotosiCheck dlg(mobu, HikiotosiKind::Credit, &form);
    // Grabbed before the wait below runs the event loop, so the page is drawn with its tick still
    // set and without the queued dialog.
    QPixmap page = form.grab();
    dlg.show();
    (void)QTest::qWaitForWindowExposed(&dlg);
    QCoreApplication::processEvents();
    const QPixmap d = dlg.grab();
    book.save(&dlg, QStringLiteral("withdrawal-check-dialog.png"));
    {
        // A drawn title bar stands in for the window manager's, which a grab leaves out.
        QPainter p(&page);
        // The painter lives only inside these braces, so painting on the pixmap has ended before
        // it is saved.
        const int bar = 24;
        // Centres the dialog alone; the title bar is added above it. In a page 1000 wide, a dialog
        // 400 wide starts at 300.
        const QPoint at((page.width() - d.width()) / 2, (page.height() - d.height()) / 2);
        const QRect title(at.x(), at.y() - bar, d.width(), bar);
        // Covers title bar and dialog plus one pixel on each side. Painted first, it remains
        // visible only as a thin frame around what is drawn over it.
        p.fillRect(QRect(title.topLeft(), QSize(d.width(), d.height() + bar)).adjusted(-1, -1, 1, 1), Qt::darkGray);
        p.fillRect(title, QColor(0xDD, 0xE6, 0xF2));
        p.setFont(dlg.font());
        p.drawText(title.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, dlg.windowTitle());
        p.drawPixmap(at, d);
    }
    book.save(page, QStringLiteral("credit-check-list-dialog.png"));
    // Leaves the dialog without booking the ticked row, before the list of booked withdrawals is
    // drawn.
    dlg.BitBtnCancelClick();

    form.PageControlCredit->setCurrentIndex(3);
    book.save(&form, QStringLiteral("credit-withdrawn-list.png"));
    return 0;
}
