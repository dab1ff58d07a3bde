// Writes batches into three table files, one transaction per batch, until it is killed.
#include "data/Tables.h"
#include "engine/Database.h"
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    Database db;
    db.registerTables(Tables::all());
    db.open(QString::fromLocal8Bit(argv[1]));
    const QStringList tables{QStringLiteral("NyuuryokuData"), QStringLiteral("NyuuryokuDataBank"), QStringLiteral("ZandakaList")};
    for (int batch = 1;; ++batch) {
        Transaction tx(db, tables);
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
