// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZandakaRules.h"
#include "ledger/LedgerRules.h"
#include "ledger/RuleRegistry.h"

namespace {
using Registry = RuleRegistry<ZandakaRules, TDtmMobu>;

// Maintains the balance list, in which an account has one row per fiscal year with an opening and
// a closing balance. The members m_checked and m_nendo, set by chooseYear, are shared by the
// cursor's filter, the closing balance run and the carry-over. The usual order is chooseYear,
// which also adds missing rows, then calcKimatuZandaka, then carryOver, which writes the closing
// balances as opening balances of the following year. m_carryOverEnabled only reports that order
// to the page; carryOver does not test it.
const QString kKouzaCode = QStringLiteral("KouzaCode");
const QString kKaikeiNendo = QStringLiteral("KaikeiNendo");
const QString kKishu = QStringLiteral("KishuZandaka");
const QString kKimatu = QStringLiteral("KimatuZandaka");

QList<int> kouzaCodes(TDtmMobu &dm)
{
    const QueryResult r = dm.DatabaseMobu.select(QStringLiteral("SELECT KouzaCode FROM KouzaList ORDER BY KouzaCode"));
    QList<int> out;
    for (int i = 0; i < r.size(); ++i)
        out << int(r.toInt(i, kKouzaCode));
    return out;
}

// Row of the list with this account and year, or -1.
int rowOf(const Cursor &c, int kouza, int nendo)
{
    // The year is compared as well as the account, because with the check box off the cursor holds
    // rows of several years.
    for (int i = 0; i < c.recordCount(); ++i)
        if (c.rowValue(i, kKouzaCode).toLongLong() == kouza && c.rowValue(i, kKaikeiNendo).toLongLong() == nendo)
            return i;
    return -1;
}

// One quoted text per line, as the totals query is written. The table is named with its file's
// schema: MEMORY holds a work table of the same name that an unqualified name would reach first.
QString totalsSql(bool bank)
{
    if (bank)
        return QStringList{QStringLiteral("SELECT SUM(NyuuryokuDataBank.Azukeire) AS AzukeireTotal, SUM(NyuuryokuDataBank.Hikidasi) AS HikidasiTotal"),
                           QStringLiteral("FROM NyuuryokuDataBank.NyuuryokuDataBank"), QStringLiteral("WHERE NyuuryokuDataBank.KouzaCode = :pKouzaCode AND "),
                           QStringLiteral("  NyuuryokuDataBank.Hizuke BETWEEN :pNendoKaisibi AND :pNendoSyuuryoubi")}
            .join(QLatin1Char('\n'));
    return QStringList{QStringLiteral("SELECT SUM(NyuuryokuData.Shuunyuu) AS ShuunyuuTotal, SUM(NyuuryokuData.Sishutu) AS SishutuTotal"),
                       QStringLiteral("FROM NyuuryokuData.NyuuryokuData"), QStringLiteral("WHERE NyuuryokuData.KouzaCode = :pKouzaCode AND "),
                       QStringLiteral("  NyuuryokuData.Hizuke BETWEEN :pNendoKaisibi AND :pNendoSyuuryoubi")}
        .join(QLatin1Char('\n'));
}
} // namespace

ZandakaRules *ZandakaRules::find(TDtmMobu &dm) { return Registry::find(dm).get(); }

// Later calls return the object already registered, so the fields and the filter are set up once
// and the chosen year survives when the page asks again.
ZandakaRules &ZandakaRules::install(TDtmMobu &dm)
{
    if (std::shared_ptr<ZandakaRules> r = Registry::find(dm))
        return *r;
    // Shared ownership, because the filter predicate below captures this pointer and keeps the
    // rules alive for as long as the cursor holds it.
    auto self = std::make_shared<ZandakaRules>(dm);
    Cursor &c = *dm.TableFilteredZandakaList;
    const bool wasOpen = c.isOpen();
    // The lookup fields are added while the cursor is closed; it is opened again only if the
    // caller had it open.
    c.close();
    if (!c.hasField(QStringLiteral("LookKouzaShurui"))) {
        c.addLookupField(QStringLiteral("LookKouzaShurui"), kKouzaCode, QStringLiteral("KouzaList"), kKouzaCode, QStringLiteral("KouzaShurui"));
        c.addLookupField(QStringLiteral("LookKouzamei"), kKouzaCode, QStringLiteral("KouzaList"), kKouzaCode, QStringLiteral("Kouzamei"));
    }
    // TableFilteredZandakaListFilterRecord
    c.setFilterPredicate([self](Cursor &row) {
        if (!self->m_mainWindow || !self->m_checked)
            return true;
        // With the check box ticked and no year chosen every row is hidden. With 2024 chosen, a
        // 2024 row passes and a 2023 row does not.
        return self->m_nendo && row.asInt(kKaikeiNendo) == *self->m_nendo;
    });
    if (wasOpen)
        c.open();
    Registry::put(dm, self);
    return *self;
}

// Calling it again for the same year is harmless: the rows added the first time are found and
// nothing more is appended.
void ZandakaRules::chooseYear(bool checked, std::optional<int> nendo)
{
    // Both values must be stored before the cursor is reopened, since the filter reads them while
    // the rows are loaded.
    m_checked = checked;
    m_nendo = nendo;
    Cursor &c = *m_dm.TableFilteredZandakaList;
    if (c.isOpen())
        c.checkBrowseMode(); // closing would drop a row being typed
    c.close();
    c.open();
    if (!nendo)
        return;
    const QList<int> codes = kouzaCodes(m_dm);
    // Collected completely before anything is appended, so the search runs over an unchanged list.
    // With accounts 1000, 3000 and 3001 and a 2024 row only for 1000, this becomes 3000 and 3001.
    QList<int> missing;
    for (int k : codes)
        if (rowOf(c, k, *nendo) < 0)
            missing << k;
    if (missing.isEmpty())
        return;
    ControlsSuspended off(c);
    // One transaction for all new rows, so a failure does not leave the year with rows for only
    // some accounts.
    Transaction tx(m_dm.DatabaseMobu);
    for (int k : missing) {
        c.append();
        c.setInt(kKouzaCode, k);
        c.setInt(kKaikeiNendo, *nendo);
        // The closing balance is not set here; until it is calculated, a carry-over counts it as
        // 0.
        c.setMoney(kKishu, Money());
        c.post();
    }
    tx.commit();
}

// Cash, bank and Kariirekin accounts get opening balance plus receipts minus payments: 100,000 +
// 50,000 - 30,000 = 120,000. Credit and loan accounts ignore the opening balance and the dates, so
// 45,000 owed gives -45,000. Other accounts get their opening balance back.
Money ZandakaRules::kimatuZandaka(TDtmMobu &dm, int kouzaCode, const QDate &kaisibi, const QDate &shuuryoubi, Money kishu)
{
    if (KouzaRange::isCreditOrLoan(kouzaCode)) {
        // What is still owed on the account's registrations, whatever their dates, as a debt.
        const QueryResult r = dm.DatabaseMobu.select(QStringLiteral("SELECT SUM(Zandaka) AS Owed FROM CreditMaster WHERE KouzaCode = :k"),
                                                     {{QStringLiteral("k"), kouzaCode}});
        return -r.toMoney(0, QStringLiteral("Owed"));
    }
    const bool bank = KouzaRange::isBank(kouzaCode);
    if (!bank && !KouzaRange::isGenkinLedger(kouzaCode) && !KouzaRange::isKariirekin(kouzaCode))
        return kishu;
    // One query object of the data module is reused for each account; text and parameters are set
    // afresh because bank and cash totals come from different tables.
    Query &q = dm.QueryZandaka;
    q.setSql(totalsSql(bank));
    q.clearParams();
    q.setParam(QStringLiteral("pKouzaCode"), kouzaCode);
    q.setParam(QStringLiteral("pNendoKaisibi"), kaisibi);
    q.setParam(QStringLiteral("pNendoSyuuryoubi"), shuuryoubi);
    q.open();
    const QueryResult &r = q.result();
    // The column names must match the aliases in totalsSql for the same value of bank. Both sums
    // are read before the close, as r refers to the query's own result.
    const Money plus = r.toMoney(0, bank ? QStringLiteral("AzukeireTotal") : QStringLiteral("ShuunyuuTotal"));
    const Money minus = r.toMoney(0, bank ? QStringLiteral("HikidasiTotal") : QStringLiteral("SishutuTotal"));
    q.close();
    return kishu + plus - minus;
}

bool ZandakaRules::calcKimatuZandaka()
{
    if (!m_nendo)
        return false;
    const int y = *m_nendo;
    const QueryResult days = m_dm.DatabaseMobu.select(QStringLiteral("SELECT NendoKaisibi, NendoShuuryoubi FROM NendoList WHERE KaikeiNendo = :y"),
                                                      {{QStringLiteral("y"), y}});
    const QDate kaisibi = days.isEmpty() ? QDate() : days.toDate(0, QStringLiteral("NendoKaisibi"));
    const QDate shuuryoubi = days.isEmpty() ? QDate() : days.toDate(0, QStringLiteral("NendoShuuryoubi"));

    Cursor &c = *m_dm.TableFilteredZandakaList;
    ControlsSuspended off(c);
    // Read every total first, then write all closing balances in one transaction.
    struct Change {
        // A position in the cursor, not a key: between collecting the changes and writing them no
        // row may be added, removed or moved.
        int row;
        Money value;
    };
    QList<Change> changes;
    for (int k : kouzaCodes(m_dm)) {
        const bool known = KouzaRange::isGenkinLedger(k) || KouzaRange::isBank(k) || KouzaRange::isCreditOrLoan(k) || KouzaRange::isKariirekin(k);
        // The kinds tested are those kimatuZandaka can calculate. Other accounts, and those
        // without a row for the year, keep what they have.
        const int row = known ? rowOf(c, k, y) : -1;
        if (row < 0)
            continue;
        const Money kishu = Money::fromRaw(c.rowValue(row, kKishu).toLongLong());
        changes.append({row, kimatuZandaka(m_dm, k, kaisibi, shuuryoubi, kishu)});
    }
    {
        Transaction tx(m_dm.DatabaseMobu);
        for (const Change &ch : changes) {
            c.moveTo(ch.row);
            c.setMoney(kKimatu, ch.value);
            c.post();
        }
        tx.commit();
    }
    c.first();
    // Set only after the commit, so a run that throws does not enable the carry-over.
    m_carryOverEnabled = true;
    return true;
}

bool ZandakaRules::carryOver()
{
    // The next year follows from the chosen one; without a year there is nothing to carry.
    if (!m_nendo || !m_dm.messages().confirm(ZandakaTexts::AskCarryOver))
        return false;
    const int n = *m_nendo + 1;
    Cursor &list = *m_dm.TableFilteredZandakaList;
    // A second cursor is needed because the filter of the first hides the next year's rows while
    // the check box is ticked.
    Cursor &all = *m_dm.TableZandakaList;
    // Posts a row still being edited, so that its values are stored before the other cursor reads
    // the table again.
    list.checkBrowseMode();
    // Its rows must be current: posting writes every field of the row.
    all.refresh();
    ControlsSuspended off(list);
    ControlsSuspended offAll(all);
    {
        Transaction tx(m_dm.DatabaseMobu);
        for (int i = 0; i < list.recordCount(); ++i) {
            const int k = int(list.rowValue(i, kKouzaCode).toLongLong());
            const Money kimatu = Money::fromRaw(list.rowValue(i, kKimatu).toLongLong()); // empty counts as 0
            // An existing row gets its opening balance replaced, not increased, so a repeated
            // carry-over does not double it. A 2024 closing balance of 120,000 becomes the 2025
            // opening balance of 120,000 either way.
            if (all.locate({kKouzaCode, kKaikeiNendo}, {k, n})) {
                all.setMoney(kKishu, kimatu);
            } else {
                all.append();
                all.setInt(kKouzaCode, k);
                all.setInt(kKaikeiNendo, n);
                all.setMoney(kKishu, kimatu);
            }
            all.post();
        }
        // The next year's running balances start from the opening balances carried: walked in the
        // same transaction.
        const QueryResult next = m_dm.DatabaseMobu.select(QStringLiteral("SELECT NendoKaisibi FROM NendoList WHERE KaikeiNendo = :n"),
                                                          {{QStringLiteral("n"), n}});
        // If the next year is not yet in NendoList, the opening balances are still written, but
        // there is no first day from which to recalculate.
        if (!next.isEmpty()) {
            LedgerRules &ledgers = LedgerRules::install(m_dm);
            const QDate first = next.toDate(0, QStringLiteral("NendoKaisibi"));
            for (int i = 0; i < list.recordCount(); ++i) {
                const int k = int(list.rowValue(i, kKouzaCode).toLongLong());
                if (KouzaRange::isGenkinLedger(k) || KouzaRange::isBank(k))
                    ledgers.recalcZandakaOf(KouzaRange::isBank(k) ? LedgerKind::Bank : LedgerKind::Genkin, k, first);
            }
        }
        tx.commit();
    }
    // The rows were written through the other cursor, so this one has to read them anew.
    list.refresh();
    // Another carry-over through the button now requires a new closing balance run.
    m_carryOverEnabled = false;
    return true;
}
