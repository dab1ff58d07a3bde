// SPDX-License-Identifier: GPL-3.0-or-later
// Child process of the import kill test: opens FOLDER as the program does, reads the statement FILE
// for the account KOUZA with the guessed columns and writes it as "取り込む" does, killing itself at
// a named point of the writing:
//   import_child FOLDER FILE KOUZA STEP
// STEP is "<table>:<n>" (the n-th row inserted into NyuuryokuDataBank or NyuuryokuData),
// "zandaka:<n>" (the n-th stored balance changed), "commit" (inside the commit, before it is
// durable), "end" (after the write returned) or "none". The child says "writing" when the write
// begins (the test may kill it at any moment from then on) and "done <number>" after it.
#include "TestSupport.h"
#include "data/DtmMobu.h"
#include "import/ImportRules.h"
#include "ledger/LedgerRules.h"
#include "KillHooks.h"
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]), file = QString::fromLocal8Bit(argv[2]);
    const int kouza = QByteArray(argv[3]).toInt();
    const QString killAt = QString::fromLocal8Bit(argv[4]);
    RecordingMessages msgs;
    TDtmMobu dm(msgs);
    if (dm.start({QStringLiteral("Mobuly"), folder}) != TDtmMobu::StartResult::Ok)
        return 3;
    LedgerRules::install(dm).setMainWindowExists(true);
    const StatementSniff sniff = StatementReader::sniff(file);
    const ImportPreview p = ImportRules::preview(dm, kouza, file, sniff, StatementColumns::guess(sniff.header));

    KillHooks::arm(dm.DatabaseMobu, killAt, {QStringLiteral("NyuuryokuDataBank"), QStringLiteral("NyuuryokuData")});
    std::printf("writing\n");
    std::fflush(stdout);
    const ImportResult r = ImportRules::write(dm, p);
    if (killAt == QLatin1String("end"))
        KillHooks::die();
    std::printf("done %d\n", r.number);
    std::fflush(stdout);
    dm.closeAll();
    return 0;
}
