// SPDX-License-Identifier: GPL-3.0-or-later
#include "DueEntriesDialog.h"
#include "widgets/CodeLookups.h"
#include "widgets/Dialogs.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Shows due recurring entries as one table row each and turns the rows back into decisions for
// RecurringRules::apply. offer() drives the whole run: it fetches the due items, builds the
// dialog, fills in the account names, runs it and then reads the cells through decisions(). The
// cells hold the working state, both the choice and the edited date and amount, while m_items
// keeps the original values. Row r of the table is item r of m_items, so rows must not be sorted
// or removed.
QString dateText(const QDate &d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

// Tries the patterns in order on the trimmed text and returns the first valid date. Text that fits
// none gives a null QDate, which decisions() reports as an unreadable row.
QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *f : {"yyyy/MM/dd", "yyyy/M/d", "yyyy-MM-dd", "yy/MM/dd"}) {
        QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) {
            if (d.year() < 100)
                d = d.addYears(2000);
            return d;
        }
    }
    return {};
}
} // namespace

// Each row starts as taken, so accepting without a change gives a take decision for every item.
// `items` is moved from before the body runs, so the body has to read m_items.
DueEntriesDialog::DueEntriesDialog(QList<DueItem> items, QWidget *parent) : QDialog(parent), m_items(std::move(items))
{
    setObjectName(QStringLiteral("DueEntriesDialog"));
    setWindowTitle(QStringLiteral("定期的な入出金の確認"));
    auto *lay = new QVBoxLayout(this);
    LabelHint = new QLabel(QStringLiteral("今日までの定期的な入出金です。計上するものは日付と金額を確かめてください。\n"
                                          "スペースキーで「計上」「スキップ」「後で」を切り替えます。"),
                           this);
    lay->addWidget(LabelHint);
    Table = new QTableWidget(int(m_items.size()), ColumnCount, this);
    Table->setObjectName(QStringLiteral("TableDue"));
    Table->setHorizontalHeaderLabels({QStringLiteral("日付"), QStringLiteral("口座"), QStringLiteral("内容"), QStringLiteral("収支"),
                                      QStringLiteral("金額"), QStringLiteral("処理")});
    Table->verticalHeader()->hide();
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing open an editor at once. Space would count as typing too, which is
    // why eventFilter() has to catch it first.
    Table->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    for (int r = 0; r < m_items.size(); ++r) {
        const DueItem &d = m_items.at(r);
        auto cell = [&](int c, const QString &text, bool editable) {
            auto *it = new QTableWidgetItem(text);
            if (!editable)
                it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            if (c == ColAmount)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Table->setItem(r, c, it);
            return it;
        };
        cell(ColDate, dateText(d.occurrence.date), true);
        // Left empty because the item carries just the account's code; offer() writes the name
        // after construction.
        cell(ColKouza, QString(), false);
        cell(ColName, d.entry.name, false);
        cell(ColKind, d.entry.income ? RecurringTexts::Shuunyuu : RecurringTexts::Sishutu, false);
        // An entry without a fixed amount gets an empty cell, with the last amount quoted in the
        // tooltip. That is a hint, not a default: a cell left blank passes on no amount.
        QTableWidgetItem *amount = cell(ColAmount, d.entry.amount ? d.entry.amount->format() : QString(), true);
        if (!d.entry.amount)
            amount->setToolTip(d.lastAmount ? QStringLiteral("毎回入力（前回 %1 円）").arg(d.lastAmount->format()) : RecurringTexts::MaikaiNyuuryoku);
        cell(ColAction, RecurringTexts::Taken, false);
    }
    Table->resizeColumnsToContents();
    Table->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    Table->installEventFilter(this);
    lay->addWidget(Table, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonApply = new QPushButton(QStringLiteral("実行"), this);
    ButtonApply->setObjectName(QStringLiteral("ButtonApply"));
    ButtonApply->setDefault(true);
    ButtonLater = new QPushButton(QStringLiteral("あとで確認する"), this);
    ButtonLater->setObjectName(QStringLiteral("ButtonLater"));
    buttons->addWidget(ButtonApply);
    buttons->addWidget(ButtonLater);
    lay->addLayout(buttons);
    connect(ButtonApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonLater, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 360);
    // Starts on an editable cell, so digits typed right away go into the first amount.
    if (Table->rowCount())
        Table->setCurrentCell(0, ColAmount);
}

// The cell's text is the stored choice, so changing it here is enough for decisions() to see it.
// With no current row the index is -1, no item is found and nothing happens.
void DueEntriesDialog::cycleAction(int row)
{
    QTableWidgetItem *it = Table->item(row, ColAction);
    if (!it)
        return;
    const QString t = it->text();
    it->setText(t == RecurringTexts::Taken ? RecurringTexts::Skipped : t == RecurringTexts::Skipped ? Later : RecurringTexts::Taken);
}

bool DueEntriesDialog::eventFilter(QObject *watched, QEvent *event)
{
    // While a cell is edited its editor has the keys; a Space reaching the table is a choice.
    if (watched == Table && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Returning true keeps the key from the table, which would otherwise handle it itself.
        // Space with a modifier passes through.
        if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier) {
            cycleAction(Table->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reads from the top and stops at the first unreadable row, dropping the answers gathered so far,
// so offer() applies nothing. If rows 2 and 5 are both unreadable, the message names row 2.
std::optional<QList<DueDecision>> DueEntriesDialog::decisions(UserMessages &messages) const
{
    QList<DueDecision> out;
    for (int r = 0; r < m_items.size(); ++r) {
        const QString action = Table->item(r, ColAction)->text();
        if (action == Later)
            continue;
        const DueItem &d = m_items.at(r);
        // The nominal date identifies the occurrence, so it stays as it was even when the user
        // picks another day. Date and amount start unset and are read for taken rows only, so odd
        // text in a skipped row is no error.
        DueDecision x{d.entry.code, d.occurrence.nominal, action == RecurringTexts::Taken, QDate(), std::nullopt};
        if (x.take) {
            const QDate date = parseDate(Table->item(r, ColDate)->text());
            if (!date.isValid()) {
                messages.warning(QStringLiteral("%1 行目の日付を 2026/12/27 のように入力してください。").arg(r + 1));
                return std::nullopt;
            }
            // With 2026/12/27 due and left alone x.date stays null; edited to 2026/12/28 it
            // carries that day.
            if (date != d.occurrence.date)
                x.date = date;
            const QString text = Table->item(r, ColAmount)->text().trimmed();
            if (!text.isEmpty()) {
                Money m;
                if (!Money::parse(text, &m)) {
                    messages.warning(QStringLiteral("%1 行目の金額を数字で入力してください。").arg(r + 1));
                    return std::nullopt;
                }
                x.amount = m;
            }
        }
        out.append(x);
    }
    return out;
}

// Ends with 0 before apply() is reached when nothing is due, the dialog is cancelled, a cell
// cannot be read or every row is left for later.
int DueEntriesDialog::offer(TDtmMobu &dm, const QDate &today, QWidget *parent)
{
    QList<DueItem> due = RecurringRules::due(dm.DatabaseMobu, today);
    if (due.isEmpty())
        return 0;
    DueEntriesDialog dlg(due, parent);
    const QList<LookupItem> kouza = kouzaLookupItems(dm.DatabaseMobu, 1000, 3999);
    // The dialog holds a copy of `due` in the same order, so r fits both. A code missing from the
    // lookup leaves the account cell blank.
    for (int r = 0; r < due.size(); ++r)
        for (const LookupItem &k : kouza)
            if (k.key.toLongLong() == due.at(r).entry.kouza)
                dlg.Table->item(r, ColKouza)->setText(k.text);
    if (Dialogs::instance().exec(dlg) != QDialog::Accepted)
        return 0;
    const std::optional<QList<DueDecision>> d = dlg.decisions(dm.messages());
    if (!d || d->isEmpty())
        return 0;
    return Dialogs::guarded([&] { return RecurringRules::apply(dm, *d); });
}
