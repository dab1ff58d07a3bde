// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecurringPage.h"
#include "DueEntriesDialog.h"
#include "RecurringRules.h"
#include "credit/Repayment.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CodeLookups.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Shows the rows of TeikiNyuushukkin in an editable grid and lets the user end one or go through
// what is due. The grid and the navigator work on one Cursor owned by the page, and the hooks set
// on that cursor fill in new rows, check a row before it is saved through
// RecurringRules::prepareRow, and clear an entry's records when it is deleted. The list is read by
// enterPage, not by the constructor, and closeList lets it go again until the next enterPage. Both
// buttons settle open edits first, because the due list is computed from the database and not from
// what is on screen.
RecurringPage::RecurringPage(TDtmMobu &dm, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_cursor(std::make_unique<Cursor>(dm.DatabaseMobu, QStringLiteral("TeikiNyuushukkin")))
{
    setObjectName(QStringLiteral("RecurringPage"));
    Database &db = dm.DatabaseMobu;
    Cursor &c = *m_cursor;
    // A new row starts with the first account from 3000 to 3999, or failing that the first from
    // 1000 on. With no account at all the field is left alone and the user has to choose.
    c.onNewRecord = [&db](Cursor &c) {
        const QList<LookupItem> banks = kouzaLookupItems(db, 3000, 3999);
        const QList<LookupItem> any = kouzaLookupItems(db, 1000, 3999);
        if (!banks.isEmpty())
            c.setValue(QStringLiteral("KouzaCode"), banks.first().key);
        else if (!any.isEmpty())
            c.setValue(QStringLiteral("KouzaCode"), any.first().key);
        const QDate today = QDate::currentDate();
        c.setString(QStringLiteral("Shuushi"), RecurringTexts::Sishutu);
        c.setString(QStringLiteral("Kurikaesi"), RecurringTexts::Maitsuki);
        c.setInt(QStringLiteral("Kankaku"), 1);
        // The day of today goes in as it is: a row added on 31 January gets 31, which
        // Recurrence::dayIn turns into 28 or 29 in February and 31 again in March. As the start is
        // today too, the first planned date is today itself.
        c.setInt(QStringLiteral("Hi"), today.day());
        c.setString(QStringLiteral("KyuujituTaiouHouhou"), kTouzitu);
        c.setDate(QStringLiteral("Kaisibi"), today);
    };
    // prepareRow throws to refuse a bad row, and on an edited row it may also move the start and
    // end dates before they are written.
    c.beforePost = [&db](Cursor &c) { RecurringRules::prepareRow(db, c); };
    // The records of a deleted entry go with it (its code is never given again, so one left by a
    // crash in between is never read).
    c.beforeDelete = [&db](Cursor &c) {
        db.exec(QStringLiteral("DELETE FROM TeikiJisseki WHERE TeikiCode = :c"), {{QStringLiteral("c"), c.asInt(QStringLiteral("TeikiCode"))}});
    };
    // The category tells income from expenditure (a transfer keeps what was chosen).
    c.setOnFieldChange(QStringLiteral("HimokuCode"), [&db](Cursor &c) {
        const QueryResult r = db.select(QStringLiteral("SELECT HimokuZokusei FROM HimokuList WHERE HimokuCode = :h"),
                                        {{QStringLiteral("h"), c.asInt(QStringLiteral("HimokuCode"))}});
        // An unknown category gives an empty text, which matches neither branch below, so the
        // choice in the row stays.
        const QString z = r.isEmpty() ? QString() : r.toString(0, QStringLiteral("HimokuZokusei"));
        if (z.startsWith(RecurringTexts::Shuunyuu))
            c.setString(QStringLiteral("Shuushi"), RecurringTexts::Shuunyuu);
        else if (z.startsWith(RecurringTexts::Sishutu))
            c.setString(QStringLiteral("Shuushi"), RecurringTexts::Sishutu);
    });
    // The column holds a number, so the word for the month's end is turned into 0 before it is
    // stored. The grid's text function below turns 0 back into the word, and Recurrence::dayIn
    // reads 0 as the last day.
    c.setOnSetText(QStringLiteral("Hi"), [](Cursor &, QString &text) {
        if (text.trimmed() == RecurringTexts::Getumatu)
            text = QStringLiteral("0");
    });

    Grid = new CursorGrid(this);
    Grid->setObjectName(QStringLiteral("GridTeiki"));
    // The pick lists offer the same constants that RecurringRules compares with, so a changed text
    // has to change in both places. nonNegative still lets 0 through: for the interval of a
    // monthly row checkEntry refuses it, for the day it is a real value.
    Grid->setColumns({
        GridColumn(QStringLiteral("KouzaCode"), QStringLiteral("口座")).lookup([&db] { return kouzaLookupItems(db, 1000, 3999); }).widthPx(110),
        GridColumn(QStringLiteral("HimokuCode"), QStringLiteral("費目")).lookup([&db] { return himokuLookupItems(db); }).widthPx(110),
        GridColumn(QStringLiteral("Utiwake"), QStringLiteral("内訳")).japanese().widthPx(80),
        GridColumn(QStringLiteral("Tenmei"), QStringLiteral("お店など")).japanese().widthPx(110),
        GridColumn(QStringLiteral("Bikou"), QStringLiteral("摘要")).japanese().widthPx(110),
        GridColumn(QStringLiteral("Shuushi"), QStringLiteral("収支")).pick(QStringList{RecurringTexts::Sishutu, RecurringTexts::Shuunyuu}).widthPx(48),
        GridColumn(QStringLiteral("Kingaku"), QStringLiteral("金額"))
            .money()
            .nonNegative()
            .text([](const GridRow &r) {
                // Empty and zero differ here: an empty amount means it is asked for each time,
                // while checkEntry refuses 0.
                return r.isNull(QStringLiteral("Kingaku")) ? RecurringTexts::MaikaiNyuuryoku : r.money(QStringLiteral("Kingaku")).format();
            })
            .widthPx(90),
        GridColumn(QStringLiteral("Kurikaesi"), QStringLiteral("繰り返し")).pick(QStringList{RecurringTexts::Maitsuki, RecurringTexts::Maitosi}).widthPx(64),
        GridColumn(QStringLiteral("Kankaku"), QStringLiteral("何か月ごと")).integer().nonNegative().widthPx(72),
        GridColumn(QStringLiteral("Tuki"), QStringLiteral("月")).integer().nonNegative().widthPx(36),
        GridColumn(QStringLiteral("Hi"), QStringLiteral("日"))
            .integer()
            .nonNegative()
            .text([](const GridRow &r) {
                // An empty day stays blank, so that it isn't mistaken for 0, the month's end.
                return r.isNull(QStringLiteral("Hi")) ? QString() : r.integer(QStringLiteral("Hi")) == 0 ? RecurringTexts::Getumatu : QString::number(r.integer(QStringLiteral("Hi")));
            })
            .widthPx(44),
        GridColumn(QStringLiteral("KyuujituTaiouHouhou"), QStringLiteral("休日の扱い")).pick(QStringList{kTouzitu, kZenEigyoubi, kJiEigyoubi}).widthPx(84),
        GridColumn(QStringLiteral("Kaisibi"), QStringLiteral("開始日")).date().widthPx(80),
        GridColumn(QStringLiteral("Shuuryoubi"), QStringLiteral("終了日")).date().widthPx(80),
    });
    Grid->setEvenRowBackground(QColor(QStringLiteral("#EEF6FF")));
    Grid->bind(&c);

    Navi = TCaptionDBNavi::make(this, QStringLiteral("NaviTeiki"), &c,
                                {TCaptionDBNavi::Insert, TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
    ButtonEnd = new QPushButton(QStringLiteral("今日で終了"), this);
    ButtonEnd->setObjectName(QStringLiteral("ButtonEnd"));
    ButtonDue = new QPushButton(QStringLiteral("今日までの予定を確認…"), this);
    ButtonDue->setObjectName(QStringLiteral("ButtonDue"));
    // endCurrent posts the row and so can throw from prepareRow. An exception must not pass
    // through Qt's signal delivery, so the work runs inside guarded.
    connect(ButtonEnd, &QPushButton::clicked, this, [this] { Dialogs::guarded([this] { endCurrent(); }); });
    connect(ButtonDue, &QPushButton::clicked, this, [this] {
        Dialogs::guarded([this] {
            CursorGridView::commitAllEditors();
            m_cursor->checkBrowseMode();
            // A result of 0 alone doesn't show that nothing is due, as entries may still be
            // waiting after the dialog. The message therefore also needs an empty due list, read
            // afresh.
            if (DueEntriesDialog::offer(m_dm, QDate::currentDate(), this) == 0 && RecurringRules::due(m_dm.DatabaseMobu, QDate::currentDate()).isEmpty())
                Dialogs::instance().information(QStringLiteral("今日までの定期的な入出金はすべて計上またはスキップされています。"));
            // This runs after the offer whatever its result, also when it was 0. The test is
            // needed because calling an empty std::function throws.
            if (onTaken)
                onTaken();
        });
    });

    auto *top = new QHBoxLayout;
    top->addWidget(Navi);
    top->addSpacing(12);
    top->addWidget(ButtonEnd);
    top->addWidget(ButtonDue);
    top->addStretch(1);
    auto *hint = new QLabel(QStringLiteral("金額が空欄の行は「毎回入力」です。日に「月末」と入力すると月の最後の日になります。"
                                           "31日は短い月では月末に、2月29日は平年では28日になります。"),
                            this);
    hint->setWordWrap(true);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(top);
    lay->addWidget(hint);
    lay->addWidget(Grid, 1);
}

// The grid and the navigator are child widgets, deleted by the QWidget base after the members of
// this class are gone. They are unbound here while m_cursor still exists, or they would be left
// pointing at a destroyed cursor.
RecurringPage::~RecurringPage()
{
    Grid->bind(nullptr);
    Navi->bind(nullptr);
}

void RecurringPage::enterPage()
{
    Dialogs::guarded([this] {
        if (m_cursor->isOpen())
            m_cursor->refresh();
        else
            m_cursor->open();
    });
}

// An edit in progress is dropped, not saved, so callers that want to keep it must post it first.
// Calling this on a closed list does nothing.
void RecurringPage::closeList()
{
    if (m_cursor->isOpen()) {
        if (m_cursor->isEditing())
            m_cursor->cancel();
        m_cursor->close();
    }
}

// The editors are committed before the row is settled, so that text still in a cell belongs to the
// row. The end date is inclusive: an occurrence planned for today is still offered after an entry
// is ended today.
void RecurringPage::endCurrent()
{
    CursorGridView::commitAllEditors();
    Cursor &c = *m_cursor;
    c.checkBrowseMode();
    if (c.isEmpty())
        return;
    const QDate today = QDate::currentDate();
    c.setDate(QStringLiteral("Shuuryoubi"), std::max(today, c.asDate(QStringLiteral("Kaisibi")).addDays(-1)));
    c.post();
}
