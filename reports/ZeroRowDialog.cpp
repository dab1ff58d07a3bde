// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZeroRowDialog.h"
#include "widgets/Dialogs.h"
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Lays out a one-question page in code and runs it from ask(), which turns the dialog result and
// the check box into one optional answer.
ZeroRowDialog::ZeroRowDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZeroRowDialog"));
    setWindowTitle(QStringLiteral("確認"));
    CheckBoxHideZero = new QCheckBox(QStringLiteral("金額０の費目の行を表示しない"), this);
    CheckBoxHideZero->setObjectName(QStringLiteral("CheckBoxHideZero"));
    CheckBoxHideZero->setChecked(true);
    auto *note = new QLabel(QStringLiteral("金額が０の費目の行も印刷したいときは、\nチェックを外してください。"), this);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setDefault(true);
    // Escape and the window's close button reject instead, which ask() reports as nullopt.
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 16, 24, 16);
    lay->addWidget(CheckBoxHideZero);
    lay->addWidget(note);
    lay->addSpacing(8);
    lay->addWidget(ButtonOK, 0, Qt::AlignHCenter);
}

std::optional<bool> ZeroRowDialog::ask(QWidget *parent)
{
    // Owned by the top-level window, not the widget passed in; a null parent leaves it without an
    // owner.
    ZeroRowDialog d(parent ? parent->window() : nullptr);
    if (Dialogs::instance().exec(d) != QDialog::Accepted)
        return std::nullopt;
    // An unticked box gives an optional holding false, which still tests as true, so has_value()
    // and the value are separate questions.
    return d.CheckBoxHideZero->isChecked();
}
