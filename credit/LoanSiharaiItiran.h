// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The work table LoanSiharaiItiran: the repayment plan shown under the loan
// and credit registration pages until it is saved.
#include "credit/Repayment.h"

#include <QList>

class Database;

// Empties the table and writes the plan's rows 1 to N, all in one transaction.
// Cursors open on the table must be refreshed by the caller afterwards.
void writeLoanSiharaiItiran(Database &db, const RepaymentPlan &plan);

// Empties the table (after a save, and when the credit or loan page is entered).
void clearLoanSiharaiItiran(Database &db);

// The rows in instalment order, as the save walks through them.
QList<LoanSiharaiRow> readLoanSiharaiItiran(Database &db);
