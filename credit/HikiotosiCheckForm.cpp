// SPDX-License-Identifier: GPL-3.0-or-later
#include "credit/HikiotosiCheckForm.h"

#include "data/DtmMobu.h"
#include "widgets/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shows the ticked schedule row and turns the user's answer into a booking, an undo or a cancelled
// edit. The constructor builds the controls and fills them from the kind's check list cursor,
// which must already stand on that row with its new tick. OK hands the row to postHikiotosi and
// notes success in m_posted; accept and reject both end in done(), which cancels a remaining edit
// unless that flag is set.
QString nameOf(Database &db, const QString &sql, const QVariant &code)
{
    // A null code has no master row to find, so the field stays blank without a query.
    if (code.isNull())
        return {};
    // Each statement passed in must bind :c and call its result column Name. A code that matches
    // no row gives an empty text, not an error.
    const QueryResult r = db.select(sql, {{QStringLiteral("c"), code}});
    return r.isEmpty() ? QString() : r.toString(0, QStringLiteral("Name"));
}
QString dateText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }
} // namespace

TFormHikiotosiCheck::TFormHikiotosiCheck(TDtmMobu &dm, HikiotosiKind kind, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_kind(kind)
{
    setObjectName(QStringLiteral("TFormHikiotosiCheck"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setMinimumWidth(180);
        return e;
    };
    EditHikiotosibi = edit("EditHikiotosibi");
    EditHizuke = edit("EditHizuke");
    EditKouzamei = edit("EditKouzamei");
    EditHimokumei = edit("EditHimokumei");
    EditHikiotosigaku = edit("EditHikiotosigaku");
    EditHikiotosigaku->setAlignment(Qt::AlignRight);
    EditHikiotosisakiKouzamei = edit("EditHikiotosisakiKouzamei");
    LabelState = new QLabel(QStringLiteral("引落し？"), this);
    LabelState->setObjectName(QStringLiteral("LabelState"));
    LabelState->setAlignment(Qt::AlignCenter);
    // A child label does not paint its own background by default; without this the colour set in
    // FormShow would not appear.
    LabelState->setAutoFillBackground(true);
    LabelState->setMinimumWidth(90);
    LabelState->setFrameShape(QFrame::Box);
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    // Enter presses OK, while Esc goes through reject() and so leaves the tick unbooked.
    BitBtnOK->setDefault(true);
    BitBtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));

    auto *fields = new QGridLayout;
    // The caption "口座名：" stands twice on purpose: the first is the card or loan account
    // (KouzaCode), the last the bank account the money is drawn from (HikiotosisakiCode).
    const std::pair<const char *, QLineEdit *> rows[] = {{"引落し日：", EditHikiotosibi}, {"利用日：", EditHizuke},
                                                        {"口座名：", EditKouzamei},        {"費目名：", EditHimokumei},
                                                        {"引落し額：", EditHikiotosigaku}, {"口座名：", EditHikiotosisakiKouzamei}};
    int row = 0;
    for (const auto &[caption, e] : rows) {
        fields->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0, Qt::AlignRight);
        fields->addWidget(e, row++, 1);
    }
    auto *sentence = new QHBoxLayout;
    sentence->addWidget(new QLabel(QStringLiteral("このデータを"), this));
    sentence->addWidget(LabelState);
    sentence->addWidget(new QLabel(QStringLiteral("にして"), this));
    sentence->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(fields);
    lay->addSpacing(8);
    lay->addLayout(sentence);
    lay->addWidget(new QLabel(QStringLiteral("よろしいですか？"), this));
    lay->addSpacing(8);
    lay->addLayout(buttons);

    connect(BitBtnOK, &QPushButton::clicked, this, [this] { BitBtnOKClick(); });
    connect(BitBtnCancel, &QPushButton::clicked, this, [this] { BitBtnCancelClick(); });
    // Runs only when all controls exist, and before the size is fixed, so that the size hint
    // reckons with the final text of LabelState.
    FormShow();
    setFixedSize(sizeHint());
}

void TFormHikiotosiCheck::FormShow()
{
    setWindowTitle(m_kind == HikiotosiKind::Credit ? QStringLiteral("クレジットの引落し確認") : QStringLiteral("ローンの引落し確認"));
    Cursor &c = HikiotosiCheckRules::install(m_dm).cursor(m_kind);
    // With no row to show, only the title is set; the fields stay blank and LabelState keeps
    // "引落し？".
    if (c.isEmpty())
        return;
    Database &db = m_dm.DatabaseMobu;
    const QString kouza = QStringLiteral("SELECT Kouzamei AS Name FROM KouzaList WHERE KouzaCode = :c");
    EditHikiotosibi->setText(dateText(c.asDate(QStringLiteral("Hikiotosibi"))));
    EditHizuke->setText(dateText(c.asDate(QStringLiteral("Hizuke"))));
    EditKouzamei->setText(nameOf(db, kouza, c.value(QStringLiteral("KouzaCode"))));
    EditHimokumei->setText(nameOf(db, QStringLiteral("SELECT Himokumei AS Name FROM HimokuList WHERE HimokuCode = :c"),
                                  c.value(QStringLiteral("HimokuCode"))));
    EditHikiotosigaku->setText(c.asMoney(QStringLiteral("Hikiotosigaku")).format());
    EditHikiotosisakiKouzamei->setText(nameOf(db, kouza, c.value(QStringLiteral("HikiotosisakiCode"))));
    // The state the row is about to take: the tick it now shows.
    const bool toWithdrawn = c.asBool(QStringLiteral("IsHikiotosizumi"));
    // The cursor is in edit, so this is the new value and not the stored one: a row just ticked
    // reads true and shows "引落し済み" on yellow, a row just unticked shows "未引落し" on pink.
    LabelState->setText(toWithdrawn ? QStringLiteral("引落し済み") : QStringLiteral("未引落し"));
    QPalette pal = LabelState->palette();
    pal.setColor(QPalette::Window, toWithdrawn ? QColor(0xFF, 0xFF, 0x97) : QColor(0xFF, 0x80, 0xFF));
    LabelState->setPalette(pal);
}

void TFormHikiotosiCheck::BitBtnOKClick()
{
    bool ok = false;
    // ok is set only after postHikiotosi has returned. An error it throws skips that line, so the
    // dialog closes as rejected. The outcome itself is not looked at: Unchanged counts as success
    // just like Booked and Undone.
    Dialogs::guarded([this, &ok] {
        postHikiotosi(m_dm, m_kind);
        ok = true;
    });
    // Must be set before accept(), which calls done() at once; done() reads the flag to decide
    // whether to cancel the edit.
    m_posted = ok;
    ok ? accept() : reject();
}

// Touches no data itself: reject() leads to done(), which puts the tick back.
void TFormHikiotosiCheck::BitBtnCancelClick() { reject(); }

void TFormHikiotosiCheck::done(int r)
{
    // However the dialog closes without a booking, the tick goes back.
    if (!m_posted) {
        Cursor &c = HikiotosiCheckRules::install(m_dm).cursor(m_kind);
        // A failed posting can have ended the edit already, so cancel is called only while the row
        // is still in edit.
        if (c.isEditing())
            c.cancel();
    }
    QDialog::done(r);
}
