// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A table model over an engine Cursor with database-grid behaviour, and the column definitions
// the grids share. Pages normally use CursorGrid (CursorGrid.h), which owns one of these.
//
// Binding a grid to a cursor (the page keeps the Cursor, the grid only observes it):
//     auto *grid = new CursorGrid(this);
//     grid->setColumns({
//         GridColumn("Hizuke", "日付").date(),                              // date editor, "yy/mm/dd"
//         GridColumn("KouzaCode", "口座").lookup([&m] { return accountItems(m); }),
//         GridColumn("Tenmei", "お店など").combo(shopNames).japanese(),       // list, other text allowed
//         GridColumn("KouzaShurui", "口座種類").pick(kinds),                  // fixed list
//         GridColumn("Shuunyuu", "収入").money().sum(),                       // "#,0", footer sum
//         GridColumn("Zandaka", "残高").money().readOnly(),
//         GridColumn("Bikou", "備考").japanese(),
//     });
//     grid->bind(m.TableDataGenkin);
// Row and cell colours:
//     grid->model()->setRowStyle([](const GridRow &r, CellStyle &s) { if (r.integer("Block") == 0) s.background = QColor("#FFFFB3"); });
//     grid->model()->setCellStyle([](const GridRow &r, const GridColumn &c, CellStyle &s) {
//         if (c.field == "K1Jisseki" && r.money(c.field) < Money()) s.text = Qt::red; });
// Two-level headers: grid->setBands({{"店名"}, {"費目"}}) and GridColumn(...).inBand(0).
//
// Editing follows the database grids: typing in a cell edits the cursor's current row, leaving the row
// posts it, Down on the last row (or Enter after its last cell) appends a row, and a row appended by the
// grid and left untouched is dropped again. A refused post keeps the row in edit and shows its message
// (see reportException in Dialogs.h: an EngineError's text is shown in an error box; a rule that shows
// its own warning throws its own exception type or an EngineError with an empty text).
//
// The grid reads rows through Cursor::rowValue, so the cursor's get-text events (which see only the
// current row) are not used for display: give the column a text function instead, e.g.
//     GridColumn("SisanHusai", "資産／負債").pick({"資産", "負債"}).text([](const GridRow &r) {
//         return r.value("SisanHusai").isNull() ? QString() : r.boolean("SisanHusai") ? "資産" : "負債"; })
// Typed text is stored through Cursor::setText, so the cursor's set-text events do apply.
#include "ReturnEdit.h"
#include "engine/Cursor.h"
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <functional>

// Read access to one row of the bound cursor, for texts, styles and pick lists.
class GridRow {
public:
    GridRow(const Cursor &cursor, int row) : m_cursor(cursor), m_row(row) {}
    int row() const { return m_row; }
    bool isCurrent() const { return m_row == m_cursor.recNo(); }
    const Cursor &cursor() const { return m_cursor; }
    QVariant value(const QString &field) const { return m_cursor.rowValue(m_row, field); }
    bool isNull(const QString &field) const { return value(field).isNull(); }
    qint64 integer(const QString &field) const { return value(field).toLongLong(); }
    Money money(const QString &field) const;
    QString text(const QString &field) const { return value(field).toString(); }
    QDate date(const QString &field) const;
    bool boolean(const QString &field) const { return value(field).toLongLong() != 0; }

private:
    const Cursor &m_cursor;
    int m_row;
};

struct CellStyle {
    QColor background; // invalid: the grid's own
    QColor text;
    bool bold = false;
};

// Auto picks by field type: Money -> Money, Date -> Date, Boolean -> CheckBox, numbers -> Integer.
enum class EditorKind { Auto, Text, Integer, Money, Date, PickList, ComboText, Lookup, CheckBox };
enum class FooterKind { None, Sum, Count, Custom };

struct LookupItem {
    QVariant key;  // the stored value
    QString text;  // what the cell and the list show
};

struct GridBand {
    QString caption;
};

struct GridColumn {
    QString field;
    QString caption;  // empty: the field's caption from the table definition
    QString format;   // "#,0", "yy/mm/dd" or empty
    EditorKind editor = EditorKind::Auto;
    QStringList pickList;                                      // PickList / ComboText items
    std::function<QStringList(const GridRow &)> pickListFn;    // items computed when the editor opens
    std::function<QList<LookupItem>()> lookupItems;            // Lookup: key/text pairs (cached per reset)
    std::function<QString(const GridRow &)> displayText;       // replaces the shown text
    std::function<QString(const Cursor &)> footerText;         // FooterKind::Custom
    bool readOnly = false;
    ImeMode ime = ImeMode::Default;
    int width = 0; // pixels; 0 = from the caption and field size
    Qt::Alignment alignment = {};
    bool hidden = false;
    int band = -1;
    FooterKind footer = FooterKind::None;
    bool allowNegative = true; // amount and number cells: the minus sign may be typed

    GridColumn() = default;
    GridColumn(QString f, QString c = {}) : field(std::move(f)), caption(std::move(c)) {}
    GridColumn &money() { editor = EditorKind::Money; format = QStringLiteral("#,0"); ime = ImeMode::Closed; return *this; }
    GridColumn &integer() { editor = EditorKind::Integer; ime = ImeMode::Closed; return *this; }
    GridColumn &date() { editor = EditorKind::Date; format = QStringLiteral("yy/mm/dd"); ime = ImeMode::Closed; return *this; }
    GridColumn &fmt(const QString &f) { format = f; return *this; }
    GridColumn &pick(const QStringList &items) { editor = EditorKind::PickList; pickList = items; ime = ImeMode::Closed; return *this; }
    GridColumn &pick(std::function<QStringList(const GridRow &)> fn) { editor = EditorKind::PickList; pickListFn = std::move(fn); ime = ImeMode::Closed; return *this; }
    GridColumn &combo(const QStringList &items) { editor = EditorKind::ComboText; pickList = items; return *this; }
    GridColumn &combo(std::function<QStringList(const GridRow &)> fn) { editor = EditorKind::ComboText; pickListFn = std::move(fn); return *this; }
    GridColumn &lookup(std::function<QList<LookupItem>()> fn) { editor = EditorKind::Lookup; lookupItems = std::move(fn); ime = ImeMode::Closed; return *this; }
    GridColumn &check() { editor = EditorKind::CheckBox; return *this; }
    GridColumn &textEditor() { editor = EditorKind::Text; return *this; }
    GridColumn &readOnlyColumn(bool on = true) { readOnly = on; return *this; }
    GridColumn &japanese() { ime = ImeMode::Japanese; return *this; }
    GridColumn &closedIme() { ime = ImeMode::Closed; return *this; }
    GridColumn &widthPx(int w) { width = w; return *this; }
    GridColumn &align(Qt::Alignment a) { alignment = a; return *this; }
    GridColumn &hide(bool on = true) { hidden = on; return *this; }
    GridColumn &inBand(int b) { band = b; return *this; }
    GridColumn &sum() { footer = FooterKind::Sum; return *this; }
    GridColumn &count() { footer = FooterKind::Count; return *this; }
    GridColumn &nonNegative() { allowNegative = false; return *this; }
    GridColumn &footerFn(std::function<QString(const Cursor &)> fn) { footer = FooterKind::Custom; footerText = std::move(fn); return *this; }
    GridColumn &text(std::function<QString(const GridRow &)> fn) { displayText = std::move(fn); return *this; }
};

class CursorModel : public QAbstractTableModel, public CursorObserver {
    Q_OBJECT
public:
    using RowStyle = std::function<void(const GridRow &, CellStyle &)>;
    using CellStyler = std::function<void(const GridRow &, const GridColumn &, CellStyle &)>;

    explicit CursorModel(QObject *parent = nullptr);
    ~CursorModel() override;

    void bind(Cursor *cursor); // nullptr unbinds
    Cursor *cursor() const { return m_cursor; }
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    const GridColumn &column(int c) const { return m_columns.at(c); }
    int columnOf(const QString &field) const;
    EditorKind editorKind(int c) const; // Auto resolved by the field type

    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }
    void setAllowAppend(bool on) { m_allowAppend = on; }
    bool allowAppend() const { return m_allowAppend && !m_readOnly; }
    void setRowStyle(RowStyle s) { m_rowStyle = std::move(s); }
    void setCellStyle(CellStyler s) { m_cellStyle = std::move(s); }
    void setEvenRowBackground(const QColor &c) { m_evenBackground = c; }
    void setHeaderCaption(int c, const QString &caption); // e.g. month headers set at run time
    void refreshLookups(); // re-reads the lookup lists (also done on every reset); none while the cursor is closed
    QString lookupText(int c, const QVariant &key) const;

    // While the grid is hidden, changes of the cursor are not followed: the model answers from the
    // cursor itself and resets once the grid is shown, so a cursor re-filtered behind a hidden page
    // reads no rows until something asks for them.
    void setDeferred(bool on);
    bool isDeferred() const { return m_deferred; }

    // Database-grid operations; each shows a refusal's message and returns false.
    bool moveToRow(int row);  // posts (or drops an untouched appended row) and moves the cursor
    bool appendRow();         // posts the current row, then appends one at the end
    bool postRow();
    void cancelRow();
    bool isUntouchedAppend() const;

    QString footerText(int c) const;
    QString cellText(int row, int c) const;
    CellStyle cellStyle(int row, int c) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A painted cell asks for several roles at once: its style is worked out once for all of them.
    void multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

signals:
    void cursorMoved(int row); // the cursor's current row changed (by the grid, a navigator or code)
    void footersChanged();

protected:
    void cursorChanged(Cursor *cursor, Change change, int row) override;

private:
    int cursorRow(int modelRow) const; // -1 while the row is announced as removed
    QVariant dataUnchecked(const QModelIndex &index, int role) const;
    QString footerTextUnchecked(int c) const;
    // Sums and counts as last worked out, per column; any change of the cursor drops them, so a
    // footer painted again (scrolling, a page shown again) does not add up every row again.
    mutable QHash<int, QString> m_footerTexts;
    FieldType fieldTypeOf(int c) const;
    void resolveFieldTypes();
    QVector<FieldType> m_fieldTypes; // per column, resolved when columns or cursor change
    QString formatValue(int c, const QVariant &v) const;
    void markTouched() { m_untouched = false; }

    Cursor *m_cursor = nullptr;
    QList<GridColumn> m_columns;
    QList<QHash<QString, QString>> m_lookups; // per column: key text -> shown text
    int m_rows = 0;
    int rows() const { return rowCount(); }
    bool m_deferred = false;
    bool m_stale = false; // a change came while deferred: m_rows and the lookups are not current
    int m_pendingInsert = -1, m_pendingRemove = -1;
    bool m_readOnly = false;
    bool m_allowAppend = true;
    bool m_untouched = false; // the row in insert was appended by the grid and not typed into
    RowStyle m_rowStyle;
    CellStyler m_cellStyle;
    QColor m_evenBackground;
};
