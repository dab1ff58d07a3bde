// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/CodeLookups.h"
#include "DataCopyDialog.h"
#include "ledger/InputCurrencyRules.h"
#include "ledger/LedgerPage.h"
#include "tax/ZeiHokenPage.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "widgets/ReturnEdit.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>


// ---------------------------------------------------------------- ledger rows

TFormDataCopy::TFormDataCopy(TDtmMobu &dm, LedgerKind kind, QWidget *parent) : QDialog(parent), m_dm(dm), m_kind(kind)
{
    // Builds the widgets over the work table but loads no row; N1DataCopyClick fills the table
    // once the dialog exists. Everything shown or edited here lives in dm.TableDataMemory, and the
    // ledger is touched only by ButtonNyuuryokuClick.
    setObjectName(QStringLiteral("TFormDataCopy"));
    setWindowTitle(QStringLiteral("データのコピー"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setSizeGripEnabled(true);
    const bool bank = kind == LedgerKind::Bank;

    SpinEditCopyKaiisuu = new QSpinBox(this);
    SpinEditCopyKaiisuu->setObjectName(QStringLiteral("SpinEditCopyKaiisuu"));
    // The spin box holds its value within these limits, so multiply is never asked from here for
    // fewer than one copy or more than 100.
    SpinEditCopyKaiisuu->setRange(1, 100);
    SpinEditCopyKaiisuu->setValue(1);
    SpinEditCopyKaiisuu->setAlignment(Qt::AlignRight);
    applyImeMode(SpinEditCopyKaiisuu, ImeMode::Closed);
    ButtonCopy = new QPushButton(QStringLiteral("コピーする"), this);
    ButtonCopy->setObjectName(QStringLiteral("ButtonCopy"));
    ButtonNyuuryoku = new QPushButton(QStringLiteral("入力する"), this);
    ButtonNyuuryoku->setObjectName(QStringLiteral("ButtonNyuuryoku"));
    ButtonCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    for (QPushButton *b : {ButtonCopy, ButtonNyuuryoku, ButtonCancel}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed
        // while typing could then set off a copy or an entry.
        b->setAutoDefault(false);
        b->setMinimumHeight(30);
    }

    Navi = TCaptionDBNavi::make(this, QString(), dm.TableDataMemory,
                                {TCaptionDBNavi::First, TCaptionDBNavi::Prior, TCaptionDBNavi::Next, TCaptionDBNavi::Last, TCaptionDBNavi::Insert,
                                 TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});

    Grid = new CursorGrid(this);
    Grid->setObjectName(QStringLiteral("cxGridDataCopy"));
    // The range of account codes handed to the account lookup: 3000 to 3999 for the bank ledger,
    // 1000 to 2999 for the other.
    const int from = bank ? 3000 : 1000, to = bank ? 3999 : 2999;
    // The field names are those of the work table for both kinds; only captions and the hidden
    // Tenmei column depend on bank. The lookups run after this constructor has returned, so from
    // and to are captured by value, while dm is held by reference and must outlive the dialog. The
    // Utiwake choices follow the HimokuCode of the row being edited.
    Grid->setColumns({GridColumn(QStringLiteral("Hizuke")).date().fmt(QStringLiteral("yyyy/mm/dd")).widthPx(100),
                      GridColumn(QStringLiteral("KouzaCode"), QStringLiteral("口座名")).lookup([&dm, from, to] { return kouzaLookupItems(dm.DatabaseMobu, from, to); }).widthPx(110),
                      GridColumn(QStringLiteral("HimokuCode"), QStringLiteral("費目"))
                          .lookup([&dm] { return himokuLookupItems(dm.DatabaseMobu); })
                          .widthPx(110),
                      GridColumn(QStringLiteral("Tenmei"), QStringLiteral("お店など")).combo([&dm](const GridRow &) { return LedgerLists::shopNames(dm); }).japanese().widthPx(120).hide(bank),
                      GridColumn(QStringLiteral("Utiwake"), QStringLiteral("内訳"))
                          .combo([&dm](const GridRow &r) { return InputCurrency::utiwakeOf(dm, int(r.integer(QStringLiteral("HimokuCode")))); })
                          .japanese()
                          .widthPx(120),
                      GridColumn(QStringLiteral("Shuunyuu"), bank ? QStringLiteral("引出") : QStringLiteral("収入")).money().widthPx(90),
                      GridColumn(QStringLiteral("Sishutu"), bank ? QStringLiteral("預入") : QStringLiteral("支出")).money().widthPx(90),
                      GridColumn(QStringLiteral("Bikou"), QStringLiteral("備考")).japanese().widthPx(160)});
    // The same cursor as the navigator's, so moving, inserting or deleting with either one shows
    // in the other.
    Grid->bind(dm.TableDataMemory);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("コピーする回数："), this));
    top->addWidget(SpinEditCopyKaiisuu);
    top->addWidget(ButtonCopy);
    top->addSpacing(12);
    top->addWidget(ButtonNyuuryoku);
    top->addWidget(ButtonCancel);
    top->addSpacing(12);
    top->addWidget(Navi);
    top->addStretch();
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Grid, 1);
    setMinimumSize(960, 320);
    resize(980, 360);

    connect(ButtonCopy, &QPushButton::clicked, this, &TFormDataCopy::ButtonCopyClick);
    connect(ButtonNyuuryoku, &QPushButton::clicked, this, &TFormDataCopy::ButtonNyuuryokuClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormDataCopy::ButtonCancelClick);
}

void TFormDataCopy::ButtonCopyClick()
{
    // Text still in an open cell editor has to reach the cursor first, or the copies would be made
    // without it.
    CursorGridView::commitAllEditors();
    // The result of multiply is not needed: for an empty table it has already shown its warning,
    // and the dialog stays open either way.
    Dialogs::guarded([this] { DataCopy::multiply(m_dm, SpinEditCopyKaiisuu->value()); });
}

void TFormDataCopy::ButtonNyuuryokuClick()
{
    CursorGridView::commitAllEditors();
    // Set only after writeToLedger has returned, so an exception leaves it false and accept() is
    // not called.
    bool written = false;
    Dialogs::guarded([&] {
        DataCopy::writeToLedger(m_dm, m_kind);
        written = true;
    });
    // A refused row keeps the dialog open with every copy, to be corrected or cancelled.
    if (written)
        accept();
}

void TFormDataCopy::ButtonCancelClick() { reject(); }

void TFormDataCopy::N1DataCopyClick(TDtmMobu &dm, LedgerKind kind, QWidget *parent)
{
    // Ends any open cell editor, so that checkBrowseMode below finds the typed text in the
    // ledger's cursor.
    CursorGridView::commitAllEditors();
    Dialogs::guarded([&] {
        // The row being typed is copied as it will be stored.
        LedgerRules::install(dm).cursor(kind).checkBrowseMode();
        // The dialog belongs to the top-level window around the given widget; a null parent gives
        // a dialog without owner.
        TFormDataCopy dlg(dm, kind, parent ? parent->window() : nullptr);
        // Runs after the grid is bound and before the dialog is shown, so the user first sees the
        // table with the copied row in it.
        DataCopy::copySelectedRow(dm, kind); // FormShow
        // The result is not looked at, because the entries were written before the dialog
        // accepted.
        Dialogs::instance().exec(dlg);
        // After a cancel this drops the copies. After a successful entry the table is already
        // empty and this changes nothing.
        DataCopy::clearWork(dm);
    });
}

// ---------------------------------------------------------------- salary slips

TFormZeiHokenDataCopy::TFormZeiHokenDataCopy(TDtmZeiHoken &zei, QWidget *parent) : QDialog(parent)
{
    // Lists the saved slips for choosing only. The choice is not returned by the dialog: it is the
    // row on which the shared list cursor stands when the dialog closes.
    setObjectName(QStringLiteral("TFormZeiHokenDataCopy"));
    setWindowTitle(QStringLiteral("給与明細・収入等のコピー"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    Grid = new CursorGrid(this);
    Grid->setObjectName(QStringLiteral("cxGridZeiHokenDataCopy"));
    Grid->setColumns({GridColumn(QStringLiteral("Sikyuubi")).date().widthPx(100), GridColumn(QStringLiteral("Sousikyuugaku")).money().widthPx(110),
                      GridColumn(QStringLiteral("Hikiotosigaku")).money().widthPx(110), GridColumn(QStringLiteral("Tedorigaku")).money().widthPx(110)});
    // Read-only and without an append row, since the grid is bound to the real list and must not
    // change it.
    Grid->setReadOnly(true);
    Grid->setAllowAppend(false);
    Grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->bind(zei.TableShuunyuuZeikinItiran);
    Grid->setFixedSize(480, 260);
    RetRadioCopy = new QRadioButton(QStringLiteral("金額をコピーする"), this);
    RetRadioCopy->setObjectName(QStringLiteral("RetRadioCopy"));
    RetRadioNotCopy = new QRadioButton(QStringLiteral("金額を０にする"), this);
    RetRadioNotCopy->setObjectName(QStringLiteral("RetRadioNotCopy"));
    // Matches the initial value of m_copyAmounts. The two buttons share a parent, so Qt keeps
    // exactly one of them checked.
    RetRadioCopy->setChecked(true);
    LMDButton1 = new QPushButton(QStringLiteral("OK"), this);
    LMDButton1->setObjectName(QStringLiteral("LMDButton1"));
    LMDButton1->setDefault(true);
    LMDButton1->setMinimumSize(90, 30);
    connect(LMDButton1, &QPushButton::clicked, this, &TFormZeiHokenDataCopy::LMDButton1Click);

    auto *radios = new QHBoxLayout;
    radios->addWidget(RetRadioCopy);
    radios->addWidget(RetRadioNotCopy);
    radios->addStretch();
    radios->addWidget(LMDButton1);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("選択されているレコードをコピーします。"), this));
    lay->addWidget(Grid);
    lay->addLayout(radios);
    layout()->setSizeConstraint(QLayout::SetFixedSize); // a fixed-size dialog box
}

void TFormZeiHokenDataCopy::LMDButton1Click()
{
    // Stored before accept(), because the caller asks copyAmounts() after exec has returned.
    m_copyAmounts = RetRadioCopy->isChecked();
    accept();
}

void TFormZeiHokenDataCopy::ButtonShuunyuuCopyClick(TZeiHokenPages &pages, QWidget *parent)
{
    Dialogs::guarded([&] {
        bool copyAmounts = true;
        // A false result ends the command before the list is read or the input changed.
        if (!pages.PageControlZeikinChange())
            return;
        TDtmZeiHoken &zei = pages.zei();
        Cursor &list = *zei.TableShuunyuuZeikinItiran;
        if (list.isEmpty()) {
            Dialogs::instance().information(DataCopyTexts::NothingToCopy);
            return;
        }
        // The dialog opens on the last row of the list, so pressing OK at once copies that slip.
        list.last();
        {
            TFormZeiHokenDataCopy dlg(zei, parent ? parent->window() : nullptr);
            // Closed without OK, the selected row is still copied with its amounts.
            if (Dialogs::instance().exec(dlg) == QDialog::Accepted)
                copyAmounts = dlg.copyAmounts();
        }
        // The list cursor still stands on the row the user left it on. Its pay date, not the row
        // itself, selects the stored rows to copy.
        const DataCopy::SlipCopy c = DataCopy::slipOfPayDate(zei, list.asDate(QStringLiteral("Sikyuubi")), copyAmounts);
        TZeiHokenInputPage *input = pages.input();
        if (c.hasGross)
            input->setLine(0, c.gross.himokuCode, c.gross.utiwake, c.gross.amount);
        // Ordinary lines start at 1, after the gross line: three copied lines fill 1 to 3, and
        // this loop does not touch the lines after them.
        for (int i = 0; i < c.lines.size(); ++i)
            input->setLine(i + 1, c.lines[i].himokuCode, c.lines[i].utiwake, c.lines[i].amount);
    });
}
