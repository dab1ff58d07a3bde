// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputCurrencyRules.h"
#include "LedgerRules.h"
#include <cmath>

namespace {
// Turns a choice from a pick list into an entry. A fill builds the dialog's values from the
// current list row, runs the dialog through the runner it is given, checks the amount, and lets
// accept copy the results to the shared Input values of TDtmMobu. It then appends a ledger row or,
// for credit, calls the save function. accept has to come before the append: the row is filled
// from those shared values, and accept also moves the category cursor from which the amount column
// may be read.
const QString kHimokuCode = QStringLiteral("HimokuCode");
const QString kZokusei = QStringLiteral("HimokuZokusei");

// Captions of the dialog by the category's attribute; other attributes keep the defaults.
void captionsFor(InputCurrencyValues &v, const QString &zokusei, bool bank)
{
    QString text;
    if (zokusei == InputTexts::ZokuseiSishutu)
        text = bank ? InputTexts::Hikidasigaku : InputTexts::Sishutugaku;
    else if (zokusei == InputTexts::ZokuseiShuunyuu)
        text = bank ? InputTexts::Azukeiregaku : InputTexts::Shuunyuugaku;
    // For example 支出－ gives 引出額 on the bank page and 支出額 on the cash page; an attribute that
    // matches neither leaves text empty.
    if (!text.isEmpty())
        v.caption = v.labelQuery = text;
}

// Appends the new ledger row from the dialog's results; the amount is set last, so that its change
// posts the row and refreshes the balances when one account is selected.
void appendLedgerRow(TDtmMobu &dm, LedgerKind kind, const QString *tenmei, const QString &amountField)
{
    Cursor &c = kind == LedgerKind::Genkin ? *dm.TableDataGenkin : *dm.TableDataBank;
    c.append();
    c.setInt(QStringLiteral("KouzaCode"), dm.CurKouzaCode);
    c.setDate(QStringLiteral("Hizuke"), dm.InputHizuke);
    c.setInt(kHimokuCode, dm.InputHimokuCode);
    c.setString(QStringLiteral("Utiwake"), dm.InputUtiwake);
    // Null when the entry came from the category list, which names no shop; the field is then not
    // set.
    if (tenmei)
        c.setString(QStringLiteral("Tenmei"), *tenmei);
    // Without a column name no amount is set, so the change that posts the row does not come from
    // here and the row stays in entry.
    if (!amountField.isEmpty())
        c.setMoney(amountField, dm.InputKingaku);
}

// An amount beyond what a household can mean writes nothing.
bool typable(TDtmMobu &dm, const InputCurrencyValues &v)
{
    if (v.kingaku.isTypable())
        return true;
    dm.messages().warning(Money::typedLimitText());
    return false;
}

// The category the dialog ended on decides the amount column.
QString amountFieldAfterDialog(TDtmMobu &dm, LedgerKind kind)
{
    // Reads the current row of TableHimokuList, so accept must have moved that cursor to the
    // category chosen in the dialog first.
    const QString z = dm.TableHimokuList->asString(kZokusei);
    if (z == InputTexts::ZokuseiSishutu)
        return kind == LedgerKind::Genkin ? QStringLiteral("Sishutu") : QStringLiteral("Hikidasi");
    if (z == InputTexts::ZokuseiShuunyuu)
        return kind == LedgerKind::Genkin ? QStringLiteral("Shuunyuu") : QStringLiteral("Azukeire");
    return {};
}
} // namespace

namespace InputCurrency {
InputCurrencyValues create(TDtmMobu &dm, const PageAccount &account, const QDate &today)
{
    InputCurrencyValues v;
    // A date on or before 1899-12-30 was never set.
    v.hizuke = dm.InputHizuke.isValid() && dm.InputHizuke > QDate(1899, 12, 30) ? dm.InputHizuke : today;
    v.kouzamei = account.kouzamei;
    // Set before the dialog is shown, so it holds after a cancel too; appendLedgerRow takes the
    // new row's KouzaCode from here.
    dm.CurKouzaCode = account.kouzaCode;
    return v;
}

void accept(TDtmMobu &dm, const InputCurrencyValues &v)
{
    dm.InputHizuke = v.hizuke;
    dm.InputTenmei = v.tenmei;
    dm.InputHimokuCode = v.himokuCode;
    dm.InputUtiwake = v.utiwake;
    dm.InputKingaku = v.kingaku; // already exact to four decimal places
    // Text that is none of the three methods leaves InputSiharaiHouhou as it was.
    for (const QString &m : {InputTexts::Ikkatu, InputTexts::BonusIkkatu, InputTexts::NikaiBarai})
        if (v.siharaiHouhou == m) {
            dm.InputSiharaiHouhou = m;
            break;
        }
    followCategory(dm, v.himokuCode);
}

void followCategory(TDtmMobu &dm, int himokuCode)
{
    Cursor &h = *dm.TableHimokuList;
    // isEmpty is tested first so that no field is read without a row; a cursor already on the
    // category is not moved.
    if (h.isOpen() && (h.isEmpty() || h.asInt(kHimokuCode) != himokuCode))
        h.locate(kHimokuCode, himokuCode);
}

QStringList utiwakeOf(TDtmMobu &dm, int himokuCode)
{
    // RecordID settles the order of sub-items with the same HyoujiJunjo, so the list comes out the
    // same each time.
    const QueryResult r = dm.DatabaseMobu.select(
        QStringLiteral("SELECT Utiwakemei FROM UtiwakeShousai WHERE HimokuCode = :h ORDER BY HyoujiJunjo, RecordID"), {{QStringLiteral("h"), himokuCode}});
    QStringList out;
    for (int i = 0; i < r.size(); ++i)
        out << r.toString(i, QStringLiteral("Utiwakemei"));
    return out;
}

// llround takes halves away from zero: 1.23456 becomes 12345.6, then raw 12346, which is 1.2346.
Money roundAmount(double yen) { return Money::fromRaw(std::llround(yen * Money::Scale)); }
} // namespace InputCurrency

bool InputFromHimokuList(TDtmMobu &dm, InputPage page, const PageAccount &account, const AmountDialogRunner &run,
                         const std::function<void()> &saveCredit2Kaimade)
{
    Cursor &h = *dm.TableHimokuList;
    if (page == InputPage::Other || !h.isOpen() || h.isEmpty())
        return false;
    InputCurrencyValues v = InputCurrency::create(dm, account);
    v.himokuCode = int(h.asInt(kHimokuCode));
    v.tenmei.clear();
    if (page == InputPage::Credit12) {
        v.caption = v.labelQuery = InputTexts::Sishutugaku;
        v.showSiharaiHouhou = true;
        // The amount is checked only after OK; a cancel or a refused amount ends here, before
        // accept and the save.
        if (!run(v) || !typable(dm, v))
            return false;
        InputCurrency::accept(dm, v);
        if (saveCredit2Kaimade)
            saveCredit2Kaimade();
        return true;
    }
    const LedgerKind kind = page == InputPage::Genkin ? LedgerKind::Genkin : LedgerKind::Bank;
    captionsFor(v, h.asString(kZokusei), kind == LedgerKind::Bank);
    v.showSiharaiHouhou = false;
    if (!run(v) || !typable(dm, v))
        return false;
    InputCurrency::accept(dm, v);
    // The column follows the category as it is after the dialog: opened on 支出－ and changed to 収入＋
    // on the cash page, the amount goes to Shuunyuu.
    appendLedgerRow(dm, kind, nullptr, amountFieldAfterDialog(dm, kind));
    return true;
}

bool InputFromOmiseHimokuList(TDtmMobu &dm, InputPage page, const PageAccount &account, const AmountDialogRunner &run,
                              const std::function<void()> &saveCredit2Kaimade)
{
    Cursor &o = *dm.TableOmiseListSelect;
    // Shops are for expenditures: the bank page takes nothing from this list.
    if ((page != InputPage::Genkin && page != InputPage::Credit12) || !o.isOpen() || o.isEmpty())
        return false;
    // Kept apart from v.tenmei: the cash row gets the shop of the list row, whatever the dialog
    // leaves in v.
    const QString tenmei = o.asString(QStringLiteral("LookTenmei"));
    InputCurrencyValues v = InputCurrency::create(dm, account);
    v.caption = InputTexts::Sishutugaku;
    v.labelQuery = page == InputPage::Genkin ? InputTexts::DefaultQuery : InputTexts::Sishutugaku;
    v.showSiharaiHouhou = page == InputPage::Credit12;
    v.himokuCode = int(o.asInt(kHimokuCode));
    v.tenmei = tenmei;
    // The choice came from another list, so the category cursor is moved before the dialog opens
    // and its sub-items fit from the start.
    InputCurrency::followCategory(dm, v.himokuCode);
    if (page == InputPage::Credit12)
        dm.InputTenmei = tenmei;
    if (!run(v) || !typable(dm, v))
        return false;
    InputCurrency::accept(dm, v);
    if (page == InputPage::Credit12) {
        if (saveCredit2Kaimade)
            saveCredit2Kaimade();
        return true;
    }
    // A shop entry is always an expenditure.
    appendLedgerRow(dm, LedgerKind::Genkin, &tenmei, QStringLiteral("Sishutu"));
    return true;
}

void installOmiseSelectLookups(TDtmMobu &dm)
{
    Cursor &o = *dm.TableOmiseListSelect;
    // LookTenmei stands for both fields, which are added together; a second call changes nothing.
    if (o.hasField(QStringLiteral("LookTenmei")))
        return;
    // The cursor is closed while its fields are added and opened again only if it was open before.
    const bool wasOpen = o.isOpen();
    o.close();
    o.addLookupField(QStringLiteral("LookTenmei"), QStringLiteral("TenmeiCode"), QStringLiteral("OmiseList"), QStringLiteral("TenmeiCode"),
                     QStringLiteral("Tenmei"));
    o.addLookupField(QStringLiteral("LookHimokumei"), kHimokuCode, QStringLiteral("HimokuList"), kHimokuCode, QStringLiteral("Himokumei"));
    if (wasOpen)
        o.open();
}
