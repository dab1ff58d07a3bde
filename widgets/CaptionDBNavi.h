// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A record navigator whose buttons show a caption beside the glyph.
//
//     auto *nav = new TCaptionDBNavi(this);
//     nav->bind(mobu.TableKouzaList);
//     nav->setVisibleButtons({TCaptionDBNavi::Insert, TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
//     nav->setCaption(TCaptionDBNavi::Prior, "前行");   // defaults: 先頭 前 次 最終 挿入 削除 編集 保存 取消 更新
//     nav->beforeAction = [](TCaptionDBNavi::Button b) { return true; };   // false stops the button
//     connect(nav, &TCaptionDBNavi::clicked, ...);                       // after the button's action
//
// Delete asks "レコードを削除しますか？" (OK/Cancel, through Dialogs) and deletes only on OK.
// Every action first writes an open grid cell of the cursor into its row; a refused post shows
// its message (reportException) and leaves the row in edit.
#include "engine/Cursor.h"
#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <functional>

class TCaptionDBNavi : public QWidget, public CursorObserver {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    Q_ENUM(Button)
    enum class CaptionPosition { Left, Right, Top, Bottom };
    enum class Border { None, Frame, TopBottom, LeftRight };
    static constexpr int ButtonCount = 10;

    explicit TCaptionDBNavi(QWidget *parent = nullptr);
    ~TCaptionDBNavi() override;
    // An entry page's navigator: named, showing the buttons given with the row captions, bound to cursor.
    static TCaptionDBNavi *make(QWidget *parent, const QString &name, Cursor *cursor, const QList<Button> &buttons);

    void bind(Cursor *cursor);
    Cursor *cursor() const { return m_cursor; }

    void setVisibleButtons(const QList<Button> &buttons);
    void setCaptions(const QStringList &captions); // ten captions in button order
    void setCaption(Button b, const QString &caption);
    // The captions the entry pages use: 先頭 前行 次行 最終 追加 削除 保存 取消.
    void setRowCaptions();
    QString caption(Button b) const;
    void setCaptionPosition(CaptionPosition p);
    CaptionPosition captionPosition() const { return m_position; }
    void setBorder(Border b);
    Border border() const { return m_border; }
    void setShowCaptions(bool on);
    void setShowGlyphs(bool on);
    void setHotColor(const QColor &c) { m_hotColor = c; update(); }
    QColor hotColor() const { return m_hotColor; }
    void setGlyph(Button b, const QPixmap &glyph);
    void setBackground(const QPixmap &picture) { m_background = picture; update(); }

    QAbstractButton *button(Button b) const { return m_buttons[b]; }
    void clickButton(Button b); // runs the button's action as a click does

    std::function<bool(Button)> beforeAction;

signals:
    void clicked(TCaptionDBNavi::Button button);
    void mouseMovedOver(TCaptionDBNavi::Button button);

protected:
    void cursorChanged(Cursor *cursor, Change change, int row) override;
    void paintEvent(QPaintEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    friend class NaviButton;
    void updateEnabled();
    void relayout();

    Cursor *m_cursor = nullptr;
    QAbstractButton *m_buttons[ButtonCount];
    QString m_captions[ButtonCount];
    QPixmap m_glyphs[ButtonCount];
    CaptionPosition m_position = CaptionPosition::Top;
    Border m_border = Border::Frame;
    bool m_showCaptions = true, m_showGlyphs = true;
    bool m_hidden = false, m_stale = false; // hidden with its page: the buttons follow when shown
    QColor m_hotColor = Qt::blue;
    QPixmap m_background;
};
