// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small timing helpers shared by the benchmark programs.
#include "SyntheticBook.h"
#include "data/UserMessages.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace bench {
// Answers every question with Yes and prints only errors and messages that report a fault.
class QuietMessages : public UserMessages {
public:
    void plain(const QString &t) override { std::printf("message: %s\n", t.toUtf8().constData()); }
    void information(const QString &t) override { plain(t); }
    void warning(const QString &t) override { plain(t); }
    void error(const QString &t) override { std::printf("error: %s\n", t.toUtf8().constData()); }
    bool confirm(const QString &) override { return true; }
    // The password of an encrypted book, when the benchmark gives one.
    std::optional<QString> password(const QString &) override
    {
        const QString pw = qEnvironmentVariable("MOBULY_BENCH_PASSWORD");
        return pw.isEmpty() ? std::nullopt : std::optional<QString>(pw);
    }
};

// Best wall-clock time of n runs in milliseconds.
template <typename F> double bestOf(int n, F &&f)
{
    double best = 1e300;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

inline void report(const QString &what, double ms, double baselineMs)
{
    std::printf("%-60s %9.2f ms   raw SQL %9.2f ms   ratio %5.2f\n", what.toUtf8().constData(), ms, baselineMs, baselineMs > 0 ? ms / baselineMs : 0.0);
    std::fflush(stdout);
}

// The synthetic book: MOBULY_BENCH_BOOK names a folder to reuse (made on first use), else a fresh one in tmp.
inline QString bookFolder(const QString &tmp)
{
    QString folder = qEnvironmentVariable("MOBULY_BENCH_BOOK");
    if (folder.isEmpty())
        folder = QDir(tmp).filePath(QStringLiteral("book"));
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("NyuuryokuData.dat")))) {
        QElapsedTimer t;
        t.start();
        SyntheticBook::create(folder);
        std::printf("synthetic book created in %.1f s: %s\n", t.elapsed() / 1000.0, folder.toUtf8().constData());
    }
    return folder;
}

// Copies the files of a folder (not its subfolders) into another, made when missing.
inline bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &f : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(QDir(from).filePath(f), QDir(to).filePath(f)))
            return false;
    return true;
}
}
