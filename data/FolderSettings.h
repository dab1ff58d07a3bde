// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Settings of one household that live with its data folder but outside the sixteen tables, so older
// folders and Reindexer keep working: a small ini file "MobuSettings.ini" beside the table files.
// A missing file or key reads as the default.
#include <QString>
#include <QVariant>

namespace FolderSettings {
inline constexpr const char *FileName = "MobuSettings.ini";

// Keys in use.
inline constexpr const char *HolidaysAreDaysOff = "Withdrawal/HolidaysAreDaysOff";

QVariant value(const QString &folder, const QString &key, const QVariant &defaultValue = {});
// Writes one key; throws EngineError when the file cannot be written.
void setValue(const QString &folder, const QString &key, const QVariant &value);
// Writes several keys at once: a crash leaves all of them old or all new.
void setValues(const QString &folder, const QVariantMap &values);
// A write killed midway leaves the lock file Qt takes while writing ("MobuSettings.ini.lock"):
// removed when the process that took it is gone (at start, with the folder held).
void removeDeadLock(const QString &folder);
}
