// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small household book for the ledger tests: the creator's folder (purse 1010 "財布", fiscal year
// 2026 with closing month 12) plus e-money, borrowing, bank and card accounts and categories tied
// to them, the main data module started on it and the ledger rules installed.
#include "TestSupport.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "engine/Dates.h"
#include "ledger/LedgerRules.h"
#include "data/FiscalYear.h"
#include <QtTest>
#include <functional>
#include <memory>

namespace Fx {
// Categories tied to accounts.
constexpr int ChargeSuica = 510;   // 支出－, tied to e-money 2010
constexpr int Borrow = 520;        // 収入＋, tied to borrowing 6010
constexpr int ToPurse = 530;       // 支出－, tied to purse 1010
constexpr int ToBankB = 540;       // 支出－, tied to bank 3020
constexpr int ToBankA = 550;       // 支出－, tied to bank 3010
constexpr int Transfer = 560;      // attribute "振替" (neither income nor expenditure)
constexpr int Shokuhi = 110;       // 食費, expenditure, untied
constexpr int Kyuuyo = 310;        // 給与, income, untied

inline void seed(Database &db)
{
    db.exec(QStringLiteral(
        "INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES "
        "(2010, '電子マネー', 1, 'Suica'), (6010, '借入金', 0, '親から'), (3010, '銀行口座', 1, 'A銀行'), "
        "(3020, '銀行口座', 1, 'B銀行'), (4010, 'クレジットカード', 0, 'Aカード'), (5010, 'ローン', 0, '車ローン')"));
    db.exec(QStringLiteral(
        "INSERT INTO HimokuList (HimokuCode, Himokumei, HimokuZokusei, TaiouKouzaCode) VALUES "
        "(510, 'Suicaチャージ', '支出－', 2010), (520, '借入', '収入＋', 6010), (530, '現金引出し', '支出－', 1010), "
        "(540, 'B銀行へ', '支出－', 3020), (550, 'A銀行へ', '支出－', 3010), (560, '振替', '振替', NULL)"));
}

class Book {
public:
    explicit Book(const std::function<void(Database &)> &extra = {})
    {
        {
            Database db;
            db.registerTables(Tables::all());
            db.open(folder.path());
            seed(db);
            if (extra)
                extra(db);
            db.close();
        }
        dm = std::make_unique<TDtmMobu>(msgs);
        if (dm->start({QStringLiteral("Mobuly"), folder.path()}) != TDtmMobu::StartResult::Ok)
            qFatal("the data module did not start");
        rules = &LedgerRules::install(*dm);
        rules->setMainWindowExists(true);
        choose(1010, 2026);
    }

    Database &db() { return dm->DatabaseMobu; }
    Cursor &genkin() { return *dm->TableDataGenkin; }
    Cursor &bank() { return *dm->TableDataBank; }

    // What the account list and the fiscal-year choice do: set the values and re-filter.
    void choose(int kouza, int nendo, int simegetu = 12)
    {
        const auto d = FiscalYear::days(nendo, simegetu);
        dm->CurKouzaCode = kouza;
        dm->CurNendo = nendo;
        dm->CurNendoKaisibi = d->first;
        dm->CurNendoShuuryoubi = d->second;
        rules->refilter(LedgerKind::Genkin);
        rules->refilter(LedgerKind::Bank);
    }

    // A row typed into the grid: date, category, then an amount (whose change posts it). Both
    // amounts of one new row are set with the amount-change rule off, so that the row posts with both.
    void typeRow(LedgerKind k, const QDate &d, int himoku, qint64 minusYen, qint64 plusYen = 0, int kouza = 0)
    {
        Cursor &c = rules->cursor(k);
        const bool g = k == LedgerKind::Genkin;
        c.append();
        c.setDate(QStringLiteral("Hizuke"), d);
        c.setInt(QStringLiteral("HimokuCode"), himoku);
        if (kouza)
            c.setInt(QStringLiteral("KouzaCode"), kouza);
        {
            std::optional<LedgerRules::Suspend> both;
            if (minusYen && plusYen)
                both.emplace(*rules, k);
            if (minusYen)
                c.setMoney(g ? QStringLiteral("Sishutu") : QStringLiteral("Hikidasi"), Money::yen(minusYen));
            if (plusYen)
                c.setMoney(g ? QStringLiteral("Shuunyuu") : QStringLiteral("Azukeire"), Money::yen(plusYen));
        }
        c.checkBrowseMode();
    }

    // Direct rows, bypassing every rule.
    void insertCash(const QDate &d, int kouza, int himoku, qint64 outYen, qint64 inYen = 0)
    {
        db().exec(QStringLiteral("INSERT INTO NyuuryokuData.NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Sishutu, Shuunyuu) VALUES (:d, :h, :k, :o, :i)"),
                  {{"d", d}, {"h", himoku}, {"k", kouza}, {"o", outYen ? QVariant::fromValue(Money::yen(outYen)) : QVariant()},
                   {"i", inYen ? QVariant::fromValue(Money::yen(inYen)) : QVariant()}});
    }
    void insertBank(const QDate &d, int kouza, int himoku, qint64 outYen, qint64 inYen = 0)
    {
        db().exec(QStringLiteral("INSERT INTO NyuuryokuDataBank (Hizuke, HimokuCode, KouzaCode, Hikidasi, Azukeire) VALUES (:d, :h, :k, :o, :i)"),
                  {{"d", d}, {"h", himoku}, {"k", kouza}, {"o", outYen ? QVariant::fromValue(Money::yen(outYen)) : QVariant()},
                   {"i", inYen ? QVariant::fromValue(Money::yen(inYen)) : QVariant()}});
    }
    void setOpening(int kouza, int nendo, qint64 yen)
    {
        db().exec(QStringLiteral("DELETE FROM ZandakaList WHERE KouzaCode = :k AND KaikeiNendo = :n"), {{"k", kouza}, {"n", nendo}});
        db().exec(QStringLiteral("INSERT INTO ZandakaList (KouzaCode, KaikeiNendo, KishuZandaka) VALUES (:k, :n, :z)"),
                  {{"k", kouza}, {"n", nendo}, {"z", QVariant::fromValue(Money::yen(yen))}});
    }

    // Stored balances of one account's rows in ledger order, in yen ("-" for empty).
    QStringList balances(LedgerKind k, int kouza)
    {
        const QString t = k == LedgerKind::Genkin ? QStringLiteral("NyuuryokuData") : QStringLiteral("NyuuryokuDataBank");
        const QueryResult r = db().select(QStringLiteral("SELECT Zandaka FROM %1.%1 WHERE KouzaCode = :k ORDER BY Hizuke, RecordID").arg(t), {{"k", kouza}});
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << (r.isNull(i, QStringLiteral("Zandaka")) ? QStringLiteral("-") : QString::number(r.toMoney(i, QStringLiteral("Zandaka")).toYen()));
        return out;
    }
    // Rows of other accounts than the given one: "account:+in/-out" in insertion order.
    QStringList rowsOf(LedgerKind k, int kouza)
    {
        const bool g = k == LedgerKind::Genkin;
        const QString t = g ? QStringLiteral("NyuuryokuData") : QStringLiteral("NyuuryokuDataBank");
        const QString plus = g ? QStringLiteral("Shuunyuu") : QStringLiteral("Azukeire");
        const QString minus = g ? QStringLiteral("Sishutu") : QStringLiteral("Hikidasi");
        const QueryResult r = db().select(QStringLiteral("SELECT * FROM %1.%1 WHERE KouzaCode = :k ORDER BY RecordID").arg(t), {{"k", kouza}});
        QStringList out;
        for (int i = 0; i < r.size(); ++i) {
            QString s = QStringLiteral("%1 %2").arg(r.toString(i, QStringLiteral("Hizuke"))).arg(r.toInt(i, QStringLiteral("HimokuCode")));
            if (!r.isNull(i, plus))
                s += QStringLiteral(" +%1").arg(r.toMoney(i, plus).toYen());
            if (!r.isNull(i, minus))
                s += QStringLiteral(" -%1").arg(r.toMoney(i, minus).toYen());
            out << s;
        }
        return out;
    }
    int count(const QString &table) { return int(db().select(QStringLiteral("SELECT COUNT(*) AS n FROM %1.%1").arg(table)).toInt(0, QStringLiteral("n"))); }

    TempDataFolder folder;
    RecordingMessages msgs;
    std::unique_ptr<TDtmMobu> dm;
    LedgerRules *rules = nullptr;
};
} // namespace Fx
