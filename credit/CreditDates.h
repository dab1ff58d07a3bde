// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Withdrawal dates and amounts of a card purchase paid at once, in two
// payments or with the next bonus, from the card's closing and payment days.
#include "engine/Money.h"

#include <QDate>
#include <QString>
#include <optional>

inline const QString kIkkatuBarai = QStringLiteral("一括払い");
inline const QString kNikaiBarai = QStringLiteral("二回払い");
inline const QString kBonusIkkatuBarai = QStringLiteral("ボーナス一括払い");

inline const QString kTougetu = QStringLiteral("当月");
inline const QString kYokugetu = QStringLiteral("翌月");
inline const QString kYokuyokugetu = QStringLiteral("翌々月");

// The card's settings from its KouzaList row.
struct CreditCardSettings {
    QString Simebi;               // closing day name
    QString Siharaigetu;          // "当月", "翌月" or "翌々月"
    QString Siharaibi;            // payment day name
    QString KyuujituTaiouHouhou;  // holiday rule
};

struct CreditWithdrawals {
    int BunkatuKaisuu = 1;  // 2 for "二回払い", else 1
    QString Shubetu;        // schedule row kind: "一", "ボ" or "２"
    QDate W1;               // first withdrawal, weekend-shifted
    QDate W2;               // second withdrawal ("二回払い" only), else null
    Money first;            // K, or ⌈K ÷ 2⌉ for "二回払い"
    Money second;           // ⌊K ÷ 2⌋ for "二回払い" (= K − first for whole yen), else 0
};

// Withdrawals of a purchase of amount k (whole yen) on `riyoubi` paid by
// `siharaiHouhou` ("一括払い", "二回払い" or "ボーナス一括払い"; any other
// text counts as "一括払い"). Empty when the card's closing day, payment
// month or payment day is not one of its vocabulary.
std::optional<CreditWithdrawals> creditWithdrawals(const QDate &riyoubi, Money k,
                                                   const QString &siharaiHouhou,
                                                   const CreditCardSettings &card);
