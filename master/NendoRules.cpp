// SPDX-License-Identifier: GPL-3.0-or-later
#include "NendoRules.h"
#include "data/FiscalYear.h"
#include "data/DtmMobu.h"
#include "engine/Cursor.h"
#include "engine/Dates.h"
#include <QHash>
#include <algorithm>
#include <QObject>
#include <QPointer>
#include <utility>

namespace Nendo {
namespace {
// Holds the rules of the fiscal year: the closing month taken into the module, the first and last
// day filled in for an entered year, and one choice of year that several pages share.
// chooseFiscalYear turns a page's request into a NendoList row, copies that row into the module,
// tells the registered lists and then reopens the five filtered cursors. The registered lists and
// the year last shown per module live in two function-local statics, so lists added later can
// catch up through showChosenYearInNewLists.
const QString kKaikeiNendo = QStringLiteral("KaikeiNendo");
const QString kNendoKaisibi = QStringLiteral("NendoKaisibi");
const QString kNendoShuuryoubi = QStringLiteral("NendoShuuryoubi");

// owned tells an entry registered without an owner from one whose owner has died, since the
// QPointer is null in both cases. An entry is live when it is not owned or its owner still exists.
struct ListEntry {
    TDtmMobu *dm;
    QPointer<QObject> owner;
    bool owned;
    std::function<void(int)> show;
    bool shown = false; // shown a choice since it was added
};
QList<ListEntry> &lists()
{
    static QList<ListEntry> l;
    return l;
}
// The year the last choice showed the lists, per module (entered anew by each module's first choice).
QHash<const TDtmMobu *, int> &chosenYears()
{
    static QHash<const TDtmMobu *, int> h;
    return h;
}
} // namespace

void saveSimegetu(TDtmMobu &dm)
{
    Cursor &s = *dm.TableShokiSettei;
    if (!s.isOpen())
        return;
    // Posting comes first, so CurSimegetu takes the month from the stored row; when the post
    // throws, CurSimegetu keeps its old value.
    if (s.isEditing())
        s.post();
    if (!s.isEmpty())
        dm.CurSimegetu = int(s.asInt(QStringLiteral("Simegetu")));
}

void installNendoRules(TDtmMobu &dm)
{
    TDtmMobu *module = &dm;
    // The handler keeps a plain pointer to the module, which must therefore live as long as the
    // handler stays on the cursor.
    dm.TableNendoList->setOnFieldChange(kKaikeiNendo, [module](Cursor &c) {
        if (c.isNull(kKaikeiNendo))
            return;
        const auto days = FiscalYear::days(int(c.asInt(kKaikeiNendo)), module->CurSimegetu);
        if (!days)
            return;
        c.setDate(kNendoKaisibi, days->first);
        c.setDate(kNendoShuuryoubi, days->second);
    });
}

QString notFoundMessage()
{
    return QStringLiteral("本日の日付の会計年度が設定されていません。\r\n\r\n[設定]→[初期設定]を実行して、\r\n会計年度を設定してください。");
}

int requestedYear(const TDtmMobu &dm, const Request &request)
{
    const int calendarYear = request.today.year();
    int year = 0;
    switch (request.page) {
    case Page::Other:
        return calendarYear;
    case Page::Credit:
        // A credit tab without a list follows the year already chosen; one with a list but nothing
        // selected falls back to the calendar year. The loan page falls back to CurNendo instead.
        year = !request.pageHasList ? dm.CurNendo : request.listYear.value_or(calendarYear);
        break;
    case Page::Loan:
        year = request.listYear.value_or(dm.CurNendo);
        break;
    case Page::Genkin:
    case Page::Bank:
        year = request.listYear.value_or(calendarYear);
        break;
    }
    // 0 stands for no year, as CurNendo does after a choice on an empty list. With CurNendo 0, no
    // list year and a date in 2024, the loan page asks for 2024.
    return year != 0 ? year : calendarYear;
}

Result chooseFiscalYear(TDtmMobu &dm, const Request &request)
{
    Cursor *const refiltered[] = {dm.TableDataGenkin, dm.TableDataBank, dm.TableDataCreditEdit, dm.TableCreditMasterEdit,
                                  dm.TableDataLoan};
    // Closing a cursor drops an unposted row: post pending edits first, so a refused row stops
    // the choice before anything changed.
    for (Cursor *c : refiltered)
        if (c->isOpen())
            c->checkBrowseMode();

    Cursor &n = *dm.TableNendoList;
    n.checkBrowseMode();
    Result result;
    // requestedYear may read CurNendo, so it has to run before the fields below are overwritten.
    result.found = n.locate(kKaikeiNendo, requestedYear(dm, request));
    if (!result.found) {
        dm.messages().information(notFoundMessage());
        // Stay on the year chosen before; when that is gone too, on the row the list is on.
        n.locate(kKaikeiNendo, dm.CurNendo);
    }
    // The row the list now stands on decides, whether or not the year was found. Without a row the
    // module gets year 0 and invalid dates.
    if (n.isEmpty()) {
        dm.CurNendo = 0;
        dm.CurNendoKaisibi = QDate();
        dm.CurNendoShuuryoubi = QDate();
    } else {
        dm.CurNendo = int(n.asInt(kKaikeiNendo));
        dm.CurNendoKaisibi = n.asDate(kNendoKaisibi);
        dm.CurNendoShuuryoubi = n.asDate(kNendoShuuryoubi);
    }
    result.nendo = dm.CurNendo;
    result.kaisibi = dm.CurNendoKaisibi;
    result.shuuryoubi = dm.CurNendoShuuryoubi;

    // Entries added while running may register further lists; walk a copy.
    chosenYears().insert(&dm, dm.CurNendo);
    // The marks go on the registered entries before any callback runs. A list registered by a
    // callback thus stays unmarked, and showChosenYearInNewLists picks it up later.
    for (ListEntry &e : lists())
        if (e.dm == &dm)
            e.shown = true;
    const QList<ListEntry> shown = lists();
    // The owner is tested again for each call, because an earlier callback may have destroyed it;
    // the QPointer in the copy turns null then.
    for (const ListEntry &e : shown)
        if (e.dm == &dm && (!e.owned || e.owner) && e.show)
            e.show(dm.CurNendo);

    for (Cursor *c : refiltered) {
        c->disableControls();
        try {
            c->close();
            c->open();
            c->last();
        } catch (...) {
            // The controls are enabled again on failure too, so that the disable above never stays
            // unmatched.
            c->enableControls();
            throw;
        }
        c->enableControls();
    }

    // This needs the reopened cursors, each standing on its last row. An empty ledger gives an
    // invalid date, while the loan and other pages leave InputHizuke alone.
    auto lastDate = [](Cursor *c, const QString &field) { return c->isEmpty() ? QDate() : c->asDate(field); };
    switch (request.page) {
    case Page::Genkin: dm.InputHizuke = lastDate(dm.TableDataGenkin, QStringLiteral("Hizuke")); break;
    case Page::Bank: dm.InputHizuke = lastDate(dm.TableDataBank, QStringLiteral("Hizuke")); break;
    case Page::Credit: dm.InputHizuke = lastDate(dm.TableCreditMasterEdit, QStringLiteral("RiyouNengappi")); break;
    default: break;
    }
    return result;
}

void addFiscalYearList(TDtmMobu &dm, QObject *owner, std::function<void(int nendo)> show)
{
    // No list of the module is left (its window is gone): a year chosen before is another module's
    // that had the same address.
    if (std::none_of(lists().cbegin(), lists().cend(), [&dm](const ListEntry &e) { return e.dm == &dm && (!e.owned || e.owner); }))
        chosenYears().remove(&dm);
    lists().append({&dm, QPointer<QObject>(owner), owner != nullptr, std::move(show)});
    if (owner)
        QObject::connect(owner, &QObject::destroyed, [owner] {
            // The owner is already being destroyed here, so its address is only compared and never
            // dereferenced.
            lists().removeIf([owner](const ListEntry &e) { return e.owned && (e.owner.isNull() || e.owner == owner); });
        });
}

void showChosenYearInNewLists(TDtmMobu &dm)
{
    const auto year = chosenYears().constFind(&dm);
    if (year == chosenYears().cend())
        return;
    // The year is copied because a callback that makes a new choice may change the hash and
    // invalidate the iterator.
    const int nendo = *year;
    QList<ListEntry> fresh;
    // The module is compared before the exchange, so entries of other modules are not marked.
    // Callbacks run only after this loop, as one that registers a list would change the container
    // being walked.
    for (ListEntry &e : lists())
        if (e.dm == &dm && !std::exchange(e.shown, true) && (!e.owned || e.owner) && e.show)
            fresh.append(e);
    for (const ListEntry &e : std::as_const(fresh))
        e.show(nendo);
}

std::optional<int> yearOfDays(TDtmMobu &dm, const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid())
        return std::nullopt;
    // Both days must match exactly; when several years share them, the lowest year is returned.
    const QueryResult r = dm.DatabaseMobu.select(
        QStringLiteral("SELECT KaikeiNendo FROM NendoList WHERE NendoKaisibi = :a AND NendoShuuryoubi = :b ORDER BY KaikeiNendo LIMIT 1"),
        {{QStringLiteral("a"), Dates::toSql(from)}, {QStringLiteral("b"), Dates::toSql(to)}});
    if (r.isEmpty())
        return std::nullopt;
    return int(r.toInt(0, kKaikeiNendo));
}
} // namespace Nendo
