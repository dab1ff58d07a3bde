// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The backup: the data folder copied as a whole into a folder the user chooses, as a sub-folder
// named like the data folder (another name when that exists), verified before it counts.
#include <QString>
#include <functional>

class Database;

namespace BackupTexts {
inline const QString NoFolder = QStringLiteral("バックアップ元またはバックアップ先のフォルダが指定されていません。\r\n正しいフォルダを指定してください。");
inline const QString SameFolder = QStringLiteral("バックアップ元のフォルダとバックアップ先のフォルダが同じです。\r\n違うフォルダを指定してください。");
inline const QString DestInsideSource = QStringLiteral("バックアップ先のフォルダがバックアップ元のフォルダの中にあります。\r\n違うフォルダを指定してください。");
inline const QString DestMissing = QStringLiteral("バックアップ先のフォルダが見つかりません。\r\n正しいフォルダを指定してください。");
inline const QString Ask = QStringLiteral("バックアップを実行してよろしいですか？");
inline const QString Done = QStringLiteral("データのバックアップが完了しました。");
inline const QString Cancelled = QStringLiteral("キャンセルしました。");
inline const QString Failed = QStringLiteral("データのバックアップができませんでした。");
}

class BackupCopy {
public:
    enum class Result { Done, Cancelled, Failed };
    // Told the bytes copied so far and the total; returns false to cancel.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // The folder as the file system names it (links resolved); a missing one cleaned and absolute.
    static QString canonical(const QString &path);
    // The refusal text for the two folder fields before anything is touched, or "" when they may be used.
    static QString refusal(const QString &source, const QString &dest);
    // Where the copy of source goes inside dest: "<name>", else "<name> - コピー", "<name> - コピー (2)", ...
    static QString targetFolder(const QString &source, const QString &dest);
    // The destination of the last backup of this data folder, kept in the folder's settings file
    // ("" when none); remember() writes it only when it changed. Throws EngineError when the file
    // cannot be written.
    static QString rememberedDest(const QString &dataFolder);
    static void rememberDest(const QString &dataFolder, const QString &dest);

    // Copies source into dest through a hidden working folder, checks every table file of the copy
    // with the session's passwords, and only then gives it its name (targetFolder's, or `name`).
    // A cancelled or failed copy leaves nothing behind.
    Result run(const QString &source, const QString &dest, const Database &session, const Progress &progress = {},
               const QString &name = {});
    // Copies the contents of one folder into another, existing one, with progress; no check.
    Result copyFolder(const QString &from, const QString &to, const Progress &progress = {});
    QString target() const { return m_target; }  // the finished copy
    QString error() const { return m_error; }    // why it failed

private:
    bool copyTree(const QString &from, const QString &to, const Progress &progress);
    QString m_target, m_error;
    qint64 m_done = 0, m_total = 0;
};
