// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small book for the summary tests: a fresh data folder (fiscal year 2026 = calendar 2026, purse
// 1010), the main data module started and the summary module on it, with helpers to add entries and
// read the stored summary rows.
#include "TestSupport.h"
#include "data/DtmMobu.h"
#include "summary/DtmShuukei.h"
#include <QtTest>

using namespace NenkanShuukei;

// Builds a working set of data modules over a temporary folder and gives tests short calls to
// enter bookings and read back the stored annual summary. Entry helpers insert straight into the
// input tables through SQL, so nothing reaches NenkanShuukeihyou until run() is called. The
// readers then query that table for the year in nendo. The members depend on one another in
// declaration order: mobu takes msgs, shuukei takes mobu, and db refers into mobu.
struct Book {
    TempDataFolder folder;
    RecordingMessages msgs;
    TDtmMobu mobu{msgs};
    TDtmShuukei shuukei{mobu};
    Database &db = mobu.DatabaseMobu;
    int nendo = 2026;

    // full: the main data module's whole start; otherwise only its connection.
    explicit Book(bool full = true)
    {
        if (!full)
            db.open(folder.path());
        else if (mobu.start({QStringLiteral("Mobuly"), folder.path()}) != TDtmMobu::StartResult::Ok)
            qFatal("start failed");
        shuukei.start();
        // The lambda reads nendo at call time, so a test may change nendo later and reopen the
        // table. It captures this, so the Book has to stay where it was built.
        shuukei.ShuukeihyouNendoText = [this] { return QString::number(nendo); };
        shuukei.TableNenkanShuukei->open();
    }
    void addYear(int y, QDate from, QDate to)
    {
        db.exec("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (:y, :a, :b)", {{"y", y}, {"a", from}, {"b", to}});
    }
    void account(int code, const QString &kind)
    {
        db.exec("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (:c, :k, 1, :n)",
                {{"c", code}, {"k", kind}, {"n", QString("口座%1").arg(code)}});
    }
    void kishu(int kouza, int y, int yen)
    {
        // Deleting first makes a second call for the same account and year replace the opening
        // balance instead of adding another row.
        db.exec("DELETE FROM ZandakaList WHERE KouzaCode = :k AND KaikeiNendo = :y", {{"k", kouza}, {"y", y}});
        db.exec("INSERT INTO ZandakaList (KouzaCode, KaikeiNendo, KishuZandaka) VALUES (:k, :y, :z)",
                {{"k", kouza}, {"y", y}, {"z", QVariant::fromValue(Money::yen(yen))}});
    }
    void cash(QDate d, int code, int in, int out, int kouza = 1010)
    {
        // A zero amount is stored as NULL, so cash(d, 110, 0, 300) leaves Shuunyuu empty and sets
        // only Sishutu.
        db.exec("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, Shuunyuu, Sishutu, KouzaCode) VALUES (:d, :h, :i, :o, :k)",
                {{"d", d}, {"h", code}, {"i", in ? QVariant::fromValue(Money::yen(in)) : QVariant()},
                 {"o", out ? QVariant::fromValue(Money::yen(out)) : QVariant()}, {"k", kouza}});
    }
    void bank(QDate d, int code, int in, int out, int kouza = 3010)
    {
        db.exec("INSERT INTO NyuuryokuDataBank (Hizuke, HimokuCode, Azukeire, Hikidasi, KouzaCode) VALUES (:d, :h, :i, :o, :k)",
                {{"d", d}, {"h", code}, {"i", in ? QVariant::fromValue(Money::yen(in)) : QVariant()},
                 {"o", out ? QVariant::fromValue(Money::yen(out)) : QVariant()}, {"k", kouza}});
    }
    void schedule(QDate d, const QString &shubetu, int yen, bool done = false)
    {
        // Only "ロ" books on account 5010; any other shubetu goes to 4010. Category 110, counter 1
        // and paying account 3010 are fixed.
        db.exec("INSERT INTO SiharaiYoteihyou (Hikiotosibi, KouzaCode, HimokuCode, Counter, Hikiotosigaku, HikiotosisakiCode, "
                "IsHikiotosizumi, Shubetu) VALUES (:d, :k, 110, 1, :g, 3010, :z, :s)",
                {{"d", d}, {"k", shubetu == "ロ" ? 5010 : 4010}, {"g", QVariant::fromValue(Money::yen(yen))}, {"z", done}, {"s", shubetu}});
    }
    void zei(QDate d, int code, int yen)
    {
        // Unlike cash() and bank(), a yen of 0 is stored here as a real 0.
        db.exec("INSERT INTO NyuuryokuDataZeiHoken (Hizuke, HimokuCode, Sishutu) VALUES (:d, :h, :s)",
                {{"d", d}, {"h", code}, {"s", QVariant::fromValue(Money::yen(yen))}});
    }
    TDtmShuukei::ShuukeiResult run() { return shuukei.NenkanShuukeiExec(nendo); }

    // The stored row (block, code) of the year; -1 when missing.
    QueryResult row(int block, int code, int y = 0)
    {
        // A y of 0 means the current nendo. A missing row comes back as an empty result.
        return db.select("SELECT * FROM NenkanShuukeihyou WHERE Nendo = :y AND Block = :b AND HimokuCode = :c",
                         {{"y", y ? y : nendo}, {"b", block}, {"c", code}});
    }
    bool exists(int block, int code) { return !row(block, code).isEmpty(); }
    // Month m (1-12) in yen, or -999999 for an empty field.
    qint64 cell(int block, int code, int m)
    {
        const QueryResult r = row(block, code);
        // A missing row has its own value, -888888, to keep it apart from a row whose month is
        // NULL.
        if (r.isEmpty())
            return -888888;
        if (r.isNull(0, jissekiField(m)))
            return -999999;
        return r.toMoney(0, jissekiField(m)).toYen();
    }
    qint64 total(int block, int code)
    {
        const QueryResult r = row(block, code);
        // Here a missing row and an empty total both give -999999; use exists() to tell them
        // apart.
        return r.isEmpty() || r.isNull(0, "NenkanJissekiGoukei") ? -999999 : r.toMoney(0, "NenkanJissekiGoukei").toYen();
    }
    int rowCount() { return int(db.select("SELECT COUNT(*) FROM NenkanShuukeihyou WHERE Nendo = :y", {{"y", nendo}}).toInt(0, "COUNT(*)")); }
};
// Must stay equal to the literal that cell() and total() return for an empty field.
inline constexpr qint64 Empty = -999999;

// The position of the row (block, code) among a cursor's rows; -1 when it is not there.
inline int rowOf(const Cursor *c, int block, int code)
{
    // Reads by row index instead of locating, so the cursor's current record is not moved.
    for (int i = 0; i < c->recordCount(); ++i)
        if (c->rowValue(i, "Block").toInt() == block && c->rowValue(i, "HimokuCode").toInt() == code)
            return i;
    return -1;
}
