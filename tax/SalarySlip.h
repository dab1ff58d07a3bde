// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A salary slip without widgets: what the input sub-page holds, its checks and its saving.
#include "DtmZeiHoken.h"
#include "engine/Money.h"
#include <QDate>
#include <QString>
#include <array>

namespace ZeiHokenTexts {
inline const QString NoGrossHimoku = QStringLiteral("総収入の費目を指定してください。");
inline const QString AskSave = QStringLiteral("データを保存してよろしいですか？\r\nなお、金額が０円の費目は保存されません。");
inline const QString NoIkisaki = QStringLiteral("手取額の行き先を指定してください。");
inline const QString NoAzukesaki = QStringLiteral("財形貯蓄の預け先を選択してください。");
inline const QString AskCancel = QStringLiteral("入力済みのデータを\r\n取り消してよろしいですか？");
inline const QString NoIkisakiPrint = QStringLiteral("「行き先」が指定されていません。");
inline const QString NothingToCopy = QStringLiteral("コピーするデータがありません。");
// The question of a line's clear button.
QString askClearLine(int line);
// A withholding line with an amount but no category.
QString noLineHimoku(int line);
}

namespace ZeiHokenCodes {
constexpr int Zaikei = 250; // savings through the employer: the line also needs a deposit account
constexpr bool isGross(qint64 c) { return c >= 300 && c <= 399; }
constexpr bool isWithholding(qint64 c) { return (c >= 200 && c <= 299) || (c >= 400 && c <= 499); }
}

struct SlipLine {
    int himokuCode = 0; // 0: no category chosen
    QString utiwake;    // the sub-item chooser's text
    Money amount;
    int azukesaki = 0;  // deposit account of a savings line; 0: none chosen
    // The deposit chooser is enabled exactly while the line's category is 250.
    bool needsAzukesaki() const { return himokuCode == ZeiHokenCodes::Zaikei; }
};

struct SalarySlip {
    QDate hizuke;
    SlipLine gross;
    std::array<SlipLine, TDtmZeiHoken::LineCount> lines;
    int ikisaki = 0; // take-home destination; 0: none chosen

    // The gross income minus every withheld amount; may be negative.
    Money tedorigaku() const;
};

namespace SalarySlipRules {
// ButtonTenbikiOKClick: the checks in their order, each ending the save with its message (an amount
// beyond Money::MaxTypedYen is refused with the editors' message before the question), then the
// rows: the take-home ledger row, the withholding rows (and a bank deposit for each savings line) in
// line order, the gross row last, and the balances of the accounts written to recalculated as after
// a typed entry; all in one transaction. Afterwards the check list is reopened.
// Returns true when the slip was saved; engine errors are thrown with nothing written.
bool save(TDtmZeiHoken &zei, const SalarySlip &slip);
}
