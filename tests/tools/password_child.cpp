// SPDX-License-Identifier: GPL-3.0-or-later
// Child process of the password kill tests: changes the password of the nine tables (or, with NEW
// "--open", opens a folder of an earlier version with its password, which converts it) and is
// killed at a named step (or by the test, once it has said "started").
//   password_child FOLDER OLD NEW STEP
#include "data/Tables.h"
#include "engine/Database.h"
#include "tools/PasswordRules.h"
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    const QString killAt = QString::fromLocal8Bit(argv[4]);
    Database db;
    db.registerTables(Tables::all());
    if (argv[2][0])
        db.addPassword(QString::fromLocal8Bit(argv[2]));
    bool told = false;
    db.setKeyChangeHook([&](const QString &step) {
        if (!told) {
            std::printf("started\n");
            std::fflush(stdout);
            told = true;
        }
        if (step == killAt)
            ::kill(::getpid(), SIGKILL);
    });
    db.open(QString::fromLocal8Bit(argv[1]));
    if (qstrcmp(argv[3], "--open") == 0)
        return db.takeConversionNotice() ? 0 : 3;
    PasswordRules::change(db, QString::fromLocal8Bit(argv[3]));
    return 0;
}
