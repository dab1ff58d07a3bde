// SPDX-License-Identifier: GPL-3.0-or-later
#include "CursorGrid.h"
#include "DateEdit.h"
#include "Dialogs.h"
#include "TextLimit.h"
#include <QAbstractItemView>
#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QHBoxLayout>
#include <QHash>
#include <QVBoxLayout>

namespace {
// Shows the rows of a Cursor in an editable table and keeps the table's current row and the
// cursor's row together. The view handles keys and clicks, the delegate makes editors and writes
// typed values through CursorModel, and CursorGrid adds the footer and the fixed side columns.
// Moves run both ways, so m_syncing marks those the view makes itself, and m_syncPending holds a
// cursor move back until the open editor closes. This list holds each living view, so that the
// static commit functions can reach every grid of a cursor.
QList<CursorGridView *> &allViews()
{
    static QList<CursorGridView *> views;
    return views;
}

// Name of the dynamic property in which an editor carries the text it started with; setModelData
// compares against it to tell whether anything was typed.
const char *kOriginal = "mobulyOriginalText";

// The text by which a change is recognised. A list that cannot be typed into gives the key of the
// chosen item if there is one, so two items with the same name and different keys still count as
// different.
QString editorText(QWidget *editor)
{
    if (auto *c = qobject_cast<QComboBox *>(editor))
        return c->isEditable() ? c->currentText() : c->currentData().isValid() ? c->currentData().toString() : c->currentText();
    if (auto *l = qobject_cast<QLineEdit *>(editor))
        return l->text();
    return {};
}
} // namespace

// ---------------------------------------------------------------- header

BandedHeaderView::BandedHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

QSize BandedHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    const int line = fontMetrics().height() + 8;
    // Bands need a second line: with a font 16 high, a line is 24 and a header with bands 48.
    s.setHeight(m_bands.isEmpty() ? line : 2 * line);
    return s;
}

// Returns -1 for a column outside the model, and also for a band number that m_bands does not
// contain, so the result can index m_bands whenever it is not negative.
int BandedHeaderView::bandOf(int logicalIndex) const
{
    auto *m = qobject_cast<CursorModel *>(model());
    if (!m || logicalIndex < 0 || logicalIndex >= m->columnCount())
        return -1;
    const int b = m->column(logicalIndex).band;
    return b >= 0 && b < m_bands.size() ? b : -1;
}

void BandedHeaderView::paintCell(QPainter *p, const QRect &r, const QString &text, const QColor &bg) const
{
    p->fillRect(r, bg.isValid() ? bg : palette().color(QPalette::Button));
    p->setPen(palette().color(QPalette::Mid));
    // Only the right and bottom edges are drawn; the neighbouring cells supply the other two, and
    // no line comes out double.
    p->drawLine(r.topRight(), r.bottomRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->setPen(palette().color(QPalette::ButtonText));
    p->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
}

void BandedHeaderView::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    if (!rect.isValid())
        return;
    const QString caption = model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString();
    painter->save();
    if (m_bands.isEmpty()) {
        paintCell(painter, rect, caption, m_background);
        painter->restore();
        return;
    }
    // The lower line takes the odd pixel: a height of 49 splits into 24 and 25.
    const int half = rect.height() / 2;
    const QRect top(rect.left(), rect.top(), rect.width(), half);
    const QRect bottom(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    const int band = bandOf(logical);
    if (band < 0) {
        // A column outside every band spans both lines.
        paintCell(painter, rect, caption, m_background);
    } else {
        // The band cell spans all visible sections of its band; each section paints its own slice.
        int left = rect.left(), right = rect.right();
        // The walk follows the visual order, since sections can be moved. Hidden sections are
        // stepped over and do not split a band, while a visible section of another band ends it.
        for (int v = visualIndex(logical) - 1; v >= 0; --v) {
            const int li = logicalIndex(v);
            if (isSectionHidden(li))
                continue;
            if (bandOf(li) != band)
                break;
            left = sectionViewportPosition(li);
        }
        for (int v = visualIndex(logical) + 1; v < count(); ++v) {
            const int li = logicalIndex(v);
            if (isSectionHidden(li))
                continue;
            if (bandOf(li) != band)
                break;
            // The right edge is the last pixel inside the section: one at 100 that is 50 wide ends
            // at 149.
            right = sectionViewportPosition(li) + sectionSize(li) - 1;
        }
        // Each section draws the whole band cell but lets only its own part through. Three
        // sections of 50 draw the same 150 pixel cell three times, 50 pixels of it each time, so
        // the centred caption comes out whole.
        painter->setClipRect(top);
        paintCell(painter, QRect(QPoint(left, top.top()), QPoint(right, top.bottom())), m_bands[band].caption,
                  m_bandBackground.isValid() ? m_bandBackground : m_background);
        // The clip covers the upper line only and has to go before the lower cell is drawn.
        painter->setClipping(false);
        paintCell(painter, bottom, caption, m_background);
    }
    painter->restore();
}

// ---------------------------------------------------------------- delegate

CursorGridDelegate::CursorGridDelegate(CursorGridView *view) : QStyledItemDelegate(view), m_view(view) {}

QWidget *CursorGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    CursorModel *m = m_view->cursorModel();
    const int c = index.column();
    const GridColumn &col = m->column(c);
    QWidget *editor = nullptr;
    switch (m->editorKind(c)) {
    case EditorKind::CheckBox:
        return nullptr;
    case EditorKind::PickList:
    case EditorKind::ComboText: {
        auto *combo = new QComboBox(parent);
        combo->setEditable(m->editorKind(c) == EditorKind::ComboText);
        QStringList items = col.pickList;
        // A list function replaces the fixed list and is asked at each opening, because it works
        // from the cursor's current row. Without a current row the fixed list stays.
        if (col.pickListFn && m->cursor() && m->cursor()->recNo() >= 0)
            items = col.pickListFn(GridRow(*m->cursor(), m->cursor()->recNo()));
        if (m->editorKind(c) == EditorKind::PickList)
            combo->addItem(QString()); // a list cell may be emptied again
        combo->addItems(items);
        combo->setMaxVisibleItems(20);
        if (combo->isEditable()) {
            // Typed text is a value for this cell only and must not become an item of the list.
            combo->setInsertPolicy(QComboBox::NoInsert);
            if (m->cursor() && m->cursor()->hasField(col.field))
                limitTextLength(combo->lineEdit(), m->cursor()->def().field(col.field));
        }
        editor = combo;
        break;
    }
    case EditorKind::Lookup: {
        auto *combo = new QComboBox(parent);
        // The first item has an empty name and no key: setEditorData selects it for a null value,
        // and choosing it hands an invalid QVariant to the model.
        combo->addItem(QString(), QVariant());
        if (col.lookupItems)
            for (const LookupItem &item : col.lookupItems())
                combo->addItem(item.text, item.key);
        combo->setMaxVisibleItems(20);
        editor = combo;
        break;
    }
    case EditorKind::Date: {
        auto *date = new TDateEdit(parent);
        date->setSelectOnFocus(false);
        date->setPlaceholderText(QString());
        editor = date;
        break;
    }
    default: {
        auto *line = new QLineEdit(parent);
        if (m->cursor() && m->cursor()->hasField(col.field))
            limitTextLength(line, m->cursor()->def().field(col.field));
        // The editor takes the side of the cell it covers, so a number does not jump to the left
        // when its cell is opened.
        const Qt::Alignment a = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        line->setAlignment((a & Qt::AlignRight) ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        if (m->editorKind(c) == EditorKind::Money || m->editorKind(c) == EditorKind::Integer) {
            line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            // Digits only (full-width ones too), the minus sign where the column allows it; amounts
            // may carry separators and up to four decimals.
            const QString sign = col.allowNegative ? QStringLiteral("[-－]?") : QString();
            const QString body = m->editorKind(c) == EditorKind::Money ? QStringLiteral("[0-9０-９,，]*([.．][0-9０-９]{0,4})?")
                                                                        : QStringLiteral("[0-9０-９]*");
            // Money accepts "1,234.5" but not "1.23456", which has five decimals; an integer
            // accepts no separators. Every part may be missing, so an empty text passes and a cell
            // can be cleared.
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^%1%2$").arg(sign, body)), line));
            line->setMaxLength(m->editorKind(c) == EditorKind::Money ? 24 : 12);
        }
        editor = line;
        break;
    }
    }
    editor->setAutoFillBackground(true);
    applyImeMode(editor, col.ime);
    // m_editor is the one editor now open, while m_liveEditors holds each one not yet passed to
    // destroyEditor. Closing consults the set, because a model reset can take an editor away
    // before its close arrives.
    m_view->m_editor = editor;
    m_view->m_liveEditors.insert(editor);
    Q_UNUSED(option);
    return editor;
}

void CursorGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Numbers too wide for their cell keep their last digits and show the cut on the left.
    if (option->displayAlignment & Qt::AlignRight)
        option->textElideMode = Qt::ElideLeft;
}

void CursorGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    CursorModel *m = m_view->cursorModel();
    const QVariant v = index.data(Qt::EditRole);
    QString text;
    switch (m->editorKind(index.column())) {
    case EditorKind::Lookup: {
        auto *combo = static_cast<QComboBox *>(editor);
        // A null value selects the empty first item that createEditor put there.
        int i = v.isNull() ? 0 : combo->findData(v.toString());
        // A key held as a number may not match its text in findData, so the keys are compared once
        // more as text, where 3010 equals "3010".
        if (i < 0)
            for (int k = 0; k < combo->count(); ++k)
                if (combo->itemData(k).toString() == v.toString())
                    i = k;
        combo->setCurrentIndex(qMax(0, i));
        text = v.isNull() ? QString() : v.toString();
        break;
    }
    case EditorKind::PickList:
    case EditorKind::ComboText: {
        auto *combo = static_cast<QComboBox *>(editor);
        text = index.data(Qt::DisplayRole).toString();
        int i = combo->findText(text);
        // A code shown alone is offered with its name ("3010" as "3010 A銀行").
        for (int k = 0; i < 0 && !text.isEmpty() && k < combo->count(); ++k)
            if (combo->itemText(k).startsWith(text + QLatin1Char(' ')))
                i = k;
        if (i >= 0)
            combo->setCurrentIndex(i);
        else if (combo->isEditable())
            combo->setEditText(text);
        // Read back from the editor, as it may now show "3010 A銀行" for a stored "3010". With the
        // stored form as the starting text, closing the cell untouched would look like a change.
        text = editorText(editor);
        break;
    }
    case EditorKind::Date:
        text = v.isNull() ? QString() : TypedDate::text(v.toDate());
        static_cast<QLineEdit *>(editor)->setText(text);
        break;
    default:
        text = v.toString();
        static_cast<QLineEdit *>(editor)->setText(text);
        break;
    }
    editor->setProperty(kOriginal, text);
}

void CursorGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QString text = editorText(editor);
    // An editor opened and left unchanged does not put the row into edit.
    if (text == editor->property(kOriginal).toString())
        return;
    // The new text becomes the starting text before it is written, so a second commit of the same
    // editor finds nothing changed, even one that arrives while setData is still running.
    editor->setProperty(kOriginal, text);
    CursorModel *m = m_view->cursorModel();
    bool taken = true;
    switch (m->editorKind(index.column())) {
    case EditorKind::Lookup: {
        auto *combo = static_cast<QComboBox *>(editor);
        // The key goes into the row; the name is only what the list shows.
        taken = model->setData(index, combo->currentData(), Qt::EditRole);
        break;
    }
    case EditorKind::Date: {
        // A date in any form a user types goes in as that date; other text is the cursor's to refuse.
        const QDate d = TypedDate::parse(text);
        taken = model->setData(index, d.isValid() ? QVariant(d) : QVariant(text), Qt::EditRole);
        break;
    }
    default:
        taken = model->setData(index, text, Qt::EditRole);
        break;
    }
    // Refused: the cell is opened again with what was typed, once the message is answered.
    if (!taken)
        m_view->reopenRefused(index, text);
}

// Both records are dropped before the base class disposes of the widget, so no later commit or
// close works on an editor that is gone.
void CursorGridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (m_view->m_editor == editor)
        m_view->m_editor = nullptr;
    m_view->m_liveEditors.remove(editor);
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool CursorGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            auto *combo = qobject_cast<QComboBox *>(object);
            // The key is only noted here: the base class commits and closes, and closeEditor then
            // reads the flag and steps to the next cell. With the list open, Enter merely picks an
            // item, so the flag stays unset.
            if (!(combo && combo->view() && combo->view()->isVisible()))
                m_view->m_enterCommit = true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---------------------------------------------------------------- view

CursorGridView::CursorGridView(QWidget *parent) : QTableView(parent), m_model(new CursorModel(this)), m_header(new BandedHeaderView(this))
{
    allViews().append(this);
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new CursorGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(18);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // This carries the cursor's moves to the view; the other direction runs through
    // currentChanged.
    connect(m_model, &CursorModel::cursorMoved, this, &CursorGridView::onCursorMoved);
}

// A view has to leave the list as it dies, or the next static commit would call into it.
CursorGridView::~CursorGridView() { allViews().removeAll(this); }

void CursorGridView::commitAllEditors()
{
    // The loop runs over a copy, since a commit runs cursor code that may add views to the
    // registered list or remove them.
    const QList<CursorGridView *> views = allViews();
    for (CursorGridView *v : views)
        v->commitOpenEditor();
}

// Brings typed text into the row in every grid on this cursor. The navigator calls it before each
// action.
void CursorGridView::commitEditors(Cursor *cursor)
{
    const QList<CursorGridView *> views = allViews();
    for (CursorGridView *v : views)
        if (v->m_model->cursor() == cursor)
            v->commitOpenEditor();
}

void CursorGridView::commitOpenEditor()
{
    if (!m_editor)
        return;
    // Remembered because commitData can reset the model and so clear or replace m_editor.
    QWidget *editor = m_editor;
    // This commit does not come from Enter, so a flag left over must not send the user on to the
    // next cell.
    m_enterCommit = false;
    commitData(editor);
    // Closes only if the commit left this same editor in place. The base class is called directly,
    // so the Enter handling of the override does not run.
    if (m_editor == editor && m_liveEditors.contains(editor))
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_editor = nullptr;
    // Cursor moves reported while the editor was open were only noted; they are carried out now.
    if (m_syncPending) {
        m_syncPending = false;
        syncToCursor();
    }
}

int CursorGridView::firstVisibleColumn() const
{
    for (int v = 0; v < m_header->count(); ++v) {
        const int li = m_header->logicalIndex(v);
        if (!isColumnHidden(li))
            return li;
    }
    // With every column hidden, 0 still gives the callers an index to work with.
    return 0;
}

// Asks the model for the flags of this very row, in the order the columns are shown. If a
// read-only code stands before an editable name, the name is returned; a row with nothing editable
// gives the first visible column.
int CursorGridView::firstEditableColumn(int row) const
{
    for (int v = 0; v < m_header->count(); ++v) {
        const int li = m_header->logicalIndex(v);
        if (!isColumnHidden(li) && (m_model->flags(m_model->index(row, li)) & Qt::ItemIsEditable))
            return li;
    }
    return firstVisibleColumn();
}

void CursorGridView::editNewRow(Cursor *cursor)
{
    const QList<CursorGridView *> views = allViews();
    for (CursorGridView *v : views) {
        // The cell opens in the first visible grid of this cursor and the loop ends there. Grids
        // on hidden pages are passed over, as is a cursor that is not editing or has no current
        // row.
        if (v->m_model->cursor() != cursor || !v->isVisible() || !cursor->isEditing() || cursor->recNo() < 0)
            continue;
        // The cursor already stands on the new row; without the mark, currentChanged might take
        // the selection for a user's move and leave the row.
        v->m_syncing = true;
        const QModelIndex idx = v->m_model->index(cursor->recNo(), v->firstEditableColumn(cursor->recNo()));
        v->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        v->m_syncing = false;
        v->scrollTo(idx);
        v->setFocus(Qt::OtherFocusReason);
        // AllEditTriggers forces the editor open whatever triggers are set, and the override of
        // edit lets it pass without moving the cursor.
        v->edit(idx, QAbstractItemView::AllEditTriggers, nullptr);
        return;
    }
}

void CursorGridView::reset()
{
    // A commit can reset the model under the open editor (a posted amount refreshes the balances).
    // Hiding that editor would hand the focus on as Tab does, moving the current cell, and the
    // cursor with it, to another row: the focus stays in the grid instead.
    m_resetting = true;
    // The focus can sit in a part of the editor, such as the line edit of an editable list, or in
    // the editor itself; the two tests cover one case each.
    if (m_editor && m_editor->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    else if (m_editor && m_editor->hasFocus())
        setFocus(Qt::OtherFocusReason);
    QTableView::reset();
    m_resetting = false;
}

// A grid hidden with its page stops following its cursor until it is shown again (see
// CursorModel::setDeferred); a minimised window is not a hidden page.
void CursorGridView::hideEvent(QHideEvent *e)
{
    QTableView::hideEvent(e);
    if (!e->spontaneous())
        m_model->setDeferred(true);
}

void CursorGridView::showEvent(QShowEvent *e)
{
    // The model follows its cursor again before the base class handles the showing.
    m_model->setDeferred(false);
    QTableView::showEvent(e);
}

bool CursorGridView::focusNextPrevChild(bool next)
{
    // True tells Qt that the request has been dealt with, so the focus stays where reset put it.
    if (m_resetting)
        return true;
    return QTableView::focusNextPrevChild(next);
}

void CursorGridView::syncToCursor()
{
    Cursor *c = m_model->cursor();
    const int row = c && c->isOpen() ? c->recNo() : -1;
    // The user's column is kept when the row changes, unless it is hidden or there is no current
    // cell.
    int col = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
    if (isColumnHidden(col))
        col = firstVisibleColumn();
    // Under this mark currentChanged takes the new selection as an echo of the cursor and does not
    // move the cursor in turn.
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount())
        selectionModel()->clearCurrentIndex();
    else if (currentIndex().row() != row || !currentIndex().isValid()) {
        const QModelIndex idx = m_model->index(row, col);
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    }
    m_syncing = false;
}

void CursorGridView::onCursorMoved(int row)
{
    Q_UNUSED(row);
    if (m_syncing)
        return;
    if (state() == QAbstractItemView::EditingState || m_editor) {
        // Moving the current cell now would take the editor away while the user types. closeEditor
        // or commitOpenEditor carries the move out afterwards.
        m_syncPending = true;
        return;
    }
    syncToCursor();
}

void CursorGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    Cursor *c = m_model->cursor();
    if (!m_syncing && current.isValid() && c && c->isOpen() && current.row() != c->recNo()) {
        // The typed text belongs to the row being left, so it is written before moveToRow leaves
        // that row.
        commitOpenEditor();
        m_syncing = true;
        const bool ok = m_model->moveToRow(current.row());
        m_syncing = false;
        // moveToRow's answer alone is not enough: posting can sort rows elsewhere or reset the
        // model, so the cursor's row and the selection are compared as well.
        if (!ok || c->recNo() != current.row() || !selectionModel()->currentIndex().isValid()
            || selectionModel()->currentIndex().row() != c->recNo()) {
            // Refused (the row stays in edit) or rows moved on posting: show the cursor's row.
            m_syncing = true;
            // If a click on row 5 is refused while the cursor stands on row 2, the selection
            // returns to row 2, in the column that was clicked.
            const QModelIndex idx = m_model->index(c->recNo(), current.column());
            if (idx.isValid()) {
                selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                scrollTo(idx);
            }
            m_syncing = false;
            viewport()->update();
            // With a valid idx, the nested call made by setCurrentIndex has already told the base
            // class the final cell, so the outdated pair is not passed on.
            return;
        }
    }
    QTableView::currentChanged(current, previous);
}

bool CursorGridView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    Cursor *c = m_model->cursor();
    if (index.isValid() && c && c->isOpen() && index.row() != c->recNo() && trigger != QAbstractItemView::AllEditTriggers) {
        // These two triggers accompany a selection and do not ask to type in the cell, so they
        // leave the cursor alone.
        if (trigger != QAbstractItemView::NoEditTriggers && trigger != QAbstractItemView::CurrentChanged) {
            // Values are written to the cursor's current row, so the cursor has to get there
            // before an editor opens. If the old row refuses to be left, no editor opens.
            setCurrentIndex(index);
            if (c->recNo() != index.row())
                return false;
        }
    }
    return QTableView::edit(index, trigger, event);
}

void CursorGridView::reopenRefused(const QModelIndex &index, const QString &text)
{
    // A persistent index follows its cell when rows are inserted or removed and turns invalid when
    // the cell is gone. While it is valid, closeEditor keeps the user in place.
    m_refused = QPersistentModelIndex(index);
    m_refusedText = text;
    // After the editor is closed (by the Enter, Tab or click that committed it) and the message is
    // gone: the same cell, the typed text, the keyboard there.
    QTimer::singleShot(0, this, [this] {
        const QModelIndex idx = m_refused;
        const QString typed = m_refusedText;
        // Cleared before any return below, so that later closes move on normally again.
        m_refused = QPersistentModelIndex();
        if (!idx.isValid() || !isVisible())
            return;
        Cursor *c = m_model->cursor();
        if (!c || !c->isOpen() || c->recNo() != idx.row())
            return; // the row was left or cancelled meanwhile
        // Another cell may have been opened in the meantime; its text is written before the
        // refused cell takes over.
        if (m_editor)
            commitOpenEditor();
        m_syncing = true;
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_syncing = false;
        scrollTo(idx);
        activateWindow();
        setFocus(Qt::OtherFocusReason);
        if (!QTableView::edit(idx, QAbstractItemView::AllEditTriggers, nullptr) || !m_editor)
            return;
        if (auto *line = qobject_cast<QLineEdit *>(m_editor.data())) {
            // Opening the cell filled it with the stored value and recorded that as the starting
            // text. The refused text laid over it therefore counts as a change and is checked
            // again at the next commit.
            line->setText(typed);
            line->setFocus(Qt::OtherFocusReason);
        } else if (auto *combo = qobject_cast<QComboBox *>(m_editor.data())) {
            if (combo->isEditable())
                combo->setEditText(typed);
            combo->setFocus(Qt::OtherFocusReason);
        }
    });
}

void CursorGridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A refused value keeps the user in its cell: no move to the next one.
    const bool enter = m_enterCommit && !m_refused.isValid();
    // The hint is overridden as well, since Tab would otherwise take the user out of the refused
    // cell.
    if (m_refused.isValid())
        hint = QAbstractItemDelegate::NoHint;
    m_enterCommit = false;
    if (m_editor == editor)
        m_editor = nullptr;
    // The commit before this close may have reset the model (a posted amount refreshes the
    // balances), which already took the editor away: closing it again is not this view's business.
    if (m_liveEditors.contains(editor))
        QTableView::closeEditor(editor, enter ? QAbstractItemDelegate::NoHint : hint);
    if (m_syncPending) {
        m_syncPending = false;
        syncToCursor();
    }
    // The step comes last, after the pending sync has set the current row. The base class was
    // given NoHint for Enter, so the cell does not advance twice.
    if (enter)
        moveToNextCell();
}

// Goes to the next visible column on the right, then to the first visible column of the next row.
// Past the last cell of the last row it appends a row where the model allows that, and otherwise
// posts the current one.
void CursorGridView::moveToNextCell()
{
    const QModelIndex cur = currentIndex();
    if (!cur.isValid()) {
        if (m_model->rowCount() == 0)
            appendAndFocus();
        return;
    }
    for (int v = m_header->visualIndex(cur.column()) + 1; v < m_header->count(); ++v) {
        const int li = m_header->logicalIndex(v);
        if (!isColumnHidden(li)) {
            setCurrentIndex(m_model->index(cur.row(), li));
            return;
        }
    }
    if (cur.row() + 1 < m_model->rowCount()) {
        // This leaves the row, so currentChanged moves the cursor and may bring the selection back
        // if the move is refused.
        setCurrentIndex(m_model->index(cur.row() + 1, firstVisibleColumn()));
        return;
    }
    if (m_model->allowAppend())
        appendAndFocus();
    else
        m_model->postRow();
}

bool CursorGridView::appendAndFocus()
{
    commitOpenEditor();
    // Appending changes cursor and model in several steps; the mark keeps onCursorMoved and
    // currentChanged from reacting halfway.
    m_syncing = true;
    const bool ok = m_model->appendRow();
    m_syncing = false;
    Cursor *c = m_model->cursor();
    // This runs after a refusal too: the selection then returns to the cursor's row in the current
    // column, while a new row starts at the first visible one.
    if (c && c->recNo() >= 0) {
        m_syncing = true;
        const QModelIndex idx = m_model->index(c->recNo(), ok ? firstVisibleColumn() : qMax(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
        m_syncing = false;
        viewport()->update();
    }
    return ok;
}

void CursorGridView::keyPressEvent(QKeyEvent *e)
{
    Cursor *c = m_model->cursor();
    const bool editing = state() == QAbstractItemView::EditingState;
    // Enter on the number pad carries the keypad modifier, and the comparisons with NoModifier
    // below would miss it.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    // While an editor is open the keys belong to it, and a closed cursor has no row to act on.
    if (!editing && c && c->isOpen()) {
        // Alt+Down or F4 on a list cell opens the cell with its list shown, as the list itself would;
        // F2 does the same on a list cell (on other cells it only opens the editor).
        const bool f2 = e->key() == Qt::Key_F2 && mods == Qt::NoModifier;
        const bool listKey = (e->key() == Qt::Key_Down && mods == Qt::AltModifier) || (e->key() == Qt::Key_F4 && mods == Qt::NoModifier) || f2;
        const QModelIndex cur = currentIndex();
        if (listKey && cur.isValid()) {
            const EditorKind k = m_model->editorKind(cur.column());
            // F2 is left out for dates: it falls through to the base class, which opens the editor
            // without the calendar.
            if ((k == EditorKind::PickList || k == EditorKind::Lookup || k == EditorKind::ComboText || (k == EditorKind::Date && !f2))
                && (m_model->flags(cur) & Qt::ItemIsEditable)) {
                if (edit(cur, QAbstractItemView::EditKeyPressed, e) && m_editor) {
                    if (auto *combo = qobject_cast<QComboBox *>(m_editor.data()))
                        combo->showPopup();
                    else
                        QCoreApplication::sendEvent(m_editor, e); // the date cell's calendar
                }
                e->accept();
                return;
            }
        }
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A list to choose from in a dialog: Enter belongs to the dialog (its default button).
            if (m_model->isReadOnly() && qobject_cast<QDialog *>(window())) {
                // An ignored key event travels on to the parent widgets and so reaches the dialog.
                e->ignore();
                return;
            }
            if (mods == Qt::NoModifier) {
                moveToNextCell();
                e->accept();
                return;
            }
            break;
        case Qt::Key_Down:
            if (mods == Qt::NoModifier && m_model->allowAppend()
                && (m_model->rowCount() == 0 || currentIndex().row() == m_model->rowCount() - 1)) {
                // A new row with nothing typed yet is not followed by another, so holding Down
                // does not pile up empty rows. The key is used up all the same.
                if (!m_model->isUntouchedAppend())
                    appendAndFocus();
                e->accept();
                return;
            }
            break;
        case Qt::Key_Insert:
            if (mods == Qt::NoModifier && m_model->allowAppend()) {
                appendAndFocus();
                e->accept();
                return;
            }
            break;
        case Qt::Key_Escape:
            // Escape is taken only to give up an edit; otherwise the base class gets it, and it
            // can still close a dialog around the grid.
            if (c->isEditing()) {
                m_model->cancelRow();
                // Cancelling can take away a row just appended, so the selection is set again from
                // the cursor.
                syncToCursor();
                e->accept();
                return;
            }
            break;
        default:
            // Typing into an empty grid starts a new row.
            if (m_model->rowCount() == 0 && m_model->allowAppend() && !e->text().isEmpty() && e->text().at(0).isPrint()) {
                // The row has to exist before the base class sees the key; the same key then opens
                // the cell and becomes its first character.
                appendAndFocus();
                QTableView::keyPressEvent(e);
                return;
            }
            break;
        }
    }
    QTableView::keyPressEvent(e);
}

// ---------------------------------------------------------------- footer

GridFooter::GridFooter(CursorGridView *view, QWidget *parent) : QWidget(parent), m_view(view)
{
    // The footer keeps no positions of its own and reads them from the view's header while
    // painting, so each change of width, order, scrolling or sums has to trigger a repaint.
    auto repaint = [this] { update(); };
    connect(view->cursorModel(), &CursorModel::footersChanged, this, repaint);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
    connect(view->horizontalHeader(), &QHeaderView::sectionMoved, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QSize GridFooter::sizeHint() const { return {100, fontMetrics().height() + 8}; }

QString GridFooter::text(int column) const { return m_view->cursorModel()->footerText(column); }

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    CursorModel *m = m_view->cursorModel();
    // The view starts right of the fixed columns of the left, when there are any.
    const int x0 = m_view->x() + m_view->frameWidth() + (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0);
    QHeaderView *h = m_view->horizontalHeader();
    // Columns scrolled partly out on the left must not paint over the space in front of the first
    // column.
    p.setClipRect(QRect(x0, 0, width() - x0, height()));
    for (int c = 0; c < m->columnCount(); ++c) {
        if (m_view->isColumnHidden(c) || m->column(c).footer == FooterKind::None)
            continue;
        // Header positions are relative to the viewport and turn negative on scrolling: with x0 at
        // 30, a column at -20 has its box start at 10 and shows from 30 on.
        const QRect r(x0 + h->sectionViewportPosition(c), 2, h->sectionSize(c), height() - 4);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::ButtonText));
        // A sum wider than its column keeps its last digits and shows the cut with a mark on the
        // left, so that it never reads as another number.
        const QRect tr = r.adjusted(3, 0, -4, 0);
        p.drawText(tr, Qt::AlignRight | Qt::AlignVCenter, p.fontMetrics().elidedText(text(c), Qt::ElideLeft, tr.width()));
    }
}

// ---------------------------------------------------------------- fixed columns

// The columns of the fixed bands of one side, in a view of their own beside the grid's view: same
// model, same selection (the row is marked across all three), the same vertical scrolling. The
// grid's view hides them, so that Enter and Tab move over the scrolling columns only; a click here
// moves the cursor as a click in the view does.
class FixedColumns : public QTableView {
public:
    FixedColumns(CursorGridView *main, bool right, QWidget *parent) : QTableView(parent), m_main(main), m_right(right)
    {
        auto *header = new BandedHeaderView(this);
        setHorizontalHeader(header);
        setModel(main->model());
        // Must follow setModel, which installs a selection model of its own. Through the shared
        // one, a click here reaches the grid's currentChanged, and that moves the cursor.
        setSelectionModel(main->selectionModel());
        setSelectionBehavior(main->selectionBehavior());
        setSelectionMode(main->selectionMode());
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The keyboard stays with the grid's view, so a click here does not end up in a view that
        // cannot edit.
        setFocusPolicy(Qt::NoFocus);
        setWordWrap(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(right ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // The rows of the views stand side by side and stay level only with the same height.
        verticalHeader()->setDefaultSectionSize(main->verticalHeader()->defaultSectionSize());
        verticalHeader()->setMinimumWidth(main->verticalHeader()->minimumWidth());
        verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
        verticalHeader()->setVisible(!right && !main->verticalHeader()->isHidden());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // Scrolled together both ways; the grid's own vertical bar gives way to the one on the right.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, main->verticalScrollBar(), &QScrollBar::setValue);
        // The two connections do not chase each other, because setValue emits nothing when the
        // value is already set.
        connect(main->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        // The rows stay level: a horizontal bar under the grid's view is matched by an empty one here.
        connect(main->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
            setHorizontalScrollBarPolicy(max > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        });
        connect(header, &QHeaderView::sectionResized, this, [this] { fitWidth(); });
        // The row numbers take more digits as rows come.
        connect(main->model(), &QAbstractItemModel::modelReset, this, [this] { fitWidth(); });
        connect(main->model(), &QAbstractItemModel::rowsInserted, this, [this] { fitWidth(); });
    }

    // Shows the columns of the bands given, takes their widths and the look of the grid's header.
    void showBands(const QSet<int> &bands)
    {
        auto *m = m_main->cursorModel();
        auto *header = static_cast<BandedHeaderView *>(horizontalHeader());
        header->setBands(m_main->bandedHeader()->bands());
        // Before the first layout the grid's header may have no height yet, and its size hint
        // stands in.
        header->setFixedHeight(m_main->bandedHeader()->height() > 0 ? m_main->bandedHeader()->height() : m_main->bandedHeader()->sizeHint().height());
        m_columns.clear();
        for (int c = 0; c < m->columnCount(); ++c) {
            const GridColumn &col = m->column(c);
            const bool mine = !col.hidden && bands.contains(col.band);
            setColumnHidden(c, !mine);
            if (mine) {
                // A hidden column reports a width of 0, so the width is noted while the grid still
                // shows the column. If it was 80 on the first call, a later call finds it hidden
                // and uses the noted 80.
                if (!m_main->isColumnHidden(c))
                    m_widths[c] = m_main->columnWidth(c);
                setColumnWidth(c, m_widths.value(c, m_main->columnWidth(c)));
                m_main->setColumnHidden(c, true);
                m_columns << c;
            }
        }
        fitWidth();
    }
    const QList<int> &columns() const { return m_columns; }
    void copyHeaderLook(const QColor &background, const QColor &bandBackground)
    {
        auto *header = static_cast<BandedHeaderView *>(horizontalHeader());
        header->setBackground(background);
        header->setBandBackground(bandBackground);
    }

    // Sums the parts that take width: a frame of 1 on each side, columns of 80 and 60 and a row
    // header of 30 give 172. The right side always adds room for its scroll bar, so the width does
    // not jump when the bar appears.
    void fitWidth()
    {
        int w = 2 * frameWidth();
        for (int c : std::as_const(m_columns))
            w += columnWidth(c);
        if (!verticalHeader()->isHidden())
            w += qMax(verticalHeader()->minimumWidth(), verticalHeader()->sizeHint().width());
        if (m_right)
            w += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        setFixedWidth(w);
    }

private:
    CursorGridView *m_main;
    bool m_right;
    QList<int> m_columns;
    QHash<int, int> m_widths;
};

// ---------------------------------------------------------------- composite

CursorGrid::CursorGrid(QWidget *parent) : QWidget(parent), m_view(new CursorGridView(this)), m_footer(new GridFooter(m_view, this))
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // This row has to stay the first item of the outer layout: setFixedBands fetches it with
    // itemAt(0) to put the fixed columns beside the view.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_view, 1);
    lay->addLayout(row, 1);
    lay->addWidget(m_footer);
    m_footer->hide();
    setFocusProxy(m_view);
    // The viewport is watched and not the grid, since its width also changes when a scroll bar or
    // a fixed side appears.
    m_view->viewport()->installEventFilter(this);
}

bool CursorGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        fitAmountsInView();
    return QWidget::eventFilter(watched, event);
}

// Narrows text and list columns so that the last visible amount column comes into sight without
// scrolling. It runs on each resize of the viewport and after each layout.
void CursorGrid::fitAmountsInView()
{
    CursorModel *m = model();
    QHeaderView *h = m_view->horizontalHeader();
    // applyColumnLayout fills these widths; until then there is nothing to start from.
    if (m_designWidths.isEmpty())
        return;
    // The visible columns in the order shown, up to the last amount.
    QList<int> upTo;
    int lastMoney = -1;
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (m_view->isColumnHidden(c))
            continue;
        upTo << c;
        // The size is taken after the append, so it counts the amount column itself, and mid keeps
        // everything up to and including it.
        if (m->editorKind(c) == EditorKind::Money)
            lastMoney = int(upTo.size());
    }
    if (lastMoney < 0)
        return;
    upTo = upTo.mid(0, lastMoney);
    const QFontMetrics fm = m_view->fontMetrics();
    auto shrinkable = [m](int c) {
        const EditorKind k = m->editorKind(c);
        return k == EditorKind::Text || k == EditorKind::PickList || k == EditorKind::ComboText || k == EditorKind::Lookup;
    };
    int need = 0, room = 0;
    QHash<int, int> floors;
    for (int c : std::as_const(upTo)) {
        // The sum starts from the design widths and not the present ones, so repeated resizing
        // does not shrink a column further each time.
        const int design = m_designWidths.value(c, m_view->columnWidth(c));
        need += design;
        if (shrinkable(c)) {
            // A column keeps room for four full-width characters or its caption, whichever is
            // wider, but its floor never exceeds its design width.
            const int floor = qMin(design, qMax(fm.horizontalAdvance(QStringLiteral("ああああ")) + 12,
                                                fm.horizontalAdvance(m->headerData(c, Qt::Horizontal).toString()) + 12));
            floors.insert(c, floor);
            room += design - floor;
        }
    }
    // Only when that brings the amounts into sight: a grid that scrolls anyway keeps its texts whole.
    const int excess = need - m_view->viewport()->width();
    const bool shrink = excess > 0 && room > 0 && excess <= room;
    // The loop also runs when nothing is to be shrunk, which gives the columns their design widths
    // back once the window is wide enough.
    for (auto it = floors.cbegin(); it != floors.cend(); ++it) {
        const int design = m_designWidths.value(it.key());
        int w = design;
        // Each column gives up a share in proportion to its slack. With slacks of 120 and 40 and
        // an excess of 40, they lose 30 and 10. Rounding up makes the losses cover the whole
        // excess, and as the excess is at most the room, no column falls below its floor. The
        // 64-bit product cannot overflow where an int might.
        if (shrink)
            w = design - int((qint64(design - it.value()) * excess + room - 1) / room);
        if (m_view->columnWidth(it.key()) != w)
            m_view->setColumnWidth(it.key(), w);
    }
}

void CursorGrid::applyColumnLayout()
{
    CursorModel *m = model();
    const QFontMetrics fm = m_view->fontMetrics();
    bool anyFooter = false;
    for (int c = 0; c < m->columnCount(); ++c) {
        const GridColumn &col = m->column(c);
        // This also shows columns again that a fixed side had taken over, which is why
        // setFixedBands has to run once more below.
        m_view->setColumnHidden(c, col.hidden);
        anyFooter = anyFooter || col.footer != FooterKind::None;
        int w = col.width;
        // The largest amount that may be typed, with its sign, fits every amount column.
        if (m->editorKind(c) == EditorKind::Money)
            w = std::max({w, fm.horizontalAdvance(QStringLiteral("-99,999,999,999")) + 12,
                          fm.horizontalAdvance(m->headerData(c, Qt::Horizontal).toString()) + 16});
        // A width of 0 or less asks for one measured from the caption and the kind of content.
        if (w <= 0) {
            const QString caption = m->headerData(c, Qt::Horizontal).toString();
            w = fm.horizontalAdvance(caption) + 16;
            switch (m->editorKind(c)) {
            case EditorKind::Date: w = qMax(w, fm.horizontalAdvance(QStringLiteral("2026/12/31")) + 12); break;
            case EditorKind::CheckBox: w = qMax(w, 28); break;
            default: {
                const FieldDef *fd = m->cursor() && m->cursor()->hasField(col.field) ? m->cursor()->def().field(col.field) : nullptr;
                // Text columns count at most 14 characters at two thirds of a full-width one. If
                // that is 15 pixels wide, a field of 9 gets 9 * 15 * 2 / 3 + 12 = 102, and a field
                // of 40 is counted as 14 and gets 152.
                if (fd && fd->type == FieldType::VarChar)
                    w = qMax(w, qMin(fd->size, 14) * fm.horizontalAdvance(QStringLiteral("あ")) * 2 / 3 + 12);
                else
                    w = qMax(w, fm.horizontalAdvance(QStringLiteral("99999")) + 12);
            }
            }
        }
        m_view->setColumnWidth(c, w);
        // Kept as the width that fitAmountsInView shrinks from and returns to.
        m_designWidths.insert(c, w);
    }
    m_footer->setVisible(anyFooter);
    if (m_fixed[0] || m_fixed[1])
        setFixedBands(m_fixedBands[0], m_fixedBands[1]);
    // Comes last, because fixed bands take columns out of the view and change the room left for
    // the others.
    fitAmountsInView();
}

void CursorGrid::setFixedBands(int left, int right)
{
    m_fixedBands[0] = left;
    m_fixedBands[1] = right;
    const int bandCount = m_view->bandedHeader()->bands().size();
    auto *row = static_cast<QHBoxLayout *>(static_cast<QVBoxLayout *>(layout())->itemAt(0)->layout());
    for (int side = 0; side < 2; ++side) {
        QSet<int> bands;
        const int n = side == 0 ? left : right;
        // Bands are counted inwards from each edge: of 5 bands, 1 on the left and 2 on the right
        // give band 0 and bands 4 and 3.
        for (int i = 0; i < n; ++i)
            bands.insert(side == 0 ? i : bandCount - 1 - i);
        if (bands.isEmpty()) {
            // Deleting the widget also takes it out of the layout, and deleting null does nothing,
            // so a side that never existed needs no test.
            delete m_fixed[side];
            m_fixed[side] = nullptr;
            continue;
        }
        if (!m_fixed[side]) {
            m_fixed[side] = new FixedColumns(m_view, side == 1, this);
            // The left view goes in front of the grid's view and the right one behind it, in
            // whatever order they are created.
            if (side == 0)
                row->insertWidget(0, m_fixed[side]);
            else
                row->addWidget(m_fixed[side]);
        }
        m_fixed[side]->copyHeaderLook(m_view->bandedHeader()->background(), m_view->bandedHeader()->bandBackground());
        m_fixed[side]->showBands(bands);
    }
    // The row indicator goes with the fixed columns of the left; the vertical bar with those of the right.
    if (m_fixed[0])
        m_view->verticalHeader()->setVisible(false);
    m_view->setVerticalScrollBarPolicy(m_fixed[1] ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_footer->update();
}

// Null when that side has no fixed bands.
QTableView *CursorGrid::fixedView(bool right) const { return m_fixed[right ? 1 : 0]; }

void CursorGrid::setColumns(const QList<GridColumn> &columns)
{
    model()->setColumns(columns);
    applyColumnLayout();
}

void CursorGrid::bind(Cursor *cursor)
{
    model()->bind(cursor);
    // The layout is worked out again because text widths come from the field sizes of the cursor
    // now bound.
    applyColumnLayout();
    m_view->syncToCursor();
}

void CursorGrid::setBands(const QList<GridBand> &bands)
{
    m_view->bandedHeader()->setBands(bands);
    // The number of header lines depends on the bands, so the fixed height has to be set anew.
    m_view->bandedHeader()->setFixedHeight(m_view->bandedHeader()->sizeHint().height());
    // The fixed views hold their own copy of the band list and need the new one.
    if (m_fixed[0] || m_fixed[1])
        setFixedBands(m_fixedBands[0], m_fixedBands[1]);
}

void CursorGrid::setReadOnly(bool on)
{
    model()->setReadOnly(on);
    // The editable set repeats the one in the view's constructor, so the two have to be changed
    // together.
    m_view->setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                     | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

void CursorGrid::setRowIndicator(bool on) { m_view->verticalHeader()->setVisible(on); }

void CursorGrid::setHeaderCaption(const QString &field, const QString &caption)
{
    model()->setHeaderCaption(model()->columnOf(field), caption);
}

void CursorGrid::setColumnHidden(const QString &field, bool hidden)
{
    const int c = model()->columnOf(field);
    // An unknown field name gives a negative column and changes nothing.
    if (c >= 0)
        m_view->setColumnHidden(c, hidden);
    m_footer->update();
}
