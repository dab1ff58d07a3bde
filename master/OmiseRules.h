// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shops: registration from the shop name list, attaching marked expenditure categories to a
// shop, and the shop-and-category pairs the entry helpers offer.
#include <QStringList>
#include <functional>

class TDtmMobu;

namespace Omise {
// Registers the checked names (in list order) that no shop has yet, ignoring letter case, with
// codes continuing in steps of 10 from the highest (110 on an empty list). Returns the count.
int registerShops(TDtmMobu &dm, const QStringList &checkedNames);

// Attaches the marked expenditure categories (TableFilteredHimokuList, lowest codes first, at
// most three) to the current shop of TableOmiseList, after the confirmation. Returns true when
// the shop's categories were replaced. ask puts the Yes/No question (an information box in the
// program); by default the module's confirm().
bool attachMarkedCategories(TDtmMobu &dm, const std::function<bool(const QString &)> &ask = {});

// Rebuilds OmiseListSelect from the category slots 1-3 of every shop.
void ListupOmiseSelect(TDtmMobu &dm);
}
