#include "KakuninForm.h"
#include "widgets/Dialogs.h"
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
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
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 16, 24, 16);
    lay->addWidget(RadioTukigotoInsatu);
    lay->addWidget(RadioMatometeInsatu);
    lay->addSpacing(8);
    lay->addWidget(ButtonOK, 0, Qt::AlignHCenter);
    setFixedSize(sizeHint().expandedTo(QSize(240, 0)));
}

void TFormKakunin::ButtonOKClick()
{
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
    Dialogs::instance().exec(form);
    return g_matomete ? QStringLiteral("False") : QStringLiteral("True");
}
