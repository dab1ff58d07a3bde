// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The summary data module: the annual summary, the budget and the graph work tables.
#include "NenkanShuukei.h"
#include "data/DtmMobu.h"
#include <functional>
#include <memory>

class TDtmShuukei {
public:
    explicit TDtmShuukei(TDtmMobu &mobu);
    ~TDtmShuukei();
    TDtmShuukei(const TDtmShuukei &) = delete;
    TDtmShuukei &operator=(const TDtmShuukei &) = delete;

    // Run at program start and whenever the settings page is left; safe to repeat.
    void start();
    TDtmMobu &mobu() { return m_mobu; }
    Database &database() { return m_mobu.DatabaseMobu; }

    // Cursors on NenkanShuukeihyou: the summary page, the budget sheet and the comparison.
    Cursor *TableNenkanShuukei;
    Cursor *TableNenkanYosanJisseki;
    Cursor *TableYosanJissekiTaihi;
    // Cursors on the MEMORY work tables; made by the first start().
    Cursor *TableYosanJissekiMemory = nullptr;
    Cursor *TableShuukeiGraphMemory = nullptr;

    // Captions of the month fields of ShuukeiGraph1, from the summary grid's headers.
    QStringList ShuukeiGraphCaptions;

    Query QueryNenkanShuukei, QueryNenkanBank, QueryNenkanKoujo, QueryNenkanSiharai, QuerySumKishuZandaka;

    // Text of the fiscal-year box that the record filters read; unset while the main window
    // does not exist, and then every row passes.
    std::function<QString()> ShuukeihyouNendoText;  // ComboShuukeihyouNendo, for TableNenkanShuukei
    std::function<QString()> YosanNendoTaihiText;   // ComboYosanNendoTaihi, for TableYosanJissekiTaihi;
                                                    // an empty box shows no row

    struct ShuukeiResult {
        bool done = false;     // false: the year is not a fiscal year (the message was shown)
        QStringList captions;  // month headers "4月実績" ...
        QStringList keys;      // month keys "200904" ...
    };
    // Recomputes and stores the annual summary of fiscal year nendo, as one transaction.
    // Engine errors are thrown (nothing of the run is kept then).
    ShuukeiResult NenkanShuukeiExec(int nendo);
    // The fiscal year named by a box text; text that is not a number counts as 1999.
    static int nendoFromText(const QString &text);

    // Reads the sums of one fiscal year whose first day is kaisibi (inside the caller's transaction).
    NenkanShuukei::Inputs readInputs(int nendo, const QDate &kaisibi);

    // After the summary rows were written: every cursor on them re-reads, so none posts stale
    // amounts back later and the budget comparison shows new budgets at once.
    void refreshSummaryCursors();

    static TableDef yosanJissekihyouDef();
    static TableDef shuukeiGraph1Def();
    int memoryTableCreations() const { return m_memoryCreations; }

private:
    void setupQueries();
    void installBackColor(Cursor *c);
    void writeRows(int nendo, const QStringList &keys, const QVector<NenkanShuukei::Row> &rows);

    TDtmMobu &m_mobu;
    std::vector<std::unique_ptr<Cursor>> m_cursors;
    int m_memoryCreations = 0;
};
