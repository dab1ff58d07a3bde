// SPDX-License-Identifier: GPL-3.0-or-later
#include "MasterRules.h"
#include "HimokuRules.h"
#include "KouzaRules.h"
#include "NendoRules.h"
#include "data/DtmMobu.h"
#include "engine/Cursor.h"

namespace {
void addLookup(Cursor &c, const QString &name, const QString &key, const QString &table, const QString &tableKey, const QString &result)
{
    if (c.hasField(name))
        return;
    c.addLookupField(name, key, table, tableKey, result);
    if (c.isOpen())
        c.refresh();
}
} // namespace

void installMasterRules(TDtmMobu &dm)
{
    // Once per module: the lookup field marks a module whose rules are in place.
    if (dm.TableHimokuList->hasField(QStringLiteral("LookTaiouKouzamei")))
        return;
    Kouza::installKouzaRules(dm);
    Himoku::installHimokuRules(dm);
    Nendo::installNendoRules(dm);
    // The category grid shows the corresponding account's name; the shop grid its categories.
    addLookup(*dm.TableHimokuList, QStringLiteral("LookTaiouKouzamei"), QStringLiteral("TaiouKouzaCode"), QStringLiteral("KouzaList"),
              QStringLiteral("KouzaCode"), QStringLiteral("Kouzamei"));
    for (int i = 1; i <= 3; ++i)
        addLookup(*dm.TableOmiseList, QStringLiteral("LookHimokumei%1").arg(i), QStringLiteral("HimokuCode%1").arg(i),
                  QStringLiteral("HimokuList"), QStringLiteral("HimokuCode"), QStringLiteral("Himokumei"));
}
