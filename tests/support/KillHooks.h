// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kill points of the kill tests' children: the child arms its connection, runs the write, and
// dies where the test asked, as a power cut or a killed process would end it.
#include "engine/Database.h"
#include <QStringList>

namespace KillHooks {
// The process ends at once (SIGKILL: no handler, no destructor, nothing flushed).
[[noreturn]] void die();
// Arms the connection for STEP:
//   "<table>:<n>"  the n-th row inserted into one of insertTables,
//   "zandaka:<n>"  the n-th stored balance of NyuuryokuDataBank or NyuuryokuData changed,
//   "commit"       inside the commit, before it is durable;
// anything else ("end", "none") arms nothing.
void arm(Database &db, const QString &step, const QStringList &insertTables);
}
