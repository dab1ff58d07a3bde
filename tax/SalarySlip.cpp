// SPDX-License-Identifier: GPL-3.0-or-later
#include "SalarySlip.h"
#include "ledger/LedgerRules.h"
#include <QSet>

QString ZeiHokenTexts::askClearLine(int line)
{
    return QString::number(line) + QStringLiteral(" 行目のデータを取り消して\r\nよろしいですか？");
}

QString ZeiHokenTexts::noLineHimoku(int line)
{
    return QString::number(line) + QStringLiteral(" 行目の費目を指定してください。\r\n金額のある行には費目が必要です。");
}

Money SalarySlip::tedorigaku() const
{
    Money t = gross.amount;
    for (const SlipLine &l : lines)
        t -= l.amount;
    return t;
}

namespace {
// Appends one row and posts it; a row left half-made is dropped so the cursor is usable again.
template <typename Fill> void appendRow(Cursor &c, Fill &&fill)
{
    c.append();
    try {
        fill(c);
        c.post();
    } catch (...) {
        if (c.isEditing())
            c.cancel();
        throw;
    }
}

void setUtiwake(Cursor &c, const QString &utiwake)
{
    if (!utiwake.isEmpty())
        c.setString(QStringLiteral("Utiwake"), utiwake);
}
} // namespace

bool SalarySlipRules::save(TDtmZeiHoken &zei, const SalarySlip &slip)
{
    TDtmMobu &dm = zei.mobu();
    UserMessages &msg = dm.messages();
    const Money tedori = slip.tedorigaku();

    if (slip.gross.himokuCode == 0) {
        msg.information(ZeiHokenTexts::NoGrossHimoku);
        return false;
    }
    // The editors stop there; whatever fills the slip, nothing beyond it is written.
    bool typable = slip.gross.amount.isTypable();
    for (const SlipLine &l : slip.lines)
        typable = typable && l.amount.isTypable();
    if (!typable) {
        msg.warning(Money::typedLimitText());
        return false;
    }
    if (!msg.confirm(ZeiHokenTexts::AskSave))
        return false;
    if (!tedori.isZero() && slip.ikisaki == 0) {
        msg.information(ZeiHokenTexts::NoIkisaki);
        return false;
    }
    for (const SlipLine &l : slip.lines)
        if (l.needsAzukesaki() && l.azukesaki == 0) {
            msg.information(ZeiHokenTexts::NoAzukesaki);
            return false;
        }
    // An amount without a category would be stored under no category at all.
    for (int n = 0; n < int(slip.lines.size()); ++n)
        if (slip.lines[n].himokuCode == 0 && !slip.lines[n].amount.isZero()) {
            msg.information(ZeiHokenTexts::noLineHimoku(n + 1));
            return false;
        }
    if (slip.ikisaki == 0) {
        msg.information(ZeiHokenTexts::NoIkisaki);
        return false;
    }

    // The ledgers are written through their whole-table cursors, which carry none of the ledger
    // rules: the rows get exactly the fields set here.
    Cursor &zeiRows = *zei.TableDataZeiHoken;
    Cursor &cash = *dm.TableNyuuryokuData;
    Cursor &bank = *dm.TableNyuuryokuDataBank;
    QSet<QPair<int, int>> touched; // (ledger, account) whose balances change
    LedgerRules &rules = LedgerRules::install(dm);
    {
        // The whole slip is written with the balances it changes, or none of it.
        Transaction tx(dm.DatabaseMobu);
        const int d = slip.ikisaki;
        if (KouzaRange::isGenkin(d) || KouzaRange::isBank(d)) {
            const bool toCash = KouzaRange::isGenkin(d);
            appendRow(toCash ? cash : bank, [&](Cursor &c) {
                c.setDate(QStringLiteral("Hizuke"), slip.hizuke);
                c.setInt(QStringLiteral("HimokuCode"), slip.gross.himokuCode);
                setUtiwake(c, slip.gross.utiwake);
                c.setMoney(toCash ? QStringLiteral("Shuunyuu") : QStringLiteral("Azukeire"), tedori);
                c.setInt(QStringLiteral("KouzaCode"), d);
            });
            touched.insert({int(toCash ? LedgerKind::Genkin : LedgerKind::Bank), d});
        }
        for (const SlipLine &l : slip.lines) {
            if (l.amount.isZero())
                continue;
            appendRow(zeiRows, [&](Cursor &c) {
                c.setDate(QStringLiteral("Hizuke"), slip.hizuke);
                c.setInt(QStringLiteral("HimokuCode"), l.himokuCode);
                setUtiwake(c, l.utiwake);
                c.setMoney(QStringLiteral("Sishutu"), l.amount);
            });
            if (l.needsAzukesaki()) {
                appendRow(bank, [&](Cursor &c) {
                    c.setDate(QStringLiteral("Hizuke"), slip.hizuke);
                    c.setInt(QStringLiteral("KouzaCode"), l.azukesaki);
                    c.setInt(QStringLiteral("HimokuCode"), ZeiHokenCodes::Zaikei);
                    setUtiwake(c, l.utiwake);
                    c.setMoney(QStringLiteral("Azukeire"), l.amount);
                });
                touched.insert({int(LedgerKind::Bank), l.azukesaki});
            }
        }
        // The gross row last, so it carries the highest counter of its date.
        appendRow(zeiRows, [&](Cursor &c) {
            c.setDate(QStringLiteral("Hizuke"), slip.hizuke);
            c.setInt(QStringLiteral("HimokuCode"), slip.gross.himokuCode);
            setUtiwake(c, slip.gross.utiwake);
            c.setMoney(QStringLiteral("Sishutu"), slip.gross.amount);
        });
        // The ledgers' balances as after a typed entry.
        for (const auto &[kind, kouza] : std::as_const(touched))
            rules.recalcZandakaOf(LedgerKind(kind), kouza, slip.hizuke);
        tx.commit();
    }

    // The ledgers show the new rows with their balances.
    for (LedgerKind k : {LedgerKind::Genkin, LedgerKind::Bank})
        if (rules.cursor(k).isOpen())
            rules.refilter(k);
    zei.TableDataZeiHokenItiran->close();
    zei.TableDataZeiHokenItiran->open();
    return true;
}
