// SPDX-License-Identifier: GPL-3.0-or-later
#include "credit/HikiotosiCheck.h"

#include "data/DtmMobu.h"
#include "ledger/RuleRegistry.h"

using Registry = RuleRegistry<HikiotosiCheckRules, TDtmMobu>;

namespace {
// Checks scheduled withdrawals off and takes such checks back, for a credit and a loan list that
// share one set of rules per data module. install hooks both list cursors so that a changed tick
// cannot be posted on its own; postHikiotosi lifts that block for its own post. In one transaction
// it then moves the amount between owed and paid in CreditMaster, marks the instalment in
// CreditShousai, and adds or removes the ledger row. A mark built from the schedule row's number
// ties the ledger row to its withdrawal. After the commit the open cursors are read again.
const QString kIsHikiotosizumi = QStringLiteral("IsHikiotosizumi");
constexpr int kTenmeiSize = 20; // NyuuryokuData.Tenmei
const QString kMarkPrefix = QStringLiteral("引落し#");

// Amounts go into the SQL statements here as Money's raw integer.
QVariant raw(Money m) { return QVariant(qlonglong(m.raw())); }
// An invalid date becomes null. In a comparison such as Hizuke = :d null matches no row, so a
// missing date finds nothing instead of something wrong.
QVariant day(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }

// Reads a cursor again after rows it shows were written elsewhere; one in edit keeps its row.
void reread(Cursor *c)
{
    if (c && c->isOpen() && !c->isEditing())
        c->refresh();
}
} // namespace

// Schedule row 123 gives "引落し#123". The text is stored in the ledger row's Kubun and searched for
// when the check is taken back, so a new format would no longer find rows booked before.
QString hikiotosiMark(qint64 scheduleAutoCounter) { return kMarkPrefix + QString::number(scheduleAutoCounter); }

QString hikiotosiTenmei(const QString &title) { return title.left(kTenmeiSize); }

HikiotosiCheckRules &HikiotosiCheckRules::install(TDtmMobu &dm)
{
    // Later calls get the rules already registered, so the hooks are set once and the chosen
    // filters survive. postHikiotosi can therefore call install each time.
    if (std::shared_ptr<HikiotosiCheckRules> r = Registry::find(dm))
        return *r;
    auto rules = std::make_shared<HikiotosiCheckRules>(dm);
    Registry::put(dm, rules);
    for (HikiotosiKind k : {HikiotosiKind::Credit, HikiotosiKind::Loan}) {
        Cursor &c = rules->cursor(k);
        const bool wasOpen = c.isOpen();
        // Closed before its hook is set, so this close does not run it. The filter is set while
        // the cursor is closed, and the list is opened again only if it was open before.
        c.close();
        // Each close renews the filter from the current choices, so a close followed by an open is
        // enough to apply them. reopen depends on this and sets no filter itself.
        c.beforeClose = [rules, k](Cursor &) { rules->updateFilter(k); };
        c.beforePost = [rules](Cursor &row) {
            // Posts made by postHikiotosi pass, and so do those of rows not in the Edit state.
            if (rules->posting || row.state() != Cursor::State::Edit)
                return;
            const QueryResult r = row.database().select(QStringLiteral("SELECT IsHikiotosizumi FROM SiharaiYoteihyou WHERE RecordID = :id"),
                                                        {{QStringLiteral("id"), row.bookmark()}});
            const bool stored = !r.isEmpty() && r.toInt(0, kIsHikiotosizumi) != 0;
            // A tick that differs from the stored one would change the schedule without touching
            // balances or ledger, so the edit is dropped. Edits that leave the tick alone go
            // through.
            if (stored != row.asBool(kIsHikiotosizumi))
                row.cancel();
        };
        rules->updateFilter(k);
        if (wasOpen)
            c.open();
    }
    // The credit entries keep the process-wide entry number: a new row will get the next number,
    // a row being edited is the one known.
    dm.TableDataCreditEdit->onNewRecord = [&dm](Cursor &) {
        // writeLoan puts this number into the Counter of an instalment purchase, so it has to be
        // current before the purchase is saved. With 41 as the last number given, a new entry is
        // expected to become 42.
        dm.LastCounter = dm.DatabaseMobu.lastAutoInc(QStringLiteral("NyuuryokuData"), QStringLiteral("Counter")) + 1;
    };
    dm.TableDataCreditEdit->afterEdit = [&dm](Cursor &c) { dm.LastCounter = c.asInt(QStringLiteral("Counter")); };
    return *rules;
}

Cursor &HikiotosiCheckRules::cursor(HikiotosiKind k) const
{
    return k == HikiotosiKind::Credit ? *m_dm.TableSiharaiYoteiCheck : *m_dm.TableSiharaiYoteiLoanCheck;
}

QString HikiotosiCheckRules::filterSql(HikiotosiKind k) const
{
    const List &l = k == HikiotosiKind::Credit ? m_credit : m_loan;
    // The loan list covers 5000 to 5999 whatever is chosen; only the credit list can be narrowed
    // to one account.
    QString sql = k == HikiotosiKind::Loan ? QStringLiteral("KouzaCode BETWEEN 5000 AND 5999")
        : l.kouzaShitei                    ? QStringLiteral("KouzaCode = :pKouzaCode")
                                           : QStringLiteral("KouzaCode BETWEEN 4000 AND 4999");
    if (const QString s = hikiotosiStateSql(l.state); !s.isEmpty())
        sql += QStringLiteral(" AND ") + s;
    return sql;
}

void HikiotosiCheckRules::updateFilter(HikiotosiKind k)
{
    Params p;
    // The parameter is bound under the same condition as filterSql names it. The two tests must
    // change together, or the placeholder and its value no longer match.
    if (k == HikiotosiKind::Credit && m_credit.kouzaShitei)
        p.insert(QStringLiteral("pKouzaCode"), m_credit.kouzaCode);
    cursor(k).setFilterSql(filterSql(k), p);
}

void HikiotosiCheckRules::reopen(HikiotosiKind k)
{
    Cursor &c = cursor(k);
    c.checkBrowseMode();
    ControlsSuspended suspended(c);
    c.close();
    c.open();
    // The next withdrawal due is the first one not yet checked off.
    for (c.first(); !c.eof(); c.next())
        if (!c.asBool(kIsHikiotosizumi))
            return;
    c.last();
}

HikiotosiOutcome postHikiotosi(TDtmMobu &dm, HikiotosiKind kind)
{
    HikiotosiCheckRules &rules = HikiotosiCheckRules::install(dm);
    Cursor &c = rules.cursor(kind);
    // A tick not yet posted exists only while the row is being edited, so without an edit there is
    // nothing to book.
    if (!c.isEditing())
        return HikiotosiOutcome::Unchanged;
    Database &db = dm.DatabaseMobu;
    // The row's values are taken before the post, so the bookings below do not depend on where the
    // cursor stands afterwards or what it then shows.
    const bool tick = c.asBool(kIsHikiotosizumi);
    const qint64 recordId = c.bookmark();
    const qint64 autoCounter = c.asInt(QStringLiteral("AutoCounter"));
    const QDate hikiotosibi = c.asDate(QStringLiteral("Hikiotosibi"));
    const QDate hizuke = c.asDate(QStringLiteral("Hizuke"));
    const QVariant counter = c.value(QStringLiteral("Counter"));
    const QVariant kouza = c.value(QStringLiteral("KouzaCode"));
    const QVariant himoku = c.value(QStringLiteral("HimokuCode"));
    const Money gaku = c.asMoney(QStringLiteral("Hikiotosigaku"));
    const QString title = c.asString(QStringLiteral("LoanTitle"));

    HikiotosiOutcome outcome = HikiotosiOutcome::Unchanged;
    {
        Transaction tx(db);
        // What is stored decides: a tick set again on a booked row books nothing twice.
        const QueryResult stored = db.select(QStringLiteral("SELECT IsHikiotosizumi FROM SiharaiYoteihyou WHERE RecordID = :id"),
                                             {{QStringLiteral("id"), recordId}});
        const bool was = !stored.isEmpty() && stored.toInt(0, kIsHikiotosizumi) != 0;
        // Lets this post past the hook set in install. The flag is cleared on the error path too;
        // left on, it would let later posts change a tick without booking it.
        rules.posting = true;
        try {
            c.post();
        } catch (...) {
            rules.posting = false;
            throw;
        }
        rules.posting = false;
        // With an unchanged tick the post above has still saved the row's other edits, but no
        // balance, instalment or ledger row is touched and the outcome stays Unchanged.
        if (tick != was) {
            // The registration: the amount moves between what is owed and what is paid.
            const QueryResult m = db.select(
                QStringLiteral("SELECT RecordID, SiharaizumiGoukeiKingaku, Zandaka, LoanTitle FROM CreditMaster "
                               "WHERE RiyouNengappi = :h AND AutoCounter = :c"),
                {{QStringLiteral("h"), day(hizuke)}, {QStringLiteral("c"), counter}});
            QString loanTitle = title;
            // Without a matching registration only the balances are skipped; the instalment and
            // the ledger row are still handled, with the schedule row's own title.
            if (!m.isEmpty()) {
                const Money paid = m.toMoney(0, QStringLiteral("SiharaizumiGoukeiKingaku"));
                const Money zandaka = m.toMoney(0, QStringLiteral("Zandaka"));
                // Paid and owed move by the same amount in opposite directions. With 10,000 paid,
                // 20,000 owed and a withdrawal of 5,000, a tick gives 15,000 and 15,000, and
                // taking it back restores the first pair.
                db.exec(QStringLiteral("UPDATE CreditMaster SET SiharaizumiGoukeiKingaku = :p, Zandaka = :z WHERE RecordID = :id"),
                        {{QStringLiteral("p"), raw(tick ? paid + gaku : paid - gaku)},
                         {QStringLiteral("z"), raw(tick ? zandaka - gaku : zandaka + gaku)},
                         {QStringLiteral("id"), m.value(0, QStringLiteral("RecordID"))}});
                if (kind == HikiotosiKind::Loan)
                    loanTitle = m.toString(0, QStringLiteral("LoanTitle"));
            }
            // The instalment: by date, and on the loan list also by amount (two instalments of a
            // loan may fall on one day). One whose mark already is the new one is taken last.
            QString where = QStringLiteral("CreditMasterCounter = :c AND Hikiotosibi = :d");
            Params p{{QStringLiteral("c"), counter}, {QStringLiteral("d"), day(hikiotosibi)}, {QStringLiteral("t"), tick ? 1 : 0}};
            if (kind == HikiotosiKind::Loan) {
                where += QStringLiteral(" AND HikiotosiKingaku = :a");
                p.insert(QStringLiteral("a"), raw(gaku));
            }
            // The comparison in ORDER BY is 0 for a row whose mark still differs, and 0 sorts
            // first. Of two equal instalments on one day, one already marked, a second tick
            // therefore takes the other. A null mark counts as not withdrawn.
            const QueryResult s = db.select(QStringLiteral("SELECT RecordID FROM CreditShousai WHERE ") + where
                                                + QStringLiteral(" ORDER BY IFNULL(Hikiotosizumika, 0) = :t, CreditMasterCounter, AutoCounter LIMIT 1"),
                                            p);
            if (!s.isEmpty())
                db.exec(QStringLiteral("UPDATE CreditShousai SET Hikiotosizumika = :t WHERE RecordID = :id"),
                        {{QStringLiteral("t"), tick}, {QStringLiteral("id"), s.value(0, QStringLiteral("RecordID"))}});

            // The ledger row.
            const QString mark = hikiotosiMark(autoCounter);
            if (tick) {
                // The ledger row is dated on the withdrawal day, not the purchase day, and carries
                // the mark by which the other branch finds it. The title is cut to 20 characters,
                // or null when there is none.
                db.exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, KouzaCode, HimokuCode, Sishutu, Tenmei, Kubun) "
                                       "VALUES (:d, :k, :h, :s, :t, :m)"),
                        {{QStringLiteral("d"), day(hikiotosibi)},
                         {QStringLiteral("k"), kouza},
                         {QStringLiteral("h"), himoku},
                         {QStringLiteral("s"), raw(gaku)},
                         {QStringLiteral("t"), loanTitle.isEmpty() ? QVariant() : QVariant(hikiotosiTenmei(loanTitle))},
                         {QStringLiteral("m"), mark}});
            } else {
                // On its date first, which the ledger's index finds at once; then anywhere, for a
                // schedule row whose date was changed after the booking.
                QueryResult row = db.select(QStringLiteral("SELECT RecordID FROM NyuuryokuData WHERE Hizuke = :d AND Kubun = :m "
                                                           "ORDER BY Hizuke, RecordID LIMIT 1"),
                                            {{QStringLiteral("d"), day(hikiotosibi)}, {QStringLiteral("m"), mark}});
                if (row.isEmpty())
                    row = db.select(QStringLiteral("SELECT RecordID FROM NyuuryokuData WHERE Kubun = :m ORDER BY Hizuke, RecordID LIMIT 1"),
                                    {{QStringLiteral("m"), mark}});
                // Last resort for a booking without a mark: same date, account, category and
                // amount. Rows marked for a withdrawal are left out, so another one's booking is
                // not removed. IFNULL is needed because null NOT LIKE a pattern is null, which
                // would drop the very rows wanted.
                if (row.isEmpty())
                    row = db.select(QStringLiteral("SELECT RecordID FROM NyuuryokuData WHERE Hizuke = :d AND KouzaCode = :k AND "
                                                   "HimokuCode = :h AND Sishutu = :s AND IFNULL(Kubun, '') NOT LIKE :like "
                                                   "ORDER BY Hizuke, RecordID LIMIT 1"),
                                    {{QStringLiteral("d"), day(hikiotosibi)},
                                     {QStringLiteral("k"), kouza},
                                     {QStringLiteral("h"), himoku},
                                     {QStringLiteral("s"), raw(gaku)},
                                     {QStringLiteral("like"), kMarkPrefix + QLatin1Char('%')}});
                // At most one row is deleted. When none of the three searches finds one, the
                // balances and the instalment are still set back.
                if (!row.isEmpty())
                    db.exec(QStringLiteral("DELETE FROM NyuuryokuData WHERE RecordID = :id"),
                            {{QStringLiteral("id"), row.value(0, QStringLiteral("RecordID"))}});
            }
            outcome = tick ? HikiotosiOutcome::Booked : HikiotosiOutcome::Undone;
        }
        tx.commit();
    }
    // Whatever shows the rows written reads them again. The check list already shows the posted
    // tick; it is read again only when its state test may drop the row. The other kind's list holds
    // other accounts.
    if (rules.list(kind).state != HikiotosiState::All)
        reread(&c);
    // The updates ran as SQL past these cursors, so the open ones still hold old values. This
    // waits until after the commit, and reread passes over those that are absent, closed or being
    // edited.
    for (Cursor *v : {dm.TableSiharaiYoteihyou0,
                      dm.TableSiharaiYoteihyou, dm.TableCreditMaster, dm.TableCreditMasterEdit, dm.TableLoanMasterEdit,
                      dm.TableCreditMasterCheck, dm.TableCreditShousai, dm.TableCreditShousaiCheck, dm.TableDataCreditEdit,
                      dm.TableDataLoan, dm.TableNyuuryokuData})
        reread(v);
    return outcome;
}
