// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the annual summary page of the real main window, the graph window and the budget page on a sample year and
// saves them as PNG files (docs/screenshots), to look at them as a user would.
#include "ScreenBook.h"
#include "app/FormMobuly.h"
#include "data/DtmMobu.h"
#include "summary/DtmShuukei.h"
#include "summary/NenkanShuukeiPage.h"
#include "summary/ShuukeiGraph.h"
#include "summary/ShuukeiGraphForm.h"
#include "summary/YosanJissekiTaihiPage.h"
#include "summary/YosanSakuseiPage.h"
#include <QComboBox>
#include <QTabWidget>
#include <QTest>

namespace {
QVariant yen(qint64 y) { return QVariant::fromValue(Money::yen(y)); }

// A household year 2026: salary and bonus, everyday spending in cash and from the bank, a card and
// a loan with their withdrawals still to come, and the deductions of the pay slips.
void sample(Database &db)
{
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES "
                           "(3010, '銀行口座', 1, 'みずほ銀行'), (4010, 'クレジットカード', 0, '楽天カード'), (5010, 'ローン', 0, '住宅ローン')"));
    db.exec(QStringLiteral("UPDATE ZandakaList SET KishuZandaka = :z WHERE KouzaCode = 1010"), {{"z", yen(42000)}});
    db.exec(QStringLiteral("INSERT INTO ZandakaList (KouzaCode, KaikeiNendo, KishuZandaka) VALUES (3010, 2026, :z)"), {{"z", yen(860000)}});
    auto cash = [&](int m, int d, int code, qint64 in, qint64 out) {
        db.exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, Shuunyuu, Sishutu, KouzaCode) VALUES (:d, :h, :i, :o, 1010)"),
                {{"d", QDate(2026, m, d)}, {"h", code}, {"i", in ? yen(in) : QVariant()}, {"o", out ? yen(out) : QVariant()}});
    };
    auto bank = [&](int m, int d, int code, qint64 in, qint64 out) {
        db.exec(QStringLiteral("INSERT INTO NyuuryokuDataBank (Hizuke, HimokuCode, Azukeire, Hikidasi, KouzaCode) VALUES (:d, :h, :i, :o, 3010)"),
                {{"d", QDate(2026, m, d)}, {"h", code}, {"i", in ? yen(in) : QVariant()}, {"o", out ? yen(out) : QVariant()}});
    };
    for (int m = 1; m <= 12; ++m) {
        const int season = (m * 37) % 11;
        bank(m, 25, 310, 312000 + (m == 4 ? 6000 : 0), 0);
        if (m == 6 || m == 12)
            bank(m, 10, 320, 420000, 0);
        bank(m, 27, 130, 0, 82000);
        bank(m, 5, 140, 0, 9800 + (m <= 2 || m >= 12 ? 6200 : 0) + (m >= 7 && m <= 8 ? 4100 : 0));
        bank(m, 12, 150, 0, 11400);
        bank(m, 20, 280, 0, 15600);
        for (int w = 0; w < 4; ++w) {
            cash(m, 2 + w * 7, 110, 0, 9200 + season * 310 + w * 450);
            cash(m, 4 + w * 7, 120, 0, 1900 + w * 120);
            cash(m, 5 + w * 7, 160, 0, 840);
        }
        cash(m, 14, 190, 0, m == 8 ? 168000 : 5200 + season * 200); // a summer trip: a month of deficit
        cash(m, 18, 210, 0, m == 12 ? 32000 : 4000);
        if (m % 3 == 0)
            cash(m, 21, 200, 0, 14800);
        if (m == 3)
            cash(m, 22, 170, 0, 7600);
        if (m == 5)
            cash(m, 23, 180, 0, 38000);
        if (m == 10) { // a returned purchase: more came back than was spent that month
            cash(m, 9, 200, 0, 3000);
            cash(m, 16, 200, 9800, 0);
        }
        if (m == 10)
            cash(m, 11, 330, 24000, 0);
        if (m >= 11)
            db.exec(QStringLiteral("INSERT INTO SiharaiYoteihyou (Hikiotosibi, KouzaCode, HimokuCode, Counter, Hikiotosigaku, HikiotosisakiCode, "
                                   "IsHikiotosizumi, Shubetu) VALUES (:d, 4010, 190, 1, :g, 3010, 0, '一'), (:d, 4010, 200, 2, :h, 3010, 0, 'ク'), "
                                   "(:l, 5010, 130, 3, :k, 3010, 0, 'ロ')"),
                    {{"d", QDate(2026, m, 27)}, {"g", yen(12800)}, {"h", yen(8400)}, {"l", QDate(2026, m, 26)}, {"k", yen(64000)}});
        for (auto [code, amount] : std::initializer_list<std::pair<int, int>>{{220, 8900}, {230, 14200}, {240, 15800}, {260, 28600}, {270, 1900}})
            db.exec(QStringLiteral("INSERT INTO NyuuryokuDataZeiHoken (Hizuke, HimokuCode, Sishutu) VALUES (:d, :h, :s)"),
                    {{"d", QDate(2026, m, 25)}, {"h", code}, {"s", yen(amount)}});
    }
    tx.commit();
}
} // namespace

int main(int argc, char **argv)
{
    ScreenBook book(argc, argv);
    if (!book.start(sample))
        return 1;
    TDtmShuukei &shuukei = *book.shuukei;
    TFormMobuly &form = *book.form;

    form.BtnNenkanShuukeiClick();
    book.save(&form, QStringLiteral("annual-summary-page.png"));

    auto *page = form.page<TNenkanShuukeiPage>(MobuPage::NenkanShuukei);
    if (!page)
        return 1;
    ShuukeiGraph::fill(shuukei, page->monthCaptions());
    TFormShuukeiGraph graph(shuukei, &form);
    graph.show();
    (void)QTest::qWaitForWindowExposed(&graph);
    book.save(&graph, QStringLiteral("summary-graph-select.png"));
    graph.PageControlGraph->setCurrentIndex(1);
    QTest::qWait(50);
    book.save(&graph, QStringLiteral("summary-graph.png"));
    graph.close();

    // The budget: months 2 to 11 budgeted from the month before and saved, June shown with its
    // fill and column totals before saving, then the comparison of the year.
    form.BtnYosanClick();
    form.PageControlYosan->setCurrentIndex(1);
    auto *sakusei = form.page<TYosanSakuseiPage>(MobuPage::YosanSakusei);
    if (!sakusei)
        return 1;
    for (int m = 1; m <= 10; ++m) {
        sakusei->ComboYosanNengetu->setCurrentIndex(m);
        sakusei->ComboYosanNengetuPropertiesCloseUp();
        sakusei->ButtonZengetuJissekiToYosanClick();
        sakusei->ButtonYosanTateCalcClick();
        sakusei->ButtonYosanKakuteiClick();
    }
    sakusei->ComboYosanNengetu->setCurrentIndex(5);
    sakusei->ComboYosanNengetuPropertiesCloseUp();
    sakusei->ButtonZengetuJissekiToYosanClick();
    sakusei->ButtonYosanTateCalcClick();
    book.save(&form, QStringLiteral("budget-sheet.png"));
    form.PageControlYosan->setCurrentIndex(0);
    book.save(&form, QStringLiteral("budget-comparison.png"));
    return 0;
}
