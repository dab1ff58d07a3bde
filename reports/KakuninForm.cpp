// SPDX-License-Identifier: GPL-3.0-or-later
#include "KakuninForm.h"
#include "widgets/Dialogs.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The last confirmed answer, shared by all instances: the constructor preselects a radio button
// from it, OK overwrites it and askKaipage() turns it into text. It starts as printing together.
bool g_matomete = true;
}

TFormKakunin::TFormKakunin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormKakunin"));
    setWindowTitle(QStringLiteral("確認"));
    RadioTukigotoInsatu = new QRadioButton(QStringLiteral("月ごとに印刷する"), this);
    RadioTukigotoInsatu->setObjectName(QStringLiteral("RadioTukigotoInsatu"));
    RadioMatometeInsatu = new QRadioButton(QStringLiteral("まとめて印刷する"), this);
    RadioMatometeInsatu->setObjectName(QStringLiteral("RadioMatometeInsatu"));
    (g_matomete ? RadioMatometeInsatu : RadioTukigotoInsatu)->setChecked(true);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormKakunin::ButtonOKClick);
    ButtonCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // With auto-default on, Enter would cancel while this button has the focus; without it, Enter
    // goes to OK.
    ButtonCancel->setAutoDefault(false);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 16, 24, 16);
    lay->addWidget(RadioTukigotoInsatu);
    lay->addWidget(RadioMatometeInsatu);
    lay->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addStretch();
    lay->addLayout(buttons);
    // The layout's own size, but at least 240 wide: a hint of 200 x 120 becomes 240 x 120.
    setFixedSize(sizeHint().expandedTo(QSize(240, 0)));
}

void TFormKakunin::ButtonOKClick()
{
    // Recorded before accept(), because askKaipage() reads it as soon as the dialog returns. A
    // cancelled dialog leaves the earlier choice as it was.
    g_matomete = RadioMatometeInsatu->isChecked();
    accept();
}

bool TFormKakunin::matometeInsatu() { return g_matomete; }

void TFormKakunin::setMatometeInsatu(bool on) { g_matomete = on; }

QString TFormKakunin::askKaipage(QWidget *parent, const QString &firstCaption)
{
    TFormKakunin form(parent ? parent->window() : nullptr);
    if (!firstCaption.isEmpty())
        form.RadioTukigotoInsatu->setText(firstCaption);
    if (Dialogs::instance().exec(form) != QDialog::Accepted)
        return {};
    // The text says whether groups get pages of their own, so it is the reverse of g_matomete.
    return g_matomete ? QStringLiteral("False") : QStringLiteral("True");
}
