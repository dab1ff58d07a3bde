// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search of the whole book: the cash/e-money and bank ledgers, card purchases and loans, salary
// slips and withholdings, over every fiscal year. Words are matched the way a Japanese household
// means them (half-width = full-width, hiragana = katakana, upper = lower case) by a function the
// search registers on the connection; nothing is indexed and nothing is written, so an encrypted
// book stays encrypted on disk. The search runs in pieces of row ranges (SearchRun::step) so that
// a window can show the first rows and take keys between the pieces.
#include "engine/Money.h"
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

class Database;

namespace BookSearch {

// Where a row lives (and so which page shows it).
enum class Source { Genkin, Bank, Credit, Loan, ZeiHoken };
// The words of a source as the results name it: "現金・電子マネー", "銀行口座", ...
QString sourceName(Source s);

enum class Direction { Both, In, Out };

// The text as it is compared: full-width letters, digits and signs as ASCII, half-width katakana as
// full-width (with their voicing marks joined), hiragana as katakana, letters in lower case, the
// ideographic space as a space.
QString normalized(const QString &text);
// The words of a search text, normalised; spaces of either width separate them.
QStringList words(const QString &text);

// Amount bounds from a typed text: "1200" (exactly), "1000～5000", "1000~5000" or "1000-5000" (from,
// to), "1000～" (from), "～3000" (up to); full-width digits and separators are taken. An empty text
// leaves both open. False for anything else (the bounds are left as they were).
bool parseAmount(const QString &text, std::optional<Money> *min, std::optional<Money> *max);

struct Criteria {
    QString text;                      // words, all of which a row must hold
    QDate from, to;                    // invalid: open
    std::optional<Money> amountMin, amountMax;
    int himokuCode = 0;                // 0: any category
    int kouzaCode = 0;                 // 0: any account (rows without one, the salary slips, drop out)
    Direction direction = Direction::Both;
    // Nothing asked: no words and no filter (the search then finds nothing rather than every row).
    bool isEmpty() const;
};

struct Hit {
    Source source = Source::Genkin;
    qint64 recordId = 0;
    QDate date;
    int kouzaCode = 0;
    int himokuCode = 0;
    QString kouzamei, himokumei;
    QString shop;    // shop or description (Tenmei; LoanTitle of a purchase or loan)
    QString utiwake; // sub-item
    QString bikou;   // note
    Money in, out;
};

struct Sums {
    int count = 0;
    Money in, out;
    Sums &operator+=(const Sums &o)
    {
        count += o.count;
        in += o.in;
        out += o.out;
        return *this;
    }
};
Sums sumsOf(const QVector<Hit> &hits);
// Newest first; rows of one day by where they live, the last written first. False when they were in order.
bool sortHits(QVector<Hit> &hits);
// Leaves the n rows that sortHits puts first (in no order); true when rows were dropped.
bool keepFirst(QVector<Hit> &hits, qsizetype n);

// Registers the matching function on the connection unless it has it (every run calls it).
void registerFunctions(Database &db);

// One search, run piece by piece. Throws EngineError when a table cannot be read.
class SearchRun {
public:
    SearchRun(Database &db, const Criteria &criteria);
    ~SearchRun();
    SearchRun(const SearchRun &) = delete;
    SearchRun &operator=(const SearchRun &) = delete;

    // Reads row ranges until budgetMs passed (at least one range); returns the rows found in them.
    QVector<Hit> step(double budgetMs);
    bool done() const;
    // Every piece at once.
    QVector<Hit> runAll();

    static constexpr int RowsPerPiece = 1024;

private:
    struct Part;
    QVector<Hit> readPiece(Part &p);
    Database &m_db;
    Criteria m_criteria;
    QString m_pattern;
    QVector<std::shared_ptr<Part>> m_parts;
    int m_next = 0;
    QHash<int, QString> m_kouza, m_himoku;
};

// Every row the criteria find, sorted.
QVector<Hit> find(Database &db, const Criteria &criteria);

} // namespace BookSearch
