// SPDX-License-Identifier: GPL-3.0-or-later
#include "KillHooks.h"
#include <QHash>
#include <sqlcipher/sqlite3.h>
#include <csignal>
#include <unistd.h>

namespace {
// Ends the process at a chosen database write. arm() splits the kill point into a kind and a
// number, registers the SQL function step() and creates triggers that call it; step() counts the
// matching calls and dies at the number asked for. The state is global, so a process has one kill
// point at a time.
QString g_kind;
int g_at = 0;
QHash<QString, int> g_seen;

// step('<kind>'): counts the writes of a kind and dies at the one asked for.
void step(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QString kind = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    if (kind == g_kind && ++g_seen[kind] == g_at)
        KillHooks::die();
    sqlite3_result_null(ctx);
}

int onCommit(void *) { KillHooks::die(); }
} // namespace

void KillHooks::die()
{
    ::kill(::getpid(), SIGKILL);
    for (;;)
        ::pause();
}

void KillHooks::arm(Database &db, const QString &killAt, const QStringList &insertTables)
{
    sqlite3 *h = db.handle();
    g_kind = killAt.section(QLatin1Char(':'), 0, 0);
    // Without a number this is 0, which the count, starting at 1, never equals.
    g_at = killAt.section(QLatin1Char(':'), 1, 1).toInt();
    sqlite3_create_function(h, "step", 1, SQLITE_UTF8, nullptr, &step, nullptr, nullptr);
    for (const QString &table : insertTables)
        db.exec(QStringLiteral("CREATE TEMP TRIGGER Kill%1 AFTER INSERT ON %1.%1 BEGIN SELECT step('%1'); END").arg(table));
    // IS NOT also compares NULL, so a balance changing from NULL to 500 counts, while rewriting
    // the same value does not.
    for (const QString &table : {QStringLiteral("NyuuryokuDataBank"), QStringLiteral("NyuuryokuData")})
        db.exec(QStringLiteral("CREATE TEMP TRIGGER KillZandaka%1 AFTER UPDATE OF Zandaka ON %1.%1 "
                               "WHEN OLD.Zandaka IS NOT NEW.Zandaka BEGIN SELECT step('zandaka'); END")
                    .arg(table));
    if (killAt == QLatin1String("commit"))
        sqlite3_commit_hook(h, &onCommit, nullptr);
}
