// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main data module: the connection to the data folder, the shared cursors and queries,
// and the selection values the pages share.
#include "UserMessages.h"
#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/FolderLock.h"
#include "engine/Query.h"
#include <QDate>
#include <QStringList>
#include <memory>
#include <vector>

class TDtmMobu {
public:
    enum class StartResult { Ok, Terminate, Incomplete };

    explicit TDtmMobu(UserMessages &messages);
    ~TDtmMobu();

    // The start sequence; run at program start and again whenever the settings page is left.
    // Terminate: the data cannot be reached and the program must end now.
    // Incomplete: a table failed to open; the engine's message was shown and the rest skipped.
    StartResult start(const QStringList &arguments);
    // The same sequence in two halves, for the program's start to build the main window between
    // them (app/Start): the folder and the connection (steps 1-4), where a locked book asks for its
    // password and has it stretched into the key on another thread; then the data opened with that
    // key (steps 5-18), which waits for it. start() is the one after the other; an Ok from the first
    // half is followed by the second.
    StartResult startFolder(const QStringList &arguments);
    StartResult startData();
    bool terminateRequested() const { return m_terminate; }

    static QString getMyDocumentsPath();
    // Where the newest backup of a data folder is, said with a damaged table ("" when none): the
    // program's own backup settings answer it.
    static inline std::function<QString(const QString &dataFolder)> backupHint;
    // Said once when the start rewrote tables encrypted by an earlier version in today's format.
    static inline const QString ConversionNotice =
        QStringLiteral("以前の版で暗号化されたデータを、新しい暗号化の形式に変換しました。\r\nパスワードは変わりません。");
    // Said by the password prompt after a wrong password, and by the box that ends the start after
    // the last wrong one.
    static inline const QString WrongPasswordText = QStringLiteral("パスワードが違います。");
    static inline const QString WrongThreeTimesText = QStringLiteral("パスワードが3回とも違っていました。");
    // Shown while the book opens after its password was given.
    static inline const QString OpeningText = QStringLiteral("家計簿を開いています...");
    QString dataFolder() const { return m_dataFolder; }
    QString privateFolder() const { return m_privateFolder; }
    // When not empty, replaces the fixed default data folder (tests and non-Windows homes).
    static void setDefaultDataFolder(const QString &folder);
    static QString defaultDataFolder();

    Database DatabaseMobu;
    UserMessages &messages() { return m_messages; }

    // Opens and closes every cursor and query of the module (around a password change or backup).
    void openAll();
    void closeAll();
    std::vector<Cursor *> listCursors() const; // the ledger and list cursors whose edits a page switch posts

    // Cursors on the persistent tables.
    Cursor *TableKouzaList, *TableHimokuList, *TableUtiwakeShosai, *TableUtiwakeDetail, *TableFilteredHimokuList,
        *TableOmiseList, *TableOmiseListSelect, *TableShokiSettei, *TableNendoList, *TableZandakaList,
        *TableFilteredZandakaList, *TableDataGenkin, *TableNyuuryokuData, *TableDataBank, *TableNyuuryokuDataBank,
        *TableDataBankCheck, *TableDataCreditEdit, *TableDataLoan, *TableSiharaiYoteihyou, *TableSiharaiYoteihyou0,
        *TableSiharaiYoteiCheck, *TableSiharaiYoteiLoanCheck, *TableCreditMaster, *TableCreditMasterEdit,
        *TableCreditMasterCheck, *TableLoanMasterEdit, *TableCreditShousai, *TableCreditShousaiEdit,
        *TableLoanShousaiEdit, *TableCreditShousaiCheck, *TableLoanSiharaiItiran;
    Cursor *TableDataMemory = nullptr; // MEMORY.NyuuryokuData, made at the first start

    // Account-range queries and the other queries of the module.
    Query QueryFilteredKouzaListGenkin0, QueryFilteredKouzaListGenkin, QueryFilteredKouzaListBank0,
        QueryFilteredKouzaListBank, QueryFilteredKouzaListBank1, QueryFilteredKouzaListCredit0,
        QueryFilteredKouzaListCredit, QueryFilteredKouzameiList, QueryKouzaList, QueryZandaka, QueryPasswordChange,
        QueryMakeTable;

    // Process-wide selection values.
    int CurKouzaCode = 0;
    int CurKouzaCodeCredit = 0;     // account chosen on the credit input page
    int CurKouzaCodeCreditEdit = 0; // account chosen on the credit edit page
    bool CreditEditKouzaShitei = true; // the withdrawn card entries of the chosen card only ("口座名を指定する")
    int CurNendo = 2000;
    QDate CurNendoKaisibi, CurNendoShuuryoubi;
    int CurSimegetu = 12;
    qint64 LastCounter = 0;
    bool IsNewGenkin = false, IsNewBank = false;
    Money InputKingaku;
    QDate InputHizuke;
    int InputHimokuCode = 0;
    QString InputUtiwake, InputTenmei, InputSiharaiHouhou;
    QStringList DayNameList;

    static QStringList makeDayNameList();
    int memoryTableCreations() const { return m_memoryCreations; }

private:
    Cursor *make(const QString &table);
    void openCursorsOfStep(const std::vector<Cursor *> &cursors);
    void setupAccountQuery(Query &q, int from, int to, bool withSiharaibi);
    void installWithdrawnEntryFilters();
    bool recoverInterruptedRestore(const QString &argument);
    bool holdFolder(const QString &folder);

    UserMessages &m_messages;
    std::vector<std::unique_ptr<Cursor>> m_cursors;
    std::unique_ptr<Cursor> m_memoryCursor;
    QString m_dataFolder, m_privateFolder;
    FolderLock m_folderLock; // held from the choice of the folder to the end of the module
    bool m_terminate = false;
    int m_memoryCreations = 0;
};
