// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportDialog.h"
#include "engine/ErrorText.h"
#include "widgets/CodeLookups.h"
#include "widgets/Dialogs.h"
#include "widgets/ScreenFit.h"
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QKeyEvent>
#include <QSpinBox>
#include <algorithm>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The roles the user can assign for each kind of account, in the order the dialog lays out their
// boxes. A role left out here gets no box, so mapping() never sets it. A card file has no
// withdrawal, deposit or balance to assign, but has a payment kind.
QList<ColumnRole> rolesOf(ImportTarget t)
{
    switch (t) {
    case ImportTarget::Card:
        return {ColumnRole::Date, ColumnRole::Description, ColumnRole::Amount, ColumnRole::PayKind, ColumnRole::Category};
    case ImportTarget::Genkin:
        return {ColumnRole::Date,    ColumnRole::Description, ColumnRole::Withdrawal, ColumnRole::Deposit, ColumnRole::Amount,
                ColumnRole::Balance, ColumnRole::Category,    ColumnRole::SubItem,    ColumnRole::Note};
    default:
        return {ColumnRole::Date,    ColumnRole::Description, ColumnRole::Withdrawal, ColumnRole::Deposit, ColumnRole::Amount,
                ColumnRole::Balance, ColumnRole::Category,    ColumnRole::SubItem,    ColumnRole::Note};
    }
}

// An account missing from KouzaList is shown by its code instead of a name.
QString kouzameiOf(TDtmMobu &dm, int kouza)
{
    const QueryResult r = dm.DatabaseMobu.select(QStringLiteral("SELECT Kouzamei FROM KouzaList WHERE KouzaCode = :k"), {{QStringLiteral("k"), kouza}});
    return r.isEmpty() ? QString::number(kouza) : r.toString(0, QStringLiteral("Kouzamei"));
}

// The category column: a list of every category, chosen by name.
class CategoryDelegate : public QStyledItemDelegate {
public:
    CategoryDelegate(const QList<LookupItem> &items, QObject *parent) : QStyledItemDelegate(parent), m_items(items) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        fillChooser(box, m_items);
        return box;
    }
    // The boxes are matched by category code, not by name. A code not in the list gives index -1,
    // which leaves the box without a choice.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole)));
    }
    // With nothing chosen the model is left alone, so the row keeps the code it had. What is
    // passed on is the code, which ImportPreviewModel::setData() checks against its own names.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData(), Qt::EditRole);
    }

private:
    QList<LookupItem> m_items;
};
// The imports listed: date, file, account, rows.
class ImportRecordsModel : public QAbstractTableModel {
public:
    // The model holds its own list, so the dialog can replace its records while an old model still
    // waits to be deleted.
    ImportRecordsModel(const QList<ImportRecord> &records, QObject *parent) : QAbstractTableModel(parent), m_r(records) {}
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(m_r.size()); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role == Qt::TextAlignmentRole && i.column() == 3)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const ImportRecord &r = m_r.at(i.row());
        switch (i.column()) {
        case 0: return r.when.toString(QStringLiteral("yyyy/MM/dd HH:mm"));
        case 1: return r.fileName;
        case 2: return r.kouzamei;
        case 3: return r.rows;
        }
        return {};
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // One caption for each of the four columns, in the order data() uses; a column added to
        // columnCount() needs its caption here, as the section indexes the array directly.
        static const char *const h[] = {"取り込んだ日時", "ファイル", "口座", "行数"};
        return QString::fromUtf8(h[s]);
    }

private:
    QList<ImportRecord> m_r;
};
} // namespace

// ---------------------------------------------------------------- the preview's model

ImportPreviewModel::ImportPreviewModel(const QHash<int, QString> &himokuNames, QObject *parent)
    : QAbstractTableModel(parent), m_names(himokuNames)
{
}

// The preview is borrowed, not owned: the caller keeps it alive and passes null before replacing
// its rows. Null makes the model empty. The reset around the change makes the view forget indexes
// into the former rows.
void ImportPreviewModel::setPreview(ImportPreview *p)
{
    beginResetModel();
    m_p = p;
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex &parent) const { return parent.isValid() || !m_p ? 0 : int(m_p->rows.size()); }
int ImportPreviewModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Captions follow the kind of account. Without a preview both flags are false, and the
    // captions are those of the cash ledger.
    const bool card = m_p && m_p->target == ImportTarget::Card;
    const bool bank = m_p && m_p->target == ImportTarget::Bank;
    switch (section) {
    case Take: return QStringLiteral("取込");
    case Line: return QStringLiteral("行");
    case State: return QStringLiteral("状態");
    case Date: return QStringLiteral("日付");
    case Description: return card ? QStringLiteral("ご利用店名") : bank ? QStringLiteral("摘要") : QStringLiteral("お店など");
    case Minus: return card ? QStringLiteral("利用金額") : bank ? QStringLiteral("引出") : QStringLiteral("支出");
    case Plus: return bank ? QStringLiteral("預入") : QStringLiteral("収入");
    // A card statement uses the balance column for its payment kind; data() makes the same switch,
    // and the two must stay in step.
    case Balance: return card ? QStringLiteral("支払区分") : QStringLiteral("残高");
    case Category: return QStringLiteral("費目");
    case SubItem: return QStringLiteral("内訳");
    case Reason: return QStringLiteral("取り込めない理由・注意");
    }
    return {};
}

QVariant ImportPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!m_p || !index.isValid())
        return {};
    const ImportRow &r = m_p->rows.at(index.row());
    const bool refused = r.state == RowState::Refused;
    if (role == Qt::CheckStateRole && index.column() == Take)
        return r.take ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole && (index.column() == Minus || index.column() == Plus || index.column() == Balance || index.column() == Line))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Gray tells that a row will not be written, whether it was refused or merely unticked.
    if (role == Qt::ForegroundRole && (refused || !r.take))
        return QColor(Qt::gray);
    if (role == Qt::BackgroundRole && index.column() == State) {
        // Tested before the state, since a reversal has a state as well: a reversal that is New
        // gets the orange, not the green.
        if (r.reversal)
            return QColor(0xff, 0xd0, 0x90);
        switch (r.state) {
        case RowState::Opening: return QColor(0xd8, 0xe4, 0xff);
        case RowState::Refused: return QColor(0xff, 0xd8, 0xd8);
        case RowState::InBook: return QColor(0xe0, 0xe0, 0xe0);
        case RowState::Repeated: return QColor(0xff, 0xf2, 0xc0);
        case RowState::New: return QColor(0xd8, 0xf0, 0xd8);
        }
    }
    // Editing works with the category's code, while the display role further down gives its name;
    // CategoryDelegate finds its entry by this code.
    if (role == Qt::EditRole && index.column() == Category)
        return r.himokuCode;
    if (role == Qt::ToolTipRole && index.column() == Reason && !(r.reason.isEmpty() && r.remark.isEmpty()))
        return r.reason.isEmpty() ? r.remark : r.reason; // the whole reason where the column is too narrow for it
    // From here on display and edit roles share their values, so the editor of a sub-item opens
    // with the text the cell shows.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // A zero amount is left blank, so that a withdrawal shows nothing under deposits. A balance is
    // not passed through this: zero is a real balance, and hasBalance tells whether there is one.
    const auto money = [](Money m) { return m.isZero() ? QString() : m.format(); };
    switch (index.column()) {
    case Line: return r.line;
    case State: return r.reversal ? QStringLiteral("取消") : ImportTexts::stateCaption(r.state);
    case Date: return r.date.isValid() ? r.date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
    case Description: return r.description;
    case Minus: return money(r.minus);
    case Plus: return money(r.plus);
    case Balance:
        if (m_p->target == ImportTarget::Card)
            return r.siharaiHouhou;
        return r.hasBalance ? r.balance.format() : QString();
    case Category: return refused ? QString() : m_names.value(r.himokuCode);
    case SubItem: return r.subItem;
    // A reason for refusal goes before a remark, as in the tooltip; both can be set, but one is
    // shown.
    case Reason: return r.reason.isEmpty() ? r.remark : r.reason;
    }
    return {};
}

// The single way the grid changes the preview; the rows edited here are the very ones
// ImportRules::write() is given. Refused and opening rows accept no change, whatever the column.
bool ImportPreviewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_p || !index.isValid())
        return false;
    ImportRow &r = m_p->rows[index.row()];
    if (r.state == RowState::Refused || r.state == RowState::Opening)
        return false;
    if (index.column() == Take && role == Qt::CheckStateRole) {
        r.take = value.toInt() == Qt::Checked;
        // The whole row is announced, not just the tick, because the gray text of every cell
        // depends on it. takenChanged then brings the counts and the import button up to date.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
        emit takenChanged();
        return true;
    }
    // A code without a name is turned down, so an edit cannot give a row a category the chooser
    // does not list.
    if (index.column() == Category && role == Qt::EditRole && m_names.contains(value.toInt())) {
        r.himokuCode = value.toInt();
        emit dataChanged(index, index);
        return true;
    }
    if (index.column() == SubItem && role == Qt::EditRole) {
        // Longer text is cut to its first 20 characters without a message.
        r.subItem = value.toString().left(20);
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

// Must agree with setData() on the rows that are closed to change: toggleCurrent() and the view
// ask here whether a row can be ticked or edited. A card's sub-item stays read-only, and its
// column is hidden as well.
Qt::ItemFlags ImportPreviewModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_p || !index.isValid() || m_p->rows.at(index.row()).state == RowState::Refused
        || m_p->rows.at(index.row()).state == RowState::Opening)
        return f;
    if (index.column() == Take)
        f |= Qt::ItemIsUserCheckable;
    if (index.column() == Category || (index.column() == SubItem && m_p->target != ImportTarget::Card))
        f |= Qt::ItemIsEditable;
    return f;
}

// ---------------------------------------------------------------- the import dialog

ImportDialog::ImportDialog(TDtmMobu &dm, int kouzaCode, const QString &path, const StatementSniff &sniff, const ColumnGuess &guess,
                           QWidget *parent)
    : QDialog(parent), m_dm(dm), m_kouza(kouzaCode), m_path(path), m_sniff(sniff), m_guess(guess)
{
    const ColumnMapping &mapping = guess.mapping;
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(QStringLiteral("明細を取り込む"));
    const ImportTarget target = ImportRules::targetOf(kouzaCode);
    const QList<LookupItem> himoku = himokuLookupItems(dm.DatabaseMobu);
    // Code to name, for the model. It comes from the same list that fills the category chooser, so
    // each category offered there has a name here.
    QHash<int, QString> names;
    for (const LookupItem &i : himoku)
        names.insert(i.key.toInt(), i.text);

    auto *file = new QLabel(QStringLiteral("ファイル：%1　　口座：%2　　文字コード：%3　　区切り：%4")
                                .arg(QFileInfo(path).fileName(), kouzameiOf(dm, kouzaCode), sniff.encoding,
                                     sniff.delimiter == QLatin1Char('\t') ? QStringLiteral("タブ") : QStringLiteral("カンマ")),
                            this);
    auto *columns = new QGridLayout;
    const QList<ColumnRole> roles = rolesOf(target);
    for (int i = 0; i < roles.size(); ++i) {
        const ColumnRole r = roles[i];
        auto *box = new QComboBox(this);
        box->setObjectName(QStringLiteral("ComboColumn%1").arg(int(r)));
        // The value -1 means that the file has no such column; mapping() reads it back from the
        // box as it stands.
        box->addItem(QStringLiteral("（なし）"), -1);
        for (int c = 0; c < sniff.header.size(); ++c)
            box->addItem(QStringLiteral("%1: %2").arg(c + 1).arg(sniff.header[c].simplified()), c);
        // A role the guess left open has -1 and finds the first entry. A column number that is not
        // in the box gives -1 from findData(), which max() raises to that same entry, so each box
        // starts with a choice.
        box->setCurrentIndex(std::max(0, box->findData(mapping[r])));
        m_combos.insert(int(r), box);
        auto *label = new QLabel(StatementColumns::roleCaption(r) + QStringLiteral("："), this);
        label->setBuddy(box);
        // Five roles to a row, each taking two grid columns for label and box: role number 7 lands
        // in row 1, columns 4 and 5.
        columns->addWidget(label, i / 5, (i % 5) * 2);
        columns->addWidget(box, i / 5, (i % 5) * 2 + 1);
        // activated comes from the user's choice only, not from setCurrentIndex(), so filling the
        // boxes above starts no reading. The widgets the handler uses are created further down,
        // before anyone can choose.
        connect(box, &QComboBox::activated, this, [this] {
            // A column chosen by the user: the guess's doubts are answered.
            CheckConfirm->setChecked(true);
            Dialogs::guarded([this] { reread(); });
        });
    }

    // What the guess is unsure of, to be confirmed before anything is written.
    LabelDoubts = new QLabel(this);
    LabelDoubts->setObjectName(QStringLiteral("LabelDoubts"));
    LabelDoubts->setWordWrap(true);
    LabelDoubts->setStyleSheet(QStringLiteral("color: #b00000;"));
    CheckConfirm = new QCheckBox(QStringLiteral("この列の割り当てで読む(&K)"), this);
    CheckConfirm->setObjectName(QStringLiteral("CheckConfirm"));
    // The tick changes nothing in the preview, only whether the import button may be enabled.
    connect(CheckConfirm, &QCheckBox::toggled, this, [this] { showCounts(); });
    // Dates without a year: the statement's period gives it, else the user chooses it.
    SpinYear = new QSpinBox(this);
    SpinYear->setObjectName(QStringLiteral("SpinYear"));
    SpinYear->setRange(1990, 2100);
    SpinYear->setValue(sniff.periodTo.isValid() ? sniff.periodTo.year() : QDate::currentDate().year());
    auto *yearLabel = new QLabel(QStringLiteral("年のない日付の年(&Y)："), this);
    yearLabel->setBuddy(SpinYear);
    bool yearless = false;
    // One sample row with a yearless date is enough. A row too short to have the date column
    // yields an empty text through value().
    for (const QStringList &r : sniff.sample)
        yearless = yearless || (mapping[ColumnRole::Date] >= 0 && StatementValues::isYearless(r.value(mapping[ColumnRole::Date])));
    // When the statement states its period, the year is known and the user is not asked, even if
    // the dates lack it.
    const bool askYear = yearless && !sniff.periodTo.isValid();
    if (askYear) {
        // The year has to be in m_sniff before the first reread() at the end of the constructor.
        // The added doubt makes confirmed() false, so the proposed year cannot slip through
        // without the user's tick.
        m_sniff.year = SpinYear->value();
        m_guess.doubts << QStringLiteral("日付に年がありません。年を選んでください。");
        connect(SpinYear, &QSpinBox::editingFinished, this, [this] {
            // editingFinished also comes when the box merely loses focus. Reading again would
            // throw away the ticks and categories set by hand, so an unchanged year does nothing.
            if (m_sniff.year == SpinYear->value())
                return;
            m_sniff.year = SpinYear->value();
            Dialogs::guarded([this] { reread(); });
        });
    }
    yearLabel->setVisible(askYear);
    SpinYear->setVisible(askYear);
    // Set after the question of the year, which may have added a doubt of its own. With no doubts
    // at all both widgets are hidden, and confirmed() holds without the tick.
    LabelDoubts->setText(m_guess.doubts.join(QLatin1Char('\n')));
    LabelDoubts->setVisible(!m_guess.doubts.isEmpty());
    CheckConfirm->setVisible(!m_guess.doubts.isEmpty());
    auto *doubts = new QHBoxLayout;
    doubts->addWidget(LabelDoubts, 1);
    doubts->addWidget(yearLabel);
    doubts->addWidget(SpinYear);
    doubts->addWidget(CheckConfirm);

    m_model = new ImportPreviewModel(names, this);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("GridImportPreview"));
    Grid->setModel(m_model);
    // The view does not take ownership of a delegate, hence Grid as its parent.
    Grid->setItemDelegateForColumn(ImportPreviewModel::Category, new CategoryDelegate(himoku, Grid));
    Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key opens the category chooser, so a name can be typed at once; Space is taken out
    // beforehand by eventFilter().
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    Grid->horizontalHeader()->setStretchLastSection(true);
    // Widths from the first rows: a statement of 100,000 rows is not measured row by row.
    Grid->horizontalHeader()->setResizeContentsPrecision(200);
    Grid->installEventFilter(this);
    // Only the columns the account's ledger has.
    if (target == ImportTarget::Card) {
        Grid->setColumnHidden(ImportPreviewModel::Plus, true);
        Grid->setColumnHidden(ImportPreviewModel::SubItem, true);
    }
    LabelReason = new QLabel(this);
    LabelReason->setObjectName(QStringLiteral("LabelReason"));
    LabelReason->setWordWrap(true);
    LabelCounts = new QLabel(this);
    LabelCounts->setObjectName(QStringLiteral("LabelCounts"));
    connect(m_model, &ImportPreviewModel::takenChanged, this, [this] { showCounts(); });

    ButtonImport = new QPushButton(QStringLiteral("取り込む"), this);
    ButtonImport->setObjectName(QStringLiteral("ButtonImport"));
    ButtonImport->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(ButtonImport, &QPushButton::clicked, this, [this] { Dialogs::guarded([this] { ButtonImportClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LabelCounts, 1);
    buttons->addWidget(ButtonImport);
    buttons->addWidget(ButtonCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(file);
    lay->addLayout(columns);
    lay->addLayout(doubts);
    lay->addWidget(Grid, 1);
    lay->addWidget(LabelReason);
    lay->addWidget(new QLabel(QStringLiteral("Space で取り込むかどうかを切り替え、費目は文字を打つか F2 で選びます。"), this));
    lay->addLayout(buttons);
    resize(1040, 600);
    // Over the middle of the window it was opened from.
    if (QWidget *w = parent ? parent->window() : nullptr)
        move(w->geometry().center() - rect().center());
    // Comes after the size and the move, since either can push the window over the edge of the
    // screen.
    keepOnScreen(this);

    // The first reading waits until all widgets exist: it ends in showCounts() and showReason(),
    // which use the labels and the import button.
    reread();
    Grid->setFocus();
    // With no rows the index is invalid, and the grid simply has no current cell. The signal is
    // connected only afterwards, so the first reason is shown by an explicit call.
    Grid->setCurrentIndex(m_model->index(0, ImportPreviewModel::Take));
    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showReason(); });
    showReason();
}

// The gate for writing: nothing in doubt, or the doubts accepted. It is asked when the button is
// enabled and again when it is clicked.
bool ImportDialog::confirmed() const { return m_guess.doubts.isEmpty() || CheckConfirm->isChecked(); }

void ImportDialog::toggleCurrent()
{
    const QModelIndex i = Grid->currentIndex();
    if (!i.isValid())
        return;
    // The tick belongs to the row, so the change is aimed at its Take cell whichever cell is
    // current. Refused and opening rows are not checkable and are passed over.
    const QModelIndex take = m_model->index(i.row(), ImportPreviewModel::Take);
    if (!(m_model->flags(take) & Qt::ItemIsUserCheckable))
        return;
    m_model->setData(take, take.data(Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool ImportDialog::eventFilter(QObject *o, QEvent *e)
{
    // Space toggles the row wherever the cursor stands in it (a category being chosen has its own editor).
    if (o == Grid && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier) {
            toggleCurrent();
            // The key is used up here. Passed on, it would reach the view, which might open an
            // editor on it or flip the tick a second time.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void ImportDialog::showReason()
{
    const QModelIndex i = Grid->currentIndex();
    const QString text = i.isValid() ? m_model->index(i.row(), ImportPreviewModel::Reason).data().toString() : QString();
    // The number shown is the line in the file, not the row of the grid, so the user can find the
    // place in the statement.
    LabelReason->setText(text.isEmpty() ? QString() : QStringLiteral("%1 行目：%2").arg(m_model->index(i.row(), ImportPreviewModel::Line).data().toInt()).arg(text));
}

// Read from the boxes at each call, with no copy kept, so the preview, the button and the
// remembered layout follow what is on screen. Roles without a box keep the value of a fresh
// ColumnMapping.
ColumnMapping ImportDialog::mapping() const
{
    ColumnMapping m;
    for (auto it = m_combos.begin(); it != m_combos.end(); ++it)
        m[ColumnRole(it.key())] = it.value()->currentData().toInt();
    // The further description columns stay with the description column they were guessed with.
    if (m[ColumnRole::Description] == m_guess.mapping[ColumnRole::Description])
        m.moreText = m_guess.mapping.moreText;
    return m;
}

// Builds the preview anew from the file, so ticks, categories and sub-items changed by hand are
// lost. Only StatementError is handled here; any other exception leaves the model empty and goes
// on to the caller.
void ImportDialog::reread()
{
    const ColumnMapping m = mapping();
    // The model lets go of the preview before it is replaced. Events are processed during the
    // reading, and a repaint of the grid must not reach rows that are being exchanged.
    m_model->setPreview(nullptr);
    m_preview = ImportPreview();
    if (m.isUsable()) {
        // A long file shows its progress and can be cancelled; the rows read so far are dropped.
        QProgressDialog progress(QStringLiteral("ファイルを読んでいます…"), QStringLiteral("中止"), 0, 1000, this);
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(300);
        // Keeps the progress window from resetting itself when the value reaches 1000; it goes
        // when the block ends.
        progress.setAutoReset(false);
        try {
            WaitCursor wait;
            m_preview = ImportRules::preview(m_dm, m_kouza, m_path, m_sniff, m, [&progress](qint64 done, qint64 total) {
                // Progress counts in thousandths whatever the size: 250 of 2000 gives 125. A total
                // of zero stays at 0 instead of dividing by it.
                progress.setValue(total > 0 ? int(done * 1000 / total) : 0);
                // Lets the window repaint and the click on the cancel button arrive, without which
                // wasCanceled() would stay false. The modal progress window keeps input away from
                // the dialog meanwhile.
                QCoreApplication::processEvents();
                return !progress.wasCanceled();
            });
        } catch (const StatementError &e) {
            m_preview = ImportPreview();
            Dialogs::instance().warning(e.text());
        }
    }
    // Attached again even when the preview is empty, after an unusable mapping or a failed
    // reading; the grid then shows its headers and no rows.
    m_model->setPreview(&m_preview);
    Grid->resizeColumnsToContents();
    // A long description would push the other columns out of sight, so its width stops at 320
    // pixels; narrower ones keep their measured width.
    if (Grid->columnWidth(ImportPreviewModel::Description) > 320)
        Grid->setColumnWidth(ImportPreviewModel::Description, 320);
    showCounts();
    // Called by hand because a model reset clears the current cell without sending currentChanged;
    // the reason of a row that is gone would otherwise remain.
    if (LabelReason)
        showReason();
}

void ImportDialog::showCounts()
{
    // Without a usable mapping there are no rows to count; the label says so and the button stays
    // off, whatever the confirmation.
    if (!mapping().isUsable()) {
        LabelCounts->setText(ImportTexts::NoMapping);
        ButtonImport->setEnabled(false);
        return;
    }
    // Counts ticks, not states. With 10 new rows, 2 repeated and 3 already in the book, and only
    // the last 3 unticked, the label ends with 12.
    const int taken = int(std::count_if(m_preview.rows.begin(), m_preview.rows.end(), [](const ImportRow &r) { return r.take; }));
    LabelCounts->setText(QStringLiteral("新規 %1 行　入力済み %2 行　ファイル内で重複 %3 行　取り込めません %4 行　→ 取り込む行 %5")
                             .arg(m_preview.counts(RowState::New))
                             .arg(m_preview.counts(RowState::InBook))
                             .arg(m_preview.counts(RowState::Repeated))
                             .arg(m_preview.counts(RowState::Refused))
                             .arg(taken));
    ButtonImport->setEnabled(taken > 0 && confirmed());
}

void ImportDialog::ButtonImportClick()
{
    Grid->setFocus(); // a category being chosen is committed
    // Asked again after the change of focus, so that the write does not depend on the button's
    // state alone.
    if (!confirmed())
        return;
    try {
        // One progress window over the whole write; the window is repainted meanwhile, and a
        // cancel rolls everything back.
        QProgressDialog progress(QStringLiteral("取り込んでいます…"), QStringLiteral("中止"), 0, 1000, this);
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(300);
        progress.setAutoReset(false);
        WaitCursor wait;
        // Writes the preview as the user left it and keeps the result for ImportFlow::run(). The
        // callback works as in reread(): thousandths, events, and false once the user has
        // cancelled.
        m_result = ImportRules::write(m_dm, m_preview, [&progress](qint64 done, qint64 total) {
            progress.setValue(total > 0 ? int(done * 1000 / total) : 0);
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    } catch (const StatementError &e) {
        // Both failures return without accept(), so the dialog stays open with its rows and ticks,
        // and the user can correct something or try again.
        Dialogs::instance().warning(e.text());
        return;
    } catch (const EngineError &e) {
        Dialogs::instance().error(ErrorText::shown(e) + QStringLiteral("\r\n\r\n取り込みは行われませんでした。"));
        return;
    }
    // The columns as confirmed are this layout's (this header's) for the next import; the rows are in whatever
    // happens to the settings file.
    try {
        // Done only after the write has succeeded, so a mapping that led to an error is not
        // remembered. An EngineError here is swallowed on purpose: it must not make a finished
        // import look like a failed one.
        StatementColumns::remember(m_dm.dataFolder(), m_sniff.header, ImportRules::targetOf(m_kouza), mapping());
    } catch (const EngineError &) {
    }
    accept();
}

// ---------------------------------------------------------------- the list of imports

ImportListDialog::ImportListDialog(TDtmMobu &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("ImportListDialog"));
    setWindowTitle(QStringLiteral("取り込みの一覧"));
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("GridImports"));
    Grid->setTabKeyNavigation(false); // whole rows are chosen; Tab goes on to the buttons
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    ButtonUndo = new QPushButton(QStringLiteral("取り込みを取り消す"), this);
    ButtonUndo->setObjectName(QStringLiteral("ButtonUndo"));
    ButtonClose = new QPushButton(QStringLiteral("閉じる"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    connect(ButtonUndo, &QPushButton::clicked, this, [this] { Dialogs::guarded([this] { ButtonUndoClick(); }); });
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonUndo);
    buttons->addWidget(ButtonClose);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Grid, 1);
    lay->addLayout(buttons);
    resize(640, 360);
    keepOnScreen(this);
    // Last, because it needs both the grid and the undo button.
    fill();
}

void ImportListDialog::fill()
{
    m_records = ImportRules::imports(m_dm);
    auto *model = new ImportRecordsModel(m_records, Grid);
    // Deleted later rather than at once, since the grid still refers to the old model until the
    // next line gives it the new one. Being children of Grid, the models would otherwise pile up
    // with each refill.
    if (QAbstractItemModel *old = Grid->model())
        old->deleteLater();
    Grid->setModel(model);
    Grid->resizeColumnsToContents();
    // The first row is made current, so the undo button has a target from the start; in an empty
    // list the index is invalid and the button is disabled.
    Grid->setCurrentIndex(model->index(0, 0));
    ButtonUndo->setEnabled(!m_records.isEmpty());
}

void ImportListDialog::ButtonUndoClick()
{
    const int row = Grid->currentIndex().row();
    // Without a current cell the row is -1. Rows match m_records one to one, because the model was
    // filled from it and is not sorted.
    if (row < 0 || row >= m_records.size())
        return;
    if (!Dialogs::instance().confirm(ImportRules::askUndo(m_records[row])))
        return;
    {
        WaitCursor wait;
        // False means there was nothing left to undo, and the user is told so. The list is read
        // again in either case, so a vanished import disappears from it.
        if (!ImportRules::undo(m_dm, m_records[row].number))
            Dialogs::instance().information(ImportTexts::UndoGone);
    }
    fill();
    // The callback is optional; the dialog also works for a caller that sets none.
    if (undone)
        undone();
}

// ---------------------------------------------------------------- the flows

bool ImportFlow::run(TDtmMobu &dm, int kouzaCode, QWidget *parent)
{
    Dialogs &d = Dialogs::instance();
    // Checked before any file is asked for, as the target decides which columns and rules apply.
    if (ImportRules::targetOf(kouzaCode) == ImportTarget::None) {
        d.warning(QStringLiteral("口座名を選択してください。"));
        return false;
    }
    const QString path = d.openFileName(parent, QStringLiteral("明細を取り込む"), QDir::homePath(),
                                        QStringLiteral("CSVファイル (*.csv *.tsv *.txt);;すべてのファイル (*)"));
    if (path.isEmpty())
        return false;
    StatementSniff sniff;
    try {
        // A file that cannot be read as a statement ends the flow here with a message, before the
        // dialog is built.
        sniff = StatementReader::sniff(path);
    } catch (const StatementError &e) {
        d.warning(e.text());
        return false;
    }
    // The guess depends on the folder, the file and the kind of account; inside the dialog it is
    // only a proposal that the boxes can change.
    ImportDialog dlg(dm, kouzaCode, path, sniff, StatementColumns::guessFile(dm.dataFolder(), sniff, ImportRules::targetOf(kouzaCode)), parent);
    if (d.exec(dlg) != QDialog::Accepted)
        return false;
    // Refers into dlg, which lives until the function returns, so the result can still be read
    // after the dialog has closed.
    const ImportResult &r = dlg.written();
    QString text = ImportTexts::done(r.rows);
    // A difference in balance is told only when a comparison was made. It is a notice: the rows
    // are already written and the result stays true.
    if (r.compared && r.bookBalance != r.fileBalance)
        text += QStringLiteral("\r\n") + ImportTexts::balanceDiffers(r.bookBalance, r.fileBalance);
    d.information(text);
    return true;
}

bool ImportFlow::showList(TDtmMobu &dm, QWidget *parent)
{
    ImportListDialog dlg(dm, parent);
    bool any = false;
    // The callback holds a reference to a local variable, which is sound because it is called only
    // while exec() below is running. Several undos in one visit still give a single true.
    dlg.undone = [&any] { any = true; };
    Dialogs::instance().exec(dlg);
    return any;
}
