// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZeiHokenPage.h"
#include "widgets/DateEdit.h"
#include "ledger/InputCurrencyRules.h"
#include "reports/ReportPreviewDialog.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "widgets/ReturnEdit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Builds each amount box of the slip, the read-only take-home box included. It starts at "0", so a
// withholding line nobody touches has a zero amount and SalarySlipRules::save writes no row for
// it.
QLineEdit *amountEditor(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(QStringLiteral("0"), parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Half-width and full-width digits, commas and points are accepted, with one leading minus and
    // up to four decimals: "-1,200.5" passes, a fifth decimal is refused. An empty box or a lone
    // "-" also matches, so amountOf must cope with text that is no number yet. The editor is the
    // validator's parent and deletes it.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[-－]?[0-9０-９,，]*([.．][0-9０-９]{0,4})?$")), e));
    e->setMaximumWidth(120);
    applyImeMode(e, ImeMode::Closed);
    return e;
}

// The width comes from minChars and not from the items, so refilling a list with longer names does
// not shift the grid around it.
QComboBox *chooser(QWidget *parent, const QString &name, int minChars)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumContentsLength(minChars);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMaxVisibleItems(20);
    return c;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Items of a chooser from a cursor's rows: shown text and key.
void fillFrom(QComboBox *c, Cursor *cursor, const QString &textField, const QString &keyField)
{
    // The selection is remembered by key, because the same key may sit at another index after the
    // refill. If the key is gone, findData gives -1 and nothing is selected. Signals stay blocked
    // throughout, so a category chooser's handler does not run and empty the sub-item already
    // chosen beside it.
    const QVariant kept = c->currentIndex() >= 0 ? c->currentData() : QVariant();
    const QSignalBlocker block(c);
    c->clear();
    // A closed cursor gives an empty list with no selection, not an error.
    if (cursor->isOpen())
        for (int i = 0; i < cursor->recordCount(); ++i)
            c->addItem(cursor->rowValue(i, textField).toString(), cursor->rowValue(i, keyField));
    c->setCurrentIndex(kept.isValid() ? c->findData(kept) : -1);
}

// Returns 0 when nothing is selected, which is the "none chosen" value that SlipLine and
// SalarySlip use and that save() tests for.
int keyOf(const QComboBox *c) { return c->currentIndex() < 0 ? 0 : c->currentData().toInt(); }

// Padding only adds blanks and never cuts: "1,234" gets five blanks in front, while a text already
// longer than ten characters stays whole.
QString yen10(Money m)
{
    // "%10.0n": thousands separators, no decimals, right-aligned in ten characters.
    return m.format().rightJustified(10, QLatin1Char(' '));
}

// Used by the list page and the check page, whose year choosers are kept in step by
// TZeiHokenPages::showYear.
QComboBox *yearChooser(QWidget *parent, const QString &name)
{
    auto *c = chooser(parent, name, 6);
    // Years read right-aligned in the closed box as in the list.
    c->setEditable(true);
    // Only an editable combo box has a line edit that can be aligned. Making that line edit
    // read-only keeps the choice limited to the years in the list.
    c->lineEdit()->setReadOnly(true);
    c->lineEdit()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}
} // namespace

// ---------------------------------------------------------------- the slip input

TZeiHokenInputPage::TZeiHokenInputPage(TDtmZeiHoken &zei, QWidget *parent) : QWidget(parent), m_zei(zei)
{
    // All widgets are created before the first signal is connected, because a change in any slip
    // amount leads to slip(), which reads every chooser and editor of the page. Keep new widgets
    // that slip() reads above the connections too.
    setObjectName(QStringLiteral("TabSheetTenbikiInput"));
    DateEditTenbiki = new TDateEdit(this);
    DateEditTenbiki->setObjectName(QStringLiteral("DateEditTenbiki"));
    DateEditTenbiki->setDate(QDate::currentDate());
    DateEditTenbiki->setMinimumWidth(DateEditTenbiki->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00")) + 24);
    applyImeMode(DateEditTenbiki, ImeMode::Closed);

    ComboTenbikiHimokuIn1 = chooser(this, QStringLiteral("ComboTenbikiHimokuIn1"), 12);
    ComboTenbikiUtiwakeIn1 = chooser(this, QStringLiteral("ComboTenbikiUtiwakeIn1"), 12);
    CalcEditTenbikiIn1 = amountEditor(this, QStringLiteral("CalcEditTenbikiIn1"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("日付："), this), row, 1, Qt::AlignRight);
    grid->addWidget(DateEditTenbiki, row, 2);
    ++row;
    grid->addWidget(heading(QStringLiteral("総収入（税込み）"), this), row++, 0, 1, 6);
    grid->addWidget(new QLabel(QStringLiteral("費目："), this), row, 1, Qt::AlignRight);
    grid->addWidget(ComboTenbikiHimokuIn1, row, 2);
    grid->addWidget(new QLabel(QStringLiteral("内訳："), this), row, 3, Qt::AlignRight);
    grid->addWidget(ComboTenbikiUtiwakeIn1, row, 4);
    grid->addWidget(CalcEditTenbikiIn1, row, 5);
    grid->addWidget(new QLabel(QStringLiteral("円"), this), row, 6);
    ++row;
    grid->addWidget(heading(QStringLiteral("引き落し（税金、社会保険、財形貯蓄等）"), this), row, 0, 1, 6);
    grid->addWidget(new QLabel(QStringLiteral("（財形貯蓄等の場合）"), this), row, 7, 1, 2);
    ++row;
    for (int i = 0; i < N; ++i, ++row) {
        const QString n = QString::number(i + 1);
        ComboTenbikiHimokuOut[i] = chooser(this, QStringLiteral("ComboTenbikiHimokuOut") + n, 12);
        ComboTenbikiHimokuOut[i]->setProperty("tag", i + 1);
        ComboTenbikiUtiwakeOut[i] = chooser(this, QStringLiteral("ComboTenbikiUtiwakeOut") + n, 12);
        CalcEditTenbikiOut[i] = amountEditor(this, QStringLiteral("CalcEditTenbikiOut") + n);
        LabelAzukesaki[i] = new QLabel(QStringLiteral("預け先："), this);
        LabelAzukesaki[i]->setObjectName(QStringLiteral("LabelAzukesaki") + n);
        ComboBoxTenbikiAzukesaki[i] = chooser(this, QStringLiteral("ComboBoxTenbikiAzukesaki") + n, 10);
        // A new line has no category, so its deposit chooser starts disabled.
        // ComboTenbikiHimokuOutNumPropertiesCloseUp enables it for category 250, and slip() relies
        // on this state to decide whether the deposit account counts.
        LabelAzukesaki[i]->setEnabled(false);
        ComboBoxTenbikiAzukesaki[i]->setEnabled(false);
        SBClear[i] = new QToolButton(this);
        SBClear[i]->setObjectName(QStringLiteral("SBClear") + n);
        SBClear[i]->setText(QStringLiteral("×"));
        SBClear[i]->setToolTip(QStringLiteral("この行のデータを消す"));
        SBClear[i]->setProperty("tag", i + 1);
        // Without focus of its own, the button stays out of the Tab order and a click leaves the
        // cursor in the field being edited.
        SBClear[i]->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(new QLabel(n + QStringLiteral("."), this), row, 0, Qt::AlignRight);
        grid->addWidget(new QLabel(QStringLiteral("費目："), this), row, 1, Qt::AlignRight);
        grid->addWidget(ComboTenbikiHimokuOut[i], row, 2);
        grid->addWidget(new QLabel(QStringLiteral("内訳："), this), row, 3, Qt::AlignRight);
        grid->addWidget(ComboTenbikiUtiwakeOut[i], row, 4);
        grid->addWidget(CalcEditTenbikiOut[i], row, 5);
        grid->addWidget(new QLabel(QStringLiteral("円"), this), row, 6);
        grid->addWidget(LabelAzukesaki[i], row, 7, Qt::AlignRight);
        grid->addWidget(ComboBoxTenbikiAzukesaki[i], row, 8);
        grid->addWidget(SBClear[i], row, 9);
    }
    // The take-home box only displays a result. Its textChanged is connected to nothing here, so
    // writing the result into it does not start another calculation.
    CalcEditTenbikiTedorigaku = amountEditor(this, QStringLiteral("CalcEditTenbikiTedorigaku"));
    CalcEditTenbikiTedorigaku->setReadOnly(true);
    CalcEditTenbikiTedorigaku->setFocusPolicy(Qt::NoFocus);
    ComboBoxTenbikiIkisaki = chooser(this, QStringLiteral("ComboBoxTenbikiIkisaki"), 12);
    grid->setRowMinimumHeight(row++, 8);
    grid->addWidget(new QLabel(QStringLiteral("手取額："), this), row, 3, Qt::AlignRight);
    grid->addWidget(CalcEditTenbikiTedorigaku, row, 5);
    grid->addWidget(new QLabel(QStringLiteral("円"), this), row, 6);
    grid->addWidget(new QLabel(QStringLiteral("行き先："), this), row, 7, Qt::AlignRight);
    grid->addWidget(ComboBoxTenbikiIkisaki, row, 8);

    ButtonTenbikiOK = new QPushButton(QStringLiteral("確定・保存"), this);
    ButtonTenbikiOK->setObjectName(QStringLiteral("ButtonTenbikiOK"));
    ButtonTenbikiCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    ButtonTenbikiCancel->setObjectName(QStringLiteral("ButtonTenbikiCancel"));
    ButtonShuunyuuCopy = new QPushButton(QStringLiteral("最新のデータを\nコピーする"), this);
    ButtonShuunyuuCopy->setObjectName(QStringLiteral("ButtonShuunyuuCopy"));
    LMDButtonPrint = new QPushButton(QStringLiteral("プレビューして印刷"), this);
    LMDButtonPrint->setObjectName(QStringLiteral("LMDButtonPrint"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {ButtonTenbikiOK, ButtonTenbikiCancel, ButtonShuunyuuCopy, LMDButtonPrint}) {
        b->setMinimumSize(130, 40);
        // Enter is meant to walk through the fields, so none of these buttons may become the
        // automatic default that a dialog presses on Enter.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addStretch();
    lay->addLayout(left);
    lay->addSpacing(16);
    lay->addLayout(buttons);
    lay->addStretch();

    // Enter moves on to the next control, in line order.
    QList<QWidget *> chain{DateEditTenbiki, ComboTenbikiHimokuIn1, ComboTenbikiUtiwakeIn1, CalcEditTenbikiIn1};
    // The deposit chooser of every line is in the chain, even though it is enabled only for
    // category 250; Qt's Tab handling passes over disabled widgets.
    for (int i = 0; i < N; ++i)
        chain << ComboTenbikiHimokuOut[i] << ComboTenbikiUtiwakeOut[i] << CalcEditTenbikiOut[i] << ComboBoxTenbikiAzukesaki[i];
    chain << ComboBoxTenbikiIkisaki << ButtonTenbikiOK;
    // setTabOrder places the second widget right after the first, so the pairs must be set from
    // front to back for the chain to hold together.
    for (int i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);
    // The save button gets no filter, so Enter pressed on it is not turned into a step to the next
    // control.
    for (QWidget *w : chain)
        if (w != ButtonTenbikiOK)
            w->installEventFilter(this);

    // currentIndexChanged also fires when code changes the selection, so setLine and clearLine
    // refresh the sub-items just as a user's choice does. Code that must not trigger this blocks
    // the signals, as fillFrom does.
    connect(ComboTenbikiHimokuIn1, &QComboBox::currentIndexChanged, this, [this] { Dialogs::guarded([this] { ComboTenbikiHimokuIn1PropertiesCloseUp(); }); });
    // textChanged reacts to typing as well as to setText, so the take-home amount follows each
    // keystroke, a cleared line and a value set by setLine. The text is put into its standard
    // format only when editing finishes, so that the cursor does not jump while typing.
    connect(CalcEditTenbikiIn1, &QLineEdit::textChanged, this, &TZeiHokenInputPage::CalcEditiTedorigaku);
    connect(CalcEditTenbikiIn1, &QLineEdit::editingFinished, this, [this] { setAmount(CalcEditTenbikiIn1, amountOf(CalcEditTenbikiIn1)); });
    for (int i = 0; i < N; ++i) {
        connect(ComboTenbikiHimokuOut[i], &QComboBox::currentIndexChanged, this,
                [this, i] { Dialogs::guarded([this, i] { ComboTenbikiHimokuOutNumPropertiesCloseUp(i + 1); }); });
        connect(CalcEditTenbikiOut[i], &QLineEdit::textChanged, this, &TZeiHokenInputPage::CalcEditiTedorigaku);
        QLineEdit *e = CalcEditTenbikiOut[i];
        connect(e, &QLineEdit::editingFinished, this, [e] { setAmount(e, amountOf(e)); });
        connect(SBClear[i], &QToolButton::clicked, this, [this, i] { SBClearClick(i + 1); });
    }
    connect(ButtonTenbikiOK, &QPushButton::clicked, this, [this] { ButtonTenbikiOKClick(); });
    connect(ButtonTenbikiCancel, &QPushButton::clicked, this, &TZeiHokenInputPage::ButtonTenbikiCancelClick);
    connect(LMDButtonPrint, &QPushButton::clicked, this, &TZeiHokenInputPage::LMDButtonPrintClick);
    fillLists();
    CalcEditiTedorigaku();
}

// Enter first formats the amount in the field, then lets returnNextKey handle the move; its result
// decides whether the key press is swallowed. The date editor is left out of the formatting, since
// amountOf would read its text as money.
bool TZeiHokenInputPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            if (auto *e = qobject_cast<QLineEdit *>(w); e && w != DateEditTenbiki)
                setAmount(e, amountOf(e));
            return returnNextKey(w, k, true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Text that Money::parse refuses counts as 0 as well, so the take-home amount can be recalculated
// in the middle of typing without an error.
Money TZeiHokenInputPage::amountOf(const QLineEdit *e)
{
    Money m;
    const QString t = e->text().trimmed();
    if (t.isEmpty() || !Money::parse(t, &m))
        return Money(); // an empty amount counts as 0
    return m;
}

// An equal text is left alone, because setText would move the cursor to the end and drop the
// selection and the undo history. A different text emits textChanged, which recalculates the
// take-home amount when the editor belongs to a slip line.
void TZeiHokenInputPage::setAmount(QLineEdit *e, Money m)
{
    const QString t = m.format();
    if (e->text() != t)
        e->setText(t);
}

void TZeiHokenInputPage::setUtiwakeText(QComboBox *c, const QString &text)
{
    // A copied sub-item no longer in the list is still shown.
    int i = text.isEmpty() ? -1 : c->findText(text);
    // The added item has a text but no key, which is enough because slip() reads sub-items by
    // their text. It lasts until fillUtiwake next clears the list.
    if (i < 0 && !text.isEmpty()) {
        c->addItem(text);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

// Reloads the category and account lists while keeping the selections that still exist. Sub-item
// lists are not touched, as they depend on the chosen category. All deposit choosers can share one
// cursor because fillFrom reads rows by index and does not move it, whereas each category chooser
// has its own.
void TZeiHokenInputPage::fillLists()
{
    fillFrom(ComboTenbikiHimokuIn1, m_zei.TableHimokuTenbikiIn, QStringLiteral("Himokumei"), QStringLiteral("HimokuCode"));
    for (int i = 0; i < N; ++i) {
        fillFrom(ComboTenbikiHimokuOut[i], m_zei.TableHimokuTenbikiOut[i], QStringLiteral("Himokumei"), QStringLiteral("HimokuCode"));
        fillFrom(ComboBoxTenbikiAzukesaki[i], m_zei.TableKouzaListBank, QStringLiteral("Kouzamei"), QStringLiteral("KouzaCode"));
    }
    fillFrom(ComboBoxTenbikiIkisaki, m_zei.TableKouzaListSisan, QStringLiteral("Kouzamei"), QStringLiteral("KouzaCode"));
}

void TZeiHokenInputPage::fillUtiwake(QComboBox *target, Cursor *himoku, Cursor *utiwake, const QString &himokumei)
{
    // The category cursor goes to the chosen category; its detail cursor then holds the sub-items.
    if (himoku->isOpen() && !himokumei.isEmpty())
        himoku->locate(QStringLiteral("Himokumei"), himokumei);
    const QSignalBlocker block(target);
    target->clear();
    if (!himokumei.isEmpty() && utiwake->isOpen())
        for (int i = 0; i < utiwake->recordCount(); ++i)
            target->addItem(utiwake->rowValue(i, QStringLiteral("Utiwakemei")).toString());
    target->setCurrentIndex(-1);
}

void TZeiHokenInputPage::ComboTenbikiHimokuIn1PropertiesCloseUp()
{
    fillUtiwake(ComboTenbikiUtiwakeIn1, m_zei.TableHimokuTenbikiIn, m_zei.TableUtiwakeTenbikiIn, ComboTenbikiHimokuIn1->currentText());
}

// Takes the line number from 1. When the category changes from 250 to another, the deposit choice
// remains visible but slip() passes 0 for it; going back to 250 makes the same account count
// again.
void TZeiHokenInputPage::ComboTenbikiHimokuOutNumPropertiesCloseUp(int n)
{
    const int i = n - 1;
    fillUtiwake(ComboTenbikiUtiwakeOut[i], m_zei.TableHimokuTenbikiOut[i], m_zei.TableUtiwakeTenbikiOut[i], ComboTenbikiHimokuOut[i]->currentText());
    // A disabled deposit chooser keeps what it showed.
    const bool zaikei = keyOf(ComboTenbikiHimokuOut[i]) == ZeiHokenCodes::Zaikei;
    LabelAzukesaki[i]->setEnabled(zaikei);
    ComboBoxTenbikiAzukesaki[i]->setEnabled(zaikei);
}

Money TZeiHokenInputPage::tedorigaku() const { return slip().tedorigaku(); }

// Rebuilds the whole slip on each change instead of adjusting the old result, so no running total
// can drift. A gross of 300,000 with 25,000 and 15,000 withheld shows 260,000.
void TZeiHokenInputPage::CalcEditiTedorigaku() { setAmount(CalcEditTenbikiTedorigaku, tedorigaku()); }

// The one place where the widgets become data; saving and the take-home amount both go through it.
// A chooser without a selection gives key 0 or an empty text. The deposit account is taken only
// while its chooser is enabled, so an account left over from an earlier category 250 is not passed
// on.
SalarySlip TZeiHokenInputPage::slip() const
{
    SalarySlip s;
    s.hizuke = DateEditTenbiki->date();
    s.gross = {keyOf(ComboTenbikiHimokuIn1), ComboTenbikiUtiwakeIn1->currentText(), amountOf(CalcEditTenbikiIn1), 0};
    for (int i = 0; i < N; ++i)
        s.lines[i] = {keyOf(ComboTenbikiHimokuOut[i]), ComboTenbikiUtiwakeOut[i]->currentText(), amountOf(CalcEditTenbikiOut[i]),
                      ComboBoxTenbikiAzukesaki[i]->isEnabled() ? keyOf(ComboBoxTenbikiAzukesaki[i]) : 0};
    s.ikisaki = keyOf(ComboBoxTenbikiIkisaki);
    return s;
}

void TZeiHokenInputPage::setLine(int line, int himokuCode, const QString &utiwake, Money amount)
{
    QComboBox *himoku = line == 0 ? ComboTenbikiHimokuIn1 : ComboTenbikiHimokuOut[line - 1];
    QComboBox *uti = line == 0 ? ComboTenbikiUtiwakeIn1 : ComboTenbikiUtiwakeOut[line - 1];
    QLineEdit *edit = line == 0 ? CalcEditTenbikiIn1 : CalcEditTenbikiOut[line - 1];
    const int i = himoku->findData(himokuCode);
    // Setting an index that is already current emits no signal, so the handler has to be called
    // directly to refill the sub-items.
    if (i == himoku->currentIndex()) {
        // Same category again: its close-up still runs, as choosing it does.
        if (line == 0)
            ComboTenbikiHimokuIn1PropertiesCloseUp();
        else
            ComboTenbikiHimokuOutNumPropertiesCloseUp(line);
    } else {
        // The signal runs the handler before this call returns, so the new sub-item list is ready
        // for setUtiwakeText below.
        himoku->setCurrentIndex(i);
    }
    setUtiwakeText(uti, utiwake);
    setAmount(edit, amount);
}

// Takes the index from 0, unlike the handlers that take a line number. Resetting the category
// already runs its handler, but only if a category was selected, and that handler keeps the
// deposit choice; so the remaining fields are reset one by one.
void TZeiHokenInputPage::clearLine(int i)
{
    ComboTenbikiHimokuOut[i]->setCurrentIndex(-1);
    ComboTenbikiUtiwakeOut[i]->setCurrentIndex(-1);
    setAmount(CalcEditTenbikiOut[i], Money());
    ComboBoxTenbikiAzukesaki[i]->setCurrentIndex(-1);
    ComboBoxTenbikiAzukesaki[i]->setEnabled(false);
    LabelAzukesaki[i]->setEnabled(false);
}

void TZeiHokenInputPage::SBClearClick(int n)
{
    if (!Dialogs::instance().confirm(ZeiHokenTexts::askClearLine(n)))
        return;
    clearLine(n - 1);
    CalcEditiTedorigaku();
}

void TZeiHokenInputPage::ButtonTenbikiCancelClick()
{
    if (Dialogs::instance().confirm(ZeiHokenTexts::AskCancel))
        TenbikiZeiHokenClear();
}

// Runs after a successful save and after a confirmed cancel. The date is not reset, so several
// slips of one pay date can be entered in a row. The take-home amount returns to 0 through the
// amounts' textChanged signals.
void TZeiHokenInputPage::TenbikiZeiHokenClear()
{
    ComboTenbikiHimokuIn1->setCurrentIndex(-1);
    ComboTenbikiUtiwakeIn1->setCurrentIndex(-1);
    setAmount(CalcEditTenbikiIn1, Money());
    for (int i = 0; i < N; ++i)
        clearLine(i);
    ComboBoxTenbikiIkisaki->setCurrentIndex(-1);
}

// Formats the amount still being edited first, because the button can be triggered without the
// editor losing the focus. The validator test matches what amountEditor installs.
bool TZeiHokenInputPage::ButtonTenbikiOKClick()
{
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (e->hasFocus() && e->validator())
            setAmount(e, amountOf(e));
    // SalarySlipRules::save does not test the date itself, so an invalid one has to be stopped
    // here before any row is written with it.
    if (!DateEditTenbiki->date().isValid()) {
        // The date typed stays, for the user to mend.
        Dialogs::instance().warning(TypedDate::askText(QStringLiteral("日付")));
        DateEditTenbiki->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The page is cleared only after save() reports success. A failed check or a "no" to the
    // question leaves everything typed in place for correction.
    const bool saved = Dialogs::guarded([this] { return SalarySlipRules::save(m_zei, slip()); });
    if (saved)
        TenbikiZeiHokenClear();
    return saved;
}

// Collects what the page shows as named texts for the printed slip. Withholding lines carry their
// number from 1 in the key, such as "OutMoney1", and unused lines are included with an amount of
// zero. The keys reach the report as variable names, so a renamed key must be renamed there as
// well.
QMap<QString, QString> TZeiHokenInputPage::reportVariables() const
{
    QMap<QString, QString> v;
    v.insert(QStringLiteral("Hizuke"), DateEditTenbiki->text());
    v.insert(QStringLiteral("InHimoku"), ComboTenbikiHimokuIn1->currentText());
    v.insert(QStringLiteral("InUtiwake"), ComboTenbikiUtiwakeIn1->currentText());
    v.insert(QStringLiteral("InMoney"), yen10(amountOf(CalcEditTenbikiIn1)));
    for (int i = 0; i < N; ++i) {
        const QString n = QString::number(i + 1);
        v.insert(QStringLiteral("OutHimoku") + n, ComboTenbikiHimokuOut[i]->currentText());
        v.insert(QStringLiteral("OutUtiwake") + n, ComboTenbikiUtiwakeOut[i]->currentText());
        v.insert(QStringLiteral("OutMoney") + n, yen10(amountOf(CalcEditTenbikiOut[i])));
        v.insert(QStringLiteral("OutZaikei") + n, ComboBoxTenbikiAzukesaki[i]->currentText());
    }
    v.insert(QStringLiteral("Tedorigaku"), yen10(tedorigaku()));
    v.insert(QStringLiteral("Ikisaki"), ComboBoxTenbikiIkisaki->currentText());
    return v;
}

// Printing asks for a destination only when the take-home amount is above zero: 50,000 gross with
// 50,000 withheld prints without one, while save() demands a destination in every case. Nothing is
// saved by printing.
void TZeiHokenInputPage::LMDButtonPrintClick()
{
    const QMap<QString, QString> vars = reportVariables();
    if (tedorigaku() > Money() && ComboBoxTenbikiIkisaki->currentText().trimmed().isEmpty()) {
        Dialogs::instance().warning(ZeiHokenTexts::NoIkisakiPrint);
        return;
    }
    QList<std::pair<QString, QString>> scriptVariables;
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        scriptVariables.append({it.key(), it.value()});
    Dialogs::guarded([&] { ReportPrint::kyuuyoMeisai(this, scriptVariables); });
}

// ---------------------------------------------------------------- the list

TZeiHokenListPage::TZeiHokenListPage(TDtmZeiHoken &zei, QWidget *parent) : QWidget(parent)
{
    // The navigator and the grid are handed the work table's cursor as it is at this moment. That
    // pointer starts out null in the data module, so the work table must be set up before this
    // page is created.
    setObjectName(QStringLiteral("TabSheetShuunyuuZeikinItiran"));
    ComboShuunyuuZeikinNendo = yearChooser(this, QStringLiteral("ComboShuunyuuZeikinNendo"));
    Navi = TCaptionDBNavi::make(this, QString(), zei.TableShuunyuuZeikinItiran,
                                {TCaptionDBNavi::First, TCaptionDBNavi::Prior, TCaptionDBNavi::Next, TCaptionDBNavi::Last});
    Grid = new CursorGrid(this);
    Grid->setObjectName(QStringLiteral("cxGridShuunyuuZeikinItiran"));
    Grid->setColumns({GridColumn(QStringLiteral("Sikyuubi")).date().widthPx(110),
                      GridColumn(QStringLiteral("Sousikyuugaku")).money().sum().widthPx(130),
                      GridColumn(QStringLiteral("Hikiotosigaku")).money().sum().widthPx(130),
                      GridColumn(QStringLiteral("Tedorigaku")).money().sum().widthPx(130)});
    // The rows are derived from the tax table and rebuilt by CreateShuunyuuZeikinItiranData, so a
    // value typed here would not last. Corrections belong on the check page, and the navigator
    // here offers only movement.
    Grid->setReadOnly(true);
    Grid->setAllowAppend(false);
    Grid->bind(zei.TableShuunyuuZeikinItiran);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("年度："), this));
    top->addWidget(ComboShuunyuuZeikinNendo);
    top->addSpacing(16);
    top->addWidget(Navi);
    top->addStretch();
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(top);
    lay->addWidget(Grid, 1);
}

// ---------------------------------------------------------------- the rows, correctable

TZeiHokenEditPage::TZeiHokenEditPage(TDtmZeiHoken &zei, QWidget *parent) : QWidget(parent), m_zei(zei)
{
    setObjectName(QStringLiteral("TabSheetZeiHokenData"));
    CheckBoxZeiHokeniNendo = new QCheckBox(QStringLiteral("年度："), this);
    CheckBoxZeiHokeniNendo->setObjectName(QStringLiteral("CheckBoxZeiHokeniNendo"));
    // Ticked from the start, matching the default of NendoChecked; TZeiHokenPages copies the state
    // into the data module when it is created.
    CheckBoxZeiHokeniNendo->setChecked(true);
    ComboZeiHokeniNendo = yearChooser(this, QStringLiteral("ComboZeiHokeniNendo"));
    Navi = TCaptionDBNavi::make(this, QString(), zei.TableDataZeiHokenItiran,
                                {TCaptionDBNavi::First, TCaptionDBNavi::Prior, TCaptionDBNavi::Next, TCaptionDBNavi::Last, TCaptionDBNavi::Insert,
                                 TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
    LMDButton1 = new QPushButton(QStringLiteral("プレビューして印刷"), this);
    LMDButton1->setObjectName(QStringLiteral("LMDButton1"));
    connect(LMDButton1, &QPushButton::clicked, this, &TZeiHokenEditPage::LMDButton1Click);
    Grid = new CursorGrid(this);
    Grid->setObjectName(QStringLiteral("cxGridZeiHokenData"));
    // The sub-item column keeps a reference to this data module and looks up the choices by the
    // category code of the row being edited, so the module must outlive the grid.
    TDtmMobu &dm = zei.mobu();
    Grid->setColumns({GridColumn(QStringLiteral("Hizuke")).date().widthPx(100), GridColumn(QStringLiteral("HimokuCode")).integer().widthPx(90),
                      GridColumn(QStringLiteral("LookHimokumei"), QStringLiteral("費目名")).readOnlyColumn().widthPx(140),
                      GridColumn(QStringLiteral("Utiwake"))
                          .combo([&dm](const GridRow &r) { return InputCurrency::utiwakeOf(dm, int(r.integer(QStringLiteral("HimokuCode")))); }).japanese().widthPx(140),
                      GridColumn(QStringLiteral("Sishutu"), QStringLiteral("金額")).money().widthPx(120)});
    Grid->bind(zei.TableDataZeiHokenItiran);
    auto *top = new QHBoxLayout;
    top->addWidget(CheckBoxZeiHokeniNendo);
    top->addWidget(ComboZeiHokeniNendo);
    top->addSpacing(16);
    top->addWidget(Navi);
    top->addWidget(LMDButton1);
    top->addStretch();
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(top);
    lay->addWidget(Grid, 1);
}

void TZeiHokenEditPage::LMDButton1Click()
{
    // A value still in its cell prints as typed.
    CursorGridView::commitEditors(m_zei.TableDataZeiHokenItiran);
    Dialogs::guarded([this] { ReportPrint::zeiHokenItiran(this, *m_zei.TableDataZeiHokenItiran); });
}

// ---------------------------------------------------------------- shared steps

TZeiHokenPages::TZeiHokenPages(TDtmZeiHoken &zei, TZeiHokenInputPage *input, TZeiHokenListPage *list, TZeiHokenEditPage *edit,
                               QObject *parent)
    : QObject(parent), m_zei(zei), m_input(input), m_list(list), m_edit(edit)
{
    // The pages belong to the main window: from now on the period decides the lists.
    zei.setMainWindowExists(true);
    // This flag and the one above must be set before reopenLists, because the list filters depend
    // on both. With no year chosen yet the period is invalid, so the lists limited by it come up
    // empty.
    zei.NendoChecked = edit->CheckBoxZeiHokeniNendo->isChecked();
    zei.reopenLists();
    // activated and clicked fire only on user action, so code that changes a year or refills a
    // list does not reopen the cursors by accident.
    connect(list->ComboShuunyuuZeikinNendo, &QComboBox::activated, this, [this] { Dialogs::guarded([this] { ZeiHokeniNendoCloseUp(); }); });
    connect(edit->ComboZeiHokeniNendo, &QComboBox::activated, this, [this] { Dialogs::guarded([this] { ZeiHokeniNendoCloseUp(); }); });
    connect(edit->CheckBoxZeiHokeniNendo, &QCheckBox::clicked, this, [this] { Dialogs::guarded([this] { CheckBoxZeiHokeniNendoClick(); }); });
    fillYears(list->ComboShuunyuuZeikinNendo);
    fillYears(edit->ComboZeiHokeniNendo);
}

// Keeps the shown year by its text. If that year is no longer in NendoList, the box goes blank;
// the list period itself does not change here.
void TZeiHokenPages::fillYears(QComboBox *c)
{
    const QString kept = c->currentText();
    const QSignalBlocker block(c);
    c->clear();
    const QueryResult r = m_zei.database().select(QStringLiteral("SELECT KaikeiNendo FROM NendoList ORDER BY KaikeiNendo"));
    for (int i = 0; i < r.size(); ++i)
        c->addItem(r.toString(i, QStringLiteral("KaikeiNendo")));
    c->setCurrentIndex(c->findText(kept));
}

// Sets both choosers so that the two sub-pages agree on the year. A year that is not in the list
// leaves both blank.
void TZeiHokenPages::showYear(const QString &text)
{
    for (QComboBox *c : {m_list->ComboShuunyuuZeikinNendo, m_edit->ComboZeiHokeniNendo}) {
        const QSignalBlocker block(c);
        c->setCurrentIndex(c->findText(text));
    }
}

// The year lists are refilled before showYear, which can only select a year that is already in
// them. Only the choosers change here; the period is applied when ZeiHokeniNendoCloseUp next reads
// them.
void TZeiHokenPages::showPage()
{
    m_input->fillLists();
    fillYears(m_list->ComboShuunyuuZeikinNendo);
    fillYears(m_edit->ComboZeiHokeniNendo);
    showYear(QString::number(m_zei.mobu().CurNendo));
}

// Applies the year of whichever sub-page is in front, or of the list page when editPageInFront is
// not set. Open cell editors are committed first, because choosePeriod reopens the cursors beneath
// them. A blank or non-numeric text becomes 0; as long as NendoList holds no such year, the old
// period stays and both choosers end up blank.
void TZeiHokenPages::ZeiHokeniNendoCloseUp()
{
    CursorGridView::commitAllEditors();
    const bool edit = editPageInFront && editPageInFront();
    const QString text = (edit ? m_edit->ComboZeiHokeniNendo : m_list->ComboShuunyuuZeikinNendo)->currentText();
    bool ok = false;
    int nendo = text.trimmed().toInt(&ok);
    if (!ok)
        nendo = 0;
    // Must be set before choosePeriod, which reopens the check rows with a filter that depends on
    // it. The result of choosePeriod is not needed, as the lists are reopened either way.
    m_zei.NendoChecked = m_edit->CheckBoxZeiHokeniNendo->isChecked();
    m_zei.choosePeriod(nendo);
    showYear(QString::number(nendo));
}

// Unticking only greys out the year chooser. Its year is still read and applied, because the
// yearly list stays limited to the period even when the check rows are not.
void TZeiHokenPages::CheckBoxZeiHokeniNendoClick()
{
    m_edit->ComboZeiHokeniNendo->setEnabled(m_edit->CheckBoxZeiHokeniNendo->isChecked());
    ZeiHokeniNendoCloseUp();
}

// The order matters: pending edits are posted first so that the rebuilt work table includes them,
// and the period is applied last so that the reopened cursors show the new rows. If saveDataSets
// fails, nothing is rebuilt and false is returned; if it is not set, the step is skipped.
bool TZeiHokenPages::PageControlZeikinChange()
{
    if (saveDataSets && !saveDataSets())
        return false;
    m_zei.CreateShuunyuuZeikinItiranData();
    ZeiHokeniNendoCloseUp();
    return true;
}
