// SPDX-License-Identifier: GPL-3.0-or-later
#include "credit/CreditRegistration.h"
#include "engine/ErrorText.h"

#include "credit/CreditDates.h"
#include "credit/LoanSiharaiItiran.h"
#include "data/DtmMobu.h"
#include "ledger/LedgerRules.h"

#include <utility>

namespace {

using FieldValues = std::initializer_list<std::pair<QString, QVariant>>;

// Turns a card purchase or a loan's terms into linked rows of CreditMaster, CreditShousai and
// SiharaiYoteihyou. saveCredit2Kaimade derives one or two withdrawals from the card's settings,
// while saveLoanRegistration reads the stored repayment plan, checks it against the terms and
// hands both to writeLoan. In either path the master row is posted before its instalment and
// schedule rows, because they carry the AutoCounter it has after the post. Checks and questions
// come before the transaction, and open cursors are brought up to date after the commit. An engine
// error while writing ends as a message and a Failed outcome; writeLoan itself passes it on to its
// caller.
QVariant money(Money m) { return QVariant::fromValue(m); }

// Appends and posts one row; an unposted row is dropped again when the post fails.
void postNew(Cursor &c, FieldValues values)
{
    c.append();
    try {
        for (const auto &[field, value] : values)
            c.setValue(field, value);
        c.post();
    } catch (...) {
        // The failure may come while a value is set or during the post, so the cursor is asked
        // whether it still holds the unposted row before that row is cancelled.
        if (c.isEditing())
            c.cancel();
        // The caller has to see the error: it must leave its transaction without reaching the
        // commit, or the rows posted before this one would stay without their companions.
        throw;
    }
}

// What a purchase needs to know of its card. The paying account stays a QVariant so that null can
// be told from a code and the value can go into the new rows as it was read.
struct CardRow {
    CreditCardSettings settings;
    QVariant hikiotosiKouzaCode;  // empty when the card names no paying account
};

// Reads the card's row from KouzaList. A code with no row gives nullopt, which saveCredit2Kaimade
// answers with the same warning as a card whose settings give no dates.
std::optional<CardRow> cardRow(TDtmMobu &dm, int kouzaCode)
{
    const QueryResult r = dm.DatabaseMobu.select(
        QStringLiteral("SELECT Simebi, Siharaigetu, Siharaibi, KyuujituTaiouHouhou, HikiotosiKouzaCode FROM KouzaList "
                       "WHERE KouzaCode = :k"),
        {{QStringLiteral("k"), kouzaCode}});
    if (r.isEmpty())
        return std::nullopt;
    CardRow c;
    c.settings.Simebi = r.toString(0, QStringLiteral("Simebi"));
    c.settings.Siharaigetu = r.toString(0, QStringLiteral("Siharaigetu"));
    c.settings.Siharaibi = r.toString(0, QStringLiteral("Siharaibi"));
    c.settings.KyuujituTaiouHouhou = r.toString(0, QStringLiteral("KyuujituTaiouHouhou"));
    c.hikiotosiKouzaCode = r.value(0, QStringLiteral("HikiotosiKouzaCode"));
    return c;
}

} // namespace

// ---------------------------------------------------------------- one or two payments

PurchaseResult saveCredit2Kaimade(TDtmMobu &dm, const CreditPurchase &p)
{
    PurchaseResult result;
    // The result still holds its initial NotACard here, so a code such as 3999 or 5000 returns
    // without a message; 4000 and 4999 both pass.
    if (p.kouzaCode < 4000 || p.kouzaCode > 4999)
        return result;
    if (!p.kingaku.isTypable()) {
        dm.messages().warning(Money::typedLimitText());
        result.outcome = PurchaseOutcome::Refused;
        return result;
    }

    // A card without its closing day, payment month or payment day cannot give a withdrawal date.
    const std::optional<CardRow> card = cardRow(dm, p.kouzaCode);
    // Empty in two cases: the card has no row, or creditWithdrawals cannot work out dates from its
    // settings. From here on card is known to hold a value, which the check of the paying account
    // relies on.
    const std::optional<CreditWithdrawals> w =
        card ? creditWithdrawals(p.riyoubi, p.kingaku, p.siharaiHouhou, card->settings) : std::nullopt;
    if (!w) {
        dm.messages().warning(CreditTexts::NoCardSettings);
        result.outcome = PurchaseOutcome::Refused;
        return result;
    }
    // The schedule rows need the bank the card is paid from.
    if (card->hikiotosiKouzaCode.isNull()) {
        dm.messages().warning(CreditTexts::NoCardBank);
        result.outcome = PurchaseOutcome::Refused;
        return result;
    }
    const std::optional<qint64> taiou = LedgerRules::taiouKouzaCode(dm, p.himokuCode);
    // An income row is written only when the category names an account, that account belongs to
    // the Genkin ledger and the amount is not zero. A purchase of zero in such a category still
    // gets its card rows.
    const bool charge = taiou && KouzaRange::isGenkinLedger(*taiou) && !p.kingaku.isZero();
    // A blank shop name or mark is stored as null, not as an empty string.
    const QVariant tenmei = p.tenmei.isEmpty() ? QVariant() : QVariant(p.tenmei);
    const QVariant bank = card->hikiotosiKouzaCode;
    const QVariant mark = p.mark.isEmpty() ? QVariant() : QVariant(p.mark);

    // The ledger rules walk the purse's balances; installing them opens cursors, so not inside.
    LedgerRules *ledgers = charge ? &LedgerRules::install(dm) : nullptr;
    try {
        Transaction tx(dm.DatabaseMobu);
        // Charging a purse or e-money card by card books the charge as income of that account, whose
        // later balances then include it, as after a typed entry.
        if (charge) {
            postNew(*dm.TableNyuuryokuData, {{QStringLiteral("Hizuke"), p.riyoubi},
                                             {QStringLiteral("HimokuCode"), p.himokuCode},
                                             {QStringLiteral("KouzaCode"), *taiou},
                                             {QStringLiteral("Kubun"), mark},
                                             {QStringLiteral("Shuunyuu"), money(p.kingaku)}});
            // The walk starts at the purchase date, since an entry dated in the past changes the
            // balances after it. It runs inside the transaction, so the new balances and the
            // charge row are kept or dropped together.
            ledgers->recalcZandakaOf(LedgerKind::Genkin, int(*taiou), p.riyoubi);
        }
        Cursor &m = *dm.TableCreditMaster;
        postNew(m, {{QStringLiteral("KouzaCode"), p.kouzaCode},
                    {QStringLiteral("LoanTitle"), tenmei},
                    {QStringLiteral("Bikou"), mark},
                    {QStringLiteral("RiyouNengappi"), p.riyoubi},
                    {QStringLiteral("HimokuCode"), p.himokuCode},
                    {QStringLiteral("CreditKingaku"), money(p.kingaku)},
                    {QStringLiteral("TotalSiharaigaku"), money(p.kingaku)},
                    {QStringLiteral("BunkatuKaisuu"), w->BunkatuKaisuu},
                    {QStringLiteral("ShokaiSiharaiKingku"), money(w->first)},
                    {QStringLiteral("ShokaiSiharaibi"), w->W1},
                    {QStringLiteral("HikiotosisakiKouzaCode"), bank},
                    {QStringLiteral("Zandaka"), money(p.kingaku)},
                    {QStringLiteral("KyuujituTaiouHouhou"), card->settings.KyuujituTaiouHouhou}});
        // Neither number is among the values set above, so both can be read only after the post,
        // while the cursor still stands on the new row.
        const qint64 autoCounter = m.asInt(QStringLiteral("AutoCounter"));
        const QVariant masterCounter = m.value(QStringLiteral("Counter"));

        struct Payment {
            int nankaime;
            QDate date;
            Money amount;
            Money zangaku;
        };
        // The second payment is what the first leaves over, so the two add up to the purchase
        // amount. With 10,001 and a first payment of 5,001, row 1 has 5,000 remaining and row 2
        // pays 5,000 with nothing remaining.
        QList<Payment> payments{{1, w->W1, w->first, p.kingaku - w->first}};
        if (w->BunkatuKaisuu == 2)
            payments.append({2, w->W2, p.kingaku - w->first, Money()});
        for (const Payment &pay : payments)
            postNew(*dm.TableCreditShousai, {{QStringLiteral("CreditMasterCounter"), autoCounter},
                                             {QStringLiteral("Counter"), masterCounter},
                                             {QStringLiteral("BunkatuBaraiNankaime"), pay.nankaime},
                                             {QStringLiteral("Hikiotosibi"), pay.date},
                                             {QStringLiteral("HikiotosiKingaku"), money(pay.amount)},
                                             {QStringLiteral("KariireZangaku"), money(pay.zangaku)},
                                             {QStringLiteral("Hikiotosizumika"), false}});
        const QList<std::pair<QDate, Money>> schedule =
            w->BunkatuKaisuu == 2 ? QList<std::pair<QDate, Money>>{{w->W1, w->first}, {w->W2, w->second}}
                                  : QList<std::pair<QDate, Money>>{{w->W1, w->first}};
        // Counter holds the master's AutoCounter here, unlike in CreditShousai, where that number
        // goes into CreditMasterCounter. Together with Hizuke, the purchase date, it is how
        // postHikiotosi finds the master row again, so neither may be changed alone.
        for (const auto &[date, amount] : schedule)
            postNew(*dm.TableSiharaiYoteihyou, {{QStringLiteral("Hikiotosibi"), date},
                                                {QStringLiteral("KouzaCode"), p.kouzaCode},
                                                {QStringLiteral("HimokuCode"), p.himokuCode},
                                                {QStringLiteral("Counter"), autoCounter},
                                                {QStringLiteral("Hikiotosigaku"), money(amount)},
                                                {QStringLiteral("HikiotosisakiCode"), bank},
                                                {QStringLiteral("Hizuke"), p.riyoubi},
                                                {QStringLiteral("IsHikiotosizumi"), false},
                                                {QStringLiteral("Shubetu"), w->Shubetu},
                                                {QStringLiteral("LoanTitle"), tenmei}});
        tx.commit();
        // ledgers is null when nothing was charged. Otherwise the purse ledger is filtered anew if
        // it is open, and only after the commit, so that it shows the income row that was really
        // kept.
        if (ledgers && ledgers->cursor(LedgerKind::Genkin).isOpen())
            ledgers->refilter(LedgerKind::Genkin);
        result.autoCounter = autoCounter;
        result.outcome = PurchaseOutcome::Saved;
    } catch (const EngineError &e) {
        // An error raised before the commit leaves the block with the transaction uncommitted, so
        // the charge row and its recalculated balances go as well as the card rows.
        dm.messages().error(ErrorText::shown(e) + QStringLiteral("\r\n\r\n") + CreditTexts::PurchaseNotSaved);
        result.outcome = PurchaseOutcome::Failed;
    }
    return result;
}

// ---------------------------------------------------------------- loans and instalment purchases

int LoanTerms::n() const
{
    // On the credit page the period field already counts instalments, so 24 means 24. On the loan
    // page it is a length in years or months and has to be converted with its unit.
    return page == LoanPage::Credit ? hensaiKikan : hensaiKaisuu(hensaiKikan, hensaiTanni);
}

RepaymentInput repaymentInputOf(const LoanTerms &t)
{
    RepaymentInput in;
    // The bonus part is taken out of the principal and planned separately: 3,000,000 borrowed with
    // 600,000 for the bonus months gives B 2,400,000 and Bb 600,000.
    in.B = t.kariirekin - t.bonusHensai;
    in.Bb = t.bonusHensai;
    in.M = t.tuujougetu;
    in.Mb = t.bonusKasan;
    in.N = t.n();
    in.R = t.nenriritu;
    in.S = t.hensaiKaisibi;
    in.siharaibi = t.siharaibi;
    in.kyuujituTaiou = t.kyuujituTaiou;
    in.hikiotosiKouzaCode = t.hikiotosiKouzaCode;
    // For the credit page the two months keep the defaults of RepaymentInput, because the terms
    // carry 7 and 12 even when the page has no bonus months.
    if (t.page == LoanPage::Loan) {
        in.natuBonusgetu = t.natuBonusgetu;
        in.huyuBonusgetu = t.huyuBonusgetu;
    }
    return in;
}

KeisanKaisiResult keisanKaisiOf(const LoanTerms &t)
{
    // Splits the principal and counts the instalments as repaymentInputOf does. The two must stay
    // alike, or the proposed amounts would belong to another plan than the one built from them.
    return keisanKaisi(t.houhou, t.kariirekin - t.bonusHensai, t.bonusHensai, t.n(), t.nenriritu);
}

QString bonusSiharaigetu(int natu, int huyu)
{
    QString months(12, QLatin1Char('0'));
    // Month m sits at position m - 1, so 7 and 12 give "000000100001". A month outside 1 to 12
    // sets nothing, which lets the credit page pass 0 and 0 to get twelve zeros.
    for (int m : {natu, huyu})
        if (m >= 1 && m <= 12)
            months[m - 1] = QLatin1Char('1');
    return months;
}

QString loanSaveError(const LoanTerms &t, const QList<LoanSiharaiRow> &plan)
{
    // The first failing check decides the message, so the order here is the order in which the
    // user is told of missing fields.
    if (t.himokuCode == 0)
        return CreditTexts::NoHimoku;
    if (!t.riyoubi.isValid())
        return CreditTexts::NoRiyoubi;
    // Rows without their account or paying account would belong to nothing.
    if (t.kouzaCode == 0)
        return CreditTexts::NoKouza;
    if (t.hikiotosiKouzaCode == 0)
        return CreditTexts::NoHikiotosiKouza;
    // Catches a period changed after the plan was made: a plan of 36 rows no longer fits terms
    // that now give 24. Only the count is compared, so a changed rate or amount does not show
    // here.
    if (plan.isEmpty() || plan.size() != t.n())
        return CreditTexts::NoPlan;
    return {};
}

bool isDuplicateLoan(TDtmMobu &dm, const LoanTerms &t)
{
    // A stored null amount counts as zero, because a plain comparison with null would never match.
    // The title is not compared, so two entries that differ only in it count as the same.
    QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM CreditMaster WHERE KouzaCode = :k AND RiyouNengappi = :d "
                                 "AND HimokuCode = :h AND IFNULL(CreditKingaku, 0) = :a");
    Params params{{QStringLiteral("k"), t.kouzaCode},
                  {QStringLiteral("d"), t.riyoubi},
                  {QStringLiteral("h"), t.himokuCode},
                  {QStringLiteral("a"), qlonglong(t.kariirekin.raw())}};
    // Two loans of 1,000,000 on one day are told apart when one has a bonus part of 200,000 and
    // the other none. The credit page stores null in that column, so the test is left out there.
    if (t.page == LoanPage::Loan) {
        sql += QStringLiteral(" AND IFNULL(BonusHensaiKingaku, 0) = :b");
        params.insert(QStringLiteral("b"), qlonglong(t.bonusHensai.raw()));
    }
    return dm.DatabaseMobu.select(sql, params).toInt(0, QStringLiteral("n")) > 0;
}

qint64 writeLoan(TDtmMobu &dm, const LoanTerms &t, const QList<LoanSiharaiRow> &plan)
{
    const bool loan = t.page == LoanPage::Loan;
    const QVariant title = t.loanTitle.isEmpty() ? QVariant() : QVariant(t.loanTitle);
    Transaction tx(dm.DatabaseMobu);
    Cursor &m = *dm.TableCreditMaster;
    // Bonus columns are null for an instalment purchase, except BonusSiharaigetu, which gets its
    // twelve zeros. Zandaka starts at the total to be paid, not at the amount borrowed, because
    // postHikiotosi later takes whole instalments off it. Counter is the current entry number for
    // an instalment purchase and null for a loan.
    postNew(m, {{QStringLiteral("KouzaCode"), t.kouzaCode},
                {QStringLiteral("RiyouNengappi"), t.riyoubi},
                {QStringLiteral("LoanTitle"), title},
                {QStringLiteral("HimokuCode"), t.himokuCode},
                {QStringLiteral("Bikou"), t.bikou.isEmpty() ? QVariant() : QVariant(t.bikou)},
                {QStringLiteral("KeisanHouhou"), t.houhou == HensaiHouhou::GanriKintou ? 0 : 1},
                {QStringLiteral("CreditKingaku"), money(t.kariirekin)},
                {QStringLiteral("BonusHensaiKingaku"), loan ? money(t.bonusHensai) : QVariant()},
                {QStringLiteral("BonusSiharaigetu"),
                 loan ? bonusSiharaigetu(t.natuBonusgetu, t.huyuBonusgetu) : bonusSiharaigetu(0, 0)},
                {QStringLiteral("Nenriritu"), t.nenriritu},
                {QStringLiteral("HensaiKikan"), t.hensaiKikan},
                {QStringLiteral("HensaiKikanTan-i"), loan ? t.hensaiTanni : QStringLiteral("回")},
                {QStringLiteral("Siharaibi"), t.siharaibi},
                {QStringLiteral("ShokaiSiharaibi"), t.hensaiKaisibi},
                {QStringLiteral("HikiotosisakiKouzaCode"), t.hikiotosiKouzaCode},
                {QStringLiteral("KyuujituTaiouHouhou"), t.kyuujituTaiou},
                {QStringLiteral("LoanTuujouGetugaku"), money(t.tuujougetu)},
                {QStringLiteral("LoanBonusGetugaku"), loan ? money(t.bonusKasan) : QVariant()},
                {QStringLiteral("Zandaka"), money(t.sousiharaigaku)},
                {QStringLiteral("TotalSiharaigaku"), money(t.sousiharaigaku)},
                {QStringLiteral("BunkatuKaisuu"), t.n()},
                {QStringLiteral("Counter"), loan ? QVariant() : QVariant(qlonglong(dm.LastCounter))}});
    const qint64 autoCounter = m.asInt(QStringLiteral("AutoCounter"));

    // The remainder runs down from the total as the field holds it, so a typed total shifts it.
    Money zangaku = t.sousiharaigaku;
    int bonusNankaime = 0;
    const QString shubetu = loan ? QStringLiteral("ロ") : QStringLiteral("ク");
    for (const LoanSiharaiRow &row : plan) {
        // Subtracted before the row is written, so each row shows what is left after its own
        // payment: a total of 120,000 in three rows of 40,000 gives 80,000, 40,000 and 0. A typed
        // total of 120,500 would end at 500.
        zangaku -= row.SiharaiShoukei;
        // An absent or zero bonus addition makes an ordinary row with a null bonus number. The
        // count moves only on bonus rows, so bonuses in instalments 3 and 9 are numbered 1 and 2.
        const bool bonus = row.BonusdukiKasan.value_or(Money()) > Money();
        postNew(*dm.TableCreditShousai, {{QStringLiteral("CreditMasterCounter"), autoCounter},
                                         {QStringLiteral("BunkatuBaraiNankaime"), row.SiharaiKaisuu},
                                         {QStringLiteral("BonusBaraiNankaime"), bonus ? QVariant(++bonusNankaime) : QVariant()},
                                         {QStringLiteral("Hikiotosibi"), row.Hikiotosibi},
                                         {QStringLiteral("HikiotosiKingaku"), money(row.SiharaiShoukei)},
                                         {QStringLiteral("KariireZangaku"), money(zangaku)},
                                         {QStringLiteral("Hikiotosizumika"), false}});
        // Date and amount must equal those of the instalment row just written: when a withdrawal
        // is checked off on the loan list, the instalment is found by master number, date and
        // amount.
        postNew(*dm.TableSiharaiYoteihyou, {{QStringLiteral("Hikiotosibi"), row.Hikiotosibi},
                                            {QStringLiteral("KouzaCode"), t.kouzaCode},
                                            {QStringLiteral("HimokuCode"), t.himokuCode},
                                            {QStringLiteral("Counter"), autoCounter},
                                            {QStringLiteral("Hikiotosigaku"), money(row.SiharaiShoukei)},
                                            {QStringLiteral("HikiotosisakiCode"), t.hikiotosiKouzaCode},
                                            {QStringLiteral("IsHikiotosizumi"), false},
                                            {QStringLiteral("Hizuke"), t.riyoubi},
                                            {QStringLiteral("Shubetu"), shubetu},
                                            {QStringLiteral("LoanTitle"), title}});
    }
    tx.commit();
    return autoCounter;
}

LoanSaveOutcome saveLoanRegistration(TDtmMobu &dm, const LoanTerms &t, const LoanSaveHooks &hooks)
{
    UserMessages &msg = dm.messages();
    const bool loan = t.page == LoanPage::Loan;
    if (!msg.confirm(CreditTexts::AskKakutei))
        return LoanSaveOutcome::Cancelled;
    // The plan comes from its table in the database and not from the terms, and it is read after
    // the user has agreed. What is checked below is therefore exactly what writeLoan receives.
    const QList<LoanSiharaiRow> plan = readLoanSiharaiItiran(dm.DatabaseMobu);
    if (const QString error = loanSaveError(t, plan); !error.isEmpty()) {
        msg.plain(error);
        return LoanSaveOutcome::Refused;
    }
    // The amounts typed into the form, as the editors take them.
    for (Money typed : {t.kariirekin, t.bonusHensai, t.tuujougetu, t.bonusKasan, t.sousiharaigaku})
        if (!typed.isTypable()) {
            msg.warning(Money::typedLimitText());
            return LoanSaveOutcome::Refused;
        }
    // The second question is put only when a matching row exists. Declining it counts as
    // Cancelled, not Refused, since the terms themselves passed.
    if (isDuplicateLoan(dm, t) && !msg.confirm(CreditTexts::AskDuplicate))
        return LoanSaveOutcome::Cancelled;

    // Both hooks are optional, and calling an empty std::function throws, hence the tests. Each
    // outcome below has to switch the busy state off again.
    if (hooks.busy)
        hooks.busy(true);
    try {
        // The saved plan goes with the rows it became, in the same transaction.
        Transaction tx(dm.DatabaseMobu);
        // writeLoan opens a transaction of its own inside this one. The outer commit comes after
        // the plan is emptied, so a failure there also takes back the rows written from it.
        writeLoan(dm, t, plan);
        clearLoanSiharaiItiran(dm.DatabaseMobu);
        tx.commit();
    } catch (const EngineError &e) {
        if (hooks.busy)
            hooks.busy(false);
        msg.error(ErrorText::shown(e) + QStringLiteral("\r\n\r\n") + (loan ? CreditTexts::LoanNotSaved : CreditTexts::CreditNotSaved));
        return LoanSaveOutcome::Failed;
    }
    // The plan was emptied through the database and not through this cursor, which would otherwise
    // go on showing the old rows.
    if (dm.TableLoanSiharaiItiran->isOpen())
        dm.TableLoanSiharaiItiran->refresh();
    if (hooks.saved)
        hooks.saved();
    msg.information(loan ? CreditTexts::LoanSaved : CreditTexts::CreditSaved);
    if (hooks.busy)
        hooks.busy(false);
    return LoanSaveOutcome::Saved;
}
