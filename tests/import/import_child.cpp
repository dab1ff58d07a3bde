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
#include <sqlcipher/sqlite3.h>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
QString g_kind;
int g_at = 0;
QHash<QString, int> g_seen;

void die() { ::kill(::getpid(), SIGKILL); }

// step('<kind>'): counts the writes of a kind and dies at the one asked for.
void step(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QString kind = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    if (kind == g_kind && ++g_seen[kind] == g_at)
        die();
    sqlite3_result_null(ctx);
}

int onCommit(void *) { die(); return 0; }
} // namespace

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

    Database &db = dm.DatabaseMobu;
    sqlite3 *h = db.handle();
    g_kind = killAt.section(QLatin1Char(':'), 0, 0);
    g_at = killAt.section(QLatin1Char(':'), 1, 1).toInt();
    sqlite3_create_function(h, "step", 1, SQLITE_UTF8, nullptr, &step, nullptr, nullptr);
    for (const QString &table : {QStringLiteral("NyuuryokuDataBank"), QStringLiteral("NyuuryokuData")}) {
        db.exec(QStringLiteral("CREATE TEMP TRIGGER Kill%1 AFTER INSERT ON %1.%1 BEGIN SELECT step('%1'); END").arg(table));
        db.exec(QStringLiteral("CREATE TEMP TRIGGER KillZandaka%1 AFTER UPDATE OF Zandaka ON %1.%1 "
                               "WHEN OLD.Zandaka IS NOT NEW.Zandaka BEGIN SELECT step('zandaka'); END")
                    .arg(table));
    }
    if (killAt == QLatin1String("commit"))
        sqlite3_commit_hook(h, &onCommit, nullptr);
    std::printf("writing\n");
    std::fflush(stdout);
    const ImportResult r = ImportRules::write(dm, p);
    if (killAt == QLatin1String("end"))
        die();
    std::printf("done %d\n", r.number);
    std::fflush(stdout);
    dm.closeAll();
    return 0;
}
