#include "NameLists.h"
#include <QFile>
#include <QStringDecoder>

QStringList NameLists::fileNames()
{
    return {QStringLiteral("EleMoneyList.ini"), QStringLiteral("BankList.ini"), QStringLiteral("CreditCardList.ini"),
            QStringLiteral("LoanList.ini"), QStringLiteral("OmiseList.ini")};
}

QStringList *NameLists::list(int i)
{
    QStringList *lists[] = {&eleMoney, &bank, &creditCard, &loan, &omise};
    return i >= 0 && i < 5 ? lists[i] : nullptr;
}

QStringList NameLists::parse(const QByteArray &bytes)
{
    QString text;
    {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(bytes);
        if (utf8.hasError()) {
            QStringDecoder sjis("Shift_JIS");
            text = sjis.isValid() ? sjis(bytes) : QString::fromLatin1(bytes);
        }
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList names;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed(); // also drops the "\r" of Windows line ends
        if (line.isEmpty())
            break;
        names << line;
    }
    return names;
}

bool NameLists::read(const QString &path, QStringList *names)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *names = parse(f.readAll());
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
