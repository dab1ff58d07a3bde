// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Editing registered purchases and loans on their edit views: what a posted change of a
// registration or of one instalment carries to the payment schedule, what deleting a registration
// removes, and the removal of a loan's instalments not yet withdrawn.
//
// Each carried change or deletion is one transaction over CreditMaster, CreditShousai and
// SiharaiYoteihyou: all of it is stored, or none of it and the error is shown.
//
// Balances: CreditMaster.Zandaka keeps standing for what is still open. A changed amount of an
// open instalment changes it by the difference; open instalments removed with their schedule rows
// take their amounts off it. Amounts typed into the registration row itself are stored as typed.
//
// Deleting a registration with withdrawn instalments removes what is still open (its instalments,
// their schedule rows and their amounts from Zandaka) and keeps the registration with the withdrawn
// ones, whose ledger rows stand; the warning then says exactly that, with the figures.
#include "engine/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

class Cursor;
class TDtmMobu;

namespace CreditEditTexts {
// Deleting a registration with withdrawn instalments: what was removed, what stays and what is
// still owed afterwards (the stored Zandaka, which the balance list sums).
QString partlyDeleted(bool loan, int kept, int removed, Money removedAmount, Money zandaka);
// A registration taken back whole (an import undone) while a withdrawal of it was booked.
inline const QString HikiotosizumiAri = QStringLiteral("引落し済みのデータがあるので\r\n削除できません。");
inline const QString AskDelAllNonHikiotosi = QStringLiteral("引き落とされていないすべてのデータを\r\n削除してよろしいですか？");
}

class CreditEditRules {
public:
    // Installs the rules on TableCreditMasterEdit, TableCreditShousaiEdit, TableLoanMasterEdit and
    // TableLoanShousaiEdit (once per module): the loan view's filter, the name lookups and CalcNenGetu
    // of the views, and the edit, post and delete events.
    static CreditEditRules &install(TDtmMobu &dm);

    // Called after a change was carried to the schedule (the schedule page shows "未引落しのみ").
    std::function<void()> scheduleChanged;
    // The hourglass while the instalments of a loan are removed.
    std::function<void(bool on)> busy;

    // "引き落とされていないデータを すべて削除する": asks first, then removes the open instalments of
    // the loan under TableLoanMasterEdit and their schedule rows; returns how many were removed
    // (0 also when the question was answered No or there is no loan).
    int delAllNonHikiotosiData();

    // Removes a registration with its instalments and schedule rows, as deleting it on the edit
    // page does, inside the caller's transaction; refuses (EngineError, nothing removed) when one
    // of its instalments was withdrawn already.
    void deleteRegistration(qint64 autoCounter);

    explicit CreditEditRules(TDtmMobu &dm) : m_dm(dm) {}

    // The values of a registration that its schedule rows repeat.
    struct Key {
        QVariant kouzaCode, riyouNengappi, himokuCode, autoCounter, hikiotosisaki, loanTitle;
        bool operator==(const Key &) const = default;
    };
    struct Remembered {
        Key master;
        QVariant hikiotosibi, kingaku;
        bool hikiotosizumi = false;
    };

private:
    enum class Kind { Credit, Loan };
    void installOn(Kind k);
    Cursor &masterOf(Kind k) const;
    Cursor &shousaiOf(Kind k) const;
    Key keyOf(const Cursor &master) const;
    void masterBeforePost(Kind k, Cursor &c);
    void shousaiBeforeEdit(Kind k, Cursor &c);
    void shousaiBeforePost(Kind k, Cursor &c);
    void masterBeforeDelete(Kind k, Cursor &c);
    struct Removal {
        int removed = 0, kept = 0; // open instalments removed, withdrawn ones kept
        Money removedAmount;       // what the removed ones would have withdrawn
    };
    Removal removeOpenInstalments(qint64 autoCounter, bool matchMasterKey);
    void afterScheduleChange();

    TDtmMobu &m_dm;
    Key m_masterKey[2];
    Remembered m_shousai[2];
    bool m_inPost = false;
};
