// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "検索": the search of the whole book, a window of its own beside the main window. The words and
// filters are searched as they are typed (a piece of the book between two keys, so typing never
// waits); the list shows what is found, newest first (the newest 10,000 when more are found, so
// that no key waits on a list of hundreds of thousands), with the count and the sums of every row
// found; Enter (or a
// double click) opens the row on its page, in its fiscal year, as the current row. The list prints,
// exports as PDF and saves as CSV like the program's other lists. Nothing of a search is kept on disk.
#include "search/BookSearch.h"
#include <QDialog>
#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <memory>

class CreditEditPage;
class LedgerPage;
class LoanEditPage;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;
class TDtmMobu;
class TZeiHokenPages;
enum class LedgerKind;

// How the main window brings up the pages a found row lives on: each presses the page's buttons as
// the user would and returns the page in front (nullptr when the switch was refused).
struct SearchPages {
    std::function<LedgerPage *(LedgerKind)> ledger;
    std::function<CreditEditPage *()> creditEdit;  // "クレジット", tab "ﾃﾞｰﾀ確認・修正"
    std::function<LoanEditPage *()> loanEdit;      // "ローン", tab "データ確認・修正"
    std::function<TZeiHokenPages *(int tab)> zeiHoken; // "給与・収入・税金等", sub-page 1 "一覧表" or 2 "データ確認・修正"
};

// Opens a found row: its page, its fiscal year (and account), the row current. False, after a
// message, when it cannot be shown (no fiscal year holds its date, the row is gone).
bool openSearchHit(TDtmMobu &dm, const SearchPages &pages, const BookSearch::Hit &hit);

class TSearchDialog : public QDialog {
    Q_OBJECT
public:
    TSearchDialog(TDtmMobu &dm, QWidget *parent = nullptr);
    ~TSearchDialog() override;

    // The button "検索" after `after` in its bar and Ctrl+F anywhere in the window open the search
    // (the dialog is made the first time).
    static void install(QWidget *window, QToolButton *after, TDtmMobu &dm, SearchPages pages);

    std::function<bool(const BookSearch::Hit &)> openHit; // set by install()

    // Ctrl+F: the window in front with the words selected; the lists of categories and accounts read anew.
    void showSearch();
    // The search of the words and filters on screen, begun anew (its first piece runs at once).
    void startSearch();
    // Runs what is left of the search at once (Enter before it ended).
    void finishSearch();
    bool searching() const;
    // Enter or a double click on a row: opens it and, when it could be shown, steps aside.
    void openCurrent();
    void printResults();
    void saveCsv();

    // The rows listed: every row found, up to listCap() of them (the newest); the count and the sums
    // (sums(), sumsText()) cover every row found.
    const QVector<BookSearch::Hit> &hits() const { return m_hits; }
    const BookSearch::Sums &sums() const { return m_sums; }
    int listCap() const { return m_listCap; }
    void setListCap(int rows) { m_listCap = std::max(1, rows); }
    static constexpr int ListCap = 10000;
    BookSearch::Criteria criteria() const; // from the controls; amountOk() tells whether the amount was read
    bool amountOk() const;
    QString conditionsText() const;
    QString sumsText() const;

    QLineEdit *EditKensaku;   // the words
    QCheckBox *CheckKikan;    // "期間："
    QDateEdit *DateFrom, *DateTo;
    QLineEdit *EditKingaku;   // "金額："
    QComboBox *ComboHimoku, *ComboKouza, *ComboShuushi;
    QTableView *GridKekka;
    QLabel *LabelGoukei;      // count and sums
    QLabel *LabelJoutai;      // searching / what was wrong
    QPushButton *ButtonInsatu, *ButtonCsv, *ButtonClose;
    QToolButton *ButtonKensaku = nullptr; // the main window's "検索", when installed

signals:
    void searchFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Model;
    void nextPiece();
    void addFound(QVector<BookSearch::Hit> found);
    void showFound();
    void searchEnded();
    void fillLists();

    TDtmMobu &m_dm;
    Model *m_model;
    std::unique_ptr<BookSearch::SearchRun> m_run;
    QVector<BookSearch::Hit> m_hits;
    QVector<BookSearch::Hit> m_pending; // found, to be listed when the list is drawn next
    bool m_unshown = false;             // rows found or sums changed since the list was drawn
    QElapsedTimer m_shownAt;
    // Every row found so far that may be among the newest listCap(): the list once the search ends.
    QVector<BookSearch::Hit> m_pool;
    BookSearch::Sums m_sums;
    int m_listCap = ListCap;
    QTimer *m_timer;
};
