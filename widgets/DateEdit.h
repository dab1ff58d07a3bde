// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dates as a household types them, and the one-line date editor every date field uses.
//
//     TDateEdit *e = new TDateEdit(this);   // "2026/12/10", "26/12/10", "12/10", "20261210", "R8.12.10"
//     e->setDate(QDate::currentDate());     // shown as yyyy/MM/dd
//     QDate d = e->date();                  // invalid when the text is no date
//
// Keys: F4 or Alt+Down opens a calendar. Focus by keyboard selects the whole text, so typing
// replaces it; the text is shown as yyyy/MM/dd once the editor is left.
#include <QDate>
#include <QLineEdit>

namespace TypedDate {
// The date a typed text means, or an invalid date. Forms: year/month/day with "/", "-", "." or
// 年月日 (four-digit years, two-digit ones 1950-2049, an era's year: R8.12.10, 令和8年12月10日,
// H31/4/30, 元年), month/day (this year of `today`), yyyymmdd, yymmdd and mmdd. Full-width digits
// and signs count as half-width ones.
QDate parse(const QString &text, const QDate &today = QDate::currentDate());
// yyyy/MM/dd, the form every date editor shows.
QString text(const QDate &d);
// The word for a text that is no date, naming the field.
QString askText(const QString &label);
}

class TDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget *parent = nullptr);
    QDate date() const { return TypedDate::parse(text()); }
    void setDate(const QDate &d) { setText(TypedDate::text(d)); }
    // Shows the calendar below the editor; the day chosen replaces the text.
    void popupCalendar();
    // Off for a grid's cell editor, which gets the key that opened it.
    void setSelectOnFocus(bool on) { m_selectOnFocus = on; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    bool m_selectOnFocus = true;
};
