// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The withdrawal check: the check lists of card and loan withdrawals (TableSiharaiYoteiCheck,
// TableSiharaiYoteiLoanCheck), and booking or undoing a withdrawal when its tick changes.
//
// Booking stores the tick on the schedule row, marks its instalment, moves the amount from the
// registration's Zandaka to SiharaizumiGoukeiKingaku, and adds the expenditure row to NyuuryokuData;
// undoing reverses each step. Either is one transaction: on an error nothing of it is stored and
// the tick is back where it was.
//
// The ledger row a booking writes carries the schedule row's number in its Kubun field (a text no
// page fills or shows), so undoing deletes that row and never an entry typed by hand with the same
// date, account, category and amount. Rows booked before the mark existed are found as before: the
// first unmarked row with those four values.
#include "credit/SiharaiYoteiRules.h"

#include <QString>

class Cursor;
class TDtmMobu;

enum class HikiotosiKind { Credit = 1, Loan = 2 };

class HikiotosiCheckRules {
public:
    struct List {
        HikiotosiState state = HikiotosiState::All;
        bool kouzaShitei = true; // credit only: "口座名を指定する"
        int kouzaCode = 0;       // the card chosen in ComboBoxCreditCheck
    };

    // Installs the filters of both check lists and the LastCounter upkeep of TableDataCreditEdit
    // (once per module).
    static HikiotosiCheckRules &install(TDtmMobu &dm);
    explicit HikiotosiCheckRules(TDtmMobu &dm) : m_dm(dm) {}

    List &list(HikiotosiKind k) { return k == HikiotosiKind::Credit ? m_credit : m_loan; }
    Cursor &cursor(HikiotosiKind k) const;
    QString filterSql(HikiotosiKind k) const;

    // RadioCheckSumika: the list read again through its filter, standing on the first row not yet
    // withdrawn (or on the last row when every row is).
    void reopen(HikiotosiKind k);

    // Set while postHikiotosi posts: any other post of a check list (its navigator, a page switch)
    // drops a changed tick, which is stored only with its bookings.
    bool posting = false;

private:
    void updateFilter(HikiotosiKind k);
    TDtmMobu &m_dm;
    List m_credit, m_loan;
};

// The Kubun text of the ledger row booked for a schedule row.
QString hikiotosiMark(qint64 scheduleAutoCounter);

// The Tenmei of the booked ledger row: the shop or loan name, cut to the field's 20 characters.
QString hikiotosiTenmei(const QString &title);

enum class HikiotosiOutcome { Booked, Undone, Unchanged };

// BitBtnOKClick without the dialog. The kind's check list stands on the schedule row in edit with its
// new tick; the row is posted and the withdrawal booked or undone, in one transaction. Afterwards the
// lists and views that show the rows written are read again. Throws EngineError after rolling back.
HikiotosiOutcome postHikiotosi(TDtmMobu &dm, HikiotosiKind kind);
