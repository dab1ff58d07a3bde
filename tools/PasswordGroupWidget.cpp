// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasswordGroupWidget.h"
#include <QFocusEvent>
#include "widgets/Progress.h"
#include "engine/ErrorText.h"
#include "PasswordRules.h"
#include "data/DtmMobu.h"
#include "widgets/Dialogs.h"
#include "widgets/ReturnEdit.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
// Builds the password box and carries out setting, changing and removing the database password.
// Key and input-method events of the three edits pass through eventFilter, which refuses
// characters that are not allowed and checks the length when a new-password edit is left. Each
// text change in the two new-password edits decides anew whether the set button is enabled. Both
// buttons end in SetDeletePassword, where an empty text means removal. The hooks saveDataSets,
// closeDataSets and openDataSets may be unset and are tested before use; saving comes before the
// question, closing before the change and reopening after it.
QString indented(const QStringList &lines)
{
    QStringList out;
    for (const QString &l : lines)
        out << QStringLiteral("　") + l;
    return out.join(QLatin1Char('\n'));
}

// Makes a read-only text that looks like a label. With wrapping and scroll bars off, its size must
// be worked out from the lines themselves.
QPlainTextEdit *memo(const QString &name, const QStringList &lines, QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    m->setPlainText(indented(lines));
    // Keeps the text out of the tab order, so focus moves between the edits and buttons.
    m->setFocusPolicy(Qt::NoFocus);
    m->setFrameShape(QFrame::NoFrame);
    m->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // Every line whole, as written: no wrapping, no scrolling.
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured with the same leading full-width space that indented() adds; without it the longest
    // line would come out too narrow.
    int width = 0;
    for (const QString &l : lines)
        width = qMax(width, m->fontMetrics().horizontalAdvance(QStringLiteral("　") + l));
    m->setMinimumWidth(width + 24);
    // One line spacing for each line plus 16 pixels of margin: seven lines at a spacing of 18 give
    // 7 * 18 + 16 = 142.
    m->setFixedHeight(m->fontMetrics().lineSpacing() * int(lines.size()) + 16);
    return m;
}
}

TPasswordGroupWidget::TPasswordGroupWidget(TDtmMobu &dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("PasswordGroup"));
    MemoPWDText = memo(QStringLiteral("MemoPWDText"),
                       {QStringLiteral("パスワードの設定、変更、解除を行なうには、"), QStringLiteral("モブリーの起動直後に行なってください。")}, this);
    // Replaces the transparent style sheet set by memo(); a widget holds one sheet, and a second
    // call does not add to the first.
    MemoPWDText->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #FFF8E1; color: #8A4B00; }"));
    MemoPWDText->hide();

    GroupBoxPassword = new QGroupBox(QStringLiteral("パスワード"), this);
    GroupBoxPassword->setObjectName(QStringLiteral("GroupBoxPassword"));
    LabelPasswordOnOffInfo = new QLabel(PasswordTexts::StateOff, GroupBoxPassword);
    LabelPasswordOnOffInfo->setObjectName(QStringLiteral("LabelPasswordOnOffInfo"));
    // Gives the three edits the same masking, limits and event filter, so a rule changed here
    // holds for all of them.
    auto edit = [this](const QString &name, const QString &hint) {
        auto *e = new TReturnEdit(GroupBoxPassword);
        e->setObjectName(name);
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // "*"
        // The validator below spells out its own limit of 15, so a change of MaxLength has to be
        // made there too.
        e->setMaxLength(PasswordRules::MaxLength);
        e->setPlaceholderText(hint);
        e->setToolTip(hint);
        // Pasted text obeys the same rule as typed keys.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,15}")), e));
        applyImeMode(e, ImeMode::Closed);
        // Sends the edit's events through eventFilter of this widget, where characters and length
        // are checked.
        e->installEventFilter(this);
        e->setMinimumWidth(180);
        return e;
    };
    EditPassword1 = edit(QStringLiteral("EditPassword1"), QStringLiteral("新パスワード"));
    EditPassword2 = edit(QStringLiteral("EditPassword2"), QStringLiteral("新パスワード"));
    EditCurrentPassword = edit(QStringLiteral("EditCurrentPassword"), QStringLiteral("現在のパスワード"));
    BtnPasswordAdd = new QPushButton(QStringLiteral("設定／変更(&P)"), GroupBoxPassword);
    BtnPasswordAdd->setObjectName(QStringLiteral("BtnPasswordAdd"));
    // Both edits start empty, so there is nothing to set until CheckPassword12OnChange finds two
    // equal texts.
    BtnPasswordAdd->setEnabled(false);
    BtnPasswordDelete = new QPushButton(QStringLiteral("削除(&D)"), GroupBoxPassword);
    BtnPasswordDelete->setObjectName(QStringLiteral("BtnPasswordDelete"));
    LabelCurrentPassword = new QLabel(QStringLiteral("現在のパスワード："), GroupBoxPassword);
    LabelCurrentPassword->setObjectName(QStringLiteral("LabelCurrentPassword"));
    LabelCurrentPassword->setBuddy(EditCurrentPassword);
    auto *labelRule = new QLabel(QStringLiteral("半角英数字4文字以上、15文字以内"), GroupBoxPassword);
    auto *labelRepeat = new QLabel(QStringLiteral("確認のため再入力"), GroupBoxPassword);
    labelRepeat->setBuddy(EditPassword2);
    auto *explanation = memo(QStringLiteral("MemoPasswordExplanation"),
                             {QStringLiteral("[設定／変更]ボタンのクリックでパスワードが設定あるいは変更されます。"),
                              QStringLiteral("[削除]ボタンでパスワードが削除されます。"),
                              QStringLiteral("パスワードを設定した場合、パスワードを忘れないようにしてください。"),
                              QStringLiteral("パスワードを忘れると、二度とデータを開くことができなくなります。"),
                              QStringLiteral("生年月日、キャッシュカードやクレジットカード等の番号は、安全のために"),
                              QStringLiteral("使わないでください。"),
                              QStringLiteral("また、パスワードを保管するときは、人目につかないところに保管してください。")},
                             GroupBoxPassword);

    auto *grid = new QGridLayout(GroupBoxPassword);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(LabelPasswordOnOffInfo, 0, 0, 1, 3);
    grid->addWidget(labelRule, 1, 0, 1, 3);
    grid->addWidget(EditPassword1, 2, 1);
    grid->addWidget(labelRepeat, 3, 0, Qt::AlignRight);
    grid->addWidget(EditPassword2, 3, 1);
    grid->addWidget(BtnPasswordAdd, 3, 2);
    grid->addWidget(LabelCurrentPassword, 4, 0, Qt::AlignRight);
    grid->addWidget(EditCurrentPassword, 4, 1);
    grid->addWidget(BtnPasswordDelete, 4, 2);
    grid->addWidget(explanation, 5, 0, 1, 3);
    grid->setColumnStretch(3, 1);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(MemoPWDText);
    lay->addWidget(GroupBoxPassword);
    lay->addStretch(1);

    // Both edits use one slot, so the button follows whichever of them was changed last.
    connect(EditPassword1, &QLineEdit::textChanged, this, &TPasswordGroupWidget::CheckPassword12OnChange);
    connect(EditPassword2, &QLineEdit::textChanged, this, &TPasswordGroupWidget::CheckPassword12OnChange);
    connect(BtnPasswordAdd, &QPushButton::clicked, this, &TPasswordGroupWidget::BtnPasswordAddClick);
    connect(BtnPasswordDelete, &QPushButton::clicked, this, &TPasswordGroupWidget::BtnPasswordDeleteClick);
    // Stays false when the database is closed or the query fails with an EngineError, and the
    // group then shows the state without a password. isOpen() is tested first, so isSet runs only
    // on an open database.
    bool set = false;
    try {
        set = m_dm.DatabaseMobu.isOpen() && PasswordRules::isSet(m_dm.DatabaseMobu);
    } catch (const EngineError &) {
    }
    showState(set);
}

bool TPasswordGroupWidget::eventFilter(QObject *watched, QEvent *event)
{
    const bool edit = watched == EditPassword1 || watched == EditPassword2 || watched == EditCurrentPassword;
    // True swallows the event, so a refused character never reaches the edit.
    if (edit && (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod))
        return CheckAlphaNumOnlyOnKeyPress(event);
    // Left for another control, not for a box in front (the character warning): one message at a time.
    if ((watched == EditPassword1 || watched == EditPassword2) && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            CheckPasswordMojisuuOnExit(static_cast<QLineEdit *>(watched));
    }
    // The focus event is passed on even after the length message, so a short text does not hold
    // the user in the edit.
    return QWidget::eventFilter(watched, event);
}

// Returns true when the event is to be dropped. Only text that would be entered is judged;
// everything else goes on to the edit.
bool TPasswordGroupWidget::CheckAlphaNumOnlyOnKeyPress(QEvent *event)
{
    QString text;
    if (event->type() == QEvent::InputMethod) {
        // Only committed text counts. While a composition is still open this is empty, and the
        // event passes.
        text = static_cast<QInputMethodEvent *>(event)->commitString();
    } else {
        auto *k = static_cast<QKeyEvent *>(event);
        // These keys can carry a control character as their text, so they are let through before
        // the text is looked at.
        if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape)
            return false;
        // Ctrl+V passes here as well; the validator on the edit then judges the pasted text.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false; // shortcuts, not characters
        text = k->text();
        // Keys without a character (Tab, arrows) move and edit as usual.
        if (text.isEmpty() || (text.size() == 1 && text.at(0).category() == QChar::Other_Control))
            return false;
    }
    if (text.isEmpty() || PasswordRules::isAllowedText(text))
        return false;
    // The validator alone would drop the character silently; the warning tells the user why
    // nothing appeared.
    Dialogs::instance().warning(PasswordTexts::OnlyAlphaNum);
    return true;
}

void TPasswordGroupWidget::CheckPasswordMojisuuOnExit(QLineEdit *edit)
{
    // An edit left empty has not been typed into yet.
    const int n = int(edit->text().size());
    // If MinLength is the four characters named on the label, one to three characters bring the
    // message, while none or four do not.
    if (n == 0 || n >= PasswordRules::MinLength)
        return;
    // Stays off until the next text change, when CheckPassword12OnChange decides again.
    BtnPasswordAdd->setEnabled(false);
    Dialogs::instance().plain(PasswordTexts::TooShort);
}

void TPasswordGroupWidget::CheckPassword12OnChange()
{
    // Equal texts only; two empty or short ones would set no usable password.
    const QString a = EditPassword1->text();
    // As the texts must be equal, testing one length covers both: "abcd" twice passes a minimum of
    // four, "abcd" with "abc" fails on equality, and "abc" twice on length.
    BtnPasswordAdd->setEnabled(a == EditPassword2->text() && a.size() >= PasswordRules::MinLength);
}

// Puts the label and the removal controls in step with whether a password is set. The edits for a
// new password are left alone, since they serve both setting and changing.
void TPasswordGroupWidget::showState(bool set)
{
    LabelPasswordOnOffInfo->setText(set ? PasswordTexts::StateOn : PasswordTexts::StateOff);
    QPalette pal = LabelPasswordOnOffInfo->palette();
    pal.setColor(QPalette::WindowText, set ? QColor(Qt::blue) : QColor(Qt::black));
    LabelPasswordOnOffInfo->setPalette(pal);
    LabelCurrentPassword->setEnabled(set);
    EditCurrentPassword->setEnabled(set);
    BtnPasswordDelete->setEnabled(set);
}

void TPasswordGroupWidget::BtnPasswordAddClick()
{
    // A false result means the open data could not be saved, and the command stops before anything
    // is asked or closed.
    if (saveDataSets && !saveDataSets())
        return;
    if (!Dialogs::instance().confirm(PasswordTexts::AskSet))
        return;
    // Reading the first edit is enough: the button is enabled only while both texts are equal.
    SetDeletePassword(EditPassword1->text());
}

void TPasswordGroupWidget::BtnPasswordDeleteClick()
{
    bool matches = false;
    try {
        // An empty edit counts as no match without trying the database. Otherwise the typed text
        // is tested by opening a table with it.
        matches = !EditCurrentPassword->text().isEmpty()
            && m_dm.DatabaseMobu.opensWith(QStringLiteral("NyuuryokuData"), EditCurrentPassword->text());
    } catch (...) {
        // The test itself failed, which says nothing about the password, so the error is reported
        // instead of asking for the current password again.
        reportException(std::current_exception());
        return;
    }
    if (!matches) {
        Dialogs::instance().information(PasswordTexts::EnterCurrent);
        EditCurrentPassword->setFocus();
        return;
    }
    // A row still being typed would be dropped when the data sets close.
    if (saveDataSets && !saveDataSets())
        return;
    if (!Dialogs::instance().confirm(PasswordTexts::AskDelete))
        return;
    // The empty text is what tells SetDeletePassword to remove the password.
    SetDeletePassword(QString());
}

void TPasswordGroupWidget::SetDeletePassword(const QString &NewPassword)
{
    // Closed before the tables are changed. From here on, the handled error and the success path
    // must each reopen them.
    if (closeDataSets)
        closeDataSets();
    try {
        // Lives until the try block is left, so the normal cursor is back before a result or error
        // message appears.
        WaitCursor wait;
        // Has to be read before the change. It only chooses between the captions for changing and
        // setting.
        const bool wasSet = PasswordRules::isSet(m_dm.DatabaseMobu);
        auto progress = Dialogs::instance().progress(NewPassword.isEmpty() ? PasswordTexts::Removing
                                                     : wasSet              ? PasswordTexts::Changing
                                                                           : PasswordTexts::Setting,
                                                     0, window());
        progress->setObjectName(QStringLiteral("PasswordProgress"));
        PasswordRules::change(m_dm.DatabaseMobu, NewPassword, [&progress](int done, int total) { progress->setFraction(done, total); });
    } catch (const EngineError &e) {
        // Every table is still under its old password.
        Dialogs::instance().error(PasswordTexts::Failed + QStringLiteral("\r\n") + ErrorText::shown(e));
        // The early return below skips the reopening at the end, so it is done here too. The edits
        // keep their text for another try.
        if (openDataSets)
            openDataSets();
        reportException(std::current_exception());
        return;
    }
    if (!NewPassword.isEmpty()) {
        Dialogs::instance().information(PasswordTexts::Set);
        // Each clear() also runs CheckPassword12OnChange, which leaves the button disabled: first
        // the texts differ, then both are empty.
        EditPassword1->clear();
        EditPassword2->clear();
        showState(true);
        BtnPasswordAdd->setEnabled(false);
    } else {
        Dialogs::instance().information(PasswordTexts::Deleted);
        EditCurrentPassword->clear();
        // Also disables the current-password edit and the delete button, as there is no longer a
        // password to remove.
        showState(false);
    }
    if (openDataSets)
        openDataSets();
}
