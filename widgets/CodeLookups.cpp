// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodeLookups.h"
#include "engine/Database.h"
#include <QComboBox>
#include <QSignalBlocker>

// Reads code and name pairs from the database and fills combo boxes with them. The year chooser
// builds its items in the same form and goes through fillChooser, and showNendoIn searches the box
// first and queries again only when a positive year is missing. The box's signals are blocked
// while it is filled or set, so listeners do not take this for a user's choice.
QList<LookupItem> kouzaLookupItems(Database &db, int from, int to)
{
    const QueryResult r = db.select(QStringLiteral("SELECT KouzaCode, Kouzamei FROM KouzaList WHERE KouzaCode BETWEEN :a AND :b ORDER BY KouzaCode"),
                                    {{QStringLiteral("a"), from}, {QStringLiteral("b"), to}});
    QList<LookupItem> out;
    for (int i = 0; i < r.size(); ++i)
        out.append({r.value(i, QStringLiteral("KouzaCode")), r.toString(i, QStringLiteral("Kouzamei"))});
    return out;
}

QList<LookupItem> himokuLookupItems(Database &db)
{
    const QueryResult r = db.select(QStringLiteral("SELECT HimokuCode, Himokumei FROM HimokuList ORDER BY HimokuCode"));
    QList<LookupItem> out;
    for (int i = 0; i < r.size(); ++i)
        out.append({r.value(i, QStringLiteral("HimokuCode")), r.toString(i, QStringLiteral("Himokumei"))});
    return out;
}

void fillChooser(QComboBox *box, const QList<LookupItem> &items)
{
    const QSignalBlocker block(box);
    // A chooser that already lists these items keeps them: filled anew, it would measure itself
    // again and lay out and repaint the page around it.
    bool same = box->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i)
        same = box->itemText(i) == items[i].text && box->itemData(i) == items[i].key;
    if (!same) {
        box->clear();
        for (const LookupItem &item : items)
            box->addItem(item.text, item.key);
    }
    // This runs for an unchanged list too, so the old choice is dropped either way.
    box->setCurrentIndex(-1);
}

void fillNendoChooser(QComboBox *box, Database &db)
{
    // fillChooser drops the choice, so its key is saved first. A year no longer listed is not
    // found again and leaves nothing chosen.
    const QVariant chosen = box->currentIndex() < 0 ? QVariant() : box->currentData();
    const QueryResult r = db.select(QStringLiteral("SELECT KaikeiNendo FROM NendoList ORDER BY KaikeiNendo"));
    QList<LookupItem> years;
    for (int i = 0; i < r.size(); ++i)
        years.append({r.toInt(i, QStringLiteral("KaikeiNendo")), r.toString(i, QStringLiteral("KaikeiNendo"))});
    fillChooser(box, years);
    // The blocker inside fillChooser ended with that call, so setting the choice needs its own.
    const QSignalBlocker block(box);
    box->setCurrentIndex(chosen.isValid() ? box->findData(chosen) : -1);
}

void showNendoIn(QComboBox *box, Database &db, int nendo)
{
    int i = box->findData(nendo);
    if (i < 0 && nendo > 0) {
        fillNendoChooser(box, db);
        i = box->findData(nendo);
    }
    const QSignalBlocker block(box);
    box->setCurrentIndex(i);
}
