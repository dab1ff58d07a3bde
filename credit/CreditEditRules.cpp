// SPDX-License-Identifier: GPL-3.0-or-later
#include "credit/CreditEditRules.h"

#include "data/DtmMobu.h"
#include "ledger/RuleRegistry.h"
#include "master/RuleRefusal.h"

#include <utility>

using Registry = RuleRegistry<CreditEditRules, TDtmMobu>;

namespace {
// Field names of CreditMaster and CreditShousai. The schedule table SiharaiYoteihyou holds the
// same values under other names: RiyouNengappi is Hizuke there, AutoCounter is Counter,
// HikiotosisakiKouzaCode is HikiotosisakiCode and HikiotosiKingaku is Hikiotosigaku, so these
// constants do not fit its SQL.
const QString kKouzaCode = QStringLiteral("KouzaCode");
const QString kRiyouNengappi = QStringLiteral("RiyouNengappi");
const QString kHimokuCode = QStringLiteral("HimokuCode");
const QString kAutoCounter = QStringLiteral("AutoCounter");
const QString kHikiotosisaki = QStringLiteral("HikiotosisakiKouzaCode");
const QString kLoanTitle = QStringLiteral("LoanTitle");
const QString kHikiotosibi = QStringLiteral("Hikiotosibi");
const QString kKingaku = QStringLiteral("HikiotosiKingaku");
const QString kZumi = QStringLiteral("Hikiotosizumika");

// Raises a flag for one scope and puts the former value back on leaving, also when the guarded
// call throws. Without that, one failed post would leave m_inPost set and later edits would no
// longer be carried.
struct FlagGuard {
    bool &flag;
    bool old;
    explicit FlagGuard(bool &f) : flag(f), old(std::exchange(f, true)) {}
    ~FlagGuard() { flag = old; }
};

// A null variant converts to 0, so a missing amount counts as zero in the difference of two
// amounts.
Money money(const QVariant &raw) { return Money::fromRaw(raw.toLongLong()); }

// LookKouzamei is added for both kinds, so its presence marks a cursor that is already prepared.
// The cursor is closed while its fields are added and opened again only if it was open before.
// Only purchases get the card name and the year-month field.
void addLookups(Cursor &c, bool card)
{
    if (c.hasField(QStringLiteral("LookKouzamei")))
        return;
    const bool wasOpen = c.isOpen();
    c.close();
    if (card) {
        c.addLookupField(QStringLiteral("LookCardName"), kKouzaCode, QStringLiteral("KouzaList"), kKouzaCode, QStringLiteral("Kouzamei"));
        c.addCalcField(QStringLiteral("CalcNenGetu"), FieldType::VarChar);
    }
    c.addLookupField(QStringLiteral("LookHimokumei"), kHimokuCode, QStringLiteral("HimokuList"), kHimokuCode, QStringLiteral("Himokumei"));
    c.addLookupField(QStringLiteral("LookKouzamei"), kHikiotosisaki, QStringLiteral("KouzaList"), kKouzaCode, QStringLiteral("Kouzamei"));
    if (wasOpen)
        c.open();
}
} // namespace

// Returns the rules already registered for the module, so both pages may call it. The new object
// must be in the registry before installOn runs, because installOn fetches the shared pointer for
// its handlers from there.
CreditEditRules &CreditEditRules::install(TDtmMobu &dm)
{
    if (std::shared_ptr<CreditEditRules> r = Registry::find(dm))
        return *r;
    auto rules = std::make_shared<CreditEditRules>(dm);
    Registry::put(dm, rules);

    // Loans of every fiscal year, in the order they were registered.
    Cursor &loans = *dm.TableLoanMasterEdit;
    const bool wasOpen = loans.isOpen();
    loans.close();
    loans.setFilterSql(QStringLiteral("KouzaCode BETWEEN 5000 AND 5999"));
    if (wasOpen)
        loans.open();
    addLookups(*dm.TableCreditMasterEdit, true);
    addLookups(loans, false);
    // Shows the purchase date as year and month: 2024-03-05 becomes 2024年3月. A missing or invalid
    // date leaves the field null.
    dm.TableCreditMasterEdit->onCalcFields = [](Cursor &c) {
        const QDate d = c.asDate(kRiyouNengappi);
        c.setValue(QStringLiteral("CalcNenGetu"), d.isValid() ? d.toString(QStringLiteral("yyyy年M月")) : QVariant());
    };
    rules->installOn(Kind::Credit);
    rules->installOn(Kind::Loan);
    return *rules;
}

Cursor &CreditEditRules::masterOf(Kind k) const { return k == Kind::Credit ? *m_dm.TableCreditMasterEdit : *m_dm.TableLoanMasterEdit; }
Cursor &CreditEditRules::shousaiOf(Kind k) const { return k == Kind::Credit ? *m_dm.TableCreditShousaiEdit : *m_dm.TableLoanShousaiEdit; }

void CreditEditRules::installOn(Kind k)
{
    // The events hold the rules alive for as long as the module's cursors exist.
    std::shared_ptr<CreditEditRules> self = Registry::find(m_dm);
    Cursor &master = masterOf(k);
    Cursor &shousai = shousaiOf(k);
    // Keeps the registration's values from before the edit. They are the only way back to its
    // schedule rows once the cursor holds new ones. Each kind has its own slot, so an edit in the
    // loan view does not overwrite what the purchase view remembered.
    master.beforeEdit = [self, k](Cursor &c) { self->m_masterKey[int(k)] = self->keyOf(c); };
    master.beforePost = [self, k](Cursor &c) { self->masterBeforePost(k, c); };
    master.beforeDelete = [self, k](Cursor &c) { self->masterBeforeDelete(k, c); };
    shousai.beforeEdit = [self, k](Cursor &c) { self->shousaiBeforeEdit(k, c); };
    shousai.beforePost = [self, k](Cursor &c) { self->shousaiBeforePost(k, c); };
}

// An empty cursor gives a key of nulls. For purchases loanTitle stays null, so changing only the
// shop name compares as unchanged and leaves the schedule alone.
CreditEditRules::Key CreditEditRules::keyOf(const Cursor &c) const
{
    Key key;
    if (c.isEmpty())
        return key;
    key.kouzaCode = c.value(kKouzaCode);
    key.riyouNengappi = c.value(kRiyouNengappi);
    key.himokuCode = c.value(kHimokuCode);
    key.autoCounter = c.value(kAutoCounter);
    key.hikiotosisaki = c.value(kHikiotosisaki);
    // A purchase's schedule rows keep the shop they were registered with; a loan's follow its title.
    if (&c == m_dm.TableLoanMasterEdit)
        key.loanTitle = c.value(kLoanTitle);
    return key;
}

// Rewrites the schedule rows found by the old key with the new key, then posts the registration
// itself inside the same transaction.
void CreditEditRules::masterBeforePost(Kind k, Cursor &c)
{
    // The post made further down raises this event again; m_inPost lets that inner call through.
    // An inserted row has no former values and no schedule rows to look for, so only edits are
    // handled.
    if (m_inPost || c.state() != Cursor::State::Edit)
        return;
    const Key before = m_masterKey[int(k)];
    const Key now = keyOf(c);
    // Changes to fields outside the key, such as an amount, need nothing in the schedule and go
    // through the cursor's ordinary post.
    if (now == before)
        return;
    // The schedule cannot hold a withdrawal without its paying account.
    if (now.hikiotosisaki.isNull())
        throw EngineError(QStringLiteral("フィールド 引落先銀行口座コード (HikiotosisakiKouzaCode) に値を入力してください (テーブル CreditMaster)。"),
                          QStringLiteral("「引落先銀行口座コード」を入力してください。"));
    Database &db = m_dm.DatabaseMobu;
    {
        Transaction tx(db);
        // Every schedule row of the registration, withdrawn or not and of any fiscal year.
        QString sql = QStringLiteral(
            "UPDATE SiharaiYoteihyou SET KouzaCode = :nKouza, Hizuke = :nHizuke, HimokuCode = :nHimoku, Counter = :nCounter, "
            "HikiotosisakiCode = :nSaki%1 WHERE KouzaCode IS :oKouza AND Hizuke IS :oHizuke AND HimokuCode IS :oHimoku "
            "AND Counter IS :oCounter AND HikiotosisakiCode IS :oSaki%2");
        // A loan's title is part of both the new values and the search; for a purchase both
        // placeholders become empty text. The conditions use IS because = would not match a null
        // old value with a null in the schedule.
        const bool loan = k == Kind::Loan;
        sql = sql.arg(loan ? QStringLiteral(", LoanTitle = :nTitle") : QString(), loan ? QStringLiteral(" AND LoanTitle IS :oTitle") : QString());
        // Names starting with n carry the new values, those starting with o the remembered ones.
        // Moving a purchase from card 4001 to 4002 binds oKouza 4001 and nKouza 4002: rows are
        // found under 4001 and rewritten to 4002.
        Params p{{QStringLiteral("nKouza"), now.kouzaCode},      {QStringLiteral("nHizuke"), now.riyouNengappi},
                 {QStringLiteral("nHimoku"), now.himokuCode},    {QStringLiteral("nCounter"), now.autoCounter},
                 {QStringLiteral("nSaki"), now.hikiotosisaki},   {QStringLiteral("oKouza"), before.kouzaCode},
                 {QStringLiteral("oHizuke"), before.riyouNengappi}, {QStringLiteral("oHimoku"), before.himokuCode},
                 {QStringLiteral("oCounter"), before.autoCounter}, {QStringLiteral("oSaki"), before.hikiotosisaki}};
        if (loan) {
            p.insert(QStringLiteral("nTitle"), now.loanTitle);
            p.insert(QStringLiteral("oTitle"), before.loanTitle);
        }
        db.exec(sql, p);
        {
            // If this post throws, the commit below is not reached, so the schedule update is not
            // kept without the registration's change.
            FlagGuard g(m_inPost);
            c.post();
        }
        tx.commit();
    }
    // The remembered key follows the stored row only after the commit, so a failed post leaves the
    // old key in place for the next try.
    m_masterKey[int(k)] = now;
    afterScheduleChange();
}

void CreditEditRules::shousaiBeforeEdit(Kind k, Cursor &c)
{
    // The registration's stored values: a pending change of it is carried first.
    Cursor &master = masterOf(k);
    master.checkBrowseMode();
    // Day, amount and flag as stored identify the instalment's schedule row later, together with
    // the registration's key. They must be taken before the user types, since the post needs the
    // old values in its search.
    Remembered &r = m_shousai[int(k)];
    r.master = keyOf(master);
    r.hikiotosibi = c.value(kHikiotosibi);
    r.kingaku = c.value(kKingaku);
    r.hikiotosizumi = c.asBool(kZumi);
}

// Carries a changed day or amount of one instalment to its schedule row and, for an open
// instalment, to the registration's balance, then posts the instalment in the same transaction.
void CreditEditRules::shousaiBeforePost(Kind k, Cursor &c)
{
    if (m_inPost || c.state() != Cursor::State::Edit)
        return;
    Remembered &r = m_shousai[int(k)];
    const QVariant day = c.value(kHikiotosibi), amount = c.value(kKingaku);
    if (day == r.hikiotosibi && amount == r.kingaku)
        return;
    if (day.isNull() || amount.isNull())
        return; // the table refuses the row with its own message
    // What is still open of the registration moves with an open instalment's amount.
    const Money delta = r.hikiotosizumi ? Money() : money(amount) - money(r.kingaku);
    Database &db = m_dm.DatabaseMobu;
    {
        Transaction tx(db);
        // Exactly one schedule row may change, even if two instalments share day and amount. Rows
        // whose withdrawn flag equals the remembered one sort first, then the lowest RecordID. For
        // an open instalment with row 7 withdrawn and row 9 open, row 9 is taken. A null flag
        // counts as open.
        db.exec(QStringLiteral(
                    "UPDATE SiharaiYoteihyou SET Hikiotosibi = :nDay, Hikiotosigaku = :nAmount WHERE RecordID = "
                    "(SELECT RecordID FROM SiharaiYoteihyou WHERE Hikiotosibi IS :oDay AND KouzaCode IS :kouza AND HimokuCode IS :himoku "
                    "AND Counter IS :counter AND Hikiotosigaku IS :oAmount AND Hizuke IS :hizuke AND HikiotosisakiCode IS :saki "
                    "ORDER BY (COALESCE(IsHikiotosizumi, 0) = :zumi) DESC, RecordID LIMIT 1)"),
                {{QStringLiteral("nDay"), day},
                 {QStringLiteral("nAmount"), amount},
                 {QStringLiteral("oDay"), r.hikiotosibi},
                 {QStringLiteral("kouza"), r.master.kouzaCode},
                 {QStringLiteral("himoku"), r.master.himokuCode},
                 {QStringLiteral("counter"), r.master.autoCounter},
                 {QStringLiteral("oAmount"), r.kingaku},
                 {QStringLiteral("hizuke"), r.master.riyouNengappi},
                 {QStringLiteral("saki"), r.master.hikiotosisaki},
                 {QStringLiteral("zumi"), r.hikiotosizumi ? 1 : 0}});
        // An open instalment raised from 10,000 to 12,000 gives a delta of 2,000, which is added
        // to Zandaka; lowering it to 9,000 takes 1,000 off. For a withdrawn instalment delta is
        // zero and the balance stays, though its day and amount are still carried.
        if (!delta.isZero())
            db.exec(QStringLiteral("UPDATE CreditMaster SET Zandaka = COALESCE(Zandaka, 0) + :delta WHERE AutoCounter = :counter"),
                    {{QStringLiteral("delta"), QVariant::fromValue(delta)}, {QStringLiteral("counter"), c.value(QStringLiteral("CreditMasterCounter"))}});
        {
            FlagGuard g(m_inPost);
            c.post();
        }
        tx.commit();
    }
    r.hikiotosibi = day;
    r.kingaku = amount;
    // Zandaka was changed by SQL past the master cursor, which would otherwise go on showing the
    // old balance.
    if (!delta.isZero())
        masterOf(k).refresh();
    afterScheduleChange();
}

// Removes the open instalments one by one with their schedule rows, counts the withdrawn ones and
// lowers Zandaka by the sum removed. It opens no transaction itself; callers must hold one, or a
// failure halfway would leave the three tables apart. Of three instalments of 5,000 with one
// withdrawn, two go: kept is 1, removed 2, removedAmount 10,000.
CreditEditRules::Removal CreditEditRules::removeOpenInstalments(qint64 autoCounter, bool matchMasterKey)
{
    Database &db = m_dm.DatabaseMobu;
    const Params master{{QStringLiteral("m"), autoCounter}};
    const QueryResult reg = db.select(QStringLiteral("SELECT KouzaCode, HimokuCode FROM CreditMaster WHERE AutoCounter = :m"), master);
    const QueryResult inst = db.select(QStringLiteral("SELECT RecordID, Hikiotosibi, HikiotosiKingaku, Hikiotosizumika FROM CreditShousai "
                                                      "WHERE CreditMasterCounter = :m ORDER BY RecordID"),
                                       master);
    // The schedule row of an instalment: same day, amount and registration. Deleting a registration
    // also asks for its account and category, as its rows were found by them.
    const QString find = QStringLiteral("DELETE FROM SiharaiYoteihyou WHERE RecordID = (SELECT RecordID FROM SiharaiYoteihyou "
                                        "WHERE Hikiotosibi = :day AND Counter = :m AND Hikiotosigaku = :amount%1 ORDER BY RecordID LIMIT 1)")
                             .arg(matchMasterKey ? QStringLiteral(" AND KouzaCode IS :kouza AND HimokuCode IS :himoku") : QString());
    Removal out;
    Money removed;
    for (int i = 0; i < inst.size(); ++i) {
        // Withdrawn instalments are only counted. The caller reads kept to decide whether the
        // registration itself may be deleted.
        if (inst.toInt(i, kZumi) != 0) {
            ++out.kept;
            continue;
        }
        Params p{{QStringLiteral("day"), inst.value(i, kHikiotosibi)},
                 {QStringLiteral("m"), autoCounter},
                 {QStringLiteral("amount"), inst.value(i, kKingaku)}};
        // The statement names kouza and himoku only in this case, so they are bound only then.
        if (matchMasterKey) {
            p.insert(QStringLiteral("kouza"), reg.value(0, kKouzaCode));
            p.insert(QStringLiteral("himoku"), reg.value(0, kHimokuCode));
        }
        // The search ends in LIMIT 1, so each instalment takes one schedule row with it. Two equal
        // instalments on the same day remove two rows over two passes.
        db.exec(find, p);
        db.exec(QStringLiteral("DELETE FROM CreditShousai WHERE RecordID = :id"), {{QStringLiteral("id"), inst.value(i, QStringLiteral("RecordID"))}});
        removed = removed + inst.toMoney(i, kKingaku);
        ++out.removed;
    }
    out.removedAmount = removed;
    if (!removed.isZero())
        db.exec(QStringLiteral("UPDATE CreditMaster SET Zandaka = COALESCE(Zandaka, 0) - :removed WHERE AutoCounter = :m"),
                {{QStringLiteral("removed"), QVariant::fromValue(removed)}, {QStringLiteral("m"), autoCounter}});
    return out;
}

void CreditEditRules::deleteRegistration(qint64 autoCounter)
{
    Database &db = m_dm.DatabaseMobu;
    const QueryResult zumi = db.select(QStringLiteral("SELECT COUNT(*) AS n FROM CreditShousai WHERE CreditMasterCounter = :m AND Hikiotosizumika <> 0"),
                                       {{QStringLiteral("m"), autoCounter}});
    // Checked before anything is touched, so a refusal leaves the registration complete. Unlike a
    // deletion on the edit page, this one does not remove the open part alone.
    if (zumi.toInt(0, QStringLiteral("n")) > 0)
        throw EngineError(CreditEditTexts::HikiotosizumiAri, CreditEditTexts::HikiotosizumiAri);
    Transaction tx(db);
    removeOpenInstalments(autoCounter, true);
    db.exec(QStringLiteral("DELETE FROM CreditMaster WHERE AutoCounter = :m"), {{QStringLiteral("m"), autoCounter}});
    tx.commit();
    afterScheduleChange();
}

// Deletes what is open and commits it before deciding about the registration. The exception at the
// end therefore stops only the cursor's own delete; the removal of the open instalments stands.
void CreditEditRules::masterBeforeDelete(Kind k, Cursor &c)
{
    const qint64 autoCounter = c.asInt(kAutoCounter);
    Database &db = m_dm.DatabaseMobu;
    Removal r;
    {
        Transaction tx(db);
        r = removeOpenInstalments(autoCounter, true);
        // With nothing withdrawn the registration goes too, in the same transaction; the cursor's
        // own delete then finds its row gone.
        if (r.kept == 0)
            db.exec(QStringLiteral("DELETE FROM CreditMaster WHERE AutoCounter = :m"), {{QStringLiteral("m"), autoCounter}});
        tx.commit();
    }
    afterScheduleChange();
    if (r.kept == 0)
        return;
    // The registration stays with its withdrawn instalments; what was open is gone, and the message
    // says so with the balance as stored.
    const QueryResult left = db.select(QStringLiteral("SELECT Zandaka FROM CreditMaster WHERE AutoCounter = :m"), {{QStringLiteral("m"), autoCounter}});
    const Money zandaka = left.isEmpty() ? Money() : left.toMoney(0, QStringLiteral("Zandaka"));
    // Both views still hold the rows from before the removal, so they are read again before the
    // message appears.
    c.refresh();
    shousaiOf(k).refresh();
    const QString text = CreditEditTexts::partlyDeleted(k == Kind::Loan, r.kept, r.removed, r.removedAmount, zandaka);
    m_dm.messages().warning(text);
    throw RuleRefusal(text);
}

// Each arg call fills the lowest placeholder left, so the calls must keep the order of the
// numbers. With one instalment kept, two removed for 10,000 and nothing owed, the text names 1,
// then 2 and 10,000, then 1 and 0.
QString CreditEditTexts::partlyDeleted(bool loan, int kept, int removed, Money removedAmount, Money zandaka)
{
    const QString what = loan ? QStringLiteral("ローン") : QStringLiteral("クレジット");
    QString t = QStringLiteral("引落し済みのデータが %1 件あるので、この%2は削除できません。\r\n").arg(kept).arg(what);
    if (removed > 0)
        t += QStringLiteral("引き落とされていないデータ %1 件（%2 円）と、その支払予定を削除しました。\r\n").arg(removed).arg(removedAmount.format());
    else
        t += QStringLiteral("引き落とされていないデータはないので、何も削除していません。\r\n");
    return t + QStringLiteral("%1と引落し済みの %2 件は残り、残高は %3 円です。").arg(what).arg(kept).arg(zandaka.format());
}

int CreditEditRules::delAllNonHikiotosiData()
{
    Cursor &master = *m_dm.TableLoanMasterEdit;
    // Pending changes of the loan and its instalment are settled before the question, so the
    // removal works on stored values.
    master.checkBrowseMode();
    shousaiOf(Kind::Loan).checkBrowseMode();
    if (!m_dm.messages().confirm(CreditEditTexts::AskDelAllNonHikiotosi))
        return 0;
    if (master.isEmpty())
        return 0;
    // Switches the busy display off on every way out, exceptions included. As a local of the whole
    // function it stays on through the refreshes too. An unset callback is skipped.
    struct Busy {
        const std::function<void(bool)> &f;
        explicit Busy(const std::function<void(bool)> &fn) : f(fn) { if (f) f(true); }
        ~Busy() { if (f) f(false); }
    } busyGuard(busy);
    Database &db = m_dm.DatabaseMobu;
    Removal r;
    {
        Transaction tx(db);
        // Without the master key, schedule rows are matched by day, amount and counter alone. The
        // loan's registration stays even when no instalment is left.
        r = removeOpenInstalments(master.asInt(kAutoCounter), false);
        tx.commit();
    }
    master.refresh();
    shousaiOf(Kind::Loan).refresh();
    afterScheduleChange();
    return r.removed;
}

void CreditEditRules::afterScheduleChange()
{
    // Other cursors on the same tables must not keep old rows: a post writes every field of its row
    // back. The schedule page's list is read again; the lazy ones are reopened and read again only
    // when they are next used, which saves reading the whole schedule twice per change.
    if (Cursor *c = m_dm.TableSiharaiYoteihyou0; c && c->isOpen())
        c->refresh();
    for (Cursor *c : {m_dm.TableSiharaiYoteihyou, m_dm.TableSiharaiYoteiCheck, m_dm.TableSiharaiYoteiLoanCheck, m_dm.TableCreditMaster,
                      m_dm.TableCreditShousai, m_dm.TableCreditMasterCheck, m_dm.TableCreditShousaiCheck})
        if (c && c->isOpen()) {
            // Finishes an edit under way in that cursor before it is closed. Cursors that are null
            // or closed are passed over.
            c->checkBrowseMode();
            c->close();
            c->open();
        }
    // Called last, so a listener finds the cursors above already reloaded.
    if (scheduleChanged)
        scheduleChanged();
}
