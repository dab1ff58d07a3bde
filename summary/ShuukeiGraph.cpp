// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShuukeiGraph.h"
#include "DtmShuukei.h"

namespace ShuukeiGraph {

// Copies graph candidates from the annual summary cursor into the in-memory table ShuukeiGraph1
// and reads the ticked ones back as lines. fill() has to run first, since it also stores the month
// captions; afterwards showAll() and tickedLines() switch one shared cursor between all rows and
// the filtered ones. The rebuild is one transaction, and an error is thrown on to the caller once
// the controls are enabled again.
void fill(TDtmShuukei &shuukei, const QStringList &captions)
{
    shuukei.ShuukeiGraphCaptions = captions;
    Database &db = shuukei.database();
    Cursor *src = shuukei.TableNenkanShuukei;
    Cursor *dst = shuukei.TableShuukeiGraphMemory;
    dst->disableControls();
    try {
        // A pending edit belongs to the rows about to be deleted, so it is discarded, not posted.
        dst->cancel();
        dst->setFiltered(false);
        Transaction tx(db); // MEMORY only
        db.exec(QStringLiteral("DELETE FROM MEMORY.\"ShuukeiGraph1\""));
        QStringList cols{QStringLiteral("IsGraph"), QStringLiteral("HimokuCode"), QStringLiteral("Himokumei")}, marks{QStringLiteral(":g"), QStringLiteral(":c"), QStringLiteral(":n")};
        for (int m = 1; m <= 12; ++m) {
            cols << NenkanShuukei::jissekiField(m);
            marks << QStringLiteral(":m%1").arg(m);
        }
        const QString insert = QStringLiteral("INSERT INTO MEMORY.\"ShuukeiGraph1\" (%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        int c = 1;
        // A closed summary counts as zero rows: the work table is still emptied and stays empty.
        const int rows = src->isOpen() ? src->recordCount() : 0;
        for (int i = 0; i < rows; ++i) {
            const int block = src->rowValue(i, QStringLiteral("Block")).toInt();
            const int code = src->rowValue(i, QStringLiteral("HimokuCode")).toInt();
            const bool positive = src->rowValue(i, QStringLiteral("NenkanJissekiGoukei")).toLongLong() > 0;
            bool ticked = false;
            // Rows whose annual total is empty, zero or negative match no branch and are left out,
            // as are the carried balances and other codes not tested here.
            if (block == 1 && positive) {
                ticked = false;
            } else if (code >= 100 && code <= 299 && block == 2 && positive) {
                // c counts qualifying expenditure categories from 1. The tenth has c = 10 and is
                // ticked; the eleventh has c = 11 and is inserted unticked. Income rows and the
                // total do not advance it.
                ticked = c <= MaxLines;
                ++c;
            } else if (code == NenkanShuukei::CodeSishutuGoukei && positive) {
                ticked = false;
            } else {
                continue;
            }
            Params p{{QStringLiteral("g"), ticked}, {QStringLiteral("c"), code},
                     {QStringLiteral("n"), src->rowValue(i, QStringLiteral("Himokumei")).toString().left(20)}};
            for (int m = 1; m <= 12; ++m)
                p.insert(QStringLiteral("m%1").arg(m), QVariant::fromValue(Money::fromRaw(src->rowValue(i, NenkanShuukei::jissekiField(m)).toLongLong()))); // empty as 0
            db.exec(insert, p);
        }
        tx.commit();
        // Reopened after the commit so that the cursor reads the new rows.
        dst->close();
        dst->open();
    } catch (...) {
        dst->enableControls();
        throw;
    }
    dst->enableControls();
}

void showAll(TDtmShuukei &shuukei)
{
    Cursor *c = shuukei.TableShuukeiGraphMemory;
    c->setFiltered(false);
    c->refresh();
}

QVector<Line> tickedLines(TDtmShuukei &shuukei)
{
    Cursor *c = shuukei.TableShuukeiGraphMemory;
    // Has to come before the filter and the refresh, or a tick still being edited would be missing
    // from the result.
    c->checkBrowseMode();
    c->setFiltered(true);
    c->refresh();
    QVector<Line> out;
    // The user may have ticked more than ten rows, and the filter shows them all; the size test
    // stops at MaxLines, which is also the number of pens the chart has.
    for (int i = 0; i < c->recordCount() && out.size() < MaxLines; ++i) {
        Line l;
        l.code = c->rowValue(i, QStringLiteral("HimokuCode")).toInt();
        l.title = c->rowValue(i, QStringLiteral("Himokumei")).toString();
        for (int m = 0; m < 12; ++m)
            l.months[m] = Money::fromRaw(c->rowValue(i, NenkanShuukei::jissekiField(m + 1)).toLongLong());
        out.append(l);
    }
    return out;
}

} // namespace ShuukeiGraph
