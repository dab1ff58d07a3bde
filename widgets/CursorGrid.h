// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The database grid: a table view over a CursorModel with footers and two-level (banded) headers.
//
//     auto *grid = new CursorGrid(this);
//     grid->setColumns({GridColumn("Hizuke", "日付").date(), GridColumn("Shuunyuu", "収入").money().sum(), ...});
//     grid->bind(mobu.TableDataGenkin);          // the cursor stays the page's; the grid observes it
//     grid->setReadOnly(true);                    // browse-only lists (summary tables)
//     grid->setAllowAppend(false);                // no new rows at the end
//     grid->setEvenRowBackground(QColor("#FDF4E1"));
//     grid->setHeaderBackground(QColor("#FFFFB3"));
//     grid->setBands({{"費目"}, {"実績"}, {"年間"}}); // with GridColumn::inBand(i)
//     grid->model()->setRowStyle(...); grid->model()->setCellStyle(...);   // see CursorModel.h
//     grid->view()                                 // the QTableView, for signals such as doubleClicked
//
// Keys: typing edits the current cell; Enter goes to the next cell (after the last cell, to the next
// row; after the last row, a new row); Down on the last row appends; Insert appends; Esc cancels the
// row's edit. Leaving a row posts it; a refused post keeps the row in edit and shows its message.
// Footers show the column's FooterKind (sums of all rows of the cursor, "#,0" for amounts).
//
// Anything that acts on a cursor while a grid cell may be open (navigators, page switches, buttons)
// first calls CursorGridView::commitAllEditors() so the typed text reaches the row.
#include "CursorModel.h"
#include <QHeaderView>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

class CursorGridView;
class FixedColumns;

class BandedHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit BandedHeaderView(QWidget *parent = nullptr);
    void setBands(const QList<GridBand> &bands) { m_bands = bands; updateGeometry(); viewport()->update(); }
    const QList<GridBand> &bands() const { return m_bands; }
    void setBackground(const QColor &c) { m_background = c; viewport()->update(); }
    QColor background() const { return m_background; }
    QColor bandBackground() const { return m_bandBackground; }
    void setBandBackground(const QColor &c) { m_bandBackground = c; viewport()->update(); }
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    int bandOf(int logicalIndex) const;
    void paintCell(QPainter *p, const QRect &r, const QString &text, const QColor &bg) const;
    QList<GridBand> m_bands;
    QColor m_background, m_bandBackground;
};

class CursorGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CursorGridDelegate(CursorGridView *view);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    CursorGridView *m_view;
};

class CursorGridView : public QTableView {
    Q_OBJECT
public:
    explicit CursorGridView(QWidget *parent = nullptr);
    ~CursorGridView() override;

    CursorModel *cursorModel() const { return m_model; }
    BandedHeaderView *bandedHeader() const { return m_header; }

    // Writes an open cell editor into its row (every grid, or the grids of one cursor).
    static void commitAllEditors();
    static void commitEditors(Cursor *cursor);
    void commitOpenEditor();
    QWidget *openEditor() const { return m_editor; }

    void moveToNextCell();  // Enter
    bool appendAndFocus();  // a new row at the end, focus in its first cell
    void syncToCursor();    // the current cell follows the cursor's row
    int firstVisibleColumn() const;
    int firstEditableColumn(int row) const;
    // The new row of a cursor appended elsewhere (the navigator's "追加"): the grids of that cursor
    // go to its first editable cell with the editor open, so that typing fills it.
    static void editNewRow(Cursor *cursor);
    void reset() override;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    friend class CursorGridDelegate;
    friend class CursorGrid;
    void onCursorMoved(int row);
    // A value the model refused: its cell is edited again with the typed text.
    void reopenRefused(const QModelIndex &index, const QString &text);

    CursorModel *m_model;
    BandedHeaderView *m_header;
    QPointer<QWidget> m_editor;
    QSet<QWidget *> m_liveEditors; // made by the delegate and not yet destroyed
    bool m_syncing = false;
    bool m_syncPending = false;
    bool m_enterCommit = false;
    bool m_resetting = false;
    QPersistentModelIndex m_refused; // the cell to edit again, until that is done
    QString m_refusedText;
};

// Footer cells under the columns of a grid view.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(CursorGridView *view, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QString text(int column) const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    CursorGridView *m_view;
};

class CursorGrid : public QWidget {
    Q_OBJECT
public:
    explicit CursorGrid(QWidget *parent = nullptr);

    void setColumns(const QList<GridColumn> &columns);
    void bind(Cursor *cursor);
    void setBands(const QList<GridBand> &bands);
    void setReadOnly(bool on);
    void setAllowAppend(bool on) { m_view->cursorModel()->setAllowAppend(on); }
    void setEvenRowBackground(const QColor &c) { m_view->cursorModel()->setEvenRowBackground(c); m_view->viewport()->update(); }
    void setHeaderBackground(const QColor &c) { m_view->bandedHeader()->setBackground(c); }
    void setBandBackground(const QColor &c) { m_view->bandedHeader()->setBandBackground(c); }
    void setRowIndicator(bool on);
    void setHeaderCaption(const QString &field, const QString &caption);
    void setColumnHidden(const QString &field, bool hidden);
    // Bands kept in sight while the others scroll sideways: the columns of the first `left` bands
    // stay on the left, those of the last `right` bands on the right.
    void setFixedBands(int left, int right);
    QTableView *fixedView(bool right) const; // the view that shows the fixed columns of that side

    CursorGridView *view() const { return m_view; }
    CursorModel *model() const { return m_view->cursorModel(); }
    GridFooter *footer() const { return m_footer; }
    Cursor *cursor() const { return model()->cursor(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColumnLayout();
    // When the columns up to the last amount do not fit the view, the text columns before it give
    // up width (down to four characters or their caption) so that the amounts stay in sight.
    void fitAmountsInView();
    CursorGridView *m_view;
    QHash<int, int> m_designWidths; // column -> width as laid out
    GridFooter *m_footer;
    FixedColumns *m_fixed[2] = {nullptr, nullptr}; // left, right
    int m_fixedBands[2] = {0, 0};
};
