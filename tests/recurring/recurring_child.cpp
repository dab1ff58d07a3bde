// SPDX-License-Identifier: GPL-3.0-or-later
// Child process of the kill test: opens FOLDER as the program does and takes what is due on
// 5 March 2026 as RecurringBook decides, killing itself at a named point:
//   recurring_child FOLDER STEP
// STEP is "<table>:<n>" (the n-th row inserted into TeikiJisseki, NyuuryokuDataBank or
// NyuuryokuData), "zandaka:<n>" (the n-th stored balance changed), "commit" (inside the commit,
// before it is durable), "end" (after the write returned) or "none". It prints "done <rows>" after.
#include "RecurringBook.h"
#include "KillHooks.h"
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    QCoreApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString killAt = QString::fromLocal8Bit(argv[2]);
    RecordingMessages msgs;
    TDtmMobu dm(msgs);
    if (dm.start({QStringLiteral("Mobuly"), folder}) != TDtmMobu::StartResult::Ok)
        return 3;
    LedgerRules::install(dm);
    const QList<DueDecision> decisions = Rb::decisions(RecurringRules::due(dm.DatabaseMobu, Rb::Today));

    KillHooks::arm(dm.DatabaseMobu, killAt, {QStringLiteral("TeikiJisseki"), QStringLiteral("NyuuryokuDataBank"), QStringLiteral("NyuuryokuData")});
    const int rows = RecurringRules::apply(dm, decisions);
    if (killAt == QLatin1String("end"))
        KillHooks::die();
    std::printf("done %d\n", rows);
    std::fflush(stdout);
    dm.closeAll();
    return 0;
}
