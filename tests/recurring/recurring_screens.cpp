// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the list of recurring entries, the offer of what is due and the forecast with a warning
// as PNG files (docs/screenshots), to look at them as a user would.
#include "RecurringBook.h"
#include "ScreenBook.h"
#include "app/FormMobuly.h"
#include "data/DtmMobu.h"
#include "engine/Database.h"
#include "recurring/DueEntriesDialog.h"
#include "recurring/ForecastPage.h"
#include "recurring/RecurringRules.h"
#include <QTabWidget>
#include <QTest>

namespace {
// Fills the book handed over by book.start(). Dates are counted from the current day, not fixed as
// in Rb::Today, so that the pictures have something due and payments still ahead on whatever day
// they are drawn.
void sample(Database &db)
{
    const QDate today = QDate::currentDate();
    // The opening balances below go to the newest fiscal year in the list, whichever that is on
    // the day of the run.
    const int nendo = db.select(QStringLiteral("SELECT MAX(KaikeiNendo) AS n FROM NendoList")).toInt(0, QStringLiteral("n"));
    db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (3010, '銀行口座', 1, 'みずほ'), "
                           "(3020, '銀行口座', 1, 'ゆうちょ'), (4010, 'クレジットカード', 0, '三井住友カード')"));
    db.exec(QStringLiteral("INSERT INTO ZandakaList (KouzaCode, KaikeiNendo, KishuZandaka) VALUES (3010, :n, :a), (3020, :n, :b)"),
            {{QStringLiteral("n"), nendo}, {QStringLiteral("a"), QVariant::fromValue(Money::yen(95000))}, {QStringLiteral("b"), QVariant::fromValue(Money::yen(310000))}});
    const QDate month = QDate(today.year(), today.month(), 1);
    // Three card payments out of account 3010, after 6, 36 and 66 days: 48,300, then 39,300, then
    // 30,300 yen.
    for (int m = 0; m < 3; ++m)
        db.exec(QStringLiteral("INSERT INTO SiharaiYoteihyou (Hikiotosibi, KouzaCode, HimokuCode, Counter, Hikiotosigaku, HikiotosisakiCode, IsHikiotosizumi) "
                               "VALUES (:d, 4010, 940, 1, :a, 3010, 0)"),
                {{QStringLiteral("d"), today.addDays(6 + 30 * m)}, {QStringLiteral("a"), QVariant::fromValue(Money::yen(48300 - 9000 * m))}});
    // Starting on the first of last month gives every monthly rule below an occurrence in that
    // month, so the offer is not empty even early in a month.
    const QDate start = month.addMonths(-1);
    RecurringRules::save(db, Rb::monthly(3010, 130, QStringLiteral("大家さん"), false, 82000, 27, QStringLiteral("次営業日"), start, QStringLiteral("家賃")));
    RecurringRules::save(db, Rb::monthly(3010, 140, QStringLiteral("東京電力"), false, std::nullopt, 10, QStringLiteral("当日"), start, QStringLiteral("電気")));
    RecurringRules::save(db, Rb::monthly(3010, 140, QStringLiteral("東京ガス"), false, std::nullopt, 12, QStringLiteral("当日"), start, QStringLiteral("ガス")));
    // Day 0 stands for the last day of the month, whatever its length.
    RecurringRules::save(db, Rb::monthly(3010, 150, QStringLiteral("ドコモ"), false, 6800, 0, QStringLiteral("前営業日"), start, QStringLiteral("携帯電話")));
    RecurringRules::save(db, Rb::monthly(3020, 310, QStringLiteral("会社"), true, 286000, 25, QStringLiteral("前営業日"), start, QStringLiteral("基本給")));
    RecurringRules::save(db, Rb::monthly(3020, 550, QStringLiteral("みずほへ"), false, 60000, 26, QStringLiteral("当日"), start, QString()));
    // monthly() has no arguments for a yearly rule, so the entry is turned into one (20 April)
    // before it is saved.
    RecurringEntry school = Rb::monthly(3010, 180, QStringLiteral("学校"), false, 120000, 20, QStringLiteral("次営業日"), start, QStringLiteral("授業料"));
    school.rule.yearly = true;
    school.rule.month = 4;
    RecurringRules::save(db, school);
    db.exec(QStringLiteral("INSERT INTO HimokuList (HimokuCode, Himokumei, HimokuZokusei, TaiouKouzaCode) VALUES (550, 'みずほへ', '支出－', 3010)"));
}
} // namespace

// Takes three pictures of one book in turn: the list, the offer, the forecast. Returns 1 when the
// book cannot be started.
int main(int argc, char **argv)
{
    ScreenBook book(argc, argv);
    book.quiet(); // the offer at the start would wait for an answer
    if (!book.start(sample))
        return 1;
    TFormMobuly &form = *book.form;
    form.BtnTeikiClick();
    book.save(&form, QStringLiteral("recurring-list.png"));
    {
        // The block destroys the dialog before the form is drawn again.
        DueEntriesDialog dlg(RecurringRules::due(book.mobu->DatabaseMobu, QDate::currentDate()), &form);
        // show() instead of exec(), which would wait for a user to close the dialog; the wait
        // below lets the window appear before it is saved.
        dlg.show();
        (void)QTest::qWaitForWindowExposed(&dlg);
        book.save(&dlg, QStringLiteral("recurring-due.png"));
    }
    form.PageControlTeiki->setCurrentIndex(1);
    book.save(&form, QStringLiteral("recurring-forecast.png"));
    return 0;
}
