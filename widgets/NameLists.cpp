// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameLists.h"
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <QStringDecoder>

// Decodes the bytes of a name file into a list of names and shortens names on request, with texts
// that tell the user what was dropped. read loads a whole file and passes it to parse, which
// settles the encoding first and then takes the lines one by one. Neither limits the length of a
// name: cutToFieldSize is a separate step on the finished list, and what it returns is what
// cutMessage prints.
QStringList NameLists::fileNames()
{
    return {QStringLiteral("EleMoneyList.ini"), QStringLiteral("BankList.ini"), QStringLiteral("CreditCardList.ini"),
            QStringLiteral("LoanList.ini"), QStringLiteral("OmiseList.ini")};
}

QStringList *NameLists::list(int i)
{
    // Same order as fileNames(), so one index picks both the file and its list. The pointer leads
    // into this object and is valid only as long as it lives.
    QStringList *lists[] = {&eleMoney, &bank, &creditCard, &loan, &omise};
    return i >= 0 && i < 5 ? lists[i] : nullptr;
}

QStringList NameLists::parse(const QByteArray &bytes, const QString &file, QString *problem)
{
    QStringList problems;
    QString text;
    {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(bytes);
        if (utf8.hasError()) {
            QStringDecoder sjis("Shift_JIS");
            // Without a Shift_JIS decoder the Latin-1 text is never used: the next test rejects
            // the file.
            text = sjis.isValid() ? sjis(bytes) : QString::fromLatin1(bytes);
            if (!sjis.isValid() || sjis.hasError() || text.contains(QChar::ReplacementCharacter)) {
                if (problem)
                    *problem = QStringLiteral("%1 の文字コードが読めないため、名前を読み込みませんでした。\r\nUTF-8 か Shift_JIS で保存してください。").arg(file);
                return {};
            }
        }
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList names, refused;
    bool cut = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed(); // also drops the "\r" of Windows line ends
        if (line.isEmpty())
            break;
        // A tab inside a line counts as a control character and refuses the line; tabs at its ends
        // are already trimmed.
        if (std::any_of(line.cbegin(), line.cend(), [](QChar c) { return c.category() == QChar::Other_Control; })) {
            refused << line;
            continue;
        }
        // Tested before adding, so a file of exactly 1000 names is not reported as cut; a 1001st
        // acceptable line is.
        if (names.size() == MaxNames) {
            cut = true;
            break;
        }
        names << line;
    }
    if (!refused.isEmpty())
        problems << QStringLiteral("%1 の %2 行には制御文字が含まれているため、読み込みませんでした。").arg(file).arg(refused.size());
    if (cut)
        problems << QStringLiteral("%1 には名前が多すぎるため、初めの %2 件だけを読み込みました。").arg(file).arg(MaxNames);
    if (problem)
        *problem = problems.join(QStringLiteral("\r\n"));
    return names;
}

bool NameLists::read(const QString &path, QStringList *names, QString *problem)
{
    QFile f(path);
    // On failure names and problem keep what they held before the call.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *names = parse(f.readAll(), QFileInfo(path).fileName(), problem);
    return true;
}

QStringList NameLists::cutToFieldSize(QStringList &names)
{
    QStringList cut;
    for (QString &n : names)
        if (n.size() > MaxNameLength) {
            cut << n;
            n.truncate(MaxNameLength);
        }
    return cut;
}

QString NameLists::cutMessage(const QString &file, const QStringList &longNames)
{
    return QStringLiteral("%1 の次の名前は %2 文字を超えるので、%2 文字に切り詰めました。\r\n%3")
        .arg(file)
        .arg(MaxNameLength)
        .arg(longNames.join(QStringLiteral("\r\n")));
}
