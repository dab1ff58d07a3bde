// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "engine/Database.h"
#include <QDate>
#include <QProcess>
#include <csignal>

// Helpers for the test programs: a temporary data folder created with a fixed date, so it does not
// depend on the day of the run, lookups in the recorded messages, query results as text, and the
// killing of a child process.
TempDataFolder::TempDataFolder(bool create)
{
    if (create)
        DataFolder::create(m_dir.path(), QDate(2026, 6, 1));
}

QStringList RecordingMessages::texts(const QString &kind) const
{
    QStringList out;
    for (const Shown &s : shown)
        if (kind.isEmpty() || s.kind == kind)
            out << s.text;
    return out;
}

bool RecordingMessages::has(const QString &kind, const QString &text) const
{
    for (const Shown &s : shown)
        if (s.kind == kind && s.text == text)
            return true;
    return false;
}

QStringList queryRows(Database &db, const QString &sql)
{
    const QueryResult r = db.select(sql);
    QStringList out;
    for (int i = 0; i < r.size(); ++i) {
        QStringList cells;
        for (int c = 0; c < r.columns.size(); ++c)
            cells << r.value(i, c).toString();
        // A NULL still takes its place: 5, NULL, 7 gives "5  7" with two spaces.
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

bool killChild(QProcess &p)
{
    const qint64 pid = p.processId();
    if (p.state() != QProcess::Running || pid <= 1)
        return false;
    return ::kill(pid_t(pid), SIGKILL) == 0;
}
