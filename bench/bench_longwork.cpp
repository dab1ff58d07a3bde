// SPDX-License-Identifier: GPL-3.0-or-later
// The long operations of the program, each once on the book open in the window: how long the
// household waits behind the progress window. The bound printed is the half second beyond which a
// window that shows nothing would look frozen, so each of these shows its progress.
#include "BenchUtil.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "engine/Database.h"
#include "reindex/Reindex.h"
#include "summary/ZandakaRules.h"
#include "tools/AutoBackup.h"
#include "tools/BackupCopy.h"
#include "tools/BackupRestore.h"
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

namespace {
constexpr double Frozen = 500.0; // ms

template <typename F> double timed(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}
} // namespace

void longWork(TDtmMobu &dm, const QString &scratch, const std::function<void(const QString &, double, double)> &row)
{
    Database &session = dm.DatabaseMobu;
    const QString data = dm.dataFolder();
    auto failed = [](const char *what, const QString &why) { std::printf("  (%s failed: %s)\n", what, why.toUtf8().constData()); };

    // Closing balances of the last year and their carry-over into the year after.
    ZandakaRules &zandaka = ZandakaRules::install(dm);
    dm.TableNendoList->last();
    const int lastYear = int(dm.TableNendoList->asInt(QStringLiteral("KaikeiNendo")));
    zandaka.chooseYear(true, lastYear);
    row(QStringLiteral("closing balances of a year (progress above 0.5 s)"), timed([&] { zandaka.calcKimatuZandaka(); }), Frozen);
    row(QStringLiteral("carry the balances over (progress above 0.5 s)"), timed([&] { zandaka.carryOver(); }), Frozen);

    // The backup page's copy and the automatic one on exit, each checked with the session's keys.
    const QString backups = QDir(scratch).filePath(QStringLiteral("backups"));
    QDir().mkpath(backups);
    BackupCopy copy;
    const double backupMs = timed([&] {
        if (copy.run(data, backups, session) != BackupCopy::Result::Done)
            failed("backup", copy.error());
    });
    row(QStringLiteral("backup (progress above 0.5 s)"), backupMs, Frozen);
    AutoBackup automatic;
    const double exitMs = timed([&] {
        if (automatic.run(data, AutoBackup::Setting{true, backups, AutoBackup::DefaultKeep}, session, QDateTime::currentDateTime())
            != BackupCopy::Result::Done)
            failed("automatic backup", automatic.error());
    });
    row(QStringLiteral("automatic backup on exit (progress above 0.5 s)"), exitMs, Frozen);

    // The restore and the index rebuild on a folder of their own, so the window's book stays open.
    const QString other = QDir(scratch).filePath(QStringLiteral("restored"));
    QDir().mkpath(other);
    if (BackupCopy().copyFolder(data, other) != BackupCopy::Result::Done) {
        failed("copy", other);
        return;
    }
    Database db;
    db.registerTables(Tables::all());
    db.addPasswordsOf(session);
    db.open(other);
    BackupRestore restore;
    const double restoreMs = timed([&] {
        if (restore.prepare(copy.target(), other, db) != BackupCopy::Result::Done || restore.commit(db) != BackupCopy::Result::Done)
            failed("restore", restore.error());
    });
    row(QStringLiteral("restore a backup (progress above 0.5 s)"), restoreMs, Frozen);
    const double reindexMs = timed([&] {
        const Reindex::Result r = Reindex::run(db);
        if (!r.ok)
            failed("index rebuild", r.error);
    });
    row(QStringLiteral("rebuild the indexes (Reindexer; progress above 0.5 s)"), reindexMs, Frozen);
}
