// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small book for the tax tests: the creator's folder (fiscal year 2026 = calendar 2026, purse
// 1010, categories 220 所得税, 240 健康保険料, 250 財形貯蓄等, 310 給与, 320 賞与), bank accounts
// 3001 and 3010, a withholding category 410 in the second withholding block and fiscal year 2025;
// the main data module, the ledger rules and the tax data module started on it.
#include "TestSupport.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "ledger/LedgerRules.h"
#include "tax/DtmZeiHoken.h"
#include "tax/SalarySlip.h"
#include <QtTest>

using Lines = QList<QPair<int, qint64>>;
Q_DECLARE_METATYPE(Lines)

struct TaxBook {
    TempDataFolder folder;
    RecordingMessages msgs;
    TDtmMobu mobu{msgs};
    std::unique_ptr<TDtmZeiHoken> zei;
    LedgerRules *rules = nullptr;

    TaxBook()
    {
        {
            Database db;
            db.registerTables(Tables::all());
            db.open(folder.path());
            db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES "
                                   "(3001, '銀行口座', 1, '給与口座'), (3010, '銀行口座', 1, 'A銀行'), (2010, '電子マネー', 1, 'Suica')"));
            db.exec(QStringLiteral("INSERT INTO HimokuList (HimokuCode, Himokumei, HimokuZokusei) VALUES (410, '社内預金', '支出－')"));
            db.exec(QStringLiteral("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (2025, '2025-01-01', '2025-12-31')"));
            db.close();
        }
        if (mobu.start({QStringLiteral("Mobuly"), folder.path()}) != TDtmMobu::StartResult::Ok)
            qFatal("the data module did not start");
        rules = &LedgerRules::install(mobu);
        zei = std::make_unique<TDtmZeiHoken>(mobu);
        zei->start();
    }

    Database &db() { return mobu.DatabaseMobu; }

    // A slip dated d with gross income on 310 and the given withholding lines (code, yen; code 0 = empty line).
    static SalarySlip slip(const QDate &d, qint64 gross, const Lines &lines, int ikisaki = 1010)
    {
        SalarySlip s;
        s.hizuke = d;
        s.gross = {310, QStringLiteral("基本給"), Money::yen(gross), 0};
        for (int i = 0; i < lines.size(); ++i)
            s.lines[i] = {lines[i].first, QString(), Money::yen(lines[i].second), 0};
        s.ikisaki = ikisaki;
        return s;
    }

    // Rows of a table as "code amount" (tax rows by counter, ledger rows in insertion order).
    QStringList zeiRows()
    {
        const QueryResult r = db().select(QStringLiteral("SELECT HimokuCode, Sishutu FROM NyuuryokuDataZeiHoken.NyuuryokuDataZeiHoken ORDER BY Counter"));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << QStringLiteral("%1 %2").arg(r.toInt(i, "HimokuCode")).arg(r.toMoney(i, "Sishutu").toYen());
        return out;
    }
    QStringList cashRows()
    {
        const QueryResult r = db().select(QStringLiteral("SELECT KouzaCode, HimokuCode, Shuunyuu, Sishutu FROM NyuuryokuData.NyuuryokuData ORDER BY RecordID"));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << QStringLiteral("%1 %2 +%3 -%4").arg(r.toInt(i, "KouzaCode")).arg(r.toInt(i, "HimokuCode"))
                       .arg(r.toMoney(i, "Shuunyuu").toYen()).arg(r.toMoney(i, "Sishutu").toYen());
        return out;
    }
    QStringList bankRows()
    {
        const QueryResult r = db().select(QStringLiteral("SELECT KouzaCode, HimokuCode, Azukeire, Hikidasi FROM NyuuryokuDataBank.NyuuryokuDataBank ORDER BY RecordID"));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << QStringLiteral("%1 %2 +%3 -%4").arg(r.toInt(i, "KouzaCode")).arg(r.toInt(i, "HimokuCode"))
                       .arg(r.toMoney(i, "Azukeire").toYen()).arg(r.toMoney(i, "Hikidasi").toYen());
        return out;
    }
    // The list lines shown: "date gross withheld take-home" ("-" for an empty amount).
    QStringList listLines()
    {
        Cursor &c = *zei->TableShuunyuuZeikinItiran;
        QStringList out;
        auto yen = [&](int row, const char *f) {
            const QVariant v = c.rowValue(row, QString::fromLatin1(f));
            return v.isNull() ? QStringLiteral("-") : QString::number(Money::fromRaw(v.toLongLong()).toYen());
        };
        for (int i = 0; i < c.recordCount(); ++i)
            out << QStringLiteral("%1 %2 %3 %4").arg(c.rowValue(i, "Sikyuubi").toDate().toString("yyyy-MM-dd"), yen(i, "Sousikyuugaku"),
                                                   yen(i, "Hikiotosigaku"), yen(i, "Tedorigaku"));
        return out;
    }
};
