// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cash/e-money ledger (TableDataGenkin on NyuuryokuData) and the bank ledger (TableDataBank on
// NyuuryokuDataBank): record filters by account and fiscal year, the default account and the
// counter-entries of a new row, and the running balances.
#include "data/DtmMobu.h"
#include "engine/Money.h"
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

enum class LedgerKind { Genkin, Bank };

// Account kinds by code range.
namespace KouzaRange {
constexpr bool isGenkin(qint64 k) { return k >= 1000 && k <= 1999; }
constexpr bool isDenshiMoney(qint64 k) { return k >= 2000 && k <= 2999; }
constexpr bool isGenkinLedger(qint64 k) { return k >= 1000 && k <= 2999; } // cash and e-money share one ledger
constexpr bool isBank(qint64 k) { return k >= 3000 && k <= 3999; }
constexpr bool isCreditOrLoan(qint64 k) { return k >= 4000 && k <= 5999; }
constexpr bool isKariirekin(qint64 k) { return k >= 6000 && k <= 6999; }
}

namespace LedgerTexts {
inline const QString GenkinOnly = QStringLiteral("現金か電子マネーの場合だけ、\r\n残高を計算します。");
inline const QString AskRecalc = QStringLiteral("残高を計算しますか？");
}

class LedgerRules {
public:
    // Installs the filters, fields and events on TableDataGenkin and TableDataBank (once per module)
    // and returns the rules. The events keep the rules alive as long as the module's cursors live.
    static LedgerRules &install(TDtmMobu &dm);
    static LedgerRules *find(TDtmMobu &dm);

    TDtmMobu &dm() const { return m_dm; }
    Cursor &cursor(LedgerKind k) const { return k == LedgerKind::Genkin ? *m_dm.TableDataGenkin : *m_dm.TableDataBank; }

    // Until the main window exists the ledgers are filtered by account only (the bank) or by
    // account and fiscal year (cash), whatever the radio buttons say.
    void setMainWindowExists(bool exists);
    bool mainWindowExists() const { return m_mainWindow; }

    // "口座名を指定する" (true, the default) or "指定しない" (false); changing it re-filters.
    bool kouzaShitei(LedgerKind k) const { return m_part[int(k)].shitei; }
    void setKouzaShitei(LedgerKind k, bool shitei);

    // The account whose name equals name, the lowest code among equal names; 0 when none.
    static int kouzaCodeByName(TDtmMobu &dm, const QString &name);
    // Account list changed: CurKouzaCode := the account of that name; the ledger is re-filtered.
    void selectKouzaByName(LedgerKind k, const QString &name);

    // Re-filtering closes and reopens the cursor so that the filter takes the current values.
    // (The filter also takes them whenever anybody closes the cursor.)
    void refilter(LedgerKind k);
    void updateFilter(LedgerKind k);

    // The running-balance recalculation. fromButton adds the button's questions. Returns whether
    // balances were walked (false for every stop).
    bool recalcZandaka(LedgerKind k, bool fromButton);
    // The same recalculation for one account in the fiscal year of a date, for rows written on the
    // ledger's behalf by other pages. Stops silently, as after a typed entry, for an account of
    // another ledger or a date in no fiscal year. Returns whether balances were walked.
    bool recalcZandakaOf(LedgerKind k, int kouza, const QDate &hizuke);

    // Pages that append rows on a ledger's behalf switch these off meanwhile (entry copying switches
    // the amount-change recalculation off; the salary slip both).
    void setAmountRecalcEnabled(LedgerKind k, bool on) { m_part[int(k)].recalcOn = on; }
    bool amountRecalcEnabled(LedgerKind k) const { return m_part[int(k)].recalcOn; }
    void setBeforePostEnabled(LedgerKind k, bool on) { m_part[int(k)].beforePostOn = on; }
    bool beforePostEnabled(LedgerKind k) const { return m_part[int(k)].beforePostOn; }
    // Rows written on the ledger's behalf in bulk (an imported statement spans fiscal years) are
    // saved without the question asked before a row leaves the fiscal year shown.
    void setLeavingYearQuestionEnabled(LedgerKind k, bool on) { m_part[int(k)].askLeavingYear = on; }

    // Switches rules off for a scope and restores what was set before.
    class Suspend {
    public:
        Suspend(LedgerRules &r, LedgerKind k, bool recalc = true, bool beforePost = false);
        ~Suspend();
        Suspend(const Suspend &) = delete;
        Suspend &operator=(const Suspend &) = delete;

    private:
        LedgerRules &m_r;
        LedgerKind m_k;
        bool m_recalc, m_beforePost;
    };

    // The question asked before a row dated outside the fiscal year on screen is saved (it leaves
    // the view); says where the row goes.
    QString outsideYearQuestion(LedgerKind k, const QDate &date) const;
    // For rows written on the ledger's behalf (copies): asks that question when a row of this date
    // would leave the year on screen, or would land in no fiscal year at all (no ledger shows it and
    // no balance is kept for it), and returns the answer; true when there is nothing to ask.
    bool confirmRowDate(LedgerKind k, const QDate &date);
    // While one lives, the ledgers' own question is not asked again: the rows' dates were asked about.
    class DatesAsked {
    public:
        explicit DatesAsked(LedgerRules &r) : m_r(r), m_old(std::exchange(r.m_datesAsked, true)) {}
        ~DatesAsked() { m_r.m_datesAsked = m_old; }
        DatesAsked(const DatesAsked &) = delete;
        DatesAsked &operator=(const DatesAsked &) = delete;

    private:
        LedgerRules &m_r;
        bool m_old;
    };

    // The account and the fiscal year the ledger's rows were read for. They follow the values of the
    // moment the cursor was last filtered, not the process-wide ones: the schedule page moves the
    // period bounds and leaving the settings page resets CurKouzaCode and CurNendo without the
    // ledger on screen being read again. Year: nullopt when no fiscal year has the days shown.
    int shownKouza(LedgerKind k) const { return m_part[int(k)].kouza; }
    std::optional<int> shownNendo(LedgerKind k) const;
    // Told whenever the ledger's filter takes new values (the page's year box follows its rows).
    void setFilterChanged(LedgerKind k, std::function<void()> f) { m_part[int(k)].filterChanged = std::move(f); }

    // Opening balance of an account for a fiscal year (ZandakaList.KishuZandaka; 0 when absent).
    static Money openingBalance(TDtmMobu &dm, int kouzaCode, int nendo);
    // The category's corresponding account: nullopt when the category does not exist; 0 when it has none.
    static std::optional<qint64> taiouKouzaCode(TDtmMobu &dm, qint64 himokuCode);

    explicit LedgerRules(TDtmMobu &dm); // use install()

private:
    // The values of a ledger row that decide its counter-entries and balances.
    struct RowValues {
        qint64 id = 0;
        QDate hizuke;
        qint64 kouza = 0, himoku = 0;
        Money plus, minus;
        QVariant kubun;
        bool valid = false; // date and category given
    };
    static RowValues rowValues(LedgerKind k, const Cursor &c);
    // One counter-entry: the ledger and account it is written on and its amount column.
    struct CounterEntry {
        LedgerKind kind;
        qint64 kouza;
        QString column;
        Money amount;
        qint64 id = 0; // the stored row, once found
    };
    QList<CounterEntry> countersOf(LedgerKind k, const RowValues &r) const;
    QList<CounterEntry> storedCounters(LedgerKind k, const RowValues &r) const;
    // An account whose balances changed in the fiscal year of a date.
    struct Touched {
        LedgerKind kind;
        qint64 kouza;
        QDate date;
    };

    struct Part {
        bool shitei = true;
        bool recalcOn = true;
        bool beforePostOn = true;
        bool askLeavingYear = true;
        bool inPost = false; // the before-post rule is posting the row itself
        bool inRecalc = false;
        bool recalcAfterPost = false; // the post being made changes balances no amount change refreshed
        QVariant editHizuke, editKouza; // of the row when its edit began
        RowValues editRow;              // the same, with what decides its counter-entries
        QList<Touched> deleteWalks;     // of the row being deleted
        QList<CounterEntry> deleteCounters;
        // What the filter was last set with; no days while it filters by account only.
        int kouza = 0;
        QDate from, to;
        bool byDays = false;
        std::function<void()> filterChanged;
    };

    void installOn(const std::shared_ptr<LedgerRules> &self);
    // The steps both ledgers take before a post; true for a new row whose counter-entry is due.
    bool prepareForPost(LedgerKind k, Cursor &c);
    // Posts the row with what follows from it in one transaction: the counter-entries of a new row,
    // the counter-entries of an edited row carried along, and the balance walks of every account touched.
    void beforePost(LedgerKind k, Cursor &c);
    void beforeDelete(LedgerKind k, Cursor &c);
    void afterDelete(LedgerKind k);
    void walkTouched(const QList<Touched> &touched, LedgerKind own);
    bool walkInCursor(LedgerKind k, qint64 kouza, const QDate &date) const;
    QList<QPair<qint64, Money>> walkOf(LedgerKind k, int kouza, const QDate &date) const;
    void appendCounter(LedgerKind rowKind, const CounterEntry &e, const QDate &hizuke, qint64 himoku, const QVariant &kubun);
    void amountChanged(LedgerKind k);
    // Writes the running balances of the cursor's rows from an opening balance.
    void storeBalances(LedgerKind k, Cursor &c, Money opening);
    void askBeforeLeavingYear(LedgerKind k, Cursor &c);
    // A row of this date is saved outside the fiscal year the ledger page shows.
    bool leavesShownYear(LedgerKind k, const QDate &d) const;
    void noteBalanceChange(LedgerKind k, Cursor &c);
    QString filterSql(LedgerKind k) const;

    TDtmMobu &m_dm;
    bool m_mainWindow = false;
    bool m_writingCounterEntry = false;
    bool m_datesAsked = false;
    Part m_part[2];
};

// The usual entry point: LedgerRules::install(dm).
inline LedgerRules &installLedgerRules(TDtmMobu &dm) { return LedgerRules::install(dm); }
