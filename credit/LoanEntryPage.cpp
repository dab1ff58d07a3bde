// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoanEntryPage.h"
#include "Holidays.h"

#include "credit/LoanSiharaiItiran.h"
#include "data/DtmMobu.h"
#include "widgets/DateEdit.h"
#include "widgets/CodeLookups.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "widgets/ReturnEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Every plan written by either page gets a new number; a page may save only the plan it made last.
int g_planNumber = 0;

// The order matters: the constructor and resetForm pick the default by index 2, which is
// kJiEigyoubi.
const QStringList kKyuujitu = {kZenEigyoubi, kTouzitu, kJiEigyoubi};

QStringList bonusMonthNames()
{
    // Month m must stand at index m - 1, because terms() turns the chosen index back into a month
    // by adding 1.
    QStringList l;
    const QString fullWidth = QStringLiteral("１２３４５６７８９");
    for (int m = 1; m <= 9; ++m)
        l << fullWidth.at(m - 1) + QStringLiteral("月");
    for (int m = 10; m <= 12; ++m)
        l << QString::number(m) + QStringLiteral("月");
    return l;
}

// Full-width digits and separators as typed with the IME on.
QString halfWidth(QString t)
{
    for (QChar &c : t) {
        const ushort u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(u - 0xFF10 + '0');
        else if (u == 0xFF0E)
            c = QLatin1Char('.');
        else if (u == 0xFF0F)
            c = QLatin1Char('/');
        else if (u == 0xFF0D)
            c = QLatin1Char('-');
    }
    return t.trimmed();
}

int chosenCode(const QComboBox *box)
{
    // 0 stands for "nothing chosen". fillLists relies on this when it decides whether there is a
    // choice to restore.
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

QString chosenText(const QComboBox *box)
{
    return box->currentIndex() < 0 ? QString() : box->currentText();
}

} // namespace

// ---------------------------------------------------------------- amount field

TCalcEditAmount::TCalcEditAmount(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    applyImeMode(this, ImeMode::Closed);
    setText(QStringLiteral("0"));
    // On leaving the field the text is parsed and written back in Money's own format, so
    // unreadable input turns into the default amount.
    connect(this, &QLineEdit::editingFinished, this, [this] { setValue(value()); });
}

Money TCalcEditAmount::value() const
{
    // Unreadable text gives a default Money and no error, so callers can't tell a typing mistake
    // from that amount.
    Money m;
    if (!Money::parse(text().trimmed(), &m))
        return Money();
    return m;
}

void TCalcEditAmount::setValue(Money m)
{
    const QString t = m.format();
    // Equal text is not set again, since setText would clear the selection and the undo history
    // and move the cursor to the end.
    if (t != text())
        setText(t);
}

// ---------------------------------------------------------------- the page

LoanEntryPage::LoanEntryPage(TDtmMobu &dm, LoanPage kind, QWidget *parent) : QWidget(parent), m_dm(dm), m_kind(kind)
{
    const bool loan = kind == LoanPage::Loan;
    // Both pages are built by this constructor. The suffix keeps the object names of the credit
    // page's shared widgets apart from those of the loan page.
    const QString sfx = loan ? QString() : QStringLiteral("Credit");
    auto named = [&sfx](QWidget *w, const QString &name) {
        w->setObjectName(name + sfx);
        return w;
    };
    setObjectName(loan ? QStringLiteral("TabSheetLoanToroku") : QStringLiteral("TabSheetCreditInput3"));

    LookupLoanKouzamei = new QComboBox(this);
    named(LookupLoanKouzamei, QStringLiteral("LookupLoanKouzamei"));
    TextEditLoanTitle = new TReturnEdit(this);
    named(TextEditLoanTitle, QStringLiteral("TextEditLoanTitle"));
    TextEditLoanTitle->setMaxLength(40);
    applyImeMode(TextEditLoanTitle, ImeMode::Japanese);
    LookupComboLoanHimoku = new QComboBox(this);
    named(LookupComboLoanHimoku, QStringLiteral("LookupComboLoanHimoku"));
    TextEditBikou = new TReturnEdit(this);
    named(TextEditBikou, QStringLiteral("TextEditBikou"));
    TextEditBikou->setMaxLength(40);
    applyImeMode(TextEditBikou, ImeMode::Japanese);
    RadioGanriKintou = new TReturnRadioButton(QStringLiteral("元利均等返済"), this);
    named(RadioGanriKintou, QStringLiteral("RadioGanriKintou"));
    RadioGankinKintou = new TReturnRadioButton(QStringLiteral("元金均等返済"), this);
    named(RadioGankinKintou, QStringLiteral("RadioGankinKintou"));
    RadioGanriKintou->setChecked(true);
    CalcEditKariirekin = new TCalcEditAmount(this);
    named(CalcEditKariirekin, QStringLiteral("CalcEditKariirekin"));
    SpinEditHensaiKikan = new QSpinBox(this);
    named(SpinEditHensaiKikan, QStringLiteral("SpinEditHensaiKikan"));
    // The loan page counts in the unit chosen in ComboHensaiTanni, the credit page in single
    // payments.
    SpinEditHensaiKikan->setRange(1, loan ? 600 : 999);
    SpinEditHensaiKikan->setValue(1);
    CalcEditNenriritu = new TReturnEdit(this);
    named(CalcEditNenriritu, QStringLiteral("CalcEditNenriritu"));
    CalcEditNenriritu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The rate is a plain text field rather than a TCalcEditAmount, because terms() reads it as a
    // floating-point number and not as Money.
    CalcEditNenriritu->setText(QStringLiteral("0"));
    applyImeMode(CalcEditNenriritu, ImeMode::Closed);
    CalcEditSousiharaigaku = new TCalcEditAmount(this);
    named(CalcEditSousiharaigaku, QStringLiteral("CalcEditSousiharaigaku"));
    CalcEditTuujougetuSiharaigaku = new TCalcEditAmount(this);
    named(CalcEditTuujougetuSiharaigaku, QStringLiteral("CalcEditTuujougetuSiharaigaku"));
    LabelTuujougetuSiharaigaku = new QLabel(QStringLiteral("通常月支払額："), this);
    named(LabelTuujougetuSiharaigaku, QStringLiteral("LabelTuujougetuSiharaigaku"));
    ComboLoanSiharaibi = new QComboBox(this);
    named(ComboLoanSiharaibi, QStringLiteral("ComboLoanSiharaibi"));
    ComboLoanSiharaibi->addItems(DayNameList());
    ComboLoanSiharaibi->addItem(kGetumatu);
    // Filling an empty combo box selects its first entry. Going back to -1 makes the user choose a
    // day; until then chosenText returns an empty string.
    ComboLoanSiharaibi->setCurrentIndex(-1);
    ComboLoanSiharaibi->setMaxVisibleItems(29);
    DateEditHensaiKaisibi = new TReturnEdit(this);
    named(DateEditHensaiKaisibi, QStringLiteral("DateEditHensaiKaisibi"));
    LookupHikiotosiKouza = new QComboBox(this);
    named(LookupHikiotosiKouza, QStringLiteral("LookupHikiotosiKouza"));
    ComboLoanKyuujituTaiou = new QComboBox(this);
    named(ComboLoanKyuujituTaiou, QStringLiteral("ComboLoanKyuujituTaiou"));
    ComboLoanKyuujituTaiou->addItems(kKyuujitu);
    // Index 2 of kKyuujitu is kJiEigyoubi. resetForm goes back to the same entry.
    ComboLoanKyuujituTaiou->setCurrentIndex(2);
    DateEditLoanHiduke = new TReturnEdit(this);
    named(DateEditLoanHiduke, QStringLiteral("DateEditLoanHiduke"));
    for (TReturnEdit *d : {DateEditHensaiKaisibi, DateEditLoanHiduke}) {
        d->setPlaceholderText(QStringLiteral("yyyy/mm/dd"));
        applyImeMode(d, ImeMode::Closed);
        // A typed date is shown in the one form the page uses.
        connect(d, &QLineEdit::editingFinished, this, [d] {
            // Text that doesn't give a valid date is left as typed, so the user can correct it.
            // setText doesn't emit editingFinished, so this handler doesn't call itself.
            const QDate date = dateOf(d);
            if (date.isValid())
                d->setText(TypedDate::text(date));
        });
    }
    // These widgets are made for the loan page alone. On the credit page their pointers have to be
    // null, because the connection loops below, BitBtnKeisanKaisiClick and RadioGanriGankinClick
    // test them before use.
    if (loan) {
        CalcEditBonusHensai = new TCalcEditAmount(this);
        CalcEditBonusHensai->setObjectName(QStringLiteral("CalcEditBonusHensai"));
        ComboNatuBonusgetu = new QComboBox(this);
        ComboNatuBonusgetu->setObjectName(QStringLiteral("ComboNatuBonusgetu"));
        ComboHuyuBonusgetu = new QComboBox(this);
        ComboHuyuBonusgetu->setObjectName(QStringLiteral("ComboHuyuBonusgetu"));
        for (QComboBox *b : {ComboNatuBonusgetu, ComboHuyuBonusgetu})
            b->addItems(bonusMonthNames());
        // Indexes count from 0, so 6 is July and 11 is December. resetForm uses the same two
        // numbers.
        ComboNatuBonusgetu->setCurrentIndex(6);
        ComboHuyuBonusgetu->setCurrentIndex(11);
        ComboHensaiTanni = new QComboBox(this);
        ComboHensaiTanni->setObjectName(QStringLiteral("ComboHensaiTanni"));
        // The first entry, kTanniNen, is the default, and resetForm returns to it by index 0.
        // terms() passes the entry's text on, not its index.
        ComboHensaiTanni->addItems({kTanniNen, QStringLiteral("月")});
        CalcEditBonusKasangaku = new TCalcEditAmount(this);
        CalcEditBonusKasangaku->setObjectName(QStringLiteral("CalcEditBonusKasangaku"));
        LabelBonusgetuKasangaku = new QLabel(QStringLiteral("ボーナス月加算額："), this);
        LabelBonusgetuKasangaku->setObjectName(QStringLiteral("LabelBonusgetuKasangaku"));
    }

    BitBtnKeisanKaisi = new QPushButton(QStringLiteral("計算開始"), this);
    named(BitBtnKeisanKaisi, QStringLiteral("BitBtnKeisanKaisi"));
    BitBtnSiharaiItiran = new QPushButton(QStringLiteral("支払一覧作成"), this);
    named(BitBtnSiharaiItiran, QStringLiteral("BitBtnSiharaiItiran"));
    BitBtnKakuteiHozon = new QPushButton(QStringLiteral("確定保存"), this);
    named(BitBtnKakuteiHozon, QStringLiteral("BitBtnKakuteiHozon"));
    // Saving stays off until BitBtnSiharaiItiranClick has made a plan.
    BitBtnKakuteiHozon->setEnabled(false);
    for (QPushButton *b : {BitBtnKeisanKaisi, BitBtnSiharaiItiran, BitBtnKakuteiHozon}) {
        b->setMinimumHeight(30);
        b->setAutoDefault(false);
    }

    // The plan below the form.
    Grid = new CursorGrid(this);
    Grid->setObjectName(loan ? QStringLiteral("cxGridLoanSiharaiItiran") : QStringLiteral("cxGridLoanSiharaiItiranCredit"));
    QList<GridColumn> cols;
    cols << GridColumn(QStringLiteral("SiharaiKaisuu")).integer().widthPx(64);
    cols << GridColumn(QStringLiteral("Hikiotosibi")).date().widthPx(80);
    cols << GridColumn(QStringLiteral("KariireZandaka"), loan ? QString() : QStringLiteral("残高")).money();
    // These columns get a total. The balance columns before and after them are added without one,
    // since a sum of running balances would mean nothing.
    QStringList sums{QStringLiteral("GankinJuutoubun"), QStringLiteral("RisokuSiharaibun"), QStringLiteral("TuujougetuSiharaigaku")};
    if (loan)
        sums << QStringLiteral("BonusSiharaibun") << QStringLiteral("BonusRisokuSiharaibun") << QStringLiteral("BonusdukiKasan");
    sums << QStringLiteral("SiharaiShoukei");
    for (const QString &f : sums)
        cols << GridColumn(f).money().sum();
    cols << GridColumn(QStringLiteral("KariireZandakaSaikei"), loan ? QString() : QStringLiteral("残高再計")).money();
    Grid->setColumns(cols);
    // Both pages show this one table, so a plan made on one page replaces the other's.
    // BitBtnKakuteiHozonClick therefore compares plan numbers before it saves.
    Grid->bind(dm.TableLoanSiharaiItiran);
    Grid->setReadOnly(true);
    Grid->setAllowAppend(false);

    // Layout: three columns of labelled fields, the buttons, the plan.
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
    auto label = [this](const QString &t) { return new QLabel(t, this); };
    // Puts up to three widgets side by side, with the spare width on the right. The widgets become
    // children of the new box, which has no parent itself until the finished layout is installed
    // on the page.
    auto row = [](QWidget *a, QWidget *b = nullptr, QWidget *c = nullptr) {
        auto *w = new QWidget;
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        for (QWidget *x : {a, b, c})
            if (x)
                h->addWidget(x);
        h->addStretch();
        return w;
    };
    // r counts the rows within one pair of columns: labels in 0, 2 and 4, fields in 1, 3 and 5. It
    // goes up with the field and not with the label, so both land in the same row.
    int r = 0;
    form->addWidget(label(QStringLiteral("口座名：")), r, 0);
    form->addWidget(LookupLoanKouzamei, r++, 1);
    form->addWidget(label(loan ? QStringLiteral("ローン名：") : QStringLiteral("クレジット名：")), r, 0);
    form->addWidget(TextEditLoanTitle, r++, 1);
    form->addWidget(label(QStringLiteral("費目：")), r, 0);
    form->addWidget(LookupComboLoanHimoku, r++, 1);
    form->addWidget(label(QStringLiteral("備考：")), r, 0);
    form->addWidget(TextEditBikou, r++, 1);
    form->addWidget(label(QStringLiteral("計算方法：")), r, 0);
    // Radio buttons exclude each other among the children of one parent. Both move into the same
    // box here, so choosing one still clears the other.
    form->addWidget(row(RadioGanriKintou, RadioGankinKintou), r++, 1);
    form->addWidget(label(QStringLiteral("利用日：")), r, 0);
    form->addWidget(row(DateEditLoanHiduke), r++, 1);

    // Back to the top row for the second pair of columns.
    r = 0;
    form->addWidget(label(loan ? QStringLiteral("借入金：") : QStringLiteral("利用額：")), r, 2);
    form->addWidget(CalcEditKariirekin, r++, 3);
    if (loan) {
        form->addWidget(label(QStringLiteral("内、ボーナス返済金額：")), r, 2);
        form->addWidget(CalcEditBonusHensai, r++, 3);
        form->addWidget(label(QStringLiteral("ボーナス支払月：")), r, 2);
        form->addWidget(row(ComboNatuBonusgetu, ComboHuyuBonusgetu), r++, 3);
        form->addWidget(label(QStringLiteral("返済期間：")), r, 2);
        form->addWidget(row(SpinEditHensaiKikan, ComboHensaiTanni), r++, 3);
    } else {
        form->addWidget(label(QStringLiteral("返済回数：")), r, 2);
        form->addWidget(row(SpinEditHensaiKikan, label(QStringLiteral("回"))), r++, 3);
    }
    form->addWidget(label(QStringLiteral("年利率：")), r, 2);
    form->addWidget(row(CalcEditNenriritu, label(QStringLiteral("％"))), r++, 3);
    form->addWidget(label(QStringLiteral("総支払額：")), r, 2);
    form->addWidget(CalcEditSousiharaigaku, r++, 3);
    // This label is a member because RadioGanriGankinClick changes its wording with the repayment
    // method.
    form->addWidget(LabelTuujougetuSiharaigaku, r, 2);
    form->addWidget(CalcEditTuujougetuSiharaigaku, r++, 3);
    if (loan) {
        form->addWidget(LabelBonusgetuKasangaku, r, 2);
        form->addWidget(CalcEditBonusKasangaku, r++, 3);
    }

    r = 0;
    form->addWidget(label(QStringLiteral("支払日：")), r, 4);
    form->addWidget(row(ComboLoanSiharaibi), r++, 5);
    form->addWidget(label(QStringLiteral("返済開始日：")), r, 4);
    form->addWidget(row(DateEditHensaiKaisibi), r++, 5);
    // The caption is only right for the moment the page is built; enterPage sets it again on every
    // entry.
    LabelStartDateHint = label(startDateHint());
    LabelStartDateHint->setObjectName(QStringLiteral("LabelStartDateHint"));
    LabelStartDateHint->setStyleSheet(QStringLiteral("QLabel { color: #8A4B00; }"));
    form->addWidget(LabelStartDateHint, r++, 5);
    form->addWidget(label(QStringLiteral("引落し口座：")), r, 4);
    form->addWidget(LookupHikiotosiKouza, r++, 5);
    form->addWidget(label(QStringLiteral("休日対応方法：")), r, 4);
    form->addWidget(row(ComboLoanKyuujituTaiou), r++, 5);
    // The field columns share the spare width, while the label columns keep the width of their
    // text.
    for (int c : {1, 3, 5})
        form->setColumnStretch(c, 1);
    // The casts give the list a single element type, which the loop needs to go over widgets of
    // different classes.
    for (QWidget *w : {static_cast<QWidget *>(LookupLoanKouzamei), static_cast<QWidget *>(LookupComboLoanHimoku),
                       static_cast<QWidget *>(LookupHikiotosiKouza)})
        w->setMinimumWidth(180);
    for (QWidget *w : {static_cast<QWidget *>(TextEditLoanTitle), static_cast<QWidget *>(TextEditBikou)})
        w->setMinimumWidth(220);
    for (QWidget *w : {static_cast<QWidget *>(CalcEditNenriritu), static_cast<QWidget *>(DateEditHensaiKaisibi),
                       static_cast<QWidget *>(DateEditLoanHiduke)})
        w->setFixedWidth(100);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(BitBtnKeisanKaisi);
    buttons->addWidget(BitBtnSiharaiItiran);
    buttons->addWidget(BitBtnKakuteiHozon);
    buttons->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addSpacing(8);
    top->addLayout(buttons);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    // Installing the layout makes the page the parent of the boxes made by row(). Until then they
    // are separate top-level widgets, and setTabOrder works only between widgets of one window, so
    // the tab chain has to come after this.
    lay->addLayout(top);
    lay->addWidget(Grid, 1);

    // Tab and Enter go down the form in reading order, then to the buttons.
    QList<QWidget *> chain{LookupLoanKouzamei, TextEditLoanTitle, LookupComboLoanHimoku, TextEditBikou, RadioGanriKintou,
                           RadioGankinKintou, DateEditLoanHiduke, CalcEditKariirekin};
    // Loan-only widgets join the chain under this test, because setTabOrder and installEventFilter
    // below use the entries without checking for null.
    if (loan)
        chain << CalcEditBonusHensai << ComboNatuBonusgetu << ComboHuyuBonusgetu;
    chain << SpinEditHensaiKikan;
    if (loan)
        chain << ComboHensaiTanni;
    chain << CalcEditNenriritu << CalcEditSousiharaigaku << CalcEditTuujougetuSiharaigaku;
    if (loan)
        chain << CalcEditBonusKasangaku;
    chain << ComboLoanSiharaibi << DateEditHensaiKaisibi << LookupHikiotosiKouza << ComboLoanKyuujituTaiou << BitBtnKeisanKaisi
          << BitBtnSiharaiItiran << BitBtnKakuteiHozon;
    // Links each widget to its successor, so a field added to the form also needs its place in the
    // chain, or Tab reaches it out of order.
    for (int i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);
    // KeyPressNext: Enter in the choosers and counters moves on as in the text fields.
    for (QWidget *w : chain)
        if (qobject_cast<QComboBox *>(w) || qobject_cast<QSpinBox *>(w) || qobject_cast<TCalcEditAmount *>(w))
            w->installEventFilter(this);

    connect(BitBtnKeisanKaisi, &QPushButton::clicked, this, [this] { Dialogs::guarded([this] { BitBtnKeisanKaisiClick(); }); });
    connect(BitBtnSiharaiItiran, &QPushButton::clicked, this, [this] { Dialogs::guarded([this] { BitBtnSiharaiItiranClick(); }); });
    connect(BitBtnKakuteiHozon, &QPushButton::clicked, this, [this] { Dialogs::guarded([this] { BitBtnKakuteiHozonClick(); }); });
    // clicked is emitted for the user's click but not for setChecked, so resetForm has to call
    // RadioGanriGankinClick itself.
    connect(RadioGanriKintou, &QRadioButton::clicked, this, [this] { RadioGanriGankinClick(); });
    connect(RadioGankinKintou, &QRadioButton::clicked, this, [this] { RadioGanriGankinClick(); });
    // activated reports a choice made by the user, not one made by setCurrentIndex. Refilling or
    // resetting the list therefore doesn't overwrite the payment day and bank.
    if (!loan)
        connect(LookupLoanKouzamei, &QComboBox::activated, this, [this] { Dialogs::guarded([this] { LookupLoanKouzameiCreditPropertiesCloseUp(); }); });

    // A plan belongs to the terms it was made from: changing one of them asks for a new plan.
    auto changed = [this] { termsChanged(); };
    // The title, note, expense item, account and date of use are not watched here or below: they
    // can change after the plan is made, and terms() reads them again when saving. The element
    // type is spelled out because the pointers have different classes.
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{CalcEditKariirekin, CalcEditBonusHensai, CalcEditNenriritu,
                                                           CalcEditTuujougetuSiharaigaku, CalcEditBonusKasangaku,
                                                           DateEditHensaiKaisibi})
        if (e)
            connect(e, &QLineEdit::textChanged, this, changed);
    // On the credit page the first three are null and are skipped.
    for (QComboBox *b : {ComboNatuBonusgetu, ComboHuyuBonusgetu, ComboHensaiTanni, ComboLoanSiharaibi, LookupHikiotosiKouza,
                         ComboLoanKyuujituTaiou})
        if (b)
            connect(b, &QComboBox::currentIndexChanged, this, changed);
    connect(SpinEditHensaiKikan, &QSpinBox::valueChanged, this, changed);
    // One connection covers both buttons: they exclude each other, so changing the method toggles
    // this one either way. Unlike clicked, toggled also reports changes made by code.
    connect(RadioGanriKintou, &QRadioButton::toggled, this, changed);

    fillLists();
}

bool LoanEntryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // Enter is swallowed only if returnNextKey reports that it handled the key. Otherwise the
        // event goes on to the widget as usual. The cast of watched holds because the filter is
        // installed on widgets alone.
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && returnNextKey(static_cast<QWidget *>(watched), k, true))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LoanEntryPage::fillLists()
{
    const bool loan = m_kind == LoanPage::Loan;
    // The code is read before the list is refilled, because the old index means nothing in a new
    // list.
    const int chosen = chosenCode(LookupLoanKouzamei);
    // The account code range decides what is offered: 5000 to 5999 on the loan page, 4000 to 4999
    // on the credit page. The paying banks below are 3000 to 3999.
    fillChooser(LookupLoanKouzamei, kouzaLookupItems(m_dm.DatabaseMobu, loan ? 5000 : 4000, loan ? 5999 : 4999));
    // The loan account stays chosen while it exists; the lists are read anew on every entry.
    if (loan && chosen)
        LookupLoanKouzamei->setCurrentIndex(LookupLoanKouzamei->findData(chosen));
    const int bank = chosenCode(LookupHikiotosiKouza);
    fillChooser(LookupHikiotosiKouza, kouzaLookupItems(m_dm.DatabaseMobu, 3000, 3999));
    // If the bank has left the list, findData returns -1 and the chooser ends up with no choice
    // instead of a wrong one. The expense item below works the same way.
    if (bank)
        LookupHikiotosiKouza->setCurrentIndex(LookupHikiotosiKouza->findData(bank));
    const int himoku = chosenCode(LookupComboLoanHimoku);
    fillChooser(LookupComboLoanHimoku, himokuLookupItems(m_dm.DatabaseMobu));
    if (himoku)
        LookupComboLoanHimoku->setCurrentIndex(LookupComboLoanHimoku->findData(himoku));
}

void LoanEntryPage::enterPage()
{
    LabelStartDateHint->setText(startDateHint()); // the switch may have changed on the settings page
    Dialogs::guarded([this] {
        fillLists();
        // On the loan page this drops the choices fillLists has just restored, so each entry
        // starts blank. The credit page keeps its bank and expense item.
        if (m_kind == LoanPage::Loan) {
            for (QComboBox *b : {LookupLoanKouzamei, LookupHikiotosiKouza, LookupComboLoanHimoku})
                b->setCurrentIndex(-1);
        }
        // The plan table is shared by both pages and starts empty on entering either.
        clearLoanSiharaiItiran(m_dm.DatabaseMobu);
        // The rows were removed in the database, so the table has to be read again before the grid
        // shows it empty.
        m_dm.TableLoanSiharaiItiran->refresh();
        // -1 says this page has no plan. Raising the shared number also cancels a plan of the
        // other page, whose rows were just deleted: if that page holds 4 and the number becomes 5,
        // its save is refused.
        m_plan = -1;
        ++g_planNumber;
        BitBtnKakuteiHozon->setEnabled(false);
        if (m_kind == LoanPage::Loan) {
            focusIfPossible(LookupLoanKouzamei);
            // Without a loan account the page can't be filled in, so the user is told where to add
            // one.
            if (LookupLoanKouzamei->count() == 0)
                m_dm.messages().information(
                    QStringLiteral("口座種類のローンが登録されていません。\r\n[設定]→[口座リスト]でローンを登録してください。"));
        }
    });
}

QDate LoanEntryPage::dateOf(const TReturnEdit *e) { return TypedDate::parse(e->text()); }

void LoanEntryPage::focusIfPossible(QWidget *w)
{
    // A hidden or disabled widget is passed over and the focus stays where it is. Callers must
    // therefore enable a button before they ask for the focus.
    if (w && w->isEnabled() && w->isVisible())
        w->setFocus();
}

RepaymentInput LoanEntryPage::repaymentInput() const
{
    // Calculation and saving both start from terms(), so the two read the form in the same way.
    return repaymentInputOf(terms());
}

LoanTerms LoanEntryPage::terms() const
{
    const bool loan = m_kind == LoanPage::Loan;
    LoanTerms t;
    t.page = m_kind;
    t.kouzaCode = chosenCode(LookupLoanKouzamei);
    t.loanTitle = TextEditLoanTitle->text();
    t.himokuCode = chosenCode(LookupComboLoanHimoku);
    t.bikou = TextEditBikou->text();
    // GanriKintou is the fallback: it applies whenever the other button isn't checked.
    t.houhou = RadioGankinKintou->isChecked() ? HensaiHouhou::GankinKintou : HensaiHouhou::GanriKintou;
    t.kariirekin = CalcEditKariirekin->value();
    t.hensaiKikan = SpinEditHensaiKikan->value();
    bool ok = false;
    t.nenriritu = halfWidth(CalcEditNenriritu->text()).toDouble(&ok);
    if (!ok)
        t.nenriritu = 0;
    t.sousiharaigaku = CalcEditSousiharaigaku->value();
    t.tuujougetu = CalcEditTuujougetuSiharaigaku->value();
    t.siharaibi = chosenText(ComboLoanSiharaibi);
    t.hensaiKaisibi = dateOf(DateEditHensaiKaisibi);
    t.hikiotosiKouzaCode = chosenCode(LookupHikiotosiKouza);
    t.kyuujituTaiou = ComboLoanKyuujituTaiou->currentText();
    t.riyoubi = dateOf(DateEditLoanHiduke);
    if (loan) {
        t.bonusHensai = CalcEditBonusHensai->value();
        // Index 6 becomes month 7. The lists start in January, so adding 1 is enough.
        t.natuBonusgetu = ComboNatuBonusgetu->currentIndex() + 1;
        t.huyuBonusgetu = ComboHuyuBonusgetu->currentIndex() + 1;
        t.hensaiTanni = ComboHensaiTanni->currentText();
        t.bonusKasan = CalcEditBonusKasangaku->value();
    } else {
        // The credit page has no bonus fields: month 0 stands for none, and the two bonus amounts
        // keep the defaults of LoanTerms.
        t.natuBonusgetu = t.huyuBonusgetu = 0;
        t.hensaiTanni = QStringLiteral("回");
    }
    return t;
}

void LoanEntryPage::termsChanged()
{
    // Only the button changes; the rows in the table and m_plan stay. Typing the old value back
    // doesn't enable it again: a new plan has to be made.
    BitBtnKakuteiHozon->setEnabled(false);
}

void LoanEntryPage::BitBtnKeisanKaisiClick()
{
    // The terms are read once, before any result is written back into the form. The monthly field
    // is both part of the terms and a result, so reading later would mix old and new values.
    const LoanTerms t = terms();
    const KeisanKaisiResult k = keisanKaisiOf(t);
    // If the amount differs from what is shown, textChanged leads to termsChanged, and a plan made
    // earlier can no longer be saved.
    CalcEditTuujougetuSiharaigaku->setValue(k.M);
    if (CalcEditBonusKasangaku)
        CalcEditBonusKasangaku->setValue(k.Mb);
    // The total belongs to a plan, so it goes back to zero here until BitBtnSiharaiItiranClick
    // fills it from the new plan.
    CalcEditSousiharaigaku->setValue(Money());
    focusIfPossible(BitBtnSiharaiItiran);
}

void LoanEntryPage::BitBtnSiharaiItiranClick()
{
    WaitCursor wait;
    const HensaiHouhou houhou = RadioGankinKintou->isChecked() ? HensaiHouhou::GankinKintou : HensaiHouhou::GanriKintou;
    const RepaymentPlanResult r = makeRepaymentPlan(houhou, repaymentInput());
    if (!r.ok()) {
        // No plan was made from these terms: nothing to save.
        Dialogs::instance().plain(r.error);
        // Returning before anything is written leaves the table, the total and m_plan as they
        // were.
        return;
    }
    // The rows go to the database first, and the refresh then brings them into the table the grid
    // shows. Moving to the first row makes sense only after that.
    writeLoanSiharaiItiran(m_dm.DatabaseMobu, r.plan);
    m_dm.TableLoanSiharaiItiran->refresh();
    m_dm.TableLoanSiharaiItiran->first();
    CalcEditSousiharaigaku->setValue(r.plan.total);
    // Taking a new shared number makes this the one plan that may be saved; a number held by the
    // other page no longer matches.
    m_plan = ++g_planNumber;
    // Enabled before the focus call, because focusIfPossible passes over a disabled button.
    BitBtnKakuteiHozon->setEnabled(true);
    focusIfPossible(BitBtnKakuteiHozon);
}

void LoanEntryPage::BitBtnKakuteiHozonClick()
{
    CursorGridView::commitAllEditors();
    // The plan in the table is another page's, or was emptied since: it is not this form's.
    if (m_plan != g_planNumber) {
        Dialogs::instance().plain(CreditTexts::NoPlan);
        BitBtnKakuteiHozon->setEnabled(false);
        return;
    }
    LoanSaveHooks hooks;
    // Qt keeps override cursors on a stack, so each call with true needs a matching call with
    // false, or the wait cursor stays.
    hooks.busy = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    hooks.saved = [this] {
        BitBtnKakuteiHozon->setEnabled(false);
        // g_planNumber starts at 0 and counts up, so -1 doesn't match it and the same plan can't
        // be saved twice. The form is cleared after that.
        m_plan = -1;
        resetForm();
    };
    // terms() is evaluated before the call begins, so the saved hook can clear the form without
    // touching the data being saved. With any other outcome this handler leaves the input in place
    // for another try.
    if (saveLoanRegistration(m_dm, terms(), hooks) == LoanSaveOutcome::Saved)
        focusIfPossible(LookupLoanKouzamei);
}

void LoanEntryPage::resetForm()
{
    const bool loan = m_kind == LoanPage::Loan;
    TextEditLoanTitle->clear();
    DateEditLoanHiduke->clear();
    DateEditHensaiKaisibi->clear();
    // The choosers go back to no choice, not to their first entry, so that a forgotten field isn't
    // filled by chance.
    LookupComboLoanHimoku->setCurrentIndex(-1);
    ComboLoanSiharaibi->setCurrentIndex(-1);
    LookupHikiotosiKouza->setCurrentIndex(-1);
    CalcEditKariirekin->setValue(Money());
    CalcEditNenriritu->setText(QStringLiteral("0"));
    CalcEditTuujougetuSiharaigaku->setValue(Money());
    CalcEditSousiharaigaku->setValue(Money());
    SpinEditHensaiKikan->setValue(1);
    ComboLoanKyuujituTaiou->setCurrentIndex(2);
    // The two pages keep different things for the next entry: the loan page its account, the
    // credit page its note and repayment method.
    if (loan) {
        TextEditBikou->clear();
        RadioGanriKintou->setChecked(true);
        // setChecked doesn't emit clicked, so the labels are brought back in line with the method
        // by calling the handler directly.
        RadioGanriGankinClick();
        CalcEditBonusHensai->setValue(Money());
        CalcEditBonusKasangaku->setValue(Money());
        ComboNatuBonusgetu->setCurrentIndex(6);
        ComboHuyuBonusgetu->setCurrentIndex(11);
        ComboHensaiTanni->setCurrentIndex(0);
    } else {
        LookupLoanKouzamei->setCurrentIndex(-1);
    }
    // Most setters above already disable the button through termsChanged, but only when a value
    // really changes. This line covers a form that was at its defaults.
    BitBtnKakuteiHozon->setEnabled(false);
}

void LoanEntryPage::RadioGanriGankinClick()
{
    // The same field holds a different quantity for each method: the whole monthly payment, or
    // just the monthly part of the principal. The old amounts are therefore cleared along with the
    // change of label.
    const bool ganri = RadioGanriKintou->isChecked();
    CalcEditTuujougetuSiharaigaku->setValue(Money());
    CalcEditSousiharaigaku->setValue(Money());
    LabelTuujougetuSiharaigaku->setText(ganri ? QStringLiteral("通常月支払額：") : QStringLiteral("通常月元金充当額："));
    // Null on the credit page, which has no bonus field and no bonus label.
    if (CalcEditBonusKasangaku) {
        CalcEditBonusKasangaku->setValue(Money());
        LabelBonusgetuKasangaku->setText(ganri ? QStringLiteral("ボーナス月加算額：") : QStringLiteral("ボーナス月元金充当額："));
    }
}

void LoanEntryPage::LookupLoanKouzameiCreditPropertiesCloseUp()
{
    // The card's payment day and paying bank; its holiday rule is the user's to choose here.
    const QueryResult r = m_dm.DatabaseMobu.select(
        QStringLiteral("SELECT Siharaibi, HikiotosiKouzaCode FROM KouzaList WHERE Kouzamei = :n ORDER BY KouzaCode LIMIT 1"),
        {{QStringLiteral("n"), LookupLoanKouzamei->currentText()}});
    // If no account has this name, the payment day and bank stay as they are. If several share it,
    // the query takes the one with the lowest code.
    if (r.isEmpty())
        return;
    // A stored day that isn't in the list gives -1 and clears the choice, and so does an unknown
    // bank code below. Either change reaches termsChanged, so a plan made before the card was
    // chosen has to be made again.
    ComboLoanSiharaibi->setCurrentIndex(ComboLoanSiharaibi->findText(r.toString(0, QStringLiteral("Siharaibi"))));
    LookupHikiotosiKouza->setCurrentIndex(LookupHikiotosiKouza->findData(r.toInt(0, QStringLiteral("HikiotosiKouzaCode"))));
}
