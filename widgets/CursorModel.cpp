// SPDX-License-Identifier: GPL-3.0-or-later
#include "CursorModel.h"
#include <algorithm>
#include <utility>
#include "Dialogs.h"
#include "TextLimit.h"
#include "engine/Dates.h"
#include <QFont>
#include <optional>

// Money has two stored forms. A Double holds whole units, so it is multiplied by Money::Scale and
// rounded; anything else is read as a raw count that is already scaled. A null value reads as
// zero, so callers that must tell blank from zero ask isNull first.
Money GridRow::money(const QString &field) const
{
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::Double)
        return Money::fromRaw(qRound64(v.toDouble() * Money::Scale));
    return Money::fromRaw(v.toLongLong());
}

QDate GridRow::date(const QString &field) const { return Dates::fromSql(value(field).toString()); }

CursorModel::CursorModel(QObject *parent) : QAbstractTableModel(parent) {}

// The model only observes the cursor. Taking itself off the observer list keeps the cursor from
// notifying a model that no longer exists.
CursorModel::~CursorModel()
{
    if (m_cursor)
        m_cursor->removeObserver(this);
}

void CursorModel::bind(Cursor *cursor)
{
    // The swap of cursor, types, row count and lookups happens inside one reset, so a view never
    // sees the new cursor with the old row count. The signals come after endResetModel because
    // their listeners may ask the model for data.
    beginResetModel();
    if (m_cursor)
        m_cursor->removeObserver(this);
    m_cursor = cursor;
    m_footerTexts.clear();
    if (m_cursor)
        m_cursor->addObserver(this);
    resolveFieldTypes();
    m_rows = m_cursor && m_cursor->isOpen() ? m_cursor->recordCount() : 0;
    // The row count was just read and the lookups follow, so a change noted while deferred needs
    // no second reset.
    m_stale = false;
    m_untouched = false;
    refreshLookups();
    endResetModel();
    emit footersChanged();
    if (m_cursor)
        emit cursorMoved(m_cursor->recNo());
}

void CursorModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_footerTexts.clear();
    // m_fieldTypes and m_lookups run parallel to m_columns by index. Both are rebuilt before the
    // reset ends, otherwise a cell would be read with the type or list of another column.
    resolveFieldTypes();
    refreshLookups();
    endResetModel();
    emit footersChanged();
}

// Gives the first column whose field matches without regard to case, or -1. When two columns show
// the same field, the later one is not found this way.
int CursorModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A column whose field the cursor lacks, or a model with no cursor, still gets an entry, VarChar,
// so that the list keeps one type per column.
void CursorModel::resolveFieldTypes()
{
    m_fieldTypes.clear();
    for (const GridColumn &col : std::as_const(m_columns))
        m_fieldTypes << (m_cursor && m_cursor->hasField(col.field) ? m_cursor->fieldType(col.field) : FieldType::VarChar);
}

FieldType CursorModel::fieldTypeOf(int c) const
{
    return c >= 0 && c < m_fieldTypes.size() ? m_fieldTypes[c] : FieldType::VarChar;
}

// An index out of range yields a default column, whose editor is Auto, and the type VarChar, so
// the answer is Text rather than a failed access.
EditorKind CursorModel::editorKind(int c) const
{
    const EditorKind k = m_columns.value(c).editor;
    if (k != EditorKind::Auto)
        return k;
    switch (fieldTypeOf(c)) {
    case FieldType::Money: return EditorKind::Money;
    case FieldType::Date: return EditorKind::Date;
    case FieldType::Boolean: return EditorKind::CheckBox;
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
    case FieldType::Float: return EditorKind::Integer;
    case FieldType::VarChar: return EditorKind::Text;
    }
    return EditorKind::Text;
}

void CursorModel::setHeaderCaption(int c, const QString &caption)
{
    if (c < 0 || c >= m_columns.size())
        return;
    m_columns[c].caption = caption;
    emit headerDataChanged(Qt::Horizontal, c, c);
}

void CursorModel::refreshLookups()
{
    m_lookups.clear();
    // A closed cursor shows no rows: the lists are read when it opens (a reset), not while a grid is
    // made before the data is open (the main window is built while a locked book's key is stretched).
    if (!m_cursor || !m_cursor->isOpen())
        return;
    for (const GridColumn &col : std::as_const(m_columns)) {
        // A column without a list still adds an empty map, which keeps the index equal to the
        // column number. Keys are held as text, so a stored integer 5 matches a list key "5";
        // among duplicate keys the first one wins.
        QHash<QString, QString> map;
        if (col.lookupItems)
            for (const LookupItem &item : col.lookupItems())
                if (!map.contains(item.key.toString()))
                    map.insert(item.key.toString(), item.text);
        m_lookups << map;
    }
}

// A null key is told apart from an empty one and shows nothing. An unknown key, or lists not read
// yet, also gives an empty text, since value() falls back to an empty entry.
QString CursorModel::lookupText(int c, const QVariant &key) const
{
    if (key.isNull())
        return {};
    return m_lookups.value(c).value(key.toString());
}

// Maps a model row to a cursor row while cursorChanged is announcing a change: the cursor already
// has its new rows, but views still count the old ones. With an insert pending at 2, model row 2
// is cursor row 3. With a removal pending at 2, model row 2 has no cursor row (-1) and model row 3
// is cursor row 2. At other times the numbers are equal.
int CursorModel::cursorRow(int modelRow) const
{
    if (m_pendingInsert >= 0 && modelRow >= m_pendingInsert)
        return modelRow + 1;
    if (m_pendingRemove >= 0) {
        if (modelRow == m_pendingRemove)
            return -1;
        if (modelRow > m_pendingRemove)
            return modelRow - 1;
    }
    return modelRow;
}

int CursorModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // After a change was skipped, m_rows is out of date, so the count comes from the cursor itself
    // until the reset.
    if (m_stale)
        return m_cursor && m_cursor->isOpen() ? m_cursor->recordCount() : 0;
    return m_rows;
}

void CursorModel::setDeferred(bool on)
{
    // The flag must be cleared before cursorChanged is called, which would otherwise only mark the
    // model stale again. However many changes were skipped, one reset makes up for them.
    m_deferred = on;
    if (!on && std::exchange(m_stale, false) && m_cursor)
        cursorChanged(m_cursor, Change::Reset, -1);
}

int CursorModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QString CursorModel::formatValue(int c, const QVariant &v) const
{
    // Null shows as blank while a stored zero is formatted as a number, so the two stay distinct
    // on screen.
    if (v.isNull() || !v.isValid())
        return {};
    const GridColumn &col = m_columns[c];
    const EditorKind kind = editorKind(c);
    if (kind == EditorKind::Lookup)
        return lookupText(c, v);
    const FieldType t = fieldTypeOf(c);
    switch (t) {
    case FieldType::Money: {
        const Money m = v.typeId() == QMetaType::Double ? Money::fromRaw(qRound64(v.toDouble() * Money::Scale)) : Money::fromRaw(v.toLongLong());
        return m.format();
    }
    case FieldType::Date: {
        const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : Dates::fromSql(v.toString());
        // Qt patterns write the month as MM, so the column's "yy/mm/dd" is translated and not
        // passed on. 5 March 2024 shows as 24/03/05 with that format and as 2024/03/05 with any
        // other.
        return d.toString(col.format == QLatin1String("yy/mm/dd") ? QStringLiteral("yy/MM/dd") : QStringLiteral("yyyy/MM/dd"));
    }
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        // Plain integers go through Money::yen only to get the digit grouping; without the format
        // they are shown as bare digits.
        if (col.format == QLatin1String("#,0"))
            return Money::yen(v.toLongLong()).format();
        return QString::number(v.toLongLong());
    case FieldType::Float:
        if (col.format == QLatin1String("#,0"))
            return Money::fromRaw(qRound64(v.toDouble() * Money::Scale)).format();
        return QString::number(v.toDouble());
    case FieldType::Boolean:
        return v.toLongLong() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::VarChar:
        break;
    }
    return v.toString();
}

// Takes a model row and maps it first, so a column's text function gets a GridRow with the
// cursor's own row number. That function replaces the formatting entirely, even for null values.
QString CursorModel::cellText(int row, int c) const
{
    if (!m_cursor || c < 0 || c >= m_columns.size())
        return {};
    const int r = cursorRow(row);
    if (r < 0 || r >= m_cursor->recordCount())
        return {};
    const GridColumn &col = m_columns[c];
    if (col.displayText)
        return col.displayText(GridRow(*m_cursor, r));
    return formatValue(c, m_cursor->rowValue(r, col.field));
}

// Styles are layered: the stripe first, then the row style, then the cell style, and each callback
// may overwrite what came before. Rows count from 0, so the remainder 1 picks the second, fourth
// and so on. Column c must be valid whenever a cell style is set, as it is used as an index
// unchecked.
CellStyle CursorModel::cellStyle(int row, int c) const
{
    CellStyle s;
    if (m_evenBackground.isValid() && row % 2 == 1)
        s.background = m_evenBackground;
    const int r = cursorRow(row);
    if (!m_cursor || r < 0 || r >= m_cursor->recordCount())
        return s;
    const GridRow gr(*m_cursor, r);
    if (m_rowStyle)
        m_rowStyle(gr, s);
    if (m_cellStyle)
        m_cellStyle(gr, m_columns[c], s);
    return s;
}

namespace {
bool isStyleRole(int role) { return role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == Qt::FontRole; }

// What a cell's style gives for one of the style roles (nothing where it keeps the grid's own).
QVariant styleData(const CellStyle &s, int role)
{
    if (role == Qt::BackgroundRole)
        return s.background.isValid() ? QVariant(s.background) : QVariant();
    if (role == Qt::ForegroundRole)
        return s.text.isValid() ? QVariant(s.text) : QVariant();
    if (!s.bold)
        return {};
    // Only the bold attribute is set on this font. The item delegate resolves it against the
    // view's font, so family and size stay those of the grid.
    QFont f;
    f.setBold(true);
    return f;
}
} // namespace

QVariant CursorModel::dataUnchecked(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_cursor || index.row() >= rows() || index.column() >= m_columns.size())
        return {};
    const int c = index.column();
    const int r = cursorRow(index.row());
    if (r < 0 || r >= m_cursor->recordCount())
        return {};
    const GridColumn &col = m_columns[c];
    const EditorKind kind = editorKind(c);
    switch (role) {
    case Qt::DisplayRole:
        // A check box cell gives no text, so that the box stands alone without "True" or "False"
        // beside it.
        if (kind == EditorKind::CheckBox && !col.displayText)
            return {};
        return cellText(index.row(), c);
    case Qt::EditRole: {
        const QVariant v = m_cursor->rowValue(r, col.field);
        // The edit value is what the editor works on: lookups and check boxes get the stored
        // value, dates a QDate, amounts and the rest a text. setData compares the typed text with
        // this same form to detect an unchanged cell.
        switch (kind) {
        case EditorKind::Lookup:
        case EditorKind::CheckBox:
            return v;
        case EditorKind::Date:
            return v.isNull() ? QVariant() : QVariant(Dates::fromSql(v.toString()));
        case EditorKind::Money: {
            if (v.isNull())
                return QString();
            // Edited without separators so that the text can be typed over.
            return Money::fromRaw(v.toLongLong()).format().remove(QLatin1Char(','));
        }
        default:
            return col.displayText ? cellText(index.row(), c) : formatValue(c, v);
        }
    }
    case Qt::CheckStateRole:
        if (kind != EditorKind::CheckBox)
            return {};
        return m_cursor->rowValue(r, col.field).toLongLong() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        // An explicit alignment wins. Otherwise numbers go right, except where a lookup, a pick
        // list or a text function shows words in place of the number.
        if (col.alignment)
            return int(col.alignment);
        const FieldType t = fieldTypeOf(c);
        const bool number = kind != EditorKind::Lookup && kind != EditorKind::PickList && !col.displayText
            && (t == FieldType::Money || t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::Float
                || t == FieldType::AutoInc);
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
        return styleData(cellStyle(index.row(), c), role);
    default:
        return {};
    }
}

QVariant CursorModel::data(const QModelIndex &index, int role) const
{
    // A painting view must never see an exception (a misspelt field, a failing read).
    try {
        return dataUnchecked(index, role);
    } catch (...) {
        return {};
    }
}

void CursorModel::multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const
{
    // Stays empty until the first style role turns up, so a request without style roles does not
    // run the style callbacks.
    std::optional<CellStyle> style;
    for (QModelRoleData &d : roleDataSpan) {
        if (!isStyleRole(d.role())) {
            d.setData(data(index, d.role()));
            continue;
        }
        // Worked out once for all the style roles; a cell without a row, or a failing read, has none.
        if (!style) {
            // A default style is stored before the attempt. If a callback throws, the remaining
            // style roles use this default instead of calling it again.
            style = CellStyle{};
            try {
                if (index.isValid() && m_cursor && index.row() < rows() && index.column() < m_columns.size())
                    style = cellStyle(index.row(), index.column());
            } catch (...) {
            }
        }
        d.setData(styleData(*style, d.role()));
    }
}

Qt::ItemFlags CursorModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_readOnly || m_columns.value(index.column()).readOnly)
        return f;
    // Checkable but not editable: the box is toggled through setData with CheckStateRole, and no
    // cell editor opens over it.
    if (editorKind(index.column()) == EditorKind::CheckBox)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant CursorModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size())
            return {};
        if (role == Qt::DisplayRole) {
            const GridColumn &col = m_columns[section];
            // The caption falls back in steps: the column's own, then the one in the table
            // definition, then the field name.
            if (!col.caption.isEmpty() || !m_cursor)
                return col.caption;
            const FieldDef *fd = m_cursor->def().field(col.field);
            return fd && !fd->caption.isEmpty() ? fd->caption : col.field;
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    if (role != Qt::DisplayRole || !m_cursor || section < 0 || section >= rows())
        return {};
    // The section is mapped like a cell, so the mark stays on the right row even while an insert
    // or removal is being announced.
    if (cursorRow(section) != m_cursor->recNo())
        return QString();
    // Row indicator: current row, row in edit, appended row.
    switch (m_cursor->state()) {
    case Cursor::State::Edit: return QStringLiteral("✎");
    case Cursor::State::Insert: return QStringLiteral("＊");
    default: return QStringLiteral("▶");
    }
}

// Writes one cell through the cursor's current row. True means stored or unchanged, false means
// refused, with the old value kept in the refusals made here.
bool CursorModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_cursor || !m_cursor->isOpen() || m_readOnly)
        return false;
    const int c = index.column();
    const GridColumn &col = m_columns.value(c);
    if (col.readOnly || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    const EditorKind kind = editorKind(c);
    if (role == Qt::CheckStateRole && kind != EditorKind::CheckBox)
        return false;
    // The cursor writes only to its current row, so it has to get there first. That can post
    // another row, and if the post is refused nothing is written here.
    if (index.row() != m_cursor->recNo() && !moveToRow(index.row()))
        return false;
    const QString field = col.field; // copy: a rule may reset the model while we set
    try {
        const QVariant old = m_cursor->value(field);
        switch (kind) {
        case EditorKind::CheckBox: {
            const bool on = role == Qt::CheckStateRole ? value.toInt() == Qt::Checked : value.toBool();
            // A null box is written even when it is being set to off, because null and false are
            // different stored values.
            if (!old.isNull() && (old.toLongLong() != 0) == on)
                return true;
            m_cursor->setBool(field, on);
            break;
        }
        case EditorKind::Lookup:
            // Null and an empty key both turn into an empty text, so nullness is compared as well;
            // otherwise a change from one to the other would be lost.
            if (old.toString() == value.toString() && old.isNull() == value.isNull())
                return true;
            m_cursor->setValue(field, value);
            break;
        case EditorKind::Date: {
            const QDate d = value.typeId() == QMetaType::QDate ? value.toDate() : QDate();
            // This comes before the range check, so leaving an unchanged date does not raise a
            // warning even if that stored date is outside the range allowed for typing.
            if (value.typeId() == QMetaType::QDate && Dates::fromSql(old.toString()) == d && d.isValid())
                return true;
            const QDate typed = value.typeId() == QMetaType::QDate ? d : Dates::fromSql(value.toString());
            if (!Dates::isTypable(typed)) {
                Dialogs::instance().warning(Dates::typedRangeText());
                return false;
            }
            if (value.typeId() == QMetaType::QDate)
                m_cursor->setDate(field, d);
            else
                m_cursor->setText(field, value.toString());
            break;
        }
        default: {
            // Opening an editor and leaving it unchanged does not start an edit.
            QString text = value.toString();
            // The current row is read rather than index.row(), since moveToRow may have posted a
            // row and thereby shifted the others. Both sides use the EditRole form: an amount is
            // compared without its commas.
            if (text == data(this->index(m_cursor->recNo(), c), Qt::EditRole).toString())
                return true;
            const FieldDef *fd = m_cursor->def().field(field);
            // Only an amount that parses and is too large is stopped here. Text that does not
            // parse goes on to Cursor::setText.
            if (fd && fd->type == FieldType::Money) {
                Money typed;
                // An amount beyond what a household can mean is refused before anything is written.
                if (Money::parse(text, &typed) && !typed.isTypable()) {
                    Dialogs::instance().warning(Money::typedLimitText());
                    return false;
                }
            } else if (fd && fd->type == FieldType::VarChar &&
                       std::any_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.category() == QChar::Other_Control; })) {
                // A pasted line break or escape would break the lists and the printed reports.
                Dialogs::instance().warning(QStringLiteral("%1に改行やタブなどの制御文字は入力できません。").arg(headerData(c, Qt::Horizontal).toString()));
                return false;
            } else if (fd && fd->type == FieldType::VarChar && fd->size > 0 && text.size() > fd->size) {
                // Text that reached the cell another way than typing (a list, a paste) is cut with a word.
                text.truncate(fd->size);
                // Unlike the refusals above, this carries on and stores the shortened text: with a
                // size of 20, a text of 25 keeps its first 20 UTF-16 units.
                Dialogs::instance().warning(textCutMessage(fd->size, headerData(c, Qt::Horizontal).toString()));
            }
            m_cursor->setText(field, text);
            break;
        }
        }
        // Reached only after a value was really written. The early returns for unchanged cells
        // skip it, so an appended row that was merely walked through still counts as untouched.
        markTouched();
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
    return true;
}

// Either sign is enough. The flag covers rows appended by appendRow whose fields were filled by
// code, where isModified() may already be true; the second test covers rows appended elsewhere.
bool CursorModel::isUntouchedAppend() const
{
    return m_cursor && m_cursor->state() == Cursor::State::Insert && (m_untouched || !m_cursor->isModified());
}

bool CursorModel::moveToRow(int row)
{
    if (!m_cursor || !m_cursor->isOpen() || row < 0 || row >= m_cursor->recordCount())
        return false;
    if (row == m_cursor->recNo() && !m_cursor->isEditing())
        return true;
    if (row == m_cursor->recNo())
        return true; // staying on the row in edit
    // The identity is taken before the current row is posted or cancelled, because afterwards the
    // same number may belong to a different row.
    const qint64 targetId = m_cursor->rowId(row);
    try {
        // A fresh row nobody typed into is cancelled, not posted, so passing through the end of
        // the grid leaves no empty record behind.
        if (isUntouchedAppend())
            m_cursor->cancel();
        else
            m_cursor->checkBrowseMode();
        // Posting may have moved rows; find the target again by its identity.
        int target = row;
        // An id of 0 gives nothing to search for, so the row number is used as it is. With an id,
        // a row that has vanished leaves target at -1: the cursor is then not moved, yet the call
        // still returns true.
        if (targetId) {
            target = -1;
            for (int i = 0; i < m_cursor->recordCount(); ++i)
                if (m_cursor->rowId(i) == targetId) {
                    target = i;
                    break;
                }
        }
        if (target >= 0 && target < m_cursor->recordCount())
            m_cursor->moveTo(target);
    } catch (...) {
        reportException(std::current_exception());
        // The view may already have gone to the new cell. Repeating the cursor's real row lets
        // listeners return to it.
        emit cursorMoved(m_cursor->recNo());
        return false;
    }
    return true;
}

bool CursorModel::appendRow()
{
    if (!m_cursor || !m_cursor->isOpen() || !allowAppend())
        return false;
    if (isUntouchedAppend())
        return true; // already on a fresh row
    try {
        m_cursor->checkBrowseMode();
        m_cursor->append();
        // Set last, because posting the previous row can report a StateChanged outside an edit,
        // and cursorChanged clears the flag on that.
        m_untouched = true;
    } catch (...) {
        reportException(std::current_exception());
        emit cursorMoved(m_cursor->recNo());
        return false;
    }
    return true;
}

// With nothing in edit this succeeds at once, so callers need not check the state first. After a
// refusal the message has been shown and the result is false.
bool CursorModel::postRow()
{
    if (!m_cursor || !m_cursor->isEditing())
        return true;
    try {
        m_cursor->post();
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
    return true;
}

void CursorModel::cancelRow()
{
    if (!m_cursor || !m_cursor->isEditing())
        return;
    try {
        m_cursor->cancel();
    } catch (...) {
        reportException(std::current_exception());
    }
}

QString CursorModel::footerText(int c) const
{
    // A custom footer may read more than the cursor, so it is asked at every paint.
    const FooterKind kind = c >= 0 && c < m_columns.size() ? m_columns[c].footer : FooterKind::None;
    // Only sums and counts are kept, as they depend on nothing but the columns and the cursor's
    // rows, and changes to either clear the store.
    const bool kept = kind == FooterKind::Sum || kind == FooterKind::Count;
    if (kept)
        if (const auto it = m_footerTexts.constFind(c); it != m_footerTexts.cend())
            return *it;
    QString text;
    try {
        text = footerTextUnchecked(c);
    } catch (...) {
        // A failed calculation is not stored, so the next paint tries again instead of keeping a
        // blank footer.
        return {};
    }
    if (kept)
        m_footerTexts.insert(c, text);
    return text;
}

QString CursorModel::footerTextUnchecked(int c) const
{
    if (!m_cursor || c < 0 || c >= m_columns.size())
        return {};
    const GridColumn &col = m_columns[c];
    switch (col.footer) {
    case FooterKind::None:
        return {};
    case FooterKind::Custom:
        return col.footerText ? col.footerText(*m_cursor) : QString();
    case FooterKind::Count:
        return QString::number(m_cursor->isOpen() ? m_cursor->recordCount() : 0);
    case FooterKind::Sum:
        break;
    }
    const FieldType t = fieldTypeOf(c);
    const int n = m_cursor->isOpen() ? m_cursor->recordCount() : 0;
    // Float columns are totalled as Money too. An empty or closed cursor shows a formatted zero
    // without asking the cursor for a sum.
    if (t == FieldType::Money || t == FieldType::Float)
        return n > 0 ? m_cursor->sumMoney(col.field).format() : Money().format();
    // Integer columns are added here row by row, nulls counting as zero: 1200, null and 34 give
    // 1234.
    qint64 total = 0;
    for (int r = 0; r < n; ++r)
        total += m_cursor->rowValue(r, col.field).toLongLong();
    if (col.format == QLatin1String("#,0"))
        return Money::yen(total).format();
    return QString::number(total);
}

// Turns the cursor's notifications into model signals. The cursor has already changed when this is
// called, so its count is the new one while m_rows still holds the old one.
void CursorModel::cursorChanged(Cursor *cursor, Change change, int row)
{
    if (cursor != m_cursor)
        return;
    // Dropped before the deferred exit, so a footer asked for while the grid is hidden is worked
    // out from current rows.
    m_footerTexts.clear();
    if (m_deferred) {
        m_stale = true;
        return;
    }
    const int count = cursor->isOpen() ? cursor->recordCount() : 0;
    switch (change) {
    case Change::Reset:
        beginResetModel();
        resolveFieldTypes(); // a rule may have added the calculated or lookup field of a column
        m_rows = count;
        refreshLookups();
        endResetModel();
        emit footersChanged();
        emit cursorMoved(cursor->recNo());
        break;
    case Change::RowInserted:
        // A single insert is announced only if the numbers fit. With 5 rows known, the cursor must
        // now have 6 and row must be 0 to 5, where 5 is an append. Anything else, such as several
        // rows added at once, becomes a full reset, since a wrong count would put the views out of
        // step.
        if (count != m_rows + 1 || row < 0 || row > m_rows) {
            cursorChanged(cursor, Change::Reset, row);
            return;
        }
        // Set before beginInsertRows, during which views may still read by the old numbering, and
        // cleared before endInsertRows, from where model and cursor rows agree again. m_rows
        // changes between the two for the same reason.
        m_pendingInsert = row;
        beginInsertRows({}, row, row);
        m_rows = count;
        m_pendingInsert = -1;
        endInsertRows();
        emit footersChanged();
        emit cursorMoved(cursor->recNo());
        break;
    case Change::RowRemoved:
        // The mirror case: with 5 rows known, 4 must remain and row must be 0 to 4.
        if (count != m_rows - 1 || row < 0 || row >= m_rows) {
            cursorChanged(cursor, Change::Reset, row);
            return;
        }
        // During beginRemoveRows a view may still ask for the vanishing row, which cursorRow
        // answers with -1, and so it reads as empty.
        m_pendingRemove = row;
        beginRemoveRows({}, row, row);
        m_rows = count;
        m_pendingRemove = -1;
        endRemoveRows();
        emit footersChanged();
        emit cursorMoved(cursor->recNo());
        break;
    case Change::RowChanged:
        if (count != m_rows) {
            cursorChanged(cursor, Change::Reset, row);
            return;
        }
        // The whole row is announced, because text and style functions may depend on fields other
        // than the one that changed. Without columns there is no last cell to name.
        if (row >= 0 && row < m_rows && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
        emit footersChanged();
        break;
    case Change::CurrentChanged:
        // The current-row mark leaves one row and appears on another, so all row headers are
        // refreshed. The test keeps an empty grid from announcing a range that ends at -1.
        if (m_rows > 0)
            emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
        emit cursorMoved(cursor->recNo());
        break;
    case Change::StateChanged:
        // Once the row is posted or cancelled the flag no longer describes it, and it must not
        // carry over to the next inserted row.
        if (!cursor->isEditing())
            m_untouched = false;
        if (m_rows > 0)
            emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
        emit cursorMoved(cursor->recNo());
        break;
    }
}
