// SPDX-License-Identifier: GPL-3.0-or-later
// Child process of the crash tests, killed by the test.
//   crash_writer FOLDER        writes batches into three table files, one transaction per batch.
//   crash_writer FOLDER hold   changes a stored shop name and holds the transaction open.
#include "data/Tables.h"
#include "engine/Database.h"
#include <QThread>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    Database db;
    db.registerTables(Tables::all());
    db.open(QString::fromLocal8Bit(argv[1]));
    if (argc > 2 && std::strcmp(argv[2], "hold") == 0) {
        Transaction tx(db);
        db.exec(QStringLiteral("UPDATE NyuuryokuData SET Tenmei = 'changed', Bikou = 'changed'"));
        std::printf("holding\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    const QStringList tables{QStringLiteral("NyuuryokuData"), QStringLiteral("NyuuryokuDataBank"), QStringLiteral("ZandakaList")};
    for (int batch = 1;; ++batch) {
        Transaction tx(db);
        for (int i = 0; i < 50; ++i) {
            const Params p{{QStringLiteral("b"), batch}, {QStringLiteral("i"), i}};
            db.exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Bikou) VALUES ('2026-01-01', 110, :b, 'batch')"), p);
            db.exec(QStringLiteral("INSERT INTO NyuuryokuDataBank (Hizuke, HimokuCode, KouzaCode, Bikou) VALUES ('2026-01-01', 110, :b, 'batch')"), p);
        }
        db.exec(QStringLiteral("INSERT INTO ZandakaList (KouzaCode, KaikeiNendo) VALUES (:b, 3000)"), {{QStringLiteral("b"), batch}});
        tx.commit();
        if (batch == 1) {
            std::printf("started\n");
            std::fflush(stdout);
        }
    }
}
