/*
 * Builds two groups of controls into a row the caller owns: a card choice of two exclusive radios
 * with a combo box left empty for the caller to fill, and a navigator already bound to the
 * caller's cursor.
 */
#include "credit/CardChoiceWidget.h"

#include "widgets/CaptionDBNavi.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>

CardChoice addCardChoice(QWidget *parent, QBoxLayout *row, const QString &shiteiName, const QString &nashiName,
                         const QString &boxName, bool shitei)
{
    CardChoice c;
    c.shitei = new QRadioButton(QStringLiteral("口座名を指定する"), parent);
    c.shitei->setObjectName(shiteiName);
    c.nashi = new QRadioButton(QStringLiteral("指定しない"), parent);
    c.nashi->setObjectName(nashiName);
    (shitei ? c.shitei : c.nashi)->setChecked(true);
    // The group makes just these two radios exclude each other. Without it, Qt would treat every
    // auto-exclusive radio under the same parent as one set, and a second choice on the page would
    // uncheck this one.
    auto *group = new QButtonGroup(parent);
    group->addButton(c.shitei);
    group->addButton(c.nashi);
    c.box = new QComboBox(parent);
    c.box->setObjectName(boxName);
    c.box->setMinimumContentsLength(12);
    row->addSpacing(16);
    row->addWidget(c.shitei);
    row->addWidget(c.nashi);
    row->addWidget(c.box);
    return c;
}

TCaptionDBNavi *addListNavi(QWidget *parent, QBoxLayout *row, const QString &name, Cursor *cursor)
{
    auto *navi = new TCaptionDBNavi(parent);
    navi->setObjectName(name);
    navi->setVisibleButtons({TCaptionDBNavi::First, TCaptionDBNavi::Prior, TCaptionDBNavi::Next, TCaptionDBNavi::Last,
                             TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
    navi->setRowCaptions();
    navi->bind(cursor);
    row->addSpacing(16);
    row->addWidget(navi);
    return navi;
}
