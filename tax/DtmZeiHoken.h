// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tax data module: the pick lists of the salary slip, the rows of NyuuryokuDataZeiHoken, and the
// yearly tax and insurance list built in the MEMORY work table ShuunyuuZeikinItiran.
#include "data/DtmMobu.h"
#include <array>
#include <memory>
#include <vector>

class TDtmZeiHoken {
public:
    static constexpr int LineCount = 10; // withholding lines of a slip

    explicit TDtmZeiHoken(TDtmMobu &mobu);
    ~TDtmZeiHoken();
    TDtmZeiHoken(const TDtmZeiHoken &) = delete;
    TDtmZeiHoken &operator=(const TDtmZeiHoken &) = delete;

    // DataModuleCreate: run at program start and whenever the settings page is left; safe to repeat.
    void start();
    TDtmMobu &mobu() { return m_mobu; }
    Database &database() { return m_mobu.DatabaseMobu; }

    // Pick lists of the slip: gross-income categories 300-399 and their sub-items; per withholding
    // line (index 0 = line 1) categories 200-299 or 400-499 and the sub-items of that line's category.
    Cursor *TableHimokuTenbikiIn, *TableUtiwakeTenbikiIn;
    std::array<Cursor *, LineCount> TableHimokuTenbikiOut, TableUtiwakeTenbikiOut;
    Cursor *TableKouzaListBank;  // 3000-3999: deposit accounts
    Cursor *TableKouzaListSisan; // 1000-1999 and 3000-3999: take-home destinations
    Cursor *TableDataZeiHoken;   // every row; used to append

    // The list: the work table (period filter), the rows shown for checking (categories 200-399 and,
    // while NendoChecked, the period), and two cursors kept with them but shown nowhere.
    Cursor *TableShuunyuuZeikinItiran = nullptr;
    Cursor *TableDataZeiHokenItiran, *TableZeiHokenIn, *TableDataGenkinZeiItiran;

    Query QueryMakeTable, QueryShuunyuuZeikin, QueryLastZeihokenItiran;

    // The list period: first and last day of the fiscal year chosen on the list sub-pages; invalid
    // until a year has been chosen once (and then the list shows nothing).
    QDate NendoKaisibi, NendoShuuryoubi;
    // CheckBoxZeiHokeniNendo: the check rows are limited to the period only while it is checked.
    bool NendoChecked = true;
    // Until the main window exists every row passes the list filters.
    void setMainWindowExists(bool on) { m_mainWindow = on; }

    // CreateShuunyuuZeikinItiranData: rebuilds the work table from every date of the tax table.
    void CreateShuunyuuZeikinItiranData();
    // Steps 2-3 of the period choice: the year's days become the period when the year is in NendoList
    // (returns false and keeps the period otherwise); the four list cursors are reopened either way.
    bool choosePeriod(int nendo);
    void reopenLists();

    // QueryLastZeihokenItiran: the rows of one pay date in counter order.
    const QueryResult &rowsOfPayDate(const QDate &payDate);

    // Cursors whose pending edits a page switch posts, and that a password change closes.
    std::vector<Cursor *> cursors() const;
    void openAll();
    void closeAll();

    static TableDef shuunyuuZeikinItiranDef();
    int memoryTableCreations() const { return m_memoryCreations; }

private:
    Cursor *make(const QString &table);
    bool inPeriod(const QDate &d) const;

    TDtmMobu &m_mobu;
    std::vector<std::unique_ptr<Cursor>> m_cursors;
    bool m_mainWindow = false;
    int m_memoryCreations = 0;
};
