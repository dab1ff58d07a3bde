// SPDX-License-Identifier: GPL-3.0-or-later
// Child process of the restore kill test: restores BACKUP into FOLDER and kills itself at a named
// step of the swap ("copy" is halfway through copying the backup, "end" after the restore), or
// by the test at any moment once it has said "started".
//   restore_child FOLDER BACKUP STEP [PASSWORD]
#include "data/Tables.h"
#include "engine/Database.h"
#include "tools/BackupRestore.h"
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]), backup = QString::fromLocal8Bit(argv[2]);
    const QString killAt = QString::fromLocal8Bit(argv[3]);
    auto die = [] { ::kill(::getpid(), SIGKILL); };
    Database db;
    db.registerTables(Tables::all());
    if (argc > 4)
        db.addPassword(QString::fromLocal8Bit(argv[4]));
    db.open(folder);
    std::printf("started\n");
    std::fflush(stdout);
    BackupRestore restore;
    restore.setStepHook([&](const QString &step) {
        if (step == killAt)
            die();
    });
    if (restore.prepare(backup, folder, db, [&](qint64 done, qint64 total) {
            if (killAt == QLatin1String("copy") && done > total / 2)
                die();
            return true;
        }) != BackupRestore::Result::Done)
        return 3;
    if (restore.commit(db) != BackupRestore::Result::Done)
        return 4;
    if (killAt == QLatin1String("end"))
        die();
    return 0;
}
