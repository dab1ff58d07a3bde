// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorText.h"
#include "FolderCheck.h"
#include <QDir>
#include <QFileInfo>
#include <sqlcipher/sqlite3.h>

// Words the engine's failures for a message box: what failed, then what the user can do. shown()
// takes an EngineError apart, sending the full text to the log category defined here and handing
// back the plain one. The other functions only build strings from a table, a path or a reason, and
// two shared endings about backups keep their advice alike. statementFailed() chooses its advice
// by SQLite's result code, readOnlyFolder() by comparing the reason's text.
Q_LOGGING_CATEGORY(lcEngine, "mobuly.engine")

namespace ErrorText {

QString shown(const EngineError &e)
{
    // userText() falls back to message(), so the two differ only when the error has plain words of
    // its own. Without them the message itself is shown and nothing is logged here.
    if (e.userText() != e.message())
        qCWarning(lcEngine).noquote() << e.message();
    return e.userText();
}

namespace {
// A damaged file is mended by its copy in a backup; an index rebuild would fail on it too.
const QString RetryOrBackup = QStringLiteral("バックアップからデータフォルダを戻してください。");

// The result is glued to the particle that follows, hence the trailing space after a table name:
// "テーブル X への書き込み", but "データへの書き込み" when no table is known.
QString tableWords(const QString &table)
{
    return table.isEmpty() ? QStringLiteral("データ") : QStringLiteral("テーブル %1 ").arg(table);
}
} // namespace

QString damagedTable(const QString &table, const QString &file)
{
    // The three-argument arg() fills all places in one pass, so a "%1" inside a table or file name
    // is not taken for a placeholder.
    return QStringLiteral("テーブル %1 のファイル %2 が壊れています。\r\n%3")
        .arg(table, QDir::toNativeSeparators(file), RestoreFromBackup.arg(QFileInfo(file).fileName()));
}

QString damagedSessionFile(const QString &file)
{
    return QStringLiteral("セッションファイル %1 が壊れています。\r\n"
                          "このファイルに家計のデータは入っていません。Mobuly を終了したまま、このファイルを削除してから、もう一度起動してください。")
        .arg(QDir::toNativeSeparators(file));
}

QString unusableFile(const QString &table, const QString &file, const QString &reason)
{
    return QStringLiteral("テーブル %1 のファイル %2 を開けません（%3）。\r\nファイルのアクセス権を確かめてから、もう一度起動してください。")
        .arg(table, QDir::toNativeSeparators(file), reason);
}

QString readOnlyFolder(const QString &folder, const QString &reason)
{
    // The reason is matched by its text. On Unix whyNotWritable() words ENOSPC through the same
    // reasonOf() as diskFull(), so a new wording there keeps both equal, while a literal here
    // would not.
    if (reason == FolderCheck::diskFull())
        return QStringLiteral("データフォルダ %1 には書き込めません（%2）。\r\n"
                              "ディスクの不要なファイルを削除して空きを作ってから、もう一度起動してください。")
            .arg(QDir::toNativeSeparators(folder), reason);
    return QStringLiteral("データフォルダ %1 には書き込めません（%2）。\r\n"
                          "書き込めるフォルダにデータフォルダをコピーしてから、そのフォルダを指定して起動してください。")
        .arg(QDir::toNativeSeparators(folder), reason);
}

QString folderInUse(const QString &folder)
{
    return QStringLiteral("データフォルダ %1 は、ほかの Mobuly またはインデックス再作成で開かれています。\r\n"
                          "同じデータフォルダを同時に二つのプログラムで開くことはできません。そちらを終了してから、もう一度実行してください。")
        .arg(QDir::toNativeSeparators(folder));
}

QString foreignJournals(const QString &folder)
{
    return QStringLiteral("データフォルダ %1 には、別の場所で書き込みの途中だった記録が残っています。\r\n"
                          "書き込みの途中でコピーまたは移動されたフォルダのため、書きかけのデータを正しいものとして読まないよう、開くのを中止します。\r\n"
                          "元の場所のデータフォルダを使うか、バックアップからデータフォルダを戻してください。")
        .arg(QDir::toNativeSeparators(folder));
}

QString tableFailedEarlier(const QString &table, const QString &failedTable)
{
    // With no failed table on record, or this very one, there is no second table to blame.
    // Otherwise both are named, the one that failed first.
    if (failedTable.isEmpty() || failedTable == table)
        return QStringLiteral("テーブル %1 を開けなかったため、この操作はできません。\r\n%2").arg(table, RetryOrBackup);
    return QStringLiteral("起動時にテーブル %1 を開けなかったため、テーブル %2 も使えない状態です。この操作はできません。\r\n%3")
        .arg(failedTable, table, RetryOrBackup);
}

QString statementFailed(int code, const QString &table, bool writing)
{
    const QString what = tableWords(table) + (writing ? QStringLiteral("への書き込み") : QStringLiteral("の読み込み"));
    // Extended result codes keep the primary code in their low byte: SQLITE_IOERR_WRITE is 778,
    // and 778 & 0xff is 10, SQLITE_IOERR. Without the mask such codes would all end in the default
    // text.
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("%1に失敗しました。ファイルが壊れています。\r\n%2").arg(what, RetryOrBackup);
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("%1に失敗しました。ファイルが読み取り専用です。\r\nデータフォルダとファイルに書き込めるか確かめてください。").arg(what);
    case SQLITE_FULL:
        return QStringLiteral("%1に失敗しました。ディスクに空きがありません。\r\n空きを作ってから、もう一度操作してください。").arg(what);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return QStringLiteral("%1に失敗しました。ファイルを読み書きできません。\r\nデータフォルダのある媒体がつながっているか、ファイルのアクセス権を確かめてください。").arg(what);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("%1に失敗しました。ほかのプログラムがファイルを使っています。\r\nしばらく待ってから、もう一度操作してください。").arg(what);
    default:
        return QStringLiteral("%1に失敗しました。\r\nもう一度操作してください。繰り返し起きるときは、%2").arg(what, RetryOrBackup);
    }
}

} // namespace ErrorText
