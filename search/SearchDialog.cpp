// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchDialog.h"
#include "credit/CreditEditPage.h"
#include "data/DtmMobu.h"
#include "engine/Cursor.h"
#include "engine/Dates.h"
#include "import/CsvSaveDialog.h"
#include "ledger/LedgerPage.h"
#include "reports/ReportPreviewDialog.h"
#include "tax/DtmZeiHoken.h"
#include "tax/ZeiHokenPage.h"
#include "widgets/CodeLookups.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include <QAbstractTableModel>
#include <algorithm>
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace BookSearch;

namespace {
// How long one piece of a search may hold the window before the next key is taken.
constexpr double kPieceMs = 5;
// How often the sums (and the list, until it holds kRowsWhileSearching rows) are drawn again while a
// search runs; the rest of the list comes at its end.
constexpr qint64 kShowEveryMs = 100;
constexpr int kRowsWhileSearching = 200;

// The order here is shared: kHeaders, kFields and kWidths are read by these positions, and
// printResults() appends its values in the same sequence. A new column needs an entry in all three
// arrays, a case in Model::data() and a value in printResults(), or texts and figures land under
// the wrong heading.
enum Column { ColHizuke, ColShurui, ColKouza, ColHimoku, ColUtiwake, ColTenmei, ColShuunyuu, ColSishutu, ColBikou, ColumnCount };
const char *const kHeaders[ColumnCount] = {"日付", "種類", "口座", "費目", "内訳", "店名・内容", "収入", "支出", "備考"};
const char *const kFields[ColumnCount] = {"Hizuke", "Shurui", "Kouzamei", "Himokumei", "Utiwake", "Tenmei", "Shuunyuu", "Sishutu", "Bikou"};
// Pixels. The last width gives way to the header's stretch setting, which lets the note column
// take whatever room is left.
const int kWidths[ColumnCount] = {90, 110, 110, 100, 100, 170, 90, 90, 160};

// A zero amount becomes an empty text, so a row shows a figure only on the side, income or
// expense, where it has one.
QString moneyText(Money m) { return m.isZero() ? QString() : m.format(); }

// Finds the fiscal year by its stored first and last day, both inclusive, rather than from the
// calendar year of the date. Should two years overlap on the day, the lower KaikeiNendo is taken;
// nullopt means that no year covers it.
std::optional<int> nendoOf(TDtmMobu &dm, const QDate &d)
{
    const QueryResult r = dm.DatabaseMobu.select(QStringLiteral("SELECT KaikeiNendo FROM \"NendoList\".\"NendoList\" "
                                                                "WHERE NendoKaisibi <= :d AND NendoShuuryoubi >= :d ORDER BY KaikeiNendo LIMIT 1"),
                                                 {{QStringLiteral("d"), Dates::toSql(d)}});
    if (r.isEmpty())
        return std::nullopt;
    return int(r.value(0, 0).toLongLong());
}

// A key the box does not hold leaves the selection as it was, so a caller that must have the key
// has to check afterwards, as the ledger branch of openSearchHit() does for the year.
void chooseData(QComboBox *box, const QVariant &key)
{
    const int i = box->findData(key);
    if (i >= 0)
        box->setCurrentIndex(i);
}

// Names the row by its date and shop, or by its sub-item when the shop is empty.
void notShown(const Hit &hit)
{
    Dialogs::instance().information(QStringLiteral("この行（%1 %2）はページに表示できません。")
                                        .arg(hit.date.toString(QStringLiteral("yyyy/MM/dd")), hit.shop.isEmpty() ? hit.utiwake : hit.shop));
}
} // namespace

// ---------------------------------------------------------------- opening a row

bool openSearchHit(TDtmMobu &dm, const SearchPages &pages, const Hit &hit)
{
    // The loan page is opened without choosing a year, so only a loan may go on without one. The
    // other branches dereference nendo and rely on this check having returned first.
    const std::optional<int> nendo = nendoOf(dm, hit.date);
    if (!nendo && hit.source != Source::Loan) {
        Dialogs::instance().information(
            QStringLiteral("%1 はどの会計年度にも入っていないため、この行を表示できません。").arg(hit.date.toString(QStringLiteral("yyyy/MM/dd"))));
        return false;
    }
    Cursor *rows = nullptr;
    QWidget *grid = nullptr;
    switch (hit.source) {
    case Source::Genkin:
    case Source::Bank: {
        const LedgerKind kind = hit.source == Source::Genkin ? LedgerKind::Genkin : LedgerKind::Bank;
        // An opener that is not set counts like a page that did not open: the result is false and
        // no message is shown here.
        LedgerPage *page = pages.ledger ? pages.ledger(kind) : nullptr;
        if (!page)
            return false;
        // The row's account when the page lists it, every account otherwise.
        const int k = page->ComboKouza->findData(hit.kouzaCode);
        // The radio buttons are touched only when their state has to change. setChecked() emits no
        // clicked signal, so the page's handler is called by hand; the same pattern follows for
        // the boxes below.
        if (page->RadioKouzaShitei->isChecked() != (k >= 0)) {
            (k >= 0 ? page->RadioKouzaShitei : page->RadioKouzaShiteiShinai)->setChecked(true);
            page->RadioKouzaClick();
        }
        // The index alone is not enough: the box can already stand on the account while the ledger
        // still shows another one, so what the rules report as shown is compared too.
        if (k >= 0 && (k != page->ComboKouza->currentIndex() || page->rules().shownKouza(kind) != hit.kouzaCode)) {
            page->ComboKouza->setCurrentIndex(k);
            page->ComboKouzaChange();
        }
        // The year is looked up by the box's item data first and, if that did not select it, by
        // its text, for example "2023". A text that is not there gives index -1, which clears the
        // selection.
        if (page->chosenNendo() != nendo) {
            chooseData(page->ComboNendo, *nendo);
            if (page->ComboNendo->currentData().toInt() != *nendo)
                page->ComboNendo->setCurrentIndex(page->ComboNendo->findText(QString::number(*nendo)));
            page->ComboNendoCloseUp();
        }
        // Taken after account and year have been applied, because the bookmark at the end of this
        // function must be looked for among the rows the page now shows.
        rows = &page->rules().cursor(kind);
        grid = page->Grid->view();
        break;
    }
    case Source::Credit: {
        CreditEditPage *page = pages.creditEdit ? pages.creditEdit() : nullptr;
        if (!page)
            return false;
        // The page is first switched to the mode that the two boxes below belong to. Then the
        // account is applied and after it the year, each by its own handler, before the cursor is
        // used.
        if (!page->RadioCreditDataKakunin->isChecked()) {
            page->RadioCreditDataKakunin->setChecked(true);
            page->RadioCreditDataKakuninClick();
        }
        chooseData(page->ComboBoxCreditDataKakunin, hit.kouzaCode);
        page->ComboBoxCreditDataKakuninPropertiesChange();
        chooseData(page->ComboCreditKakuninNendo, *nendo);
        page->ComboCreditKakuninNendoPropertiesCloseUp();
        rows = dm.TableCreditMasterEdit;
        grid = page->GridCredit->view();
        break;
    }
    case Source::Loan: {
        LoanEditPage *page = pages.loanEdit ? pages.loanEdit() : nullptr;
        if (!page)
            return false;
        // No account or year is set here; the row is looked up directly in the loan table as it
        // stands.
        rows = dm.TableLoanMasterEdit;
        grid = page->GridLoan->view();
        break;
    }
    case Source::ZeiHoken: {
        // The check page shows the categories 200-399; a withholding of 400-499 is found on the list by its pay date.
        const bool shown = hit.himokuCode >= 200 && hit.himokuCode <= 399;
        // Page 2 is the check page and page 1 the list. Category 250 opens page 2, category 420
        // page 1; the same flag then picks the year box and the way the row is found.
        TZeiHokenPages *pages3 = pages.zeiHoken ? pages.zeiHoken(shown ? 2 : 1) : nullptr;
        if (!pages3)
            return false;
        QComboBox *year = shown ? pages3->edit()->ComboZeiHokeniNendo : pages3->list()->ComboShuunyuuZeikinNendo;
        year->setCurrentIndex(year->findText(QString::number(*nendo)));
        // Ticking the check box applies the year through its click handler. Where it is already
        // ticked, and on the list page, which does not use it, the year is applied by the close-up
        // handler instead. In both cases the year box must have been set before.
        if (shown && !pages3->edit()->CheckBoxZeiHokeniNendo->isChecked()) {
            pages3->edit()->CheckBoxZeiHokeniNendo->setChecked(true);
            pages3->CheckBoxZeiHokeniNendoClick(); // the year's box enabled, the year applied
        } else {
            pages3->ZeiHokeniNendoCloseUp();
        }
        TDtmZeiHoken &zei = pages3->zei();
        if (shown) {
            rows = zei.TableDataZeiHokenItiran;
            grid = pages3->edit()->Grid->view();
        } else {
            // The list is searched by pay date, not by record id, so the cursor goes to a row of
            // that date. This branch sets the focus and returns by itself; the bookmark step below
            // is not reached.
            Cursor &list = *zei.TableShuunyuuZeikinItiran;
            if (!list.locate(QStringLiteral("Sikyuubi"), hit.date)) {
                notShown(hit);
                return false;
            }
            pages3->list()->Grid->view()->setFocus();
            return true;
        }
        break;
    }
    }
    // The record id serves as the bookmark. The lookup fails when the page, with the account and
    // year now set, does not hold the row; the user is then told, and false keeps the search
    // window open.
    if (!rows || !rows->isOpen() || !rows->gotoBookmark(hit.recordId)) {
        notShown(hit);
        return false;
    }
    if (grid) {
        grid->setFocus();
        // Scrolls the row to the middle so that its neighbours are visible as well; a grid that is
        // not a QTableView only gets the focus.
        if (auto *view = qobject_cast<QTableView *>(grid))
            view->scrollTo(view->currentIndex(), QAbstractItemView::PositionAtCenter);
    }
    return true;
}

// ---------------------------------------------------------------- the list

class TSearchDialog::Model : public QAbstractTableModel {
public:
    // The model keeps a reference to the dialog's own vector, not a copy. The dialog may change
    // the contents, but has to call reset() or go through append() for the view to notice.
    explicit Model(QVector<Hit> &hits, QObject *parent) : QAbstractTableModel(parent), m_hits(hits) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_hits.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
            return QString::fromUtf8(kHeaders[section]);
        return QAbstractTableModel::headerData(section, o, role);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_hits.size())
            return {};
        const Hit &h = m_hits[index.row()];
        if (role == Qt::TextAlignmentRole)
            return index.column() == ColShuunyuu || index.column() == ColSishutu ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                                                 : int(Qt::AlignLeft | Qt::AlignVCenter);
        // The edit role gives the date as a QDate, while the display role gives it as text. For
        // the other columns both roles return the same text.
        if (role == Qt::EditRole && index.column() == ColHizuke)
            return h.date;
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        switch (index.column()) {
        case ColHizuke: return h.date.toString(QStringLiteral("yyyy/MM/dd"));
        case ColShurui: return sourceName(h.source);
        case ColKouza: return h.kouzamei;
        case ColHimoku: return h.himokumei;
        case ColUtiwake: return h.utiwake;
        case ColTenmei: return h.shop;
        case ColShuunyuu: return moneyText(h.in);
        case ColSishutu: return moneyText(h.out);
        case ColBikou: return h.bikou;
        default: return {};
        }
    }
    // The caller has already changed m_hits when this runs; the pair only tells the views to read
    // everything anew. A reset also drops the current row, which is why searchEnded() remembers it
    // beforehand and sets it again.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // Adds rows below the present ones without a reset, so the current row and the scroll position
    // survive. With 120 rows listed and 30 more, rows 120 to 149 are announced. An empty batch
    // must return early, as its last row would lie before its first.
    void append(const QVector<Hit> &more)
    {
        if (more.isEmpty())
            return;
        beginInsertRows({}, int(m_hits.size()), int(m_hits.size() + more.size() - 1));
        m_hits += more;
        endInsertRows();
    }

private:
    QVector<Hit> &m_hits;
};

TSearchDialog::TSearchDialog(TDtmMobu &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TSearchDialog"));
    setWindowTitle(QStringLiteral("検索"));
    setModal(false);
    auto *lay = new QVBoxLayout(this);

    auto *wordRow = new QHBoxLayout;
    EditKensaku = new QLineEdit(this);
    EditKensaku->setObjectName(QStringLiteral("EditKensaku"));
    EditKensaku->setPlaceholderText(QStringLiteral("店名・内容・内訳・備考の言葉（スペースで区切るとすべてを含む行）"));
    EditKensaku->setClearButtonEnabled(true);
    EditKensaku->setAttribute(Qt::WA_InputMethodEnabled, true);
    wordRow->addWidget(new QLabel(QStringLiteral("検索する言葉："), this));
    wordRow->addWidget(EditKensaku, 1);
    lay->addLayout(wordRow);

    auto *filters = new QHBoxLayout;
    CheckKikan = new QCheckBox(QStringLiteral("期間："), this);
    DateFrom = new QDateEdit(QDate::currentDate().addYears(-1), this);
    DateTo = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit *d : {DateFrom, DateTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        // The dates stay disabled until the period box is ticked; criteria() reads them only then.
        d->setEnabled(false);
    }
    EditKingaku = new QLineEdit(this);
    EditKingaku->setPlaceholderText(QStringLiteral("1200、1000～5000"));
    EditKingaku->setToolTip(QStringLiteral("ちょうどの金額、または「から～まで」（どちらかを空けてもかまいません）"));
    EditKingaku->setMaximumWidth(190);
    ComboHimoku = new QComboBox(this);
    ComboKouza = new QComboBox(this);
    ComboShuushi = new QComboBox(this);
    // The order must follow the Direction enum (Both, In, Out), because criteria() casts the index
    // straight to it.
    ComboShuushi->addItems({QStringLiteral("収入と支出"), QStringLiteral("収入"), QStringLiteral("支出")});
    filters->addWidget(CheckKikan);
    filters->addWidget(DateFrom);
    filters->addWidget(new QLabel(QStringLiteral("～"), this));
    filters->addWidget(DateTo);
    filters->addSpacing(8);
    filters->addWidget(new QLabel(QStringLiteral("金額："), this));
    filters->addWidget(EditKingaku);
    filters->addSpacing(8);
    filters->addWidget(new QLabel(QStringLiteral("費目："), this));
    filters->addWidget(ComboHimoku);
    filters->addWidget(new QLabel(QStringLiteral("口座："), this));
    filters->addWidget(ComboKouza);
    filters->addWidget(ComboShuushi);
    filters->addStretch(1);
    lay->addLayout(filters);

    GridKekka = new QTableView(this);
    GridKekka->setObjectName(QStringLiteral("GridKekka"));
    m_model = new Model(m_hits, this);
    GridKekka->setModel(m_model);
    GridKekka->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridKekka->setSelectionMode(QAbstractItemView::SingleSelection);
    GridKekka->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridKekka->setAlternatingRowColors(true);
    GridKekka->setWordWrap(false); // one line a cell, as the program's grids: cheaper to draw
    GridKekka->verticalHeader()->setDefaultSectionSize(GridKekka->fontMetrics().height() + 6);
    GridKekka->verticalHeader()->hide();
    for (int c = 0; c < ColumnCount; ++c)
        GridKekka->setColumnWidth(c, kWidths[c]);
    GridKekka->horizontalHeader()->setStretchLastSection(true);
    // The filter takes Enter in the list and the Down key in the words field; see eventFilter().
    GridKekka->installEventFilter(this);
    EditKensaku->installEventFilter(this);
    lay->addWidget(GridKekka, 1);

    auto *bottom = new QHBoxLayout;
    LabelGoukei = new QLabel(this);
    LabelGoukei->setObjectName(QStringLiteral("LabelGoukei"));
    LabelJoutai = new QLabel(this);
    LabelJoutai->setObjectName(QStringLiteral("LabelJoutai"));
    ButtonInsatu = new QPushButton(QStringLiteral("印刷…"), this);
    ButtonCsv = new QPushButton(QStringLiteral("CSVで保存…"), this);
    ButtonClose = new QPushButton(QStringLiteral("閉じる"), this);
    for (QPushButton *b : {ButtonInsatu, ButtonCsv, ButtonClose})
        b->setAutoDefault(false); // Enter opens a row, never a button
    // The sums change while a search runs: their label keeps its width, so a new figure redraws the
    // label alone rather than laying out and drawing the whole window again.
    LabelGoukei->setMinimumWidth(LabelGoukei->fontMetrics().horizontalAdvance(
        QStringLiteral("件数：000000件　収入合計：000,000,000,000円　支出合計：000,000,000,000円")));
    LabelGoukei->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    bottom->addWidget(LabelGoukei);
    bottom->addSpacing(16);
    bottom->addWidget(LabelJoutai, 1);
    bottom->addWidget(ButtonInsatu);
    bottom->addWidget(ButtonCsv);
    bottom->addWidget(ButtonClose);
    lay->addLayout(bottom);

    // The list's context menu, as on the program's other lists.
    GridKekka->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *save = new QAction(QStringLiteral("CSVで保存…"), GridKekka);
    save->setObjectName(QStringLiteral("ActionCsvSave"));
    auto *print = new QAction(QStringLiteral("印刷…"), GridKekka);
    GridKekka->addActions({save, print});

    m_timer = new QTimer(this);
    // A single shot at interval 0 fires when control is back in the event loop, so keys and
    // painting get their turn between two pieces. nextPiece() starts it again as long as there is
    // work left.
    m_timer->setSingleShot(true);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, [this] { nextPiece(); });

    // Any change of a condition drops the running search and begins a new one. These connections
    // are made after the boxes and dates received their first values, so building the window
    // starts no search; showSearch() starts the first one.
    const auto restart = [this] { startSearch(); };
    connect(EditKensaku, &QLineEdit::textChanged, this, restart);
    connect(EditKensaku, &QLineEdit::returnPressed, this, [this] { openCurrent(); });
    connect(EditKingaku, &QLineEdit::textChanged, this, restart);
    connect(EditKingaku, &QLineEdit::returnPressed, this, [this] { openCurrent(); });
    connect(CheckKikan, &QCheckBox::toggled, this, [this, restart](bool on) {
        DateFrom->setEnabled(on);
        DateTo->setEnabled(on);
        restart();
    });
    connect(DateFrom, &QDateEdit::dateChanged, this, restart);
    connect(DateTo, &QDateEdit::dateChanged, this, restart);
    for (QComboBox *c : {ComboHimoku, ComboKouza, ComboShuushi})
        connect(c, &QComboBox::currentIndexChanged, this, restart);
    connect(GridKekka, &QTableView::doubleClicked, this, [this] { openCurrent(); });
    connect(ButtonInsatu, &QPushButton::clicked, this, [this] { printResults(); });
    connect(print, &QAction::triggered, this, [this] { printResults(); });
    connect(ButtonCsv, &QPushButton::clicked, this, [this] { saveCsv(); });
    connect(save, &QAction::triggered, this, [this] { saveCsv(); });
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::close);
    // Ctrl+F inside the window goes back to the words.
    auto *again = new QShortcut(QKeySequence::Find, this);
    connect(again, &QShortcut::activated, this, [this] { showSearch(); });

    resize(1100, 620);
    // fillLists() blocks the boxes' signals, and showFound() then writes the sums of an empty
    // result.
    fillLists();
    showFound();
}

TSearchDialog::~TSearchDialog() = default;

// Without a button to stand next to, no search button is made, but the shortcut is still
// installed. dm is captured by reference and has to outlive the window's connections.
void TSearchDialog::install(QWidget *window, QToolButton *after, TDtmMobu &dm, SearchPages pages)
{
    QToolButton *button = nullptr;
    if (after && after->parentWidget()) {
        auto *bar = qobject_cast<QBoxLayout *>(after->parentWidget()->layout());
        button = new QToolButton(after->parentWidget());
        button->setObjectName(QStringLiteral("BtnKensaku"));
        button->setText(QStringLiteral("検索"));
        button->setToolTip(QStringLiteral("家計簿全体を検索します（Ctrl+F）"));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumSize(72, 34);
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoRaise(true);
        if (bar)
            bar->insertWidget(bar->indexOf(after) + 1, button);
    }
    // The dialog is made when it is first opened, not with the window.
    auto open = [window, &dm, pages = std::move(pages), button] {
        // The dialog is looked up among the window's direct children, so the button and the
        // shortcut, which hold separate copies of this lambda, share one dialog per window.
        auto *dlg = window->findChild<TSearchDialog *>(QString(), Qt::FindDirectChildrenOnly);
        if (!dlg) {
            dlg = new TSearchDialog(dm, window);
            dlg->openHit = [&dm, pages](const Hit &hit) { return openSearchHit(dm, pages, hit); };
            dlg->ButtonKensaku = button;
        }
        dlg->showSearch();
    };
    if (button)
        connect(button, &QToolButton::clicked, window, open);
    auto *find = new QShortcut(QKeySequence::Find, window);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, window, open);
}

// Both lists are read before either box is cleared, so a failed read leaves the boxes as they
// were. The chosen key is kept if it still exists; otherwise findData() gives -1 and the box falls
// back to entry 0, whose key 0 means "any" in the criteria. The blocker keeps the refill from
// starting a search.
void TSearchDialog::fillLists()
{
    Dialogs::guarded([this] {
        Database &db = m_dm.DatabaseMobu;
        const QList<std::pair<QComboBox *, QList<LookupItem>>> lists{{ComboHimoku, himokuLookupItems(db)}, {ComboKouza, kouzaLookupItems(db)}};
        for (const auto &[box, items] : lists) {
            const QVariant kept = box->currentData();
            const QSignalBlocker block(box);
            box->clear();
            box->addItem(box == ComboHimoku ? QStringLiteral("（すべての費目）") : QStringLiteral("（すべての口座）"), 0);
            for (const LookupItem &i : items)
                box->addItem(i.text, i.key);
            box->setCurrentIndex(std::max(0, box->findData(kept)));
        }
    });
}

void TSearchDialog::showSearch()
{
    CursorGridView::commitAllEditors(); // a row typed but not left is searched as typed once posted
    // The lists are refreshed only when the window comes up from hidden, not when Ctrl+F is
    // pressed inside it.
    if (!isVisible())
        fillLists();
    show();
    raise();
    activateWindow();
    EditKensaku->setFocus(Qt::ShortcutFocusReason);
    EditKensaku->selectAll();
    if (!searching())
        startSearch(); // rows may have been written since the last search
}

// Dates left invalid and a key of 0 mean no limit. The result of parseAmount() is not looked at
// here, because startSearch() has already turned back an amount that cannot be read.
BookSearch::Criteria TSearchDialog::criteria() const
{
    Criteria c;
    c.text = EditKensaku->text();
    if (CheckKikan->isChecked()) {
        c.from = DateFrom->date();
        c.to = DateTo->date();
    }
    BookSearch::parseAmount(EditKingaku->text(), &c.amountMin, &c.amountMax);
    c.himokuCode = ComboHimoku->currentData().toInt();
    c.kouzaCode = ComboKouza->currentData().toInt();
    c.direction = Direction(std::max(0, ComboShuushi->currentIndex()));
    return c;
}

// Parses into bounds that are thrown away; only whether the text can be read counts. An empty text
// is accepted.
bool TSearchDialog::amountOk() const
{
    std::optional<Money> a, b;
    return BookSearch::parseAmount(EditKingaku->text(), &a, &b);
}

// False both before any run and after a finished one: a completed run object stays in m_run until
// the next search replaces it.
bool TSearchDialog::searching() const { return m_run && !m_run->done(); }

// Clears everything belonging to the previous search first: with the timer stopped and the run
// destroyed, no piece of the old conditions can add rows to the new list. m_hits is emptied before
// the model is reset, since the model reads that very vector.
void TSearchDialog::startSearch()
{
    m_timer->stop();
    m_run.reset();
    m_hits.clear();
    m_pending.clear();
    m_pool.clear();
    m_sums = Sums();
    m_model->reset();
    if (!amountOk()) {
        LabelJoutai->setText(QStringLiteral("金額は 1200、1000～5000、～3000 のように入れてください。"));
        showFound();
        return;
    }
    const Criteria c = criteria();
    if (c.isEmpty()) {
        LabelJoutai->setText(QStringLiteral("検索する言葉か条件を入れてください。"));
        showFound();
        emit searchFinished();
        return;
    }
    Dialogs::guarded([&] { m_run = std::make_unique<SearchRun>(m_dm.DatabaseMobu, c); });
    LabelJoutai->setText(QStringLiteral("検索しています…"));
    // Shows the zeroed sums and clears the "unshown" mark, then the first piece is read within
    // this same call rather than waiting for the timer.
    showFound();
    nextPiece();
}

void TSearchDialog::nextPiece()
{
    if (!m_run)
        return;
    // An event reads a piece of the book or puts what was found on screen, never both: drawing the
    // list costs as much as a piece. The first rows are shown at once, later ones every kShowEveryMs.
    if (m_unshown && (m_hits.isEmpty() || m_shownAt.elapsed() >= kShowEveryMs)) {
        // Only the drawing is done in this event; the timer brings the next piece in the following
        // one.
        showFound();
        m_timer->start();
        return;
    }
    QVector<Hit> found;
    const bool ok = Dialogs::guarded([&] {
        found = m_run->step(kPieceMs);
        return true;
    });
    // A piece that failed ends the search: without a run, searching() is false and searchEnded()
    // puts in order the rows found so far.
    if (!ok)
        m_run.reset();
    addFound(std::move(found));
    if (searching())
        m_timer->start();
    else
        searchEnded();
}

// Completes a running search without returning to the event loop. openCurrent(), printResults()
// and saveCsv() call it first, so that they work on the final, ordered list and not on the part
// shown so far.
void TSearchDialog::finishSearch()
{
    if (!searching())
        return;
    m_timer->stop();
    // Piece after piece, so that the rows kept never grow beyond twice the list.
    Dialogs::guarded([&] {
        // With no keys to be taken in between, the pieces may be longer here: 50 ms instead of
        // kPieceMs.
        while (!m_run->done())
            addFound(m_run->step(50));
    });
    if (searching())
        m_run.reset(); // a piece failed
    searchEnded();
}

void TSearchDialog::addFound(QVector<Hit> found)
{
    // Rows come in newest first table by table; each piece's rows go below those listed while the
    // list has room, and the list is put in order (the newest listCap() of them) once, when the
    // search has ended. The rows that can no longer be among the newest are let go on the way.
    if (found.isEmpty())
        return;
    // Sorting comes first so that, if only part of the piece fits into the list, that part is its
    // newest rows.
    sortHits(found);
    // The sums count all rows found, including those the pool lets go later, so they may cover
    // more than the list shows.
    m_sums += sumsOf(found);
    // While the search runs, the list takes the first screenfuls only: each row added redraws it.
    if (const qsizetype room = std::min(m_listCap, kRowsWhileSearching) - m_hits.size() - m_pending.size(); room > 0)
        m_pending += found.size() > room ? found.first(room) : found;
    // The pool also receives the rows that went to the list; searchEnded() builds the final list
    // from it. It is cut only at twice the cap, so that the selection does not run for every
    // piece: with a cap of 1000 it grows to 2000 and is then reduced to the newest 1000. A dropped
    // row has at least 1000 ahead of it and cannot return to the list.
    m_pool += std::move(found);
    if (m_pool.size() >= 2 * qsizetype(m_listCap))
        keepFirst(m_pool, m_listCap);
    m_unshown = true;
}

void TSearchDialog::showFound()
{
    m_model->append(m_pending);
    m_pending.clear();
    // The first row becomes current as soon as there is one, so Enter in the words field has a row
    // to open; a row the user has moved to is left alone.
    if (!GridKekka->currentIndex().isValid() && !m_hits.isEmpty())
        GridKekka->setCurrentIndex(m_model->index(0, 0));
    LabelGoukei->setText(sumsText());
    m_unshown = false;
    // Restarts the clock that nextPiece() compares with kShowEveryMs.
    m_shownAt.start();
}

void TSearchDialog::searchEnded()
{
    // Pending rows must reach m_hits first, because the comparison of counts below relies on it.
    showFound();
    // The current row stays current.
    const QModelIndex cur = GridKekka->currentIndex();
    // Row numbers change when the list is reordered, so the current row is remembered by its table
    // and record id together.
    std::optional<std::pair<Source, qint64>> key;
    if (cur.isValid() && cur.row() < m_hits.size())
        key = std::pair{m_hits[cur.row()].source, m_hits[cur.row()].recordId};
    // The pool holds the rows listed, in their order, unless more were found than listed.
    bool changed = m_sums.count != m_hits.size();
    // The call stands left of the || on purpose: keepFirst() and sortHits() must run even if a
    // change is already known. If 150 rows were found, all listed and already in order, nothing
    // changed and the view is not reset; with 350 found and 200 listed, the list is replaced from
    // the pool.
    changed = keepFirst(m_pool, m_listCap) || changed;
    changed = sortHits(m_pool) || changed;
    // Swapping the contents keeps m_hits the same object, so the model's reference to it stays
    // valid.
    if (changed)
        m_hits.swap(m_pool);
    m_pool.clear();
    if (changed) {
        m_model->reset();
        // Row 0 is used when the remembered row is no longer among those kept.
        int row = 0;
        if (key)
            for (int i = 0; i < m_hits.size(); ++i)
                if (m_hits[i].source == key->first && m_hits[i].recordId == key->second) {
                    row = i;
                    break;
                }
        GridKekka->setCurrentIndex(m_model->index(row, 0));
    }
    // Written again because the size of the list, which the text may mention, can have changed
    // since showFound().
    LabelGoukei->setText(sumsText());
    LabelJoutai->setText(m_hits.isEmpty() ? QStringLiteral("見つかりませんでした。") : QString());
    emit searchFinished();
}

QString TSearchDialog::sumsText() const
{
    const Sums &s = m_sums;
    QString t = QStringLiteral("件数：%1件　収入合計：%2円　支出合計：%3円").arg(s.count).arg(s.in.format(), s.out.format());
    // The extra note appears only after the search has ended and when more was found than is
    // listed: 1500 found with 1000 listed adds that the list holds the newest 1000. The totals
    // still cover all 1500.
    if (s.count > m_hits.size() && !searching())
        t += QStringLiteral("（一覧は新しい %1 件）").arg(m_hits.size());
    return t;
}

// Describes the conditions for the printout, leaving out those that limit nothing; index 0 of each
// box is its "everything" entry.
QString TSearchDialog::conditionsText() const
{
    QStringList parts;
    if (!EditKensaku->text().trimmed().isEmpty())
        parts << QStringLiteral("言葉：%1").arg(EditKensaku->text().trimmed());
    if (CheckKikan->isChecked())
        parts << QStringLiteral("期間：%1～%2").arg(DateFrom->date().toString(QStringLiteral("yyyy/MM/dd")), DateTo->date().toString(QStringLiteral("yyyy/MM/dd")));
    if (!EditKingaku->text().trimmed().isEmpty())
        parts << QStringLiteral("金額：%1").arg(EditKingaku->text().trimmed());
    if (ComboHimoku->currentIndex() > 0)
        parts << QStringLiteral("費目：%1").arg(ComboHimoku->currentText());
    if (ComboKouza->currentIndex() > 0)
        parts << QStringLiteral("口座：%1").arg(ComboKouza->currentText());
    if (ComboShuushi->currentIndex() > 0)
        parts << ComboShuushi->currentText();
    return parts.join(QStringLiteral("　"));
}

void TSearchDialog::openCurrent()
{
    if (!amountOk())
        return;
    // The row current now, though the list the search's end puts in order may no longer hold it.
    const QModelIndex cur = GridKekka->currentIndex();
    std::optional<Hit> chosen;
    if (cur.isValid() && cur.row() < m_hits.size())
        chosen = m_hits.at(cur.row());
    // May reorder the list or replace its rows, which is why the hit was copied above. If nothing
    // was listed yet when Enter was pressed, the first row of the finished list is opened instead.
    finishSearch();
    if (!chosen && !m_hits.isEmpty())
        chosen = m_hits.constFirst();
    if (!chosen)
        return;
    const Hit hit = *chosen;
    // False also when no openHit is set; the window then stays open with its results.
    const bool opened = Dialogs::guarded([&] { return openHit ? openHit(hit) : false; });
    if (opened) {
        // Hidden rather than destroyed, so the words and the list are still there when the search
        // is called up again.
        hide();
        if (QWidget *w = parentWidget())
            w->activateWindow();
    }
}

void TSearchDialog::printResults()
{
    finishSearch();
    Dialogs::guarded([this] {
        QStringList fields;
        for (const char *f : kFields)
            fields << QString::fromLatin1(f);
        Report::DataSet rows(fields);
        // A zero goes into the data set as an empty value rather than as 0, matching the blank
        // cells of the list.
        const auto amount = [](Money m) { return m.isZero() ? QVariant() : QVariant::fromValue(m); };
        // The values must follow the order of kFields. Only the listed rows are printed, while the
        // sums text passed along covers everything found.
        for (const Hit &h : std::as_const(m_hits))
            rows.append({h.date, sourceName(h.source), h.kouzamei, h.himokumei, h.utiwake, h.shop, amount(h.in), amount(h.out), h.bikou});
        ReportPrint::searchResults(this, std::move(rows), conditionsText(), sumsText());
    });
}

void TSearchDialog::saveCsv()
{
    finishSearch();
    // The file is made from the view, so it holds the rows of the list after finishSearch() has
    // put them in order.
    Dialogs::guarded([this] { CsvSave::saveView(GridKekka, QStringLiteral("検索結果.csv"), this); });
}

bool TSearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditKensaku && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        // Down from the words goes into the list.
        if (m_model->rowCount() > 0) {
            GridKekka->setFocus();
            if (!GridKekka->currentIndex().isValid())
                GridKekka->setCurrentIndex(m_model->index(0, 0));
        }
        // The key is consumed even with an empty list, so the focus then stays in the words field.
        return true;
    }
    if (watched == GridKekka && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // Both the main Enter key and the one on the number pad open the row; the event ends here
        // and does not go on to the table.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            openCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
