// SPDX-License-Identifier: GPL-3.0-or-later
#include "DtmMobu.h"
#include "DataFolder.h"
#include "DayNames.h"
#include "FolderSettings.h"
#include "RestoreJournal.h"
#include "Tables.h"
#include "engine/Dates.h"
#include "engine/ErrorText.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_defaultFolder;
}

TDtmMobu::TDtmMobu(UserMessages &messages)
    : QueryFilteredKouzaListGenkin0(DatabaseMobu), QueryFilteredKouzaListGenkin(DatabaseMobu),
      QueryFilteredKouzaListBank0(DatabaseMobu), QueryFilteredKouzaListBank(DatabaseMobu),
      QueryFilteredKouzaListBank1(DatabaseMobu), QueryFilteredKouzaListCredit0(DatabaseMobu),
      QueryFilteredKouzaListCredit(DatabaseMobu), QueryFilteredKouzameiList(DatabaseMobu), QueryKouzaList(DatabaseMobu),
      QueryZandaka(DatabaseMobu), QueryPasswordChange(DatabaseMobu), QueryMakeTable(DatabaseMobu), m_messages(messages)
{
    DatabaseMobu.registerTables(Tables::all());
    // Once the password is given, opening the book (stretching the password into the keys, reading
    // every table, converting an earlier build's encryption) is shown as under way until the start
    // ends or asks again. The stretching starts before that window comes up.
    DatabaseMobu.setPasswordPrompt([this](const QString &table) {
        std::optional<QString> pw = DatabaseMobu.wrongPasswords() > 0 ? m_messages.passwordAgain(table, WrongPasswordText)
                                                                       : m_messages.password(table);
        if (pw) {
            DatabaseMobu.stretchAhead(*pw);
            m_messages.busy(OpeningText);
        }
        return pw;
    });

    TableKouzaList = make(QStringLiteral("KouzaList"));
    TableHimokuList = make(QStringLiteral("HimokuList"));
    TableUtiwakeShosai = make(QStringLiteral("UtiwakeShousai"));
    TableUtiwakeShosai->setIndexName(QStringLiteral("HyoujiJunNdx"));
    TableUtiwakeShosai->setMaster(TableHimokuList, {QStringLiteral("HimokuCode")}, {QStringLiteral("HimokuCode")});
    TableUtiwakeDetail = make(QStringLiteral("UtiwakeShousai"));
    TableUtiwakeDetail->setIndexName(QStringLiteral("HyoujiJunNdx"));
    TableFilteredHimokuList = make(QStringLiteral("HimokuList"));
    TableFilteredHimokuList->setIndexFields({QStringLiteral("HimokuCode")});
    TableFilteredHimokuList->setFilterSql(QStringLiteral("HimokuZokusei = '支出－'"));
    TableOmiseList = make(QStringLiteral("OmiseList"));
    TableOmiseListSelect = make(QStringLiteral("OmiseListSelect"));
    TableShokiSettei = make(QStringLiteral("ShokiSettei"));
    TableNendoList = make(QStringLiteral("NendoList"));
    TableZandakaList = make(QStringLiteral("ZandakaList"));
    TableFilteredZandakaList = make(QStringLiteral("ZandakaList"));
    TableDataGenkin = make(QStringLiteral("NyuuryokuData"));
    TableNyuuryokuData = make(QStringLiteral("NyuuryokuData"));
    TableDataBank = make(QStringLiteral("NyuuryokuDataBank"));
    TableNyuuryokuDataBank = make(QStringLiteral("NyuuryokuDataBank"));
    TableDataBankCheck = make(QStringLiteral("NyuuryokuDataBank"));
    TableDataCreditEdit = make(QStringLiteral("NyuuryokuData"));
    TableDataLoan = make(QStringLiteral("NyuuryokuData"));
    TableSiharaiYoteihyou = make(QStringLiteral("SiharaiYoteihyou"));
    TableSiharaiYoteihyou0 = make(QStringLiteral("SiharaiYoteihyou"));
    TableSiharaiYoteiCheck = make(QStringLiteral("SiharaiYoteihyou"));
    TableSiharaiYoteiLoanCheck = make(QStringLiteral("SiharaiYoteihyou"));
    TableCreditMaster = make(QStringLiteral("CreditMaster"));
    TableCreditMasterEdit = make(QStringLiteral("CreditMaster"));
    TableCreditMasterEdit->setIndexName(QStringLiteral("HizukeJun"));
    TableCreditMasterCheck = make(QStringLiteral("CreditMaster"));
    TableLoanMasterEdit = make(QStringLiteral("CreditMaster"));
    TableCreditShousai = make(QStringLiteral("CreditShousai"));
    TableCreditShousaiEdit = make(QStringLiteral("CreditShousai"));
    TableCreditShousaiEdit->setIndexFields({QStringLiteral("CreditMasterCounter")});
    TableCreditShousaiEdit->setMaster(TableCreditMasterEdit, {QStringLiteral("AutoCounter")}, {QStringLiteral("CreditMasterCounter")});
    TableLoanShousaiEdit = make(QStringLiteral("CreditShousai"));
    TableLoanShousaiEdit->setIndexFields({QStringLiteral("CreditMasterCounter")});
    TableLoanShousaiEdit->setMaster(TableLoanMasterEdit, {QStringLiteral("AutoCounter")}, {QStringLiteral("CreditMasterCounter")});
    TableCreditShousaiCheck = make(QStringLiteral("CreditShousai"));
    TableLoanSiharaiItiran = make(QStringLiteral("LoanSiharaiItiran"));
    // Cursors that only add rows or are read by few operations read their rows on first use; so do
    // the ledgers, whose pages narrow them to one account and fiscal year before they are shown.
    for (Cursor *c : {TableDataGenkin, TableDataBank, TableNyuuryokuData, TableNyuuryokuDataBank, TableDataBankCheck, TableSiharaiYoteihyou, TableCreditMaster,
                      TableCreditShousai, TableCreditMasterCheck, TableCreditShousaiCheck, TableSiharaiYoteiCheck,
                      TableSiharaiYoteiLoanCheck, TableDataCreditEdit, TableDataLoan, TableLoanSiharaiItiran, TableCreditMasterEdit,
                      TableCreditShousaiEdit})
        c->setLazy(true);
    installWithdrawnEntryFilters();
    // Sub-items offered in the ledgers follow the category of the cash row by default.
    TableUtiwakeDetail->setMaster(TableDataGenkin, {QStringLiteral("HimokuCode")}, {QStringLiteral("HimokuCode")});
}

TDtmMobu::~TDtmMobu()
{
    m_memoryCursor.reset();
    m_cursors.clear();
    DatabaseMobu.close(); // before the folder is let go
    m_folderLock.unlock();
}

Cursor *TDtmMobu::make(const QString &table)
{
    m_cursors.push_back(std::make_unique<Cursor>(DatabaseMobu, table));
    return m_cursors.back().get();
}

// The lists of withdrawn card and loan entries show one fiscal year: of the chosen card (or of every
// card) and of every loan. Like the ledgers, they take the selection values each time they close, so
// reopening re-evaluates them and a cursor never reads the whole entry table.
void TDtmMobu::installWithdrawnEntryFilters()
{
    for (Cursor *c : {TableDataCreditEdit, TableDataLoan}) {
        const bool loans = c == TableDataLoan;
        auto update = [this, c, loans] {
            QString sql = QStringLiteral("Hizuke BETWEEN :pNendoKaisibi AND :pNendoShuuryoubi AND ");
            Params p{{QStringLiteral("pNendoKaisibi"), CurNendoKaisibi}, {QStringLiteral("pNendoShuuryoubi"), CurNendoShuuryoubi}};
            if (loans) {
                sql += QStringLiteral("KouzaCode BETWEEN 5000 AND 5999");
            } else if (CreditEditKouzaShitei) {
                sql += QStringLiteral("KouzaCode = :pKouzaCode");
                p.insert(QStringLiteral("pKouzaCode"), CurKouzaCodeCreditEdit);
            } else {
                sql += QStringLiteral("KouzaCode BETWEEN 4000 AND 4999");
            }
            c->setFilterSql(sql, p);
        };
        update();
        c->beforeClose = [update](Cursor &) { update(); };
    }
}

void TDtmMobu::setDefaultDataFolder(const QString &folder) { g_defaultFolder = folder; }

QString TDtmMobu::defaultDataFolder() { return g_defaultFolder.isEmpty() ? DataFolder::defaultPath() : g_defaultFolder; }

QString TDtmMobu::getMyDocumentsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).left(256);
}

QStringList TDtmMobu::makeDayNameList()
{
    return ::DayNameList();
}

void TDtmMobu::openCursorsOfStep(const std::vector<Cursor *> &cursors)
{
    for (Cursor *c : cursors)
        c->open();
}

void TDtmMobu::setupAccountQuery(Query &q, int from, int to, bool withSiharaibi)
{
    q.setSql(QStringLiteral("SELECT KouzaCode, Kouzamei%1 FROM KouzaList WHERE KouzaCode BETWEEN %2 AND %3 ORDER BY KouzaCode")
                 .arg(withSiharaibi ? QStringLiteral(", Siharaibi") : QString())
                 .arg(from)
                 .arg(to));
    q.open();
}

TDtmMobu::StartResult TDtmMobu::start(const QStringList &arguments)
{
    const StartResult r = startFolder(arguments);
    return r == StartResult::Ok ? startData() : r;
}

TDtmMobu::StartResult TDtmMobu::startFolder(const QStringList &arguments)
{
    m_terminate = false;
    // 1. Disconnect.
    for (Cursor *c : listCursors())
        c->close();
    closeAll();

    // 2. The data folder: the first argument when it names an existing folder. No other program may
    // have it open: what follows takes journals and a restore under way for a crash's leftovers.
    const QString arg = arguments.value(1);
    if (!recoverInterruptedRestore(arg))
        return StartResult::Terminate;
    m_dataFolder = (!arg.isEmpty() && QFileInfo(arg).isDir()) ? arg : defaultDataFolder();
    if (!holdFolder(m_dataFolder))
        return StartResult::Terminate;
    FolderSettings::removeDeadLock(m_dataFolder);

    // 3. The private folder for temporary files (one level; the documents folder is not made).
    const QString docs = getMyDocumentsPath();
    m_privateFolder = QDir(docs).filePath(QStringLiteral("Temp"));
    if (!QFileInfo(m_privateFolder).isDir() && QFileInfo(docs).isDir())
        QDir(docs).mkdir(QStringLiteral("Temp"));

    // 4. Connect; a failure is shown and start-up goes on to the access test.
    try {
        DatabaseMobu.open(m_dataFolder);
    } catch (const EngineError &e) {
        m_messages.plain(ErrorText::shown(e));
        m_terminate = true;
    }
    // A locked book asks for its password here: its key is stretched while the caller goes on.
    if (DatabaseMobu.isOpen()) {
        try {
            DatabaseMobu.promptAhead(QStringLiteral("NyuuryokuData"));
        } catch (const EngineError &) {
            // Said by the access test that follows.
        }
    }
    return StartResult::Ok;
}

TDtmMobu::StartResult TDtmMobu::startData()
{
    const struct BusyEnd {
        UserMessages &m;
        ~BusyEnd() { m.busyEnd(); }
    } busyEnd{m_messages};
    // 5. The data must be reachable, or the program ends here.
    try {
        DatabaseMobu.isEncrypted(QStringLiteral("NyuuryokuData"));
        DatabaseMobu.attach(QStringLiteral("NyuuryokuData"));
        // Every other table too: a damaged one is named here, not by a page that reads it later.
        DatabaseMobu.openAllTables();
        // Tables a later version added: a folder made before them gets them now.
        Tables::createAddedTables(DatabaseMobu);
    } catch (const std::exception &e) {
        // A file that is there but cannot be used: say which and why first (unless the connection
        // itself failed and said so already).
        if (const auto *ee = dynamic_cast<const EngineError *>(&e); ee && !m_terminate && ee->userText() != ee->message()) {
            QString text = ErrorText::shown(*ee);
            if (backupHint && text.contains(ErrorText::RestoreFromBackup.section(QLatin1Char('%'), 0, 0)))
                text += backupHint(m_dataFolder);
            m_messages.error(text);
        }
        const QString ended = QStringLiteral("データベースへ接続できないため、\r\n起動を中止します。");
        m_messages.warning(DatabaseMobu.wrongPasswords() >= Database::PromptAttempts ? WrongThreeTimesText + QStringLiteral("\r\n") + ended : ended);
        m_terminate = true;
        return StartResult::Terminate;
    }
    if (m_terminate)
        return StartResult::Terminate;
    if (DatabaseMobu.takeConversionNotice())
        m_messages.information(ConversionNotice);

    try {
        // 6.
        openCursorsOfStep({TableKouzaList, TableZandakaList, TableFilteredZandakaList, TableNendoList});
        // 7. Initial fiscal year: the lowest one, or 2000 without any.
        if (TableNendoList->isEmpty()) {
            CurNendo = 2000;
        } else {
            TableNendoList->first();
            CurNendo = int(TableNendoList->asInt(QStringLiteral("KaikeiNendo")));
        }
        // 8.
        openCursorsOfStep({TableHimokuList, TableUtiwakeShosai, TableUtiwakeDetail, TableOmiseList, TableFilteredHimokuList,
                           TableShokiSettei, TableDataGenkin});
        // 9.
        LastCounter = DatabaseMobu.lastAutoInc(QStringLiteral("NyuuryokuData"), QStringLiteral("Counter"));
        // 10. The in-memory copy of NyuuryokuData, made once per process.
        if (DatabaseMobu.createMemoryTable(Tables::memoryNyuuryokuData()))
            ++m_memoryCreations;
        if (!TableDataMemory) {
            m_memoryCursor = std::make_unique<Cursor>(DatabaseMobu, QStringLiteral("NyuuryokuData"), true);
            TableDataMemory = m_memoryCursor.get();
        }
        // 11.
        openCursorsOfStep({TableDataMemory, TableOmiseListSelect, TableDataBank, TableSiharaiYoteihyou, TableSiharaiYoteihyou0,
                           TableCreditMaster, TableCreditShousai, TableDataCreditEdit, TableCreditMasterEdit,
                           TableCreditShousaiEdit, TableSiharaiYoteiCheck, TableDataBankCheck, TableCreditMasterCheck,
                           TableCreditShousaiCheck, TableLoanSiharaiItiran, TableSiharaiYoteiLoanCheck, TableLoanMasterEdit,
                           TableLoanShousaiEdit, TableDataLoan, TableNyuuryokuData, TableNyuuryokuDataBank});
        // 12.
        QueryZandaka.setSql(QStringLiteral("SELECT SUM(Shuunyuu) AS ShuunyuuTotal, SUM(Sishutu) AS SishutuTotal FROM NyuuryokuData "
                                           "WHERE KouzaCode = :pKouzaCode AND Hizuke BETWEEN :pNendoKaisibi AND :pNendoSyuuryoubi"));
        // 13. The lowest account code.
        TableKouzaList->first();
        CurKouzaCode = TableKouzaList->isEmpty() ? 0 : int(TableKouzaList->asInt(QStringLiteral("KouzaCode")));
        CurKouzaCodeCredit = CurKouzaCodeCreditEdit = CurKouzaCode;
        // 14.
        IsNewGenkin = false;
        InputTenmei.clear();
        // 15.
        setupAccountQuery(QueryFilteredKouzaListGenkin0, 1000, 2999, false);
        setupAccountQuery(QueryFilteredKouzaListGenkin, 1000, 2999, false);
        setupAccountQuery(QueryFilteredKouzaListBank0, 3000, 3999, false);
        setupAccountQuery(QueryFilteredKouzaListBank, 3000, 3999, false);
        setupAccountQuery(QueryFilteredKouzaListBank1, 3000, 3999, false);
        setupAccountQuery(QueryFilteredKouzaListCredit0, 4000, 4999, true);
        setupAccountQuery(QueryFilteredKouzaListCredit, 4000, 4999, true);
        setupAccountQuery(QueryFilteredKouzameiList, 5000, 5999, false);
        // 16. Clear the add marks of the expenditure categories, in one transaction.
        {
            Cursor *c = TableFilteredHimokuList;
            {
                ControlsSuspended suspended(*c);
                Transaction tx(DatabaseMobu);
                for (c->first(); !c->eof(); c->next())
                    if (c->asBool(QStringLiteral("IsAppend"))) {
                        c->setBool(QStringLiteral("IsAppend"), false);
                        c->post();
                    }
                tx.commit();
                c->first();
            }
            if (TableHimokuList->isOpen())
                TableHimokuList->refresh();
        }
        // 17.
        TableShokiSettei->first();
        if (!TableShokiSettei->isEmpty())
            CurSimegetu = int(TableShokiSettei->asInt(QStringLiteral("Simegetu")));
        // 18.
        DayNameList = makeDayNameList();
    } catch (const EngineError &e) {
        m_messages.error(ErrorText::shown(e));
        return StartResult::Incomplete;
    }
    return StartResult::Ok;
}

// Takes the folder's lock (kept while it is already held); says so and asks to end when another
// program has the folder.
bool TDtmMobu::holdFolder(const QString &folder)
{
    // relock: after a restore the folder under the held name is another directory.
    if (m_folderLock.relock(folder))
        return true;
    m_messages.warning(ErrorText::folderInUse(folder));
    m_terminate = true;
    return false;
}

// A restore cut short by a crash is finished or rolled back before the folder is chosen: until then
// the folder may be under another name. False when another program has a folder open (said so).
bool TDtmMobu::recoverInterruptedRestore(const QString &argument)
{
    for (const QString &folder : {argument, defaultDataFolder()}) {
        if (folder.isEmpty())
            continue;
        if (!holdFolder(folder))
            return false;
        // No file of a folder about to be renamed may stay open.
        if (QFileInfo::exists(RestoreJournal::path(folder)))
            DatabaseMobu.close();
        try {
            switch (RestoreJournal::recover(folder)) {
            case RestoreJournal::Recovery::Finished:
                m_messages.information(RestoreJournal::FinishedText);
                break;
            case RestoreJournal::Recovery::RolledBack:
                m_messages.information(RestoreJournal::RolledBackText);
                break;
            case RestoreJournal::Recovery::None:
                break;
            }
        } catch (const EngineError &e) {
            m_messages.error(e.message());
        }
        if (QFileInfo(folder).isDir())
            break; // the folder the start goes on with
    }
    return true;
}

std::vector<Cursor *> TDtmMobu::listCursors() const
{
    std::vector<Cursor *> out;
    for (const auto &c : m_cursors)
        out.push_back(c.get());
    if (TableDataMemory)
        out.push_back(TableDataMemory);
    return out;
}

void TDtmMobu::closeAll()
{
    for (Cursor *c : listCursors())
        c->close();
    for (Query *q : {&QueryFilteredKouzaListGenkin0, &QueryFilteredKouzaListGenkin, &QueryFilteredKouzaListBank0,
                     &QueryFilteredKouzaListBank, &QueryFilteredKouzaListBank1, &QueryFilteredKouzaListCredit0,
                     &QueryFilteredKouzaListCredit, &QueryFilteredKouzameiList})
        q->close();
}

void TDtmMobu::openAll()
{
    for (Cursor *c : listCursors())
        c->open();
    for (Query *q : {&QueryFilteredKouzaListGenkin0, &QueryFilteredKouzaListGenkin, &QueryFilteredKouzaListBank0,
                     &QueryFilteredKouzaListBank, &QueryFilteredKouzaListBank1, &QueryFilteredKouzaListCredit0,
                     &QueryFilteredKouzaListCredit, &QueryFilteredKouzameiList})
        if (!q->sql().isEmpty())
            q->open();
}
