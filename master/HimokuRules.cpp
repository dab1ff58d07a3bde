// SPDX-License-Identifier: GPL-3.0-or-later
#include "HimokuRules.h"
#include "RuleRefusal.h"
#include "data/DtmMobu.h"
#include "engine/Cursor.h"
#include <memory>
#include <optional>

namespace Himoku {
namespace {
// Column names the cursor handlers and the sub-item reordering share; they must match the fields
// of the tables behind the cursors.
const QString kHimokuCode = QStringLiteral("HimokuCode");
const QString kHimokumei = QStringLiteral("Himokumei");
const QString kHimokuZokusei = QStringLiteral("HimokuZokusei");
const QString kUtiwakemei = QStringLiteral("Utiwakemei");
const QString kHyoujiJunjo = QStringLiteral("HyoujiJunjo");

} // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid for callers.
const QList<Reserved> &reservedCategories()
{
    static const QList<Reserved> list = {
        {250, QStringLiteral("財形貯蓄等")},
        {940, QStringLiteral("カード引落し")},
        {950, QStringLiteral("ローン引落し")},
    };
    return list;
}

bool isReserved(qint64 code)
{
    for (const Reserved &r : reservedCategories())
        if (r.code == code)
            return true;
    return false;
}

QStringList zokuseiChoices() { return {Sishutu, Shuunyuu}; }

// Both limits are inclusive: 99 gets the first message, 100 and 999 pass, 1000 gets the second.
QString codeProblem(qint64 code)
{
    if (code < 100)
        return QStringLiteral("費目コードは100以上としてください。");
    if (code >= 1000)
        return QStringLiteral("費目コードは999以下としてください。");
    return {};
}

void restoreReservedCategories(TDtmMobu &dm)
{
    Cursor &t = *dm.TableHimokuList;
    if (!t.isOpen())
        return;
    t.checkBrowseMode();
    // Taken before the loop, because locate and append both move the cursor off the user's row.
    const Cursor::Bookmark remembered = t.bookmark();
    {
        ControlsSuspended suspended(t);
        // Moving between categories reads their sub-items.
        Transaction tx(dm.DatabaseMobu);
        // A row that already matches is not posted. If 940 was renamed and set to "収入＋", name and
        // attribute are put right by two separate posts.
        for (const Reserved &r : reservedCategories()) {
            if (t.locate(kHimokuCode, r.code)) {
                if (t.asString(kHimokumei) != r.name) {
                    t.setString(kHimokumei, r.name);
                    t.post();
                }
                if (t.asString(kHimokuZokusei) != Sishutu) {
                    t.setString(kHimokuZokusei, Sishutu);
                    t.post();
                }
            } else {
                // The code goes in first. With the rules installed this post also runs the range
                // check, which the three reserved codes pass.
                t.append();
                t.setInt(kHimokuCode, r.code);
                t.setString(kHimokumei, r.name);
                t.setString(kHimokuZokusei, Sishutu);
                t.post();
            }
        }
        tx.commit();
        t.gotoBookmark(remembered);
    }
}

// Works in two steps: every row first gets a number 1..n, then the current row swaps numbers with
// its neighbour. Orders (empty, 5, 5) become 1, 2, 3; moving the last row up gives its neighbour 3
// and the row itself 2.
void moveUtiwake(TDtmMobu &dm, Direction direction)
{
    Cursor &u = *dm.TableUtiwakeShosai;
    if (!u.isOpen())
        return;
    u.checkBrowseMode();
    if (u.isEmpty())
        return;
    // Remembered before the renumbering moves the cursor; the row is found again by this name
    // afterwards.
    const QString name = u.asString(kUtiwakemei);
    const int n = u.recordCount();
    // The present order (empty display orders first), kept by row identity while renumbering.
    QList<Cursor::Bookmark> order;
    for (int i = 0; i < n; ++i)
        order << u.rowId(i);

    ControlsSuspended suspended(u);
    Transaction tx(dm.DatabaseMobu);
    // Posts only a real change. Empty is tested on its own, so a row without an order is written
    // whatever the value.
    auto setOrder = [&u](int value) {
        if (u.isNull(kHyoujiJunjo) || u.asInt(kHyoujiJunjo) != value) {
            u.setInt(kHyoujiJunjo, value);
            u.post();
        }
    };
    for (int k = 0; k < n; ++k) {
        u.gotoBookmark(order.at(k));
        setOrder(k + 1);
    }
    u.locate(kUtiwakemei, name);
    const Cursor::Bookmark moved = u.bookmark();
    const int c = int(u.asInt(kHyoujiJunjo));
    const int other = direction == Direction::Up ? c - 1 : c + 1;
    // The first row moved up gives 0 and the last moved down gives n + 1. No swap follows then,
    // but the renumbering is still committed.
    if (other >= 1 && other <= n) {
        // The neighbour is looked up while its number is still unique. Writing the moved row first
        // would leave two rows with the same number, and this search could hit the wrong one.
        u.locate(kHyoujiJunjo, other);
        setOrder(c);
        u.gotoBookmark(moved);
        setOrder(other);
    }
    tx.commit();
    u.gotoBookmark(moved);
}

void installHimokuRules(TDtmMobu &dm)
{
    Cursor &t = *dm.TableHimokuList;
    UserMessages *messages = &dm.messages();
    Database *db = &dm.DatabaseMobu;
    Cursor *detail = dm.TableUtiwakeDetail;
    // The code a category had when its edit began; its sub-items follow a posted change.
    // Carrying them only once the new code is posted keeps them with their category when the
    // edit is cancelled or the new code is refused.
    struct Carry {
        std::optional<qint64> editedFrom;
        std::optional<std::pair<qint64, qint64>> pending;
    };
    // Shared by the four handlers below, so it lives as long as one of them does. An edit from 300
    // to 310 records 300 in beforeEdit, the pair (300, 310) in beforePost, and afterPost moves the
    // sub-items.
    auto carry = std::make_shared<Carry>();
    t.beforeEdit = [carry](Cursor &c) {
        // A row without a code records nothing, so no sub-items are carried for it.
        carry->editedFrom = c.isNull(kHimokuCode) ? std::nullopt : std::optional<qint64>(c.asInt(kHimokuCode));
        carry->pending.reset();
    };
    t.beforePost = [messages, carry](Cursor &c) {
        const QString problem = codeProblem(c.asInt(kHimokuCode));
        if (!problem.isEmpty()) {
            messages->warning(problem);
            // The exception stops the post; callers can tell it from an engine error by its type.
            throw RuleRefusal(problem);
        }
        carry->pending.reset();
        // Only an edited row with a different code is carried; a newly appended category has no
        // former code.
        if (c.state() == Cursor::State::Edit && carry->editedFrom && *carry->editedFrom != c.asInt(kHimokuCode))
            carry->pending = std::make_pair(*carry->editedFrom, c.asInt(kHimokuCode));
    };
    t.afterPost = [db, detail, carry](Cursor &c) {
        // Copied and cleared before the update, so a later post cannot repeat it even when the
        // update throws.
        const auto pending = carry->pending;
        carry->pending.reset();
        // The posted code becomes the starting point for a following change.
        carry->editedFrom = c.asInt(kHimokuCode);
        if (!pending)
            return;
        Transaction tx(*db);
        db->exec(QStringLiteral("UPDATE UtiwakeShousai SET HimokuCode = :pNew WHERE HimokuCode = :pOld"),
                 {{QStringLiteral("pNew"), pending->second}, {QStringLiteral("pOld"), pending->first}});
        tx.commit();
        // The category cursor's own detail follows the new code after the post; the ledger's
        // sub-item list is read again here.
        if (detail && detail->isOpen())
            detail->refresh();
    };
    t.afterCancel = [carry](Cursor &) { carry->pending.reset(); };
}
} // namespace Himoku
