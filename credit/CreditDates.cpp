// SPDX-License-Identifier: GPL-3.0-or-later
#include "credit/CreditDates.h"

#include "credit/Repayment.h"

namespace {

int monthsAfterClosing(const QString &siharaigetu)
{
    if (siharaigetu == kTougetu) return 0;
    if (siharaigetu == kYokugetu) return 1;
    if (siharaigetu == kYokuyokugetu) return 2;
    return -1;
}

} // namespace

std::optional<CreditWithdrawals> creditWithdrawals(const QDate &riyoubi, Money k,
                                                   const QString &siharaiHouhou,
                                                   const CreditCardSettings &card)
{
    const int shift = monthsAfterClosing(card.Siharaigetu);
    if (!riyoubi.isValid() || !isDayName(card.Simebi) || !isDayName(card.Siharaibi) || shift < 0)
        return std::nullopt;

    // A purchase after the closing day falls into the next billing month;
    // one on the closing day itself still belongs to this one.
    int carry = 0;
    if (card.Simebi != kGetumatu) {
        const QDate closing(riyoubi.year(), riyoubi.month(),
                            dayOfDayName(card.Simebi, riyoubi.year(), riyoubi.month()));
        if (closing < riyoubi)
            carry = 1;
    }

    int y = riyoubi.year();
    int m = riyoubi.month() + carry + shift;
    if (m > 12) {
        m -= 12;
        ++y;
    }

    CreditWithdrawals w;
    if (siharaiHouhou == kBonusIkkatuBarai) {
        // The bonus is paid in August for purchases up to July, else in January.
        if (riyoubi.month() <= 7) {
            y = riyoubi.year();
            m = 8;
        } else {
            y = riyoubi.year() + 1;
            m = 1;
        }
        w.Shubetu = QStringLiteral("ボ");
    } else if (siharaiHouhou == kNikaiBarai) {
        w.BunkatuKaisuu = 2;
        w.Shubetu = QStringLiteral("２");
    } else {
        w.Shubetu = QStringLiteral("一");
    }

    const QDate w1(y, m, dayOfDayName(card.Siharaibi, y, m));
    w.W1 = kyuujituShift(w1, card.KyuujituTaiouHouhou);
    if (w.BunkatuKaisuu == 2) {
        // One month after the unshifted first date, clamped to a shorter month.
        w.W2 = kyuujituShift(w1.addMonths(1), card.KyuujituTaiouHouhou);
        const int64_t halfUnit = 2 * Money::Scale;
        int64_t up = k.raw() / halfUnit;
        int64_t down = up;
        if (k.raw() % halfUnit != 0) {
            if (k.raw() > 0) ++up;
            else --down;
        }
        w.first = Money::yen(up);
        w.second = Money::yen(down);
    } else {
        w.first = k;
    }
    return w;
}
