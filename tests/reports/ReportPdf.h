// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads back a PDF the reports wrote, with the poppler tools: its text (per page), its page count,
// and a page rendered to an image.
#include "reports/ReportTemplates.h"
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace ReportPdf {

inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pages(const QString &pdf)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The document title a PDF reader shows.
inline QString title(const QString &pdf)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(?m)^Title:\\s+(.*)$")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// The text of one page (0: all pages), laid out as on the page.
inline QString text(const QString &pdf, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return run(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
}

// Text without any blanks, so that spacing of the layout does not matter.
inline QString squash(const QString &s)
{
    QString out;
    for (QChar c : s)
        if (!c.isSpace())
            out += c;
    return out;
}
inline int count(const QString &haystack, const QString &needle) { return squash(haystack).count(squash(needle)); }
inline bool has(const QString &haystack, const QString &needle) { return count(haystack, needle) > 0; }

// The line of the page text that holds needle (squashed), or "".
inline QString lineWith(const QString &text, const QString &needle)
{
    for (const QString &l : text.split(QLatin1Char('\n')))
        if (squash(l).contains(squash(needle)))
            return l;
    return {};
}

inline QImage image(const QString &pdf, int page, int dpi)
{
    const QString prefix = QFileInfo(pdf).absolutePath() + QStringLiteral("/page");
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                     QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// Rows for a template: each map gives some fields, the others stay empty.
inline Report::DataSet rows(const QStringList &fields, const QList<QVariantMap> &maps)
{
    Report::DataSet d(fields);
    for (const QVariantMap &m : maps) {
        QVariantList values;
        for (const QString &f : fields)
            values << m.value(f);
        d.append(values);
    }
    return d;
}

inline QVariant yen(qint64 y) { return QVariant::fromValue(Money::yen(y)); }

// Variables as a print button sets them: the category, then the values (expressions).
inline Report::Variables vars(std::initializer_list<std::pair<const char *, QString>> values)
{
    Report::Variables v;
    v.clear();
    v.addCategory(Templates::Category);
    for (const auto &[name, expression] : values)
        v.add(QString::fromLatin1(name), expression);
    return v;
}

} // namespace ReportPdf
