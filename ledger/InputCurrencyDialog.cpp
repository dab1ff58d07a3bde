// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputCurrencyDialog.h"
#include "widgets/DateEdit.h"
#include "widgets/Dialogs.h"
#include "widgets/ReturnEdit.h"
#include "widgets/TextLimit.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

// Builds and runs a dialog for entering one entry: date, category, sub-item, amount and payment
// method. run() is the whole life cycle: it constructs the dialog, fills it through setValues(),
// executes it and copies values() back after an accept. A change of category refills the sub-item
// list and also moves the category cursor in the shared data module, which happens before the user
// confirms anything. The amount stays text in its field, and amount() turns it into Money whenever
// it is read. An event filter on the controls decides where Enter and Tab lead, so the focus path
// depends on it as well as on the tab order.
TFormInputCurrency::TFormInputCurrency(TDtmMobu &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TFormInputCurrency"));
    setWindowTitle(InputTexts::DefaultCaption);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    LabelQuery = new QLabel(InputTexts::DefaultQuery, this);
    QFont big = LabelQuery->font();
    big.setPointSize(big.pointSize() + 2);
    big.setBold(true);
    LabelQuery->setFont(big);

    DateEditInput = new TDateEdit(this);
    DateEditInput->setObjectName(QStringLiteral("DateEditInput"));
    applyImeMode(DateEditInput, ImeMode::Closed);

    LabelInputKouzamei = new QLabel(this);

    ComboBoxInputHimokumei = new QComboBox(this);
    ComboBoxInputHimokumei->setObjectName(QStringLiteral("ComboBoxInputHimokumei"));
    ComboBoxInputHimokumei->setMaxVisibleItems(20);
    // Each item carries its HimokuCode as item data. setValues() finds the item by that code and
    // values() reads it back, so the displayed name is never used as a key.
    const QueryResult cats = dm.DatabaseMobu.select(QStringLiteral("SELECT HimokuCode, Himokumei FROM HimokuList ORDER BY HimokuCode"));
    for (int i = 0; i < cats.size(); ++i)
        ComboBoxInputHimokumei->addItem(cats.toString(i, QStringLiteral("Himokumei")), cats.toInt(i, QStringLiteral("HimokuCode")));
    applyImeMode(ComboBoxInputHimokumei, ImeMode::Japanese);

    ComboBoxInputUtiwake = new QComboBox(this);
    ComboBoxInputUtiwake->setObjectName(QStringLiteral("ComboBoxInputUtiwake"));
    ComboBoxInputUtiwake->setEditable(true); // free text besides the category's sub-items
    // Without this, Enter in an editable combo box would add the typed text to the list as a new
    // item.
    ComboBoxInputUtiwake->setInsertPolicy(QComboBox::NoInsert);
    applyImeMode(ComboBoxInputUtiwake, ImeMode::Japanese);
    // The limit comes from the definition of the Utiwake field, so no second copy of the length is
    // kept here.
    limitTextLength(ComboBoxInputUtiwake->lineEdit(), dm.TableDataGenkin->def().field(QStringLiteral("Utiwake")));

    LabelInputTenmei = new QLabel(this);

    CalcEditInput = new QLineEdit(QStringLiteral("0"), this);
    CalcEditInput->setObjectName(QStringLiteral("CalcEditInput"));
    CalcEditInput->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Accepts an optional minus, digits with commas, and up to four decimals, each in half or full
    // width: "１，２３４．５" passes, while the fifth decimal of "1.23456" is refused. Commas may stand
    // anywhere, and an empty text or a lone minus matches too, so passing here does not make the
    // text a number; amount() deals with that.
    CalcEditInput->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[-－]?[0-9０-９,，]*([.．][0-9０-９]{0,4})?$")), CalcEditInput));
    CalcEditInput->setMaxLength(24);
    applyImeMode(CalcEditInput, ImeMode::Closed);
    QFont amountFont = CalcEditInput->font();
    amountFont.setPointSize(amountFont.pointSize() + 4);
    CalcEditInput->setFont(amountFont);
    // Covers leaving the field by mouse. Enter is swallowed by eventFilter() before the line edit
    // sees it, so that path calls formatAmount() itself.
    connect(CalcEditInput, &QLineEdit::editingFinished, this, &TFormInputCurrency::formatAmount);

    GroupBoxSiharaihouhou = new QGroupBox(QStringLiteral("支払い方法"), this);
    // The labels are the same constants that setValues() compares with and values() returns. The
    // shared group box as parent makes the three buttons exclusive.
    RadioCreditIkkatubarai = new QRadioButton(InputTexts::Ikkatu, GroupBoxSiharaihouhou);
    RadioCredit2kaibarai = new QRadioButton(InputTexts::NikaiBarai, GroupBoxSiharaihouhou);
    RadioCredibBonusbarai = new QRadioButton(InputTexts::BonusIkkatu, GroupBoxSiharaihouhou);
    RadioCreditIkkatubarai->setChecked(true);
    auto *pay = new QHBoxLayout(GroupBoxSiharaihouhou);
    pay->addWidget(RadioCreditIkkatubarai);
    pay->addWidget(RadioCredit2kaibarai);
    pay->addWidget(RadioCredibBonusbarai);

    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    // Enter moves between the fields; only a click or Enter on the button itself confirms (the
    // buttons' own Enter handling is not left to the style: see eventFilter).
    BitBtnOK->setAutoDefault(false);
    BitBtnCancel->setAutoDefault(false);
    BitBtnOK->installEventFilter(this);
    BitBtnCancel->installEventFilter(this);
    connect(BitBtnOK, &QPushButton::clicked, this, &TFormInputCurrency::BitBtnOKClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &TFormInputCurrency::BitBtnCancelClick);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("日付："), DateEditInput);
    form->addRow(QStringLiteral("口座名："), LabelInputKouzamei);
    form->addRow(QStringLiteral("費目名："), ComboBoxInputHimokumei);
    form->addRow(QStringLiteral("内訳："), ComboBoxInputUtiwake);
    form->addRow(QStringLiteral("店名："), LabelInputTenmei);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addSpacing(6);
    lay->addWidget(LabelQuery);
    lay->addWidget(CalcEditInput);
    lay->addWidget(GroupBoxSiharaihouhou);
    lay->addLayout(buttons);

    // KeyPressNext: Enter in these controls goes to the next control.
    for (QWidget *w : {static_cast<QWidget *>(DateEditInput), static_cast<QWidget *>(ComboBoxInputHimokumei),
                       static_cast<QWidget *>(ComboBoxInputUtiwake), static_cast<QWidget *>(CalcEditInput)})
        w->installEventFilter(this);
    // The inner line edit is an object of its own, and a filter sees only the events of objects it
    // is installed on.
    ComboBoxInputUtiwake->lineEdit()->installEventFilter(this);
    // The payment method checked, whichever it is, leads to OK: Tab passes over the other two (one
    // group), Enter moves on (eventFilter). The one with the focus is marked, as Fusion's own
    // focus frame shows only after Tab.
    for (QRadioButton *r : {RadioCreditIkkatubarai, RadioCredit2kaibarai, RadioCredibBonusbarai})
        r->installEventFilter(this);
    GroupBoxSiharaihouhou->setStyleSheet(QStringLiteral("QRadioButton:focus { background-color: #CCE4F7; }"));
    // This chain also serves Enter, because eventFilter() moves on with focusNextChild() for the
    // date, the category and the sub-item.
    setTabOrder(DateEditInput, ComboBoxInputHimokumei);
    setTabOrder(ComboBoxInputHimokumei, ComboBoxInputUtiwake);
    setTabOrder(ComboBoxInputUtiwake, CalcEditInput);
    setTabOrder(CalcEditInput, RadioCreditIkkatubarai);
    setTabOrder(RadioCreditIkkatubarai, RadioCredit2kaibarai);
    setTabOrder(RadioCredit2kaibarai, RadioCredibBonusbarai);
    setTabOrder(RadioCredibBonusbarai, BitBtnOK);
    setTabOrder(BitBtnOK, BitBtnCancel);

    // Connected only after the list is filled, so that adding the items does not run the slot. The
    // direct call below then loads the sub-items of the category selected at the start.
    connect(ComboBoxInputHimokumei, &QComboBox::currentIndexChanged, this, &TFormInputCurrency::ComboBoxInputHimokumeiPropertiesCloseUp);
    ComboBoxInputHimokumeiPropertiesCloseUp();
    ComboBoxInputHimokumei->setMinimumWidth(240);
    // The dialog follows its layout's size hint, so it shrinks when setValues() hides the payment
    // methods.
    layout()->setSizeConstraint(QLayout::SetFixedSize); // a fixed-size dialog box
}

// Returning true swallows the key, so neither the control nor the dialog acts on it again. Keys
// not handled here, such as Shift+Enter, go on to the base class.
bool TFormInputCurrency::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Tab from the amount goes to the payment method checked, from a payment method to OK.
        if (k->key() == Qt::Key_Tab && k->modifiers() == Qt::NoModifier) {
            if (watched == CalcEditInput && !GroupBoxSiharaihouhou->isHidden()) {
                formatAmount();
                setAttribute(Qt::WA_KeyboardFocusChange);
                checkedMethod()->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (qobject_cast<QRadioButton *>(watched)) {
                setAttribute(Qt::WA_KeyboardFocusChange);
                BitBtnOK->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        // Only Shift is excluded, rather than all modifiers, because Enter on the numeric keypad
        // arrives with the keypad modifier set.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & Qt::ShiftModifier)) {
            // Enter on a button does what a click does.
            if (watched == BitBtnOK || watched == BitBtnCancel) {
                static_cast<QPushButton *>(watched)->click();
                return true;
            }
            QWidget *w = qobject_cast<QWidget *>(watched);
            if (w == ComboBoxInputUtiwake->lineEdit())
                w = ComboBoxInputUtiwake;
            // With the payment group hidden, Enter in the amount ends in focusNextChild(), which
            // passes over hidden widgets and reaches OK.
            if (w == CalcEditInput)
                formatAmount();
            // Moved as Tab moves, so the style marks where the focus went.
            setAttribute(Qt::WA_KeyboardFocusChange);
            if (qobject_cast<QRadioButton *>(w))
                BitBtnOK->setFocus(Qt::TabFocusReason);
            else if (w == CalcEditInput && !GroupBoxSiharaihouhou->isHidden())
                checkedMethod()->setFocus(Qt::TabFocusReason);
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The first button is the fallback rather than being tested, so the result is never null and
// callers can use it directly.
QRadioButton *TFormInputCurrency::checkedMethod() const
{
    for (QRadioButton *r : {RadioCredit2kaibarai, RadioCredibBonusbarai})
        if (r->isChecked())
            return r;
    return RadioCreditIkkatubarai;
}

void TFormInputCurrency::setValues(const InputCurrencyValues &v)
{
    setWindowTitle(v.caption);
    LabelQuery->setText(v.labelQuery);
    GroupBoxSiharaihouhou->setVisible(v.showSiharaiHouhou);
    DateEditInput->setDate(v.hizuke);
    LabelInputKouzamei->setText(v.kouzamei);
    const int i = ComboBoxInputHimokumei->findData(QVariant(qlonglong(v.himokuCode)));
    // A code that is not in the list gives index -1, which leaves no category selected; values()
    // then reports 0.
    ComboBoxInputHimokumei->setCurrentIndex(i);
    // currentIndexChanged is not emitted when the index stays the same, for example when the
    // wanted category is already the first one, so the slot is called directly as well.
    ComboBoxInputHimokumeiPropertiesCloseUp();
    ComboBoxInputUtiwake->setEditText(v.utiwake);
    LabelInputTenmei->setText(v.tenmei);
    CalcEditInput->setText(v.kingaku.format());
    // Exactly one of the three conditions holds, and any unknown or empty method falls to the
    // third. Unchecking the checked button of an exclusive group has no effect; it is the one call
    // with true that moves the mark.
    RadioCredit2kaibarai->setChecked(v.siharaiHouhou == InputTexts::NikaiBarai);
    RadioCredibBonusbarai->setChecked(v.siharaiHouhou == InputTexts::BonusIkkatu);
    RadioCreditIkkatubarai->setChecked(v.siharaiHouhou != InputTexts::NikaiBarai && v.siharaiHouhou != InputTexts::BonusIkkatu);
    DateEditInput->setFocus();
}

// Text that Money::parse refuses gives the same zero as an empty field.
Money TFormInputCurrency::amount() const
{
    Money m;
    const QString t = CalcEditInput->text().trimmed();
    if (t.isEmpty() || !Money::parse(t, &m))
        return Money(); // an empty amount counts as 0
    return m;
}

void TFormInputCurrency::formatAmount() { CalcEditInput->setText(amount().format()); }

InputCurrencyValues TFormInputCurrency::values() const
{
    InputCurrencyValues v;
    v.caption = windowTitle();
    v.labelQuery = LabelQuery->text();
    // run() calls this after the dialog has closed, when isVisible() would be false for every
    // child. isHidden() still tells whether the group itself was hidden.
    v.showSiharaiHouhou = !GroupBoxSiharaihouhou->isHidden();
    v.hizuke = DateEditInput->date();
    v.kouzamei = LabelInputKouzamei->text();
    v.himokuCode = ComboBoxInputHimokumei->currentIndex() < 0 ? 0 : ComboBoxInputHimokumei->currentData().toInt();
    v.utiwake = ComboBoxInputUtiwake->currentText();
    v.tenmei = LabelInputTenmei->text();
    v.kingaku = amount();
    // Tested in this order, as the buttons are read.
    v.siharaiHouhou = RadioCreditIkkatubarai->isChecked()  ? InputTexts::Ikkatu
                      : RadioCredibBonusbarai->isChecked() ? InputTexts::BonusIkkatu
                      : RadioCredit2kaibarai->isChecked()  ? InputTexts::NikaiBarai
                                                           : QString();
    return v;
}

void TFormInputCurrency::ComboBoxInputHimokumeiPropertiesCloseUp()
{
    const int code = ComboBoxInputHimokumei->currentIndex() < 0 ? 0 : ComboBoxInputHimokumei->currentData().toInt();
    // The category cursor follows, so that its sub-items are offered.
    InputCurrency::followCategory(m_dm, code);
    // clear() empties the edit text, and adding items to an empty combo box selects the first one.
    // The user's text is therefore saved here and put back after the refill, even if the new
    // category does not list it.
    const QString typed = ComboBoxInputUtiwake->currentText();
    ComboBoxInputUtiwake->clear();
    ComboBoxInputUtiwake->addItems(InputCurrency::utiwakeOf(m_dm, code));
    ComboBoxInputUtiwake->setEditText(typed);
}

void TFormInputCurrency::BitBtnOKClick()
{
    // Done before the checks, so the amount on screen is the one being judged. Each failed check
    // warns, returns the focus to its field and leaves the dialog open.
    formatAmount();
    if (!DateEditInput->date().isValid()) {
        Dialogs::instance().warning(TypedDate::askText(QStringLiteral("日付")));
        DateEditInput->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!amount().isTypable()) {
        Dialogs::instance().warning(Money::typedLimitText());
        CalcEditInput->setFocus();
        // With everything selected, the next key typed replaces the refused amount.
        CalcEditInput->selectAll();
        return;
    }
    accept();
}

void TFormInputCurrency::BitBtnCancelClick() { reject(); }

// On cancel v is left untouched. On accept it is replaced as a whole, so a field added to
// InputCurrencyValues must also be filled in values() or the caller's content is lost.
bool TFormInputCurrency::run(TDtmMobu &dm, QWidget *parent, InputCurrencyValues &v)
{
    TFormInputCurrency dlg(dm, parent ? parent->window() : nullptr);
    dlg.setValues(v);
    if (Dialogs::instance().exec(dlg) != QDialog::Accepted)
        return false;
    v = dlg.values();
    return true;
}
