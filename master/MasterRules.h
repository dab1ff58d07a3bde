// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Installs the row rules of accounts, categories and fiscal years on the main data module's
// cursors, and the lookup fields the settings tabs show. Safe to call before or after start().
class TDtmMobu;

void installMasterRules(TDtmMobu &dm);
