// SPDX-License-Identifier: GPL-3.0-or-later
#include "DateEdit.h"
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>

namespace {
struct Era {
    const char16_t *letter; // the Latin initial users type
    const char16_t *name;
    int first; // the Western year of the era's first year
};
const Era kEras[] = {{u"R", u"令和", 2019}, {u"H", u"平成", 1989}, {u"S", u"昭和", 1926}, {u"T", u"大正", 1912}, {u"M", u"明治", 1868}};

int yearOf(int y, int digits)
{
    if (digits >= 3)
        return y;
    return y < 50 ? 2000 + y : 1900 + y; // two-digit years: 1950-2049
}

QDate makeDate(int y, int m, int d)
{
    const QDate date(y, m, d);
    return date.isValid() ? date : QDate();
}
} // namespace

namespace TypedDate {
QDate parse(const QString &typed, const QDate &today)
{
    // Full-width digits, letters and signs as their half-width forms.
    QString t = typed.normalized(QString::NormalizationForm_KC).trimmed().toUpper();
    if (t.isEmpty())
        return {};
    int eraFirst = 0;
    for (const Era &e : kEras) {
        const QString letter = QString::fromUtf16(e.letter), name = QString::fromUtf16(e.name);
        if (t.startsWith(name))
            t = t.mid(name.size());
        else if (t.startsWith(letter))
            t = t.mid(letter.size());
        else
            continue;
        eraFirst = e.first;
        t = t.trimmed();
        if (t.startsWith(QStringLiteral("元")))
            t.replace(0, 1, QStringLiteral("1"));
        break;
    }
    // 年 and 月 part like "/", a closing 日 ends the text.
    if (t.endsWith(QStringLiteral("日")))
        t.chop(1);
    t.replace(QStringLiteral("年"), QStringLiteral("/")).replace(QStringLiteral("月"), QStringLiteral("/"));
    static const QRegularExpression parts(QStringLiteral("^(\\d+)(?:\\s*[/\\-.]\\s*(\\d+))?(?:\\s*[/\\-.]\\s*(\\d+))?$"));
    const QRegularExpressionMatch m = parts.match(t);
    if (!m.hasMatch())
        return {};
    auto num = [&m](int i) { return m.captured(i).toInt(); };
    auto width = [&m](int i) { return int(m.captured(i).size()); };
    const bool three = m.hasCaptured(3), two = m.hasCaptured(2) && !three;
    if (eraFirst) {
        // An era's year is always followed by month and day.
        if (!three || num(1) < 1 || width(1) > 2)
            return {};
        return makeDate(eraFirst + num(1) - 1, num(2), num(3));
    }
    if (three) {
        if (width(1) == 3 || width(2) > 2 || width(3) > 2)
            return {};
        return makeDate(yearOf(num(1), width(1)), num(2), num(3));
    }
    if (two) {
        if (width(1) > 2 || width(2) > 2)
            return {};
        return makeDate(today.year(), num(1), num(2));
    }
    // Digits alone: yyyymmdd, yymmdd or mmdd.
    const QString s = m.captured(1);
    switch (s.size()) {
    case 8: return makeDate(s.left(4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt());
    case 6: return makeDate(yearOf(s.left(2).toInt(), 2), s.mid(2, 2).toInt(), s.mid(4, 2).toInt());
    case 4: return makeDate(today.year(), s.left(2).toInt(), s.mid(2, 2).toInt());
    default: return {};
    }
}

QString askText(const QString &label) { return QStringLiteral("「%1」には日付を 2026/05/10 のように入力してください。").arg(label); }

QString text(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }
} // namespace TypedDate

TDateEdit::TDateEdit(QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("yyyy/mm/dd"));
    setMaxLength(20);
    // The date as every field shows it, once the user is done with it.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        const QDate d = date();
        if (d.isValid() && text() != TypedDate::text(d))
            setDate(d);
    });
}

void TDateEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier))) {
        popupCalendar();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TDateEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // Typing replaces the whole date, however the field was reached (a mouse click places its caret).
    if (m_selectOnFocus && e->reason() != Qt::MouseFocusReason)
        selectAll();
}

void TDateEdit::popupCalendar()
{
    auto *cal = new QCalendarWidget(this);
    cal->setWindowFlags(Qt::Popup);
    cal->setAttribute(Qt::WA_DeleteOnClose);
    const QDate d = date();
    if (d.isValid())
        cal->setSelectedDate(d);
    auto take = [this, cal](const QDate &day) {
        setDate(day);
        cal->close();
    };
    connect(cal, &QCalendarWidget::activated, this, take);
    connect(cal, &QCalendarWidget::clicked, this, take);
    cal->move(mapToGlobal(QPoint(0, height())));
    cal->show();
}
