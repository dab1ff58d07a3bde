// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Taking a statement into the book: the rows of a file read with a column mapping, each with its
// state (new, already in the book, repeated in the file, refused with the reason) and a proposed
// category; writing the chosen rows through the ledgers' own rules (bank and cash/e-money) or the
// credit page's registration (card), all in one transaction; the list of imports and their undo.
//
// Every row an import writes carries the mark "取込#<number>" in Kubun (the ledgers give it to the
// counter-entries they make for the row as well; card registrations carry it in Bikou), so an undo
// finds exactly those rows. The list of imports lives in the folder's settings file; a listed import
// whose rows are gone (a write that did not commit) is not shown.
#include "StatementColumns.h"
#include "StatementReader.h"
#include "data/DtmMobu.h"
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

// Opening: a carried-over balance line (前月繰越), shown as such and never written.
enum class RowState { New, InBook, Repeated, Refused, Opening };

namespace ImportTexts {
QString stateCaption(RowState s);
inline const QString BadDate = QStringLiteral("日付が読めません");
inline const QString NoYear = QStringLiteral("日付に年がありません（上で年を選んでください）");
inline const QString BadAmount = QStringLiteral("金額が読めません");
inline const QString Fraction = QStringLiteral("円未満のある金額は取り込めません");
inline const QString NoAmount = QStringLiteral("金額がありません");
inline const QString BeyondLimit = QStringLiteral("金額が入力できる上限を超えています");
inline const QString BeyondDates = QStringLiteral("日付が入力できる範囲の外です");
inline const QString NoNendo = QStringLiteral("日付がどの年度にも入っていません");
inline const QString CardRefund = QStringLiteral("マイナスの金額（返品・取消）はカードの利用として登録できません");
inline const QString BadPayKind = QStringLiteral("支払区分が読めません");
// A revolving purchase is paid by a monthly amount the card company sets: no registration of this
// program gives its withdrawals.
inline const QString Revolving = QStringLiteral("リボ払いの利用は登録できません。毎月のお支払額を引落口座の引出として入力するか、"
                                                "回数が決まっていれば「クレジット」の「ｸﾚｼﾞｯﾄ入力（3回～）」で登録してください");
// Not refused, but to look at.
inline const QString WithdrawalReversal = QStringLiteral("出金欄のマイナス（取消・返金）：預入として取り込みます。Space で取り込みます");
inline const QString DepositReversal = QStringLiteral("入金欄のマイナス（取消）：引出として取り込みます。Space で取り込みます");
inline const QString StatementRepeat = QStringLiteral("同じ明細の繰り返し（%1 行目から）：取り込みません");
inline const QString Cut = QStringLiteral("摘要は %1 文字までのため切り詰めます");
inline const QString Opening = QStringLiteral("繰越残高の行です（取り込みません）");
// An instalment purchase is registered from terms a statement does not carry (the annual rate of the
// card's fee, the month of the first instalment): the household types them on the instalment page.
inline const QString Instalment =
    QStringLiteral("分割払い（%1回）は年利率と返済開始日が明細にないため、「クレジット」の「ｸﾚｼﾞｯﾄ入力（3回～）」で登録してください");
// Categories of rows nothing else tells about (when the household has them).
inline const QString FallbackExpense = QStringLiteral("雑費");
inline const QString FallbackIncome = QStringLiteral("その他収入");
inline const QString NoMapping = QStringLiteral("日付と金額の列を選んでください。");
inline const QString NothingChosen = QStringLiteral("取り込む行がありません。");
inline const QString NoCategory = QStringLiteral("%1 行目の費目を選択してください。");
QString done(int rows);
QString balanceDiffers(Money book, Money file);
inline const QString AskUndo = QStringLiteral("%1 に取り込んだ「%2」（%3、%4 行）で書き込んだ行をすべて削除します。\r\nよろしいですか？");
inline const QString UndoGone = QStringLiteral("この取り込みの行はもうありません。");
}

struct ImportRow {
    int line = 0;            // physical line of the file where the record began
    QDate date;
    QString description;
    Money minus;             // withdrawal, expenditure or card purchase
    Money plus;              // deposit or income
    bool hasBalance = false;
    Money balance;
    QString categoryText;    // the file's own category column (a list exported by this program)
    QString subItem;
    QString note;
    QString siharaiHouhou;   // card: "一括払い", "二回払い", "ボーナス一括払い"
    RowState state = RowState::New;
    QString reason;          // why a row is refused
    QString remark;          // what to know of a row that is not refused (a reversal, a cut description, …)
    bool reversal = false;   // a negative amount in a withdrawal or deposit column
    int repeatOf = 0;        // the line where the statement this row repeats began; 0: no repeat
    int himokuCode = 0;      // proposed, then as the user chose; 0 = none yet
    bool take = true;        // written when true (never for a refused row)
};

struct ImportPreview {
    ImportTarget target = ImportTarget::None;
    int kouzaCode = 0;
    QString path;
    QList<ImportRow> rows;
    bool fileHasBalance = false;
    int counts(RowState s) const;
};

struct ImportRecord {
    int number = 0;
    QDateTime when;
    QString fileName;
    int kouzaCode = 0;
    QString kouzamei;
    int rows = 0;
};

struct ImportResult {
    int number = 0;
    int rows = 0;
    // When the file carries balances: the ledger's balance after its last row and the file's.
    bool compared = false;
    Money bookBalance, fileBalance;
};

namespace ImportRules {
// Bank accounts take bank statements, purses and e-money cards cash ones, cards card ones.
ImportTarget targetOf(int kouzaCode);
QString markOf(int number); // "取込#<number>"

// One record of the file as a row: values read, refusals with their reasons (no book lookups).
ImportRow rowOf(const QStringList &fields, int line, const ColumnMapping &m, ImportTarget target,
              const StatementValues::YearHint &hint = {});

// Reads the whole file after its header into rows and gives them states and categories; a header
// or title lines met again start a repeat of the statement, whose rows equal to earlier ones are
// marked and left out. progress as StatementReader::read (false cancels with StatementError).
ImportPreview preview(TDtmMobu &dm, int kouzaCode, const QString &path, const StatementSniff &sniff, const ColumnMapping &m,
                      const StatementReader::Progress &progress = {});
// The book-side steps of preview(), for rows made by hand: dates in no fiscal year refused; rows in
// the book or repeated in the file marked and left out; categories proposed.
void assess(TDtmMobu &dm, ImportPreview &p);

// Writes the rows to take in one transaction, registers the import in the list and walks the
// balances. Throws EngineError (nothing written) or a refusal text as StatementError.
// progress(done, total) in rows; returning false cancels (StatementError, nothing written).
ImportResult write(TDtmMobu &dm, const ImportPreview &p, const StatementReader::Progress &progress = {});

// Imports listed whose rows are still in the book, newest first.
QList<ImportRecord> imports(TDtmMobu &dm);
// The question before an undo, naming the import.
QString askUndo(const ImportRecord &r);
// Removes exactly the rows of one import in one transaction and walks the balances; false when
// none of its rows was left.
bool undo(TDtmMobu &dm, int number);
}
