// SPDX-License-Identifier: GPL-3.0-or-later
#include "OmiseRules.h"
#include "data/DtmMobu.h"
#include "engine/Cursor.h"
#include <QSet>
#include <algorithm>

namespace Omise {
namespace {
// Maintains the shops and what is derived from them. registerShops adds rows to OmiseList,
// attachMarkedCategories fills the three category slots of the current shop, and ListupOmiseSelect
// flattens the slots of all shops into the pairs of OmiseListSelect. The first two work through
// the module's cursors and settle pending edits before reading anything; the pairs are computed
// from the database, and the open cursors are repositioned afterwards.
const QString kTenmeiCode = QStringLiteral("TenmeiCode");
const QString kTenmei = QStringLiteral("Tenmei");
const QString kIsAppend = QStringLiteral("IsAppend");
const QString kHimokuCode = QStringLiteral("HimokuCode");
// The order matters: slots are filled and read from first to last.
const QStringList kSlots = {QStringLiteral("HimokuCode1"), QStringLiteral("HimokuCode2"), QStringLiteral("HimokuCode3")};

} // namespace

int registerShops(TDtmMobu &dm, const QStringList &checkedNames)
{
    Cursor &t = *dm.TableOmiseList;
    t.checkBrowseMode();
    Database &db = dm.DatabaseMobu;
    const QueryResult top = db.select(QStringLiteral("SELECT MAX(TenmeiCode) AS MaxCode FROM OmiseList"));
    qint64 m = top.isEmpty() ? 0 : top.toInt(0, QStringLiteral("MaxCode"));
    if (m == 0)
        m = 100;
    // Rounds down to a full ten, so that adding 10 always lands above the highest code: 123
    // becomes 120 and the first new shop gets 130; 120 stays and gives 130 as well.
    m = (m / 10) * 10;

    int posted = 0;
    // The commit comes after the last name, so an exception from any post leaves the whole batch
    // uncommitted.
    Transaction tx(db);
    for (const QString &name : checkedNames) {
        // The names are read again for each checked name, so shops posted in this loop count too:
        // with "ABC" and "abc" both checked, only the first is registered.
        const QueryResult names = db.select(QStringLiteral("SELECT Tenmei FROM OmiseList"));
        bool exists = false;
        for (int i = 0; i < names.size() && !exists; ++i)
            exists = names.toString(i, kTenmei).compare(name, Qt::CaseInsensitive) == 0;
        if (exists)
            continue;
        t.append();
        t.setInt(kTenmeiCode, m + 10);
        t.setString(kTenmei, name);
        t.post();
        // The code advances only after a post, so skipped names leave no gap in the steps of 10.
        m += 10;
        ++posted;
    }
    tx.commit();
    return posted;
}

bool attachMarkedCategories(TDtmMobu &dm, const std::function<bool(const QString &)> &ask)
{
    Cursor &shop = *dm.TableOmiseList;
    Cursor &cats = *dm.TableFilteredHimokuList;
    shop.checkBrowseMode();
    cats.checkBrowseMode();
    if (shop.isEmpty()) {
        dm.messages().plain(QStringLiteral("費目を登録する前に、お店を登録してください。"));
        return false;
    }
    QList<qint64> marked;
    // The rows are read by index, which leaves the current category where it is. The
    // checkBrowseMode above makes a mark just set count.
    for (int i = 0; i < cats.recordCount(); ++i)
        if (cats.rowValue(i, kIsAppend).toLongLong() != 0)
            marked << cats.rowValue(i, kHimokuCode).toLongLong();
    const QString question = QStringLiteral("選択されている費目を\r\n登録してよろしいですか？");
    // With nothing marked no question is put, and the shop keeps its categories.
    if (!marked.isEmpty() && !(ask ? ask(question) : dm.messages().confirm(question))) {
        cats.first();
        return false;
    }
    // The grid lists categories in code order; the lowest three marked ones take the slots.
    bool changed = false;
    if (!marked.isEmpty()) {
        // All three slots are cleared first, so a shop that had three categories and now gets one
        // does not keep the old second and third. Marks on 30, 50, 70 and 90 fill the slots with
        // 30, 50 and 70; 90 is left out.
        for (const QString &slot : kSlots)
            shop.clearField(slot);
        for (int i = 0; i < marked.size() && i < kSlots.size(); ++i)
            shop.setInt(kSlots.at(i), marked.at(i));
        shop.post();
        changed = true;
    }
    cats.first();
    return changed;
}

void ListupOmiseSelect(TDtmMobu &dm)
{
    Cursor &pairs = *dm.TableOmiseListSelect;
    Database &db = dm.DatabaseMobu;
    ControlsSuspended suspended(pairs);
    {
        // The inner block ends the transaction before the cursors are refreshed below.
        Transaction tx(db);
        const QueryResult shops = db.select(
            QStringLiteral("SELECT TenmeiCode, HimokuCode1, HimokuCode2, HimokuCode3 FROM OmiseList ORDER BY TenmeiCode"));
        QList<std::pair<qint64, qint64>> wanted;
        for (int i = 0; i < shops.size(); ++i) {
            // A category named in two slots of one shop is offered once.
            QSet<qint64> seen;
            // Empty slots give no pair: shop 110 with the slots 5, 5 and null yields just (110,
            // 5).
            for (const QString &slot : kSlots) {
                if (shops.isNull(i, slot))
                    continue;
                const qint64 code = shops.toInt(i, slot);
                if (seen.contains(code))
                    continue;
                seen.insert(code);
                wanted.append({shops.toInt(i, kTenmeiCode), code});
            }
        }
        // Each page entry lists the pairs again; they are rewritten only when the shops changed, so
        // that showing the page writes nothing and the cursors on the table keep their rows.
        const QueryResult have = db.select(QStringLiteral("SELECT TenmeiCode, HimokuCode FROM OmiseListSelect ORDER BY TenmeiCode, HimokuCode"));
        // The stored pairs come sorted by both codes, while the wanted ones follow slot order, so
        // a sorted copy is compared. The slot order itself is kept for the inserts.
        QList<std::pair<qint64, qint64>> sorted = wanted;
        std::sort(sorted.begin(), sorted.end());
        bool same = have.size() == sorted.size();
        // A stored null counts as a difference, so it cannot pass for a code with the same number.
        for (int i = 0; same && i < have.size(); ++i)
            same = have.toInt(i, kTenmeiCode) == sorted[i].first && have.toInt(i, QStringLiteral("HimokuCode")) == sorted[i].second
                && !have.isNull(i, kTenmeiCode) && !have.isNull(i, QStringLiteral("HimokuCode"));
        if (!same) {
            db.exec(QStringLiteral("DELETE FROM OmiseListSelect"));
            for (const auto &[tenmei, himoku] : std::as_const(wanted))
                db.exec(QStringLiteral("INSERT INTO OmiseListSelect (TenmeiCode, HimokuCode) VALUES (:t, :h)"),
                        {{QStringLiteral("t"), tenmei}, {QStringLiteral("h"), himoku}});
        }
        tx.commit();
    }
    if (pairs.isOpen()) {
        pairs.refresh();
        pairs.first();
    }
    // The shop cursor returns to its first row even when the pairs were unchanged; callers must
    // not rely on the current shop afterwards.
    if (dm.TableOmiseList->isOpen())
        dm.TableOmiseList->first();
}
} // namespace Omise
