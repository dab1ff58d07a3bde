// SPDX-License-Identifier: GPL-3.0-or-later
// The torture run: kills a writer of the program's own multi-file operations at random moments and
// checks the folder after each kill, reopened as the program reopens it.
//   torture [--kills N] [--seed S] [--folder DIR] [--max-wait-ms M]
// Prints the figures and exits non-zero when any check failed. (torture --writer DIR SEED [KILLAT] is
// the child; KILLAT makes it kill itself at a named write, see Torture::runWriter.)
#include "Torture.h"
#include "TestSupport.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--writer"))
        return Torture::runWriter(args.value(2), args.value(3).toUInt(), args.value(4));

    int kills = 40, maxWait = 600;
    quint32 seed = QRandomGenerator::global()->generate();
    QString folder;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--kills"))
            kills = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--seed"))
            seed = args[i + 1].toUInt();
        else if (args[i] == QLatin1String("--folder"))
            folder = args[i + 1];
        else if (args[i] == QLatin1String("--max-wait-ms"))
            maxWait = args[i + 1].toInt();
    }
    QTemporaryDir tmp;
    if (folder.isEmpty())
        folder = tmp.filePath(QStringLiteral("MobuTable"));
    std::printf("torture: %d kills, seed %u, folder %s\n", kills, seed, qPrintable(folder));
    std::fflush(stdout);
    Torture::seed(folder);

    QRandomGenerator rng(seed);
    QElapsedTimer clock;
    clock.start();
    int done = 0, failedKills = 0, writerErrors = 0;
    Torture::Committed committed;
    for (; done < kills; ++done) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), folder, QString::number(rng.generate())});
        if (!child.waitForStarted() || !child.waitForReadyRead(60000)) {
            std::printf("writer did not start\n");
            return 2;
        }
        QThread::msleep(rng.bounded(quint32(maxWait)));
        if (child.state() != QProcess::Running)
            ++writerErrors; // it stopped on its own: an operation failed
        killChild(child);
        child.waitForFinished();
        committed.read(child.readAllStandardOutput());
        const QStringList problems = Torture::check(folder, committed);
        if (!problems.isEmpty()) {
            ++failedKills;
            std::printf("kill %d:\n  %s\n", done + 1, qPrintable(problems.join(QStringLiteral("\n  "))));
            std::fflush(stdout);
        }
    }
    std::printf("torture: %d kills in %lld ms; committed %d transfers (%d dates changed, %d deleted), %d plain rows, %d summaries, "
                "%d index rebuilds, %d password changes; %d kills with broken invariants (every stored balance walked), %d writer errors\n",
                done, clock.elapsed(), int(committed.transfers.size()), committed.edits, committed.deletes, committed.plainRows,
                int(committed.summaries.size()), committed.rebuilds, committed.passwordChanges, failedKills, writerErrors);
    return failedKills || writerErrors ? 1 : 0;
}
