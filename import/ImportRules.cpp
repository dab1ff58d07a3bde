// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportRules.h"
#include "ImportTables.h"
#include "ledger/LedgerRules.h"
#include <algorithm>

// Holds the small pieces that the import's preview and writing share: captions and messages, the
// kind of statement an account takes, where that kind's rows are kept, and the re-reading of
// cursors. targetOf sorts an account code into a target, and targetFields turns the target into
// the table and field names from which writeLedger builds its SQL. fieldSize and cut work as a
// pair: a field that is not found has size 0, and cut leaves a text whole at size 0.
QString ImportTexts::stateCaption(RowState s)
{
    switch (s) {
    case RowState::New: return QStringLiteral("新規");
    case RowState::InBook: return QStringLiteral("入力済み");
    case RowState::Repeated: return QStringLiteral("ファイル内で重複");
    case RowState::Refused: return QStringLiteral("取り込めません");
    case RowState::Opening: return QStringLiteral("繰越残高");
    }
    return {};
}

QString ImportTexts::done(int rows) { return QStringLiteral("%1 行を取り込みました。").arg(rows); }

QString ImportTexts::balanceDiffers(Money book, Money file)
{
    return QStringLiteral("取り込み後の残高 %1 円が、ファイルの最後の残高 %2 円と %3 円違います。")
        .arg(book.format(), file.format(), (book - file).format());
}

int ImportPreview::counts(RowState s) const
{
    return int(std::count_if(rows.begin(), rows.end(), [s](const ImportRow &r) { return r.state == s; }));
}

ImportTarget ImportRules::targetOf(int kouzaCode)
{
    if (KouzaRange::isBank(kouzaCode))
        return ImportTarget::Bank;
    if (KouzaRange::isGenkinLedger(kouzaCode))
        return ImportTarget::Genkin;
    // Tested after the bank and cash ranges, so a code they claim stays theirs. Both ends count:
    // 4000 and 4999 are cards, 5000 gets None.
    if (kouzaCode >= 4000 && kouzaCode <= 4999)
        return ImportTarget::Card;
    return ImportTarget::None;
}

QString ImportRules::markOf(int number) { return QStringLiteral("取込#%1").arg(number); }

ImportTables::Target ImportTables::targetFields(ImportTarget t)
{
    switch (t) {
    case ImportTarget::Bank:
        return {QStringLiteral("NyuuryokuDataBank"), kHizuke, QStringLiteral("Hikidasi"), QStringLiteral("Azukeire"), kBikou};
    case ImportTarget::Genkin:
        return {QStringLiteral("NyuuryokuData"), kHizuke, QStringLiteral("Sishutu"), QStringLiteral("Shuunyuu"), kTenmei};
    // The plus field stays empty for a card: writeCard registers the minus amount and does not use
    // these names.
    case ImportTarget::Card:
        return {QStringLiteral("CreditMaster"), QStringLiteral("RiyouNengappi"), QStringLiteral("CreditKingaku"), QString(),
                QStringLiteral("LoanTitle")};
    case ImportTarget::None:
        break;
    }
    return {};
}

QString ImportTables::cut(const QString &s, int size) { return size > 0 && s.size() > size ? s.left(size) : s; }

int ImportTables::fieldSize(TDtmMobu &dm, const QString &table, const QString &field)
{
    const FieldDef *f = dm.DatabaseMobu.tableDef(table).field(field);
    return f ? f->size : 0;
}

void ImportTables::refreshCursorsOn(TDtmMobu &dm, const QStringList &tables)
{
    LedgerRules &rules = LedgerRules::install(dm);
    for (Cursor *c : dm.listCursors()) {
        if (!c->isOpen() || !tables.contains(c->tableName()))
            continue;
        // Compared by address, not by table name: another cursor open on the same table is not the
        // ledger's own and takes the plain refresh below.
        if (c == &rules.cursor(LedgerKind::Bank))
            rules.refilter(LedgerKind::Bank);
        else if (c == &rules.cursor(LedgerKind::Genkin))
            rules.refilter(LedgerKind::Genkin);
        else
            c->refresh();
    }
}
