// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The closing month, the fiscal-year list, and the fiscal-year choice shared by the cash, bank,
// credit and loan pages.
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class TDtmMobu;
class QObject;

namespace Nendo {
// Leaving the closing-month editor: posts ShokiSettei and takes its month as CurSimegetu.
void saveSimegetu(TDtmMobu &dm);

// A NendoList year entered: first and last day from CurSimegetu (years of 2000 or less keep theirs).
void installNendoRules(TDtmMobu &dm);

// ---- The shared fiscal-year choice ----

// The page in front when the choice runs.
enum class Page { Genkin, Bank, Credit, Loan, Other };

struct Request {
    Page page = Page::Other;
    // The page's fiscal-year list and what it holds: nullopt when nothing is chosen. On credit tabs
    // without a fiscal-year list pass pageHasList = false (CurNendo is taken).
    bool pageHasList = true;
    std::optional<int> listYear;
    QDate today = QDate::currentDate();
};

struct Result {
    bool found = false; // the year asked for is in NendoList (otherwise the message was shown)
    int nendo = 0;      // CurNendo afterwards; 0 when NendoList is empty
    QDate kaisibi, shuuryoubi;
};

// The information box shown when the year asked for is not in NendoList.
QString notFoundMessage();

// Which year a page asks for (step 1 of the choice).
int requestedYear(const TDtmMobu &dm, const Request &request);

// Chooses the fiscal year: sets CurNendo, CurNendoKaisibi and CurNendoShuuryoubi from NendoList
// (or keeps the row chosen before, with the information message, when the year is not there),
// shows CurNendo in every registered fiscal-year list, re-filters TableDataGenkin, TableDataBank,
// TableDataCreditEdit, TableCreditMasterEdit and TableDataLoan in this order (each ends on its
// last row), and takes InputHizuke from the last row of the page's ledger. A cursor's filter takes
// the new days when it is reopened: a predicate reads them, an SQL filter sets them in beforeClose.
// Pending edits of those cursors are posted first; a refused post stops the choice unchanged.
Result chooseFiscalYear(TDtmMobu &dm, const Request &request);

// A page's fiscal-year list: shown CurNendo after every choice. Removed when owner is destroyed.
void addFiscalYearList(TDtmMobu &dm, QObject *owner, std::function<void(int nendo)> show);
// The lists added since the last choice (those of a page made after it) are shown the year that
// choice showed the others; nothing before the first choice.
void showChosenYearInNewLists(TDtmMobu &dm);

// The fiscal year whose first and last day are these (the year of rows filtered by them, which
// CurNendo need not be); nullopt when no fiscal year has them.
std::optional<int> yearOfDays(TDtmMobu &dm, const QDate &from, const QDate &to);
}
