// SPDX-License-Identifier: GPL-3.0-or-later
// A statement file read into rows: each record's values and refusals, a statement given twice in
// one file, then the book-side assessment (ImportAssess.cpp).
#include "ImportRules.h"
#include "CsvExport.h"
#include "engine/Dates.h"
#include <algorithm>
#include <QRegularExpression>
#include <QSet>

namespace {
// 前月繰越, 繰越, 前日残高, 前残高, 繰越残高: the balance the statement starts from.
bool isOpeningText(const QString &text)
{
    static const QRegularExpression opening(
        QStringLiteral("^(?:前月|前日|前回|前期|前年|月初)?(?:より|から)?(?:繰越|繰り越し|繰越残高|繰越金額|残高)$|^前残高$"));
    QString t = StatementValues::normalized(text);
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return !t.isEmpty() && opening.match(t).hasMatch();
}

QString shownCell(const QString &cell) { return StatementValues::normalized(cell).remove(QLatin1Char('"')); }
} // namespace

ImportRow ImportRules::rowOf(const QStringList &fields, int line, const ColumnMapping &m, ImportTarget target,
                             const StatementValues::YearHint &hint)
{
    using namespace StatementValues;
    const auto cellAt = [&](int c) { return c >= 0 && c < fields.size() ? fields[c] : QString(); };
    const auto cell = [&](ColumnRole r) { return cellAt(m[r]); };
    // Line breaks inside a field become spaces; an apostrophe this program's export put before a
    // formula-like text goes again.
    const auto textAt = [&](int c) {
        QString t = cellAt(c);
        if (t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r'))) {
            t.replace(QLatin1String("\r\n"), QLatin1String(" "));
            t.replace(QLatin1Char('\n'), QLatin1Char(' '));
            t.replace(QLatin1Char('\r'), QLatin1Char(' '));
        }
        return CsvExport::unguarded(t.trimmed());
    };
    const auto text = [&](ColumnRole r) { return textAt(m[r]); };
    ImportRow row;
    row.line = line;
    row.description = text(ColumnRole::Description);
    for (int c : m.moreText)
        if (const QString more = textAt(c); !more.isEmpty())
            row.description = row.description.isEmpty() ? more : row.description + QLatin1Char(' ') + more;
    row.categoryText = text(ColumnRole::Category);
    row.subItem = text(ColumnRole::SubItem);
    row.note = text(ColumnRole::Note);
    if (row.note == QStringLiteral("-"))
        row.note.clear(); // an empty memo written as a dash
    // A bank row has one text, its note: the statement's memo goes there after the description.
    if (target == ImportTarget::Bank && !row.note.isEmpty()) {
        row.description = row.description.isEmpty() ? row.note : row.description + QLatin1Char(' ') + row.note;
        row.note.clear();
    }
    const auto refuse = [&](const QString &why) {
        row.state = RowState::Refused;
        row.reason = why;
        row.take = false;
        return row;
    };
    const auto bad = [](const Amount &a) { return a.status != AmountStatus::Ok && a.status != AmountStatus::Empty; };
    const auto why = [](const Amount &a, const QString &c) {
        const QString shown = QStringLiteral("（%1）").arg(shownCell(c));
        switch (a.status) {
        case AmountStatus::Fraction: return ImportTexts::Fraction + shown;
        case AmountStatus::BeyondLimit: return ImportTexts::BeyondLimit;
        default: return ImportTexts::BadAmount + shown;
        }
    };

    // The balance carried over: shown as such, whatever its date.
    const Amount w = parseAmount(cell(ColumnRole::Withdrawal)), d = parseAmount(cell(ColumnRole::Deposit));
    const Amount a = parseAmount(cell(ColumnRole::Amount));
    const bool noAmount = w.status == AmountStatus::Empty && d.status == AmountStatus::Empty && a.status == AmountStatus::Empty;
    if (noAmount && (isOpeningText(row.description) || isOpeningText(cell(ColumnRole::Date)))) {
        row.date = parseDate(cell(ColumnRole::Date), hint);
        const Amount b = parseAmount(cell(ColumnRole::Balance));
        if (b.status == AmountStatus::Ok) {
            row.hasBalance = true;
            row.balance = b.value;
        }
        row.state = RowState::Opening;
        row.remark = ImportTexts::Opening;
        row.take = false;
        return row;
    }

    row.date = parseDate(cell(ColumnRole::Date), hint);
    if (!row.date.isValid())
        return refuse(isYearless(cell(ColumnRole::Date)) ? ImportTexts::NoYear : ImportTexts::BadDate);
    if (!Dates::isTypable(row.date))
        return refuse(ImportTexts::BeyondDates);

    if (m[ColumnRole::Withdrawal] >= 0 || m[ColumnRole::Deposit] >= 0) {
        if (bad(w))
            return refuse(why(w, cell(ColumnRole::Withdrawal)));
        if (bad(d))
            return refuse(why(d, cell(ColumnRole::Deposit)));
        // A negative figure in a withdrawal or deposit column is a reversal: it belongs to the
        // other side, and the user sees it before it is taken.
        if (w.status == AmountStatus::Ok) {
            if (w.value < Money()) {
                row.plus += -w.value;
                row.reversal = true;
                row.remark = ImportTexts::WithdrawalReversal;
            } else {
                row.minus += w.value;
            }
        }
        if (d.status == AmountStatus::Ok) {
            if (d.value < Money()) {
                row.minus += -d.value;
                row.reversal = true;
                row.remark = ImportTexts::DepositReversal;
            } else {
                row.plus += d.value;
            }
        }
        if (row.reversal)
            row.take = false;
    } else {
        if (bad(a))
            return refuse(why(a, cell(ColumnRole::Amount)));
        if (a.status == AmountStatus::Ok) {
            // A card's amount is a purchase; elsewhere one signed amount: plus comes in.
            if (target == ImportTarget::Card) {
                if (a.value < Money())
                    return refuse(ImportTexts::CardRefund);
                row.minus = a.value;
            } else if (a.value < Money()) {
                row.minus = -a.value;
            } else {
                row.plus = a.value;
            }
        }
    }
    if (row.minus.isZero() && row.plus.isZero())
        return refuse(ImportTexts::NoAmount);
    if (target == ImportTarget::Card && !row.plus.isZero())
        return refuse(ImportTexts::CardRefund);

    const Amount b = parseAmount(cell(ColumnRole::Balance));
    if (b.status == AmountStatus::Ok) {
        row.hasBalance = true;
        row.balance = b.value;
    }
    if (target == ImportTarget::Card) {
        const auto kind = parsePayKind(cell(ColumnRole::PayKind));
        if (!kind)
            return refuse(ImportTexts::BadPayKind + QStringLiteral("（%1）").arg(shownCell(cell(ColumnRole::PayKind))));
        if (kind->revolving)
            return refuse(ImportTexts::Revolving);
        if (kind->siharaiHouhou.isEmpty())
            return refuse(ImportTexts::Instalment.arg(kind->count));
        row.siharaiHouhou = kind->siharaiHouhou;
    }
    return row;
}

namespace {
QString recordKey(const QStringList &fields)
{
    QStringList t;
    t.reserve(fields.size());
    for (const QString &f : fields)
        t << f.trimmed();
    while (!t.isEmpty() && t.last().isEmpty())
        t.removeLast();
    return t.join(QChar(0x1f));
}

// Rows of a statement given more than once in one file: a part after a repeated header whose rows
// all are rows of the parts before it, or a file that is the same run of rows several times over.
void markRepeats(QList<ImportRow> &rows, const QStringList &keys, const QList<int> &part, const QList<int> &partLine)
{
    if (rows.isEmpty())
        return;
    const int parts = part.last() + 1;
    if (parts > 1) {
        QHash<QString, int> before;
        int from = 0;
        for (int k = 0; k < parts; ++k) {
            int to = from;
            while (to < rows.size() && part[to] == k)
                ++to;
            QHash<QString, int> left = before;
            bool all = to > from;
            for (int i = from; i < to && all; ++i)
                all = left[keys[i]]-- > 0;
            for (int i = from; i < to; ++i) {
                if (all)
                    rows[i].repeatOf = partLine.value(k);
                else
                    ++before[keys[i]];
            }
            from = to;
        }
        return;
    }
    const int n = int(rows.size());
    for (int period = 2; period <= n / 2; ++period) {
        if (n % period)
            continue;
        bool same = true;
        for (int i = period; i < n && same; ++i)
            same = keys[i] == keys[i % period];
        if (same) {
            for (int i = period; i < n; ++i)
                rows[i].repeatOf = rows[i - i % period].line;
            return;
        }
    }
}
} // namespace

ImportPreview ImportRules::preview(TDtmMobu &dm, int kouzaCode, const QString &path, const StatementSniff &sniff, const ColumnMapping &m,
                                   const StatementReader::Progress &progress)
{
    ImportPreview p;
    p.target = targetOf(kouzaCode);
    p.kouzaCode = kouzaCode;
    p.path = path;
    p.fileHasBalance = m[ColumnRole::Balance] >= 0;
    const StatementValues::YearHint hint{sniff.periodTo, sniff.year};
    const QString header = sniff.headerRecord >= 0 && !sniff.header.value(0).startsWith(QStringLiteral("列")) ? recordKey(sniff.header) : QString();
    QSet<QString> titles;
    for (const QStringList &t : sniff.titles)
        titles.insert(recordKey(t));
    QStringList keys;
    QList<int> part{}, partLine{0};
    int current = 0;
    bool inTitles = false;
    StatementReader::read(
        path, sniff,
        [&](const QStringList &fields, int line) {
            // Lines of nothing but empty cells (a footer's separators) are no rows.
            if (std::all_of(fields.begin(), fields.end(), [](const QString &f) { return f.trimmed().isEmpty(); }))
                return true;
            // The statement's title lines or header again: the statement begins once more.
            const QString key = recordKey(fields);
            if ((!header.isEmpty() && key == header) || titles.contains(key)) {
                if (!inTitles) {
                    ++current;
                    partLine.append(line);
                }
                inTitles = key != header;
                return true;
            }
            inTitles = false;
            p.rows.append(rowOf(fields, line, m, p.target, hint));
            keys.append(key);
            part.append(current);
            return true;
        },
        progress);
    markRepeats(p.rows, keys, part, partLine);
    assess(dm, p);
    return p;
}
