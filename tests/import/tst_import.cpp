// SPDX-License-Identifier: GPL-3.0-or-later
// Statement import without a display: reading files (encodings, RFC 4180, title lines), dates and
// amounts, the column guess and its memory, row states and categories, writing with the ledgers'
// rules in one transaction, undo, and the files that must be refused.
#include "tests/ledger/LedgerFixture.h"
#include "data/FolderSettings.h"
#include "import/CsvExport.h"
#include "import/ImportRules.h"
#include "import/StatementColumns.h"
#include "import/StatementReader.h"
#include "tests/reliability/Torture.h"
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStringEncoder>
#include <QtTest>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The statements are of 2026; the book's own year is the current one.
void year2026(Database &db)
{
    // The guard keeps a second row from being added when the book already has 2026, as it does if
    // that is the current year. Without a fiscal year covering its date a row is refused, as the
    // 2030 case in states_data() shows, so nearly every test with a book starts from here.
    db.exec(QStringLiteral("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) SELECT 2026, '2026-01-01', '2026-12-31' "
                           "WHERE NOT EXISTS (SELECT 1 FROM NendoList WHERE KaikeiNendo = 2026)"));
}

// QFINDTESTDATA searches from the directory of this source file as well as the build directory, so
// the tests don't depend on where they are started. It gives an empty string when nothing is
// found, and the failure then shows up in the reader.
QString fixture(const QString &name) { return QFINDTESTDATA(QStringLiteral("fixtures/") + name); }

// The rows of a preview as "line date desc -minus +plus state[:reason or remark]".
QStringList describe(const ImportPreview &p)
{
    QStringList out;
    for (const ImportRow &r : p.rows) {
        // An unreadable date is an invalid QDate and prints as nothing, so such a row has two
        // spaces after its line number ("13  ﾃｽﾄ2 …"). Date and description are filled in by a
        // single arg() call, so a "%1" inside a description is not taken for a place marker.
        QString s = QStringLiteral("%1 %2 %3").arg(r.line).arg(r.date.toString(QStringLiteral("yyyy-MM-dd")), r.description);
        // A zero amount is left out rather than written as "-0", so an expected row without a
        // figure says that neither side was set. Opening balances and rows with an unreadable
        // amount look like that.
        if (!r.minus.isZero())
            s += QStringLiteral(" -%1").arg(r.minus.toYen());
        if (!r.plus.isZero())
            s += QStringLiteral(" +%1").arg(r.plus.toYen());
        // The caption comes before the optional text, and a refusal's reason wins over a remark
        // when a row has both. Whether the row is taken is not part of the text; rowsToLookAt()
        // adds that itself.
        s += QLatin1Char(' ') + ImportTexts::stateCaption(r.state);
        if (!r.reason.isEmpty() || !r.remark.isEmpty())
            s += QLatin1Char(':') + (r.reason.isEmpty() ? r.remark : r.reason);
        out << s;
    }
    return out;
}

// Goes the same way as the program from file to preview, but guesses from the header only, so no
// layout remembered in the book's folder plays a part. The account code decides the kind of
// statement the columns are guessed for. The StatementError of a refused file passes through to
// the caller, whether it comes from the sniff or from the preview.
ImportPreview previewOf(Fx::Book &b, int kouza, const QString &path)
{
    const StatementSniff s = StatementReader::sniff(path);
    return ImportRules::preview(*b.dm, kouza, path, s, StatementColumns::guess(s.header, ImportRules::targetOf(kouza)));
}

// The bytes are written as given, with no text mode, so line breaks and encodings reach the reader
// unchanged. The file is closed when f goes out of scope on return, before the caller reads it.
// The path is good only while dir lives, because QTemporaryDir deletes its folder when destroyed.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}
} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row its
// "_data" partner adds. The class has no fields: a test that needs a book or a folder makes its
// own, so the tests can be run singly and in any order.
class TstImport : public QObject {
    Q_OBJECT
private slots:
    void dates_data();
    void dates();
    void amounts_data();
    void amounts();
    void payKinds();
    void csvRecords_data();
    void csvRecords();
    void headerGuess();
    void fixtures_data();
    void fixtures();
    void encodings();
    void badFiles_data();
    void badFiles();
    void layouts_data();
    void layouts();
    void unknownLayoutMappedOnce();
    void unsureGuesses_data();
    void unsureGuesses();
    void strictFiles_data();
    void strictFiles();
    void rowsToLookAt_data();
    void rowsToLookAt();
    void exportKeepsText();
    void writeCancelled();
    void states_data();
    void states();
    void categories();
    void writeAndUndo();
    void balancesWhereRowsLand_data();
    void balancesWhereRowsLand();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void cardRegistrations();
    void bigFileCancelled();
    void deadSettingsLock();
    void killedImport_data();
    void killedImport();
};

// An invalid QDate() as the expected value means the cell must be refused. A wrong date that is
// accepted would land in the wrong place of the ledger, so the refusals weigh as much as the
// spellings that are read.
void TstImport::dates_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QDate>("date");
    // Shared by the rows that spell the same day in different ways, so that only the notation
    // differs between them.
    const QDate d(2026, 12, 16);
    QTest::newRow("slash") << "2026/12/16" << d;
    QTest::newRow("dash") << "2026-12-16" << d;
    QTest::newRow("compact") << "20261216" << d;
    QTest::newRow("kanji") << "2026年12月16日" << d;
    QTest::newRow("full-width") << "２０２６／１２／１６" << d;
    QTest::newRow("with time") << "2026/12/16 10:30" << d;
    QTest::newRow("quoted") << "\"2026/1/5\"" << QDate(2026, 1, 5);
    // Reiwa 1 is 2019, so an R year is 2018 plus the number: R8 gives 2026.
    QTest::newRow("R letter") << "R8.12.16" << d;
    QTest::newRow("Reiwa kanji") << "令和8年12月16日" << d;
    // 元年 stands for year 1 of an era and has no digit to read, hence its own case.
    QTest::newRow("Reiwa gannen") << "令和元年5月1日" << QDate(2019, 5, 1);
    // The next three rows pin the change of era. Heisei 31 is 1988 + 31 = 2019 and ends on 30
    // April; Reiwa 1 begins on 1 May. A day on the wrong side of its era is refused although the
    // sum gives a real calendar day.
    QTest::newRow("Heisei last day") << "H31.4.30" << QDate(2019, 4, 30);
    QTest::newRow("Heisei after its end") << "H31.5.1" << QDate();
    QTest::newRow("Reiwa before its start") << "R1.4.30" << QDate();
    QTest::newRow("Showa") << "S64.1.7" << QDate(1989, 1, 7);
    // Refused, not rolled over into March.
    QTest::newRow("no such day") << "2026/02/30" << QDate();
    QTest::newRow("month 13") << "R8.13.1" << QDate();
    QTest::newRow("text") << "前残高" << QDate();
    // The two separators need not be the same character, but one after the day (two rows below)
    // makes the cell unreadable.
    QTest::newRow("two separators") << "2026.12-16" << d;
    QTest::newRow("spaces around") << " 2026/12/16 " << d;
    QTest::newRow("separator at the end") << "2026/12/16/" << QDate();
    // No century is assumed for a two-digit year.
    QTest::newRow("two-digit year") << "26/12/16" << QDate();
    QTest::newRow("nine digits") << "202612160" << QDate();
    // The parser alone never supplies a year. For statements that print only month and day it
    // comes from the sniff, through the period line or the user's choice; see the yearless cases
    // in layouts_data().
    QTest::newRow("month and day without a year") << "12/16" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TstImport::dates()
{
    QFETCH(QString, cell);
    QFETCH(QDate, date);
    QCOMPARE(StatementValues::parseDate(cell), date);
}

// Four outcomes besides a good value are kept apart: empty, unreadable, beyond the limit, and a
// part of a yen. An empty cell is normal in a statement with separate withdrawal and deposit
// columns, so it must not be mistaken for a bad one.
void TstImport::amounts_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("yen");
    using S = StatementValues::AmountStatus;
    QTest::newRow("plain") << "1234" << int(S::Ok) << qint64(1234);
    QTest::newRow("separators") << "12,345" << int(S::Ok) << qint64(12345);
    QTest::newRow("quoted") << "\"1,234\"" << int(S::Ok) << qint64(1234);
    QTest::newRow("full-width") << "８，５００" << int(S::Ok) << qint64(8500);
    QTest::newRow("yen sign and 円") << "¥1,000円" << int(S::Ok) << qint64(1000);
    QTest::newRow("full-width yen") << "￥500" << int(S::Ok) << qint64(500);
    QTest::newRow("minus") << "-500" << int(S::Ok) << qint64(-500);
    QTest::newRow("full-width minus") << "－500" << int(S::Ok) << qint64(-500);
    // The triangles are the minus sign of Japanese bookkeeping; both the white and the black one
    // turn the amount negative.
    QTest::newRow("triangle") << "△1,200" << int(S::Ok) << qint64(-1200);
    QTest::newRow("black triangle") << "▲300" << int(S::Ok) << qint64(-300);
    QTest::newRow("plus") << "+3,000" << int(S::Ok) << qint64(3000);
    QTest::newRow("empty") << "" << int(S::Empty) << qint64(0);
    QTest::newRow("spaces") << "  " << int(S::Empty) << qint64(0);
    QTest::newRow("letters") << "abc" << int(S::Bad) << qint64(0);
    QTest::newRow("two signs") << "--5" << int(S::Bad) << qint64(0);
    // The limit itself is still accepted; one yen more, in the next row, is not.
    QTest::newRow("at the limit") << "99,999,999,999" << int(S::Ok) << qint64(99999999999);
    QTest::newRow("beyond the limit") << "100,000,000,000" << int(S::BeyondLimit) << qint64(0);
    // More digits than a qint64 can hold. It must come out as beyond the limit, not as a number
    // that has wrapped round and not as unreadable text.
    QTest::newRow("far beyond") << "99999999999999999999999" << int(S::BeyondLimit) << qint64(0);
    // Fourteen digits, of which the first three are zeros, leave 99,999,999,999. Counting
    // characters instead of looking at the value would refuse it.
    QTest::newRow("leading zeros within the limit") << "00099999999999" << int(S::Ok) << qint64(99999999999);
    // Digits after the point are accepted when they are zeros. "12.55" is a well-formed number
    // with a part of a yen and gets its own status, while "12.5x" and "12." are not numbers and
    // are Bad.
    QTest::newRow("zeros below the yen") << "1,000.00" << int(S::Ok) << qint64(1000);
    QTest::newRow("two digits below the yen") << "12.55" << int(S::Fraction) << qint64(0);
    QTest::newRow("a part of a yen, then text") << "12.5x" << int(S::Bad) << qint64(0);
    QTest::newRow("point without digits") << "12." << int(S::Bad) << qint64(0);
    // Once a separator appears, the first group may have at most three digits and the groups after
    // it exactly three. "1234,567" breaks the first rule and "1,0000" the second; guessing at
    // either could be wrong by a factor of ten.
    QTest::newRow("four digits before a separator") << "1234,567" << int(S::Bad) << qint64(0);
    QTest::newRow("group of four") << "1,0000" << int(S::Bad) << qint64(0);
}

void TstImport::amounts()
{
    QFETCH(QString, cell);
    QFETCH(int, status);
    QFETCH(qint64, yen);
    const StatementValues::Amount a = StatementValues::parseAmount(cell);
    QCOMPARE(int(a.status), status);
    // The value is compared only for Ok; the zeros in the other rows of the table merely fill the
    // column.
    if (a.status == StatementValues::AmountStatus::Ok)
        QCOMPARE(a.value.toYen(), yen);
}

// The kind of payment decides whether a card row can be registered: one or two payments can,
// instalments and revolving credit are refused later by the preview.
void TstImport::payKinds()
{
    // Cell, name of the method, number of payments. An empty cell counts as a single payment. For
    // 分割 the method stays empty and only the count is set, with or without brackets round it:
    // "分割(6回)" gives 6.
    const QList<std::tuple<QString, QString, int>> cases = {
        {"1回", "一括払い", 1},         {"", "一括払い", 1},         {"一括", "一括払い", 1},
        {"2回", "二回払い", 2},         {"２回払い", "二回払い", 2}, {"ボーナス一括", "ボーナス一括払い", 1},
        {"分割(6回)", "", 6},          {"分割12回", "", 12},
    };
    for (const auto &[cell, houhou, count] : cases) {
        // The result is empty for a kind that is not known, so it is checked before it is read.
        const auto k = StatementValues::parsePayKind(cell);
        QVERIFY2(k, qPrintable(cell));
        QCOMPARE(k->siharaiHouhou, houhou);
        QCOMPARE(k->count, count);
    }
    // Revolving credit is recognised and flagged, which lets the preview give its own reason for
    // refusing the row, whereas an unknown word such as ポイント yields no result.
    QVERIFY(StatementValues::parsePayKind(QStringLiteral("リボ払い"))->revolving);
    QVERIFY(!StatementValues::parsePayKind(QStringLiteral("ポイント")));
}

void TstImport::csvRecords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("records"); // fields joined by "|", "@line" appended
    // The number after "@" is the line of the file on which the record begins, not the count of
    // records. The error texts and the previews show that number, so it has to agree with what the
    // user sees in an editor.
    QTest::newRow("plain") << "a,b\r\nc,d\r\n" << QStringList{"a|b@1", "c|d@2"};
    QTest::newRow("no final break") << "a,b\nc,d" << QStringList{"a|b@1", "c|d@2"};
    QTest::newRow("quoted comma") << "\"a,b\",c\n" << QStringList{"a,b|c@1"};
    QTest::newRow("escaped quote") << "\"say \"\"hi\"\"\",x\n" << QStringList{"say \"hi\"|x@1"};
    QTest::newRow("line break in field") << "\"one\r\ntwo\",x\r\ny,z\r\n" << QStringList{"one\r\ntwo|x@1", "y|z@3"};
    // Two separators make three empty fields, and the parser passes them on as a record. That such
    // a line counts as blank in a statement is decided further up; see badFiles_data().
    QTest::newRow("empty fields") << ",,\n" << QStringList{"||@1"};
    QTest::newRow("blank lines skipped") << "a\n\n\nb\n" << QStringList{"a@1", "b@4"};
    QTest::newRow("bare CR") << "a\rb\r" << QStringList{"a@1", "b@2"};
    // A quote opens a quoted field only at the field's beginning. Later in an unquoted field it is
    // an ordinary character, so the comma after it still separates.
    QTest::newRow("stray quote kept") << "ab\"c,d\n" << QStringList{"ab\"c|d@1"};
    QTest::newRow("empty quoted") << "\"\",x\n" << QStringList{"|x@1"};
}

// Feeding single characters puts a boundary between \r and \n and between the two quotes of an
// escaped one, the places where the parser must remember its state from one feed() to the next.
void TstImport::csvRecords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, records);
    // Fed whole and one character at a time: a block boundary anywhere changes nothing.
    for (int step : {int(text.size()), 1}) {
        QStringList got;
        // Called once for each finished record. Returning true asks for more.
        CsvParser p(QLatin1Char(','), [&](const QStringList &f, int line) {
            got << f.join(QLatin1Char('|')) + QStringLiteral("@%1").arg(line);
            return true;
        });
        for (int i = 0; i < text.size(); i += step)
            p.feed(QStringView(text).mid(i, step));
        // Needed for a last record without a line break: in "a,b\nc,d" nothing but finish() tells
        // the parser that the second record is complete.
        p.finish();
        QCOMPARE(got, records);
    }
}

// The mapping holds a column index for each role, counted from 0, with -1 for a role that no
// column has. Brackets such as （円） and polite prefixes in the header must not hinder the guess.
void TstImport::headerGuess()
{
    const QStringList h{"お取引日", "摘要", "お引出金額（円）", "お預入金額（円）", "差引残高"};
    const ColumnMapping m = StatementColumns::guess(h);
    QCOMPARE(m[ColumnRole::Date], 0);
    QCOMPARE(m[ColumnRole::Description], 1);
    QCOMPARE(m[ColumnRole::Withdrawal], 2);
    QCOMPARE(m[ColumnRole::Deposit], 3);
    QCOMPARE(m[ColumnRole::Balance], 4);
    // Separate withdrawal and deposit columns were found, so no signed amount may be reported
    // beside them; the amounts would otherwise be given in two ways.
    QCOMPARE(m[ColumnRole::Amount], -1);
    // One signed amount, and this program's own export (備考 describes when nothing else does).
    QCOMPARE(StatementColumns::guess({"日付", "入出金額", "内容"})[ColumnRole::Amount], 1);
    // Here 備考 (index 7) becomes the description because no other column describes the row. 費目 and
    // 内訳 are recognised too, so an export read back in keeps its categories.
    const ColumnMapping own = StatementColumns::guess({"日付", "口座名", "費目", "内訳", "引出", "預入", "残高", "備考"});
    QCOMPARE(own[ColumnRole::Category], 2);
    QCOMPARE(own[ColumnRole::SubItem], 3);
    QCOMPARE(own[ColumnRole::Description], 7);
    // Title lines above the table must not be taken for the header. The second one has two cells,
    // like a small table, so the number of cells alone cannot decide it.
    QVERIFY(!StatementColumns::looksLikeHeader({"普通預金　入出金明細"}));
    QVERIFY(!StatementColumns::looksLikeHeader({"口座番号", "1234567"}));
    // The text form is how a mapping is stored, so it must read back equal. A broken entry gives
    // no mapping at all instead of one with column 0 for the unreadable number.
    QCOMPARE(ColumnMapping::fromText(m.toText()), std::optional<ColumnMapping>(m));
    QVERIFY(!ColumnMapping::fromText(QStringLiteral("Date=x")));
}

void TstImport::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kouza");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("Shift_JIS bank, era dates, title lines")
        << "bank_sjis.csv" << 3010 << "Shift_JIS"
        << QStringList{"6 2026-01-04 前残高 繰越残高:" + ImportTexts::Opening,
                       "7 2026-01-05 ｶ)ﾏﾙｴﾂ -3240 新規",
                       "8 2026-01-25 給与　ﾓﾌﾞﾘｰｼｮｳｼﾞ +250000 新規",
                       "9 2026-02-01 ATM -20000 新規",
                       "10 2026-02-27 ﾃﾞﾝｷﾀﾞｲ -8500 新規",
                       "11 2026-03-10 振込手数料 -220 新規",
                       "12 2026-03-15 ﾃｽﾄ 取り込めません:金額が読めません（x）",
                       "13  ﾃｽﾄ2 取り込めません:日付が読めません"};
    // Two payments are accepted and six refused, because the statement lacks the interest rate and
    // the start of repayment. A negative amount is a return, which can't be registered as a
    // purchase.
    QTest::newRow("UTF-8 BOM card, 2回 and 分割")
        << "card_utf8bom.csv" << 4010 << "UTF-8"
        << QStringList{"2 2026-01-10 ｽｰﾊﾟｰﾏﾙｴﾂ -1980 新規", "3 2026-01-15 家電のデンキ -59800 新規",
                       "4 2026-02-01 ﾎﾃﾙ -120000 取り込めません:分割払い（6回）は年利率と返済開始日が明細にないため、"
                       "「クレジット」の「ｸﾚｼﾞｯﾄ入力（3回～）」で登録してください",
                       "5 2026-02-03 ｶﾒﾗﾔ -30000 新規",
                       "6 2026-02-05 返品 取り込めません:マイナスの金額（返品・取消）はカードの利用として登録できません"};
    // The last two journeys have the same date, text and amount. The second is only marked as a
    // repeat, since two equal journeys on one day are quite possible.
    QTest::newRow("UTF-16 tab-separated e-money")
        << "emoney_utf16.tsv" << 2010 << "UTF-16LE"
        << QStringList{"2 2026-01-05 チャージ 駅 +3000 新規", "3 2026-01-05 物販 ｺﾝﾋﾞﾆ -540 新規", "4 2026-01-06 鉄道 新宿～渋谷 -170 新規",
                       "5 2026-01-06 鉄道 新宿～渋谷 -170 ファイル内で重複"};
    QTest::newRow("quoted commas, quotes, line breaks, formulas")
        << "quoted.csv" << 3010 << "UTF-8"
        << QStringList{"2 2026-03-01 ABC, Inc. -1000 新規", "3 2026-03-02 He said \"hi\" -500 新規", "4 2026-03-03 two lines -200 新規",
                       "6 2026-03-04 =HYPERLINK(\"http://x\") -300 新規", "7 2026-03-05 ＝ＳＵＭ -400 新規"};
}

void TstImport::fixtures()
{
    QFETCH(QString, file);
    QFETCH(int, kouza);
    QFETCH(QString, encoding);
    QFETCH(QStringList, rows);
    Fx::Book b(year2026);
    // Sniffed here and not through previewOf(), so that the encoding can be checked on the same
    // object the preview is made from.
    const StatementSniff s = StatementReader::sniff(fixture(file));
    QCOMPARE(s.encoding, encoding);
    const ImportPreview p = ImportRules::preview(*b.dm, kouza, fixture(file), s, StatementColumns::guess(s.header, ImportRules::targetOf(kouza)));
    QCOMPARE(describe(p), rows);
}

// The bytes alone must tell the encoding, with or without a byte order mark.
void TstImport::encodings()
{
    // The half-width katakana are the hard part: one byte each in Shift_JIS, two in EUC-JP and
    // three in UTF-8, so a wrong choice of encoding garbles them.
    const QString text = QStringLiteral("日付,摘要,金額\r\n2026/1/5,ｺﾝﾋﾞﾆ,-540\r\n");
    // The UTF-16 bytes are copied straight from the string's memory and so have the host's byte
    // order; the FF FE mark in front fits a little-endian machine. Pure ASCII looks the same in
    // several of these encodings and is reported as UTF-8.
    const QList<std::pair<QByteArray, QString>> cases = {
        {QStringEncoder("Shift_JIS").encode(text), "Shift_JIS"},
        {QStringEncoder("EUC-JP").encode(text), "EUC-JP"},
        {text.toUtf8(), "UTF-8"},
        {"\xEF\xBB\xBF" + text.toUtf8(), "UTF-8"},
        {QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2), "UTF-16LE"},
        {QByteArray("date,shop,amount\r\n2026/1/5,cafe,500\r\n"), "UTF-8"},
    };
    // The text check looks at the first data row, second column. The ASCII case is left out of it
    // because that cell reads "cafe" there.
    for (const auto &[bytes, encoding] : cases) {
        int bom = 0;
        QCOMPARE(StatementReader::detectEncoding(bytes, &bom), encoding);
        // And the text comes out whole.
        if (!bytes.startsWith("date"))
            QCOMPARE(StatementReader::sniffBytes(bytes, true).sample.value(0).value(1), QStringLiteral("ｺﾝﾋﾞﾆ"));
    }
}

void TstImport::badFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Since 7 and 256 have no common factor, i * 7 runs through all 256 byte values, 16 times over
    // in 4096 bytes, zero bytes and control characters among them.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char(i * 7);
    QTest::newRow("binary") << binary << StatementTexts::NotText;
    QTest::newRow("empty") << QByteArray() << StatementTexts::Empty;
    // A line of nothing but separators counts as blank, so the file has no content although it is
    // not empty.
    QTest::newRow("only blank lines") << QByteArray("\r\n\r\n,,\r\n") << StatementTexts::Empty;
    // The length is given because the literal contains zero bytes; without it the array would end
    // at the first of them.
    QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << StatementTexts::NotText;
}

// The sniff alone has to refuse these files, before there is a header to guess columns from. Text
// is compared in full because it is what the user gets to read.
void TstImport::badFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("bad.csv"), bytes);
    try {
        StatementReader::sniff(path);
        QFAIL("accepted");
    } catch (const StatementError &e) {
        QCOMPARE(e.text(), text);
    }
}

void TstImport::layouts_data()
{
    // The statements banks, card companies and e-money/transport services hand out, each written
    // from the layout's public description (docs/statement-layouts.md): the rows each gives with
    // its signs, by the columns' meaning alone (no hand mapping, no doubt to confirm).
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kouza");
    QTest::addColumn<int>("year"); // the year the user chose for dates without one; 0: none
    QTest::addColumn<QStringList>("rows");
    // The code tells targetOf() which kind of statement to expect, and the same heading can mean
    // different things by kind: on a card an amount without a sign is a purchase and therefore
    // goes out.
    const int bank = 3010, card = 4010, emoney = 2010;
    // Where a layout spreads the description over several columns, the parts are joined with a
    // space in the order of the columns; empty ones add nothing.
    QTest::newRow("三菱UFJ銀行: 支払い金額/預かり金額, 摘要内容, メモ") << "mufg.csv" << bank << 0 << QStringList{"2 2026-04-01 カード ＡＴＭ引出 -20000 新規",
            "3 2026-04-10 振込１ ｶ)ﾓﾌﾞﾘｰ 4月給与 +250000 新規",
            "4 2026-04-27 口座振替 ﾃﾞﾝｷ -8240 新規"};
    QTest::newRow("三井住友銀行: お引出し/お預入れ before the description") << "smbc.csv" << bank << 0 << QStringList{"2 2026-04-02 ｶｰﾄﾞ ｺﾝﾋﾞﾆ -3000 新規",
            "3 2026-04-25 ｷﾕｳﾖ +300000 新規",
            "4 2026-04-30 ﾃｽｳﾘﾖｳ -110 新規"};
    QTest::newRow("みずほ銀行: title lines, 前月繰越") << "mizuho.csv" << bank << 0 << QStringList{"4 2026-04-01 前月繰越 繰越残高:" + ImportTexts::Opening,
            "5 2026-04-05 ｶｰﾄﾞ -5000 新規",
            "6 2026-04-20 利息 普通預金利息 +12 新規"};
    QTest::newRow("りそな銀行") << "resona.csv" << bank << 0 << QStringList{"2 2026-04-03 ｶ-ﾄﾞ -10000 新規",
            "3 2026-04-15 ﾌﾘｺﾐ ﾔﾏﾀﾞ ﾀﾛｳ +5000 新規"};
    QTest::newRow("ゆうちょ銀行: 受入金額/払出金額, 詳細１/２, 現在高") << "yucho.csv" << bank << 0 << QStringList{"2 2026-04-01 ATM -5000 新規",
            "3 2026-04-10 振替 ﾔﾏﾀﾞ ﾊﾅｺ +30000 新規"};
    QTest::newRow("楽天銀行: one signed 入出金(円)") << "rakuten_bank.csv" << bank << 0 << QStringList{"2 2026-04-01 VISAデビット ｱﾏｿﾞﾝ -3086 新規",
            "3 2026-04-25 給与 ﾓﾌﾞﾘｰｼｮｳｼﾞ +150000 新規",
            "4 2026-04-30 ATM -1000 新規"};
    // A dash in the memo column means "nothing" and must not end up in the description.
    QTest::newRow("住信SBIネット銀行: memo of a dash") << "sbi_net.csv" << bank << 0 << QStringList{"2 2026-04-05 振込＊ヤマダ　タロウ +50000 新規",
            "3 2026-04-06 ＡＴＭ -10000 新規"};
    QTest::newRow("ソニー銀行: 参考情報") << "sony.csv" << bank << 0 << QStringList{"2 2026-04-01 カード ｺﾝﾋﾞﾆ -1200 新規",
            "3 2026-04-25 振込 ｷﾕｳﾖ +280000 新規"};
    QTest::newRow("地方銀行: お支払金額/お預り金額") << "regional_bank.csv" << bank << 0 << QStringList{"2 2026-04-02 ｶｰﾄﾞ -5000 新規",
            "3 2026-04-10 ｷﾕｳﾖ +200000 新規",
            "4 2026-04-20 ﾘｿｸ +3 新規",
            "5 2026-04-27 ﾃﾞﾝﾜﾘﾖｳ -4300 新規"};
    QTest::newRow("auじぶん銀行") << "aujibun.csv" << bank << 0 << QStringList{"2 2026-04-03 デビット ｽｰﾊﾟｰ -2480 新規",
            "3 2026-04-28 振込 ﾓﾌﾞﾘｰ +10000 新規"};
    QTest::newRow("GMOあおぞらネット銀行: signed, メモ") << "gmo_aozora.csv" << bank << 0 << QStringList{"2 2026-04-01 振込手数料 -145 新規",
            "3 2026-04-15 振込 ｶ)ﾓﾌﾞﾘｰ 賞与 +120000 新規"};
    QTest::newRow("SBI新生銀行: 照会番号") << "shinsei.csv" << bank << 0 << QStringList{"2 2026-04-02 ATM -10000 新規",
            "3 2026-04-30 利息 +1 新規"};
    // The purchase amount is the right column, not the total with fees. The refused rows still
    // carry their amount, so the user can find them in the statement; only the payment kind is in
    // the way.
    QTest::newRow("楽天カード: 利用金額, not 支払総額; 分割, リボ") << "rakuten_card.csv" << card << 0 << QStringList{"2 2026-04-03 ｱﾏｿﾞﾝ -3980 新規",
            "3 2026-04-10 ﾄﾞﾗｯｸﾞｽﾄｱ -1250 新規",
            "4 2026-04-12 ﾃﾞﾝｷﾔ -60000 取り込めません:" + ImportTexts::Instalment.arg(6),
            "5 2026-04-15 ｶﾞｿﾘﾝ -5000 取り込めません:" + ImportTexts::Revolving};
    QTest::newRow("JCB: ご利用金額(￥), not お支払い金額") << "jcb.csv" << card << 0 << QStringList{"2 2026-04-05 ｽｰﾊﾟｰﾏｰｹｯﾄ -4320 新規",
            "3 2026-04-18 ﾎｰﾑｾﾝﾀｰ -18000 新規"};
    QTest::newRow("エポスカード: 今回お支払金額 beside") << "epos.csv" << card << 0 << QStringList{"2 2026-04-02 ﾏﾙｲ -12000 新規",
            "3 2026-04-09 ｶﾌｪ -880 新規"};
    QTest::newRow("イオンカード: 今回ご請求額 beside") << "aeon_card.csv" << card << 0 << QStringList{"2 2026-04-04 ｲｵﾝﾓｰﾙ -6540 新規",
            "3 2026-04-21 ﾐﾆｽﾄｯﾌﾟ -432 新規"};
    QTest::newRow("セゾンカード: ボーナス一括") << "saison.csv" << card << 0 << QStringList{"2 2026-04-06 ｾｿﾞﾝ ﾃﾞﾊﾟｰﾄ -22000 新規",
            "3 2026-04-19 ｼｮｸﾄﾞｳ -3300 新規"};
    QTest::newRow("アメックス: 金額, no payment kind") << "amex.csv" << card << 0 << QStringList{"2 2026-04-07 AMAZON.CO.JP -2980 新規",
            "3 2026-04-20 ﾎﾃﾙ -32000 新規"};
    QTest::newRow("ビューカード") << "view_card.csv" << card << 0 << QStringList{"2 2026-04-08 ﾓﾊﾞｲﾙSuica ﾁｬｰｼﾞ -5000 新規",
            "3 2026-04-22 ｴｷﾅｶ -1540 新規"};
    QTest::newRow("モバイルSuica: 差額, dates without a year, the period line") << "mobile_suica.csv" << emoney << 0 << QStringList{"3 2026-04-01 ｶｰﾄﾞ ﾓﾊﾞｲﾙ +5000 新規",
            "4 2026-04-02 入 新宿 出 渋谷 -170 新規",
            "5 2026-04-02 物販 -500 新規"};
    // With neither a period nor a chosen year the rows are refused, because a guessed year could
    // book them into the wrong fiscal year. The next case reads the same file with 2026 chosen,
    // and both rows become new.
    QTest::newRow("Suica without a period: no year") << "suica_yearless.csv" << emoney << 0 << QStringList{"2  入 新宿 出 渋谷 取り込めません:" + ImportTexts::NoYear,
            "3  物販 取り込めません:" + ImportTexts::NoYear};
    QTest::newRow("Suica without a period: the year chosen") << "suica_yearless.csv" << emoney << 2026 << QStringList{"2 2026-04-02 入 新宿 出 渋谷 -170 新規",
            "3 2026-04-02 物販 -500 新規"};
    QTest::newRow("PASMO: 残額, 入金・利用額") << "pasmo.csv" << emoney << 0 << QStringList{"2 2026-04-03 入 渋谷 出 池袋 -178 新規",
            "3 2026-04-05 ﾁｬｰｼﾞ +2000 新規"};
    QTest::newRow("WAON: 利用金額/チャージ金額") << "waon.csv" << emoney << 0 << QStringList{"2 2026-04-02 ｲｵﾝ 支払 -1200 新規",
            "3 2026-04-02 ｲｵﾝ チャージ +5000 新規"};
    // A dash in an amount column means an empty cell, not an unreadable amount. The foreign
    // currency column beside it must not be mistaken for the withdrawal.
    QTest::newRow("PayPay: 出金金額/入金金額 with dashes, 海外出金金額") << "paypay.csv" << emoney << 0 << QStringList{"2 2026-04-01 支払い ｺﾝﾋﾞﾆ -1100 新規",
            "3 2026-04-03 チャージ 銀行口座 +10000 新規"};
}

// The book is new, so guessFile() finds no remembered mapping in its folder and the result rests
// on the headings and sample rows alone.
void TstImport::layouts()
{
    QFETCH(QString, file);
    QFETCH(int, kouza);
    QFETCH(int, year);
    QFETCH(QStringList, rows);
    Fx::Book b(year2026);
    const QString path = fixture(QStringLiteral("layouts/") + file);
    StatementSniff s = StatementReader::sniff(path);
    // The year chosen by the user is carried in the sniff, so it has to be set before the guess
    // and the preview, which both work from that object. 0 leaves the choice open.
    s.year = year;
    const ColumnGuess g = StatementColumns::guessFile(b.dm->dataFolder(), s, ImportRules::targetOf(kouza));
    // A doubt would make the program ask the user, so for a known layout the list must be empty;
    // what it holds is printed if it is not.
    QVERIFY2(g.doubts.isEmpty(), qPrintable(g.doubts.join(QLatin1Char('\n'))));
    QCOMPARE(describe(ImportRules::preview(*b.dm, kouza, path, s, g.mapping)), rows);
}

void TstImport::unknownLayoutMappedOnce()
{
    // A card statement without a header: nothing guessed, the user is asked; mapped once, the same
    // layout is read with that mapping, and only that layout (another card's file is guessed afresh).
    Fx::Book b(year2026);
    const QString folder = b.dm->dataFolder();
    const QString path = fixture(QStringLiteral("layouts/vpass_noheader.csv"));
    const StatementSniff s = StatementReader::sniff(path);
    ColumnGuess g = StatementColumns::guessFile(folder, s, ImportTarget::Card);
    QVERIFY(!g.doubts.isEmpty());
    QVERIFY(!g.mapping.isUsable());
    // Stands in for the user's choice in the dialog: column indexes counted from 0, with the one
    // amount column of a card.
    ColumnMapping m;
    m[ColumnRole::Date] = 0;
    m[ColumnRole::Description] = 1;
    m[ColumnRole::Amount] = 2;
    // Stored under the header together with the kind of statement. Both must match later; the
    // checks further down change one of them at a time.
    StatementColumns::remember(folder, s.header, ImportTarget::Card, m);
    g = StatementColumns::guessFile(folder, s, ImportTarget::Card);
    QVERIFY(g.remembered && g.doubts.isEmpty());
    QCOMPARE(g.mapping, m);
    // Without a header the first line is read as data. It holds a card number, has no readable
    // date and is refused, while the purchases after it are read.
    QCOMPARE(describe(ImportRules::preview(*b.dm, 4010, path, s, g.mapping)),
             (QStringList{"1  4980-****-****-**** 取り込めません:日付が読めません", "2 2026-04-03 ｾﾌﾞﾝｲﾚﾌﾞﾝ -598 新規", "3 2026-04-15 ﾄﾞｺﾓ -8800 新規"}));
    // Not for a bank account's file of the same width, nor for another card's layout.
    QVERIFY(!StatementColumns::remembered(folder, s.header, ImportTarget::Bank));
    const StatementSniff other = StatementReader::sniff(fixture(QStringLiteral("layouts/jcb.csv")));
    // Remembers m for a second, unrelated card layout. Its amount is column 2, so if the memory
    // leaked into the next file the guess would say remembered, or give 2 where 4 is right.
    StatementColumns::remember(folder, StatementReader::sniff(fixture(QStringLiteral("layouts/rakuten_card.csv"))).header, ImportTarget::Card, m);
    const ColumnGuess jcb = StatementColumns::guessFile(folder, other, ImportTarget::Card);
    QVERIFY(!jcb.remembered);
    QCOMPARE(jcb.mapping[ColumnRole::Amount], 4); // ご利用金額(￥), not the 5th column of the other layout
    QCOMPARE(ColumnMapping::fromText(g.mapping.toText()), std::optional<ColumnMapping>(g.mapping));
    QVERIFY(!ColumnMapping::fromText(QStringLiteral("Date=x")));
}

void TstImport::unsureGuesses_data()
{
    // Headers (and rows) the guess cannot be sure of: the doubt names the columns.
    QTest::addColumn<int>("kouza");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("doubt"); // a part of the doubt; empty: none
    // Each case breaks one thing in an otherwise plain statement, and the expected part names the
    // columns in question, so that the user knows where to look.
    QTest::newRow("two withdrawal columns") << 3010 << QByteArray("日付,摘要,出金,お引出し,残高\n2026/4/1,a,100,,900\n") << "「出金」/「お引出し」";
    QTest::newRow("no amount column") << 3010 << QByteArray("日付,摘要,残高\n2026/4/1,a,900\n") << "金額の列が見つかりません";
    // What is paid this month need not be what was bought, so that column is not silently used as
    // the purchase amount. The last case has both columns and is sure.
    QTest::newRow("a card with only the payment of the month")
        << 4010 << QByteArray("ご利用日,ご利用店名,今回お支払金額\n2026/4/1,a,100\n") << "「今回お支払金額」は今月の支払額";
    // With only positive figures, a single amount column on a bank statement doesn't show which
    // rows are withdrawals. One negative row settles it, as in the "sure" case below.
    QTest::newRow("a signed column never negative") << 3010 << QByteArray("日付,摘要,金額\n2026/4/1,a,100\n2026/4/2,b,200\n") << "マイナスがありません";
    // Two sources for the same amount could contradict each other, so the user has to pick one.
    QTest::newRow("signed and separate columns") << 3010 << QByteArray("日付,摘要,金額,出金\n2026/4/1,a,-100,100\n") << "二通り";
    QTest::newRow("two dates") << 4010 << QByteArray("ご利用日,利用日,ご利用店名,利用金額\n2026/4/1,2026/4/1,a,100\n") << "「ご利用日」/「利用日」";
    QTest::newRow("a signed column with a negative: sure") << 3010 << QByteArray("日付,摘要,入出金\n2026/4/1,a,100\n2026/4/2,b,-200\n") << "";
    QTest::newRow("a card's purchase beside its payment: sure")
        << 4010 << QByteArray("ご利用日,ご利用店名,ご利用金額,支払区分,今回お支払金額,手数料\n2026/4/1,a,100,1回,100,0\n") << "";
}

void TstImport::unsureGuesses()
{
    QFETCH(int, kouza);
    QFETCH(QByteArray, file);
    QFETCH(QString, doubt);
    QTemporaryDir dir;
    const QString path = writeFile(dir, "u.csv", file);
    // The temporary folder serves as the data folder. It holds no settings, so nothing is
    // remembered and the doubts come from the file alone.
    const ColumnGuess g = StatementColumns::guessFile(dir.path(), StatementReader::sniff(path), ImportRules::targetOf(kouza));
    if (doubt.isEmpty())
        QVERIFY2(g.doubts.isEmpty(), qPrintable(g.doubts.join(QLatin1Char('\n'))));
    else
        QVERIFY2(g.doubts.join(QLatin1Char('\n')).contains(doubt), qPrintable(g.doubts.join(QLatin1Char('\n'))));
}

void TstImport::strictFiles_data()
{
    // Files refused whole, with the line that is wrong.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("a quote never closed, line 2 of 5")
        << QByteArray("日付,摘要,出金\n2026/4/1,a,99000,\"10月分\n2026/4/2,b,100\n2026/4/3,c,200\n2026/4/4,d,300\n")
        << StatementTexts::UnclosedQuote.arg(2);
    QTest::newRow("a quote never closed in the last line") << QByteArray("日付,摘要,出金\n2026/4/1,a,1\n2026/4/2,\"b,2\n")
                                                           << StatementTexts::UnclosedQuote.arg(3);
    const QByteArray sjis = QStringEncoder("Shift_JIS").encode(QStringLiteral("日付,摘要,出金\n2026/4/1,ｺﾝﾋﾞﾆ,100\n2026/4/2,ﾊﾟﾝ,200\n"));
    QTest::newRow("Shift_JIS with a UTF-8 line") << sjis + QStringLiteral("2026/4/3,コンビニ店,300\n").toUtf8() << StatementTexts::BadLine.arg(4).arg("Shift_JIS");
    QTest::newRow("UTF-8 with a Shift_JIS line")
        << QStringLiteral("日付,摘要,出金\n2026/4/1,コンビニ,100\n2026/4/2,パン屋,200\n2026/4/3,本屋,300\n").toUtf8()
               + QStringEncoder("Shift_JIS").encode(QStringLiteral("2026/4/4,ｺﾝﾋﾞﾆ,400\n"))
        << StatementTexts::BadLine.arg(5).arg("UTF-8");
}

// The same damage is tried twice, first near the beginning of the file and then behind some 300 KB
// of good rows. The outcome must be the same text, with only the line number moved.
void TstImport::strictFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    Fx::Book b(year2026);
    QTemporaryDir dir;
    const QString path = writeFile(dir, "s.csv", bytes);
    try {
        previewOf(b, 3010, path);
        QFAIL("read");
    } catch (const StatementError &e) {
        QCOMPARE(e.text(), text);
    }
    // The same past the head the file's kind is told from: the line is found while reading.
    QByteArray big = bytes.left(bytes.indexOf('\n') + 1);
    // Plain ASCII, so the row is valid in both encodings and the only faulty line is the one from
    // the test's data.
    const QByteArray filler = "2026/4/1,x,1\n";
    int lines = 1;
    while (big.size() < 300 * 1024) {
        big += filler;
        ++lines;
    }
    big += bytes.mid(bytes.indexOf('\n') + 1);
    const QString bigPath = writeFile(dir, "big.csv", big);
    const int shift = lines - 1;
    QString bigText = text;
    // The expected text begins with the line number followed by a space, so the number is cut out,
    // shifted and put back; the rest of the sentence must stay the same.
    bigText.replace(QRegularExpression(QStringLiteral("^\\d+")), QString::number(text.section(QLatin1Char(' '), 0, 0).toInt() + shift));
    try {
        previewOf(b, 3010, bigPath);
        QFAIL("read");
    } catch (const StatementError &e) {
        QCOMPARE(e.text(), bigText);
    }
}

void TstImport::rowsToLookAt_data()
{
    // Rows that are read but need the user's eye: the row's state, take and the text shown.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("rows"); // describe(), "(left out)" for a row not taken
    // Digits and commas in the wrong places are refused instead of being read with the commas
    // dropped: "1,2,3" must not become 123. "12.0" has no part of a yen and is read as 12.
    QTest::newRow("malformed amounts refused with their line")
        << QByteArray("日付,摘要,出金\n2026/4/1,a,\"1,2,3\"\n2026/4/2,b,\"12,34\"\n2026/4/3,c,\"1,000,\"\n2026/4/4,d,12.5\n2026/4/5,e,12.0\n")
        << QStringList{"2 2026-04-01 a 取り込めません:金額が読めません（1,2,3） (left out)", "3 2026-04-02 b 取り込めません:金額が読めません（12,34） (left out)",
                       "4 2026-04-03 c 取り込めません:金額が読めません（1,000,） (left out)", "5 2026-04-04 d 取り込めません:円未満のある金額は取り込めません（12.5） (left out)",
                       "6 2026-04-05 e -12 新規"};
    // The amount changes sides: a withdrawal of -500 is shown as +500 and a deposit of -300 as
    // -300. The row stays new but is not taken until the user chooses it.
    QTest::newRow("a negative withdrawal or deposit is a reversal, shown and left out")
        << QByteArray("日付,摘要,出金,入金\n2026/4/1,返金,-500,\n2026/4/2,組戻,,-300\n2026/4/3,a,200,\n")
        << QStringList{"2 2026-04-01 返金 +500 新規:" + ImportTexts::WithdrawalReversal + " (left out)",
                       "3 2026-04-02 組戻 -300 新規:" + ImportTexts::DepositReversal + " (left out)", "4 2026-04-03 a -200 新規"};
    QTest::newRow("the statement pasted twice, header and all")
        << QByteArray("普通預金\n日付,摘要,出金\n2026/4/1,a,100\n2026/4/1,a,100\n2026/4/2,b,200\n普通預金\n日付,摘要,出金\n2026/4/1,a,100\n2026/4/1,a,100\n2026/4/2,b,200\n")
        << QStringList{"3 2026-04-01 a -100 新規", "4 2026-04-01 a -100 ファイル内で重複", "5 2026-04-02 b -200 新規",
                       "8 2026-04-01 a -100 ファイル内で重複:" + ImportTexts::StatementRepeat.arg(6) + " (left out)",
                       "9 2026-04-01 a -100 ファイル内で重複:" + ImportTexts::StatementRepeat.arg(6) + " (left out)",
                       "10 2026-04-02 b -200 ファイル内で重複:" + ImportTexts::StatementRepeat.arg(6) + " (left out)"};
    QTest::newRow("the rows pasted twice")
        << QByteArray("日付,摘要,出金\n2026/4/1,a,100\n2026/4/2,b,200\n2026/4/1,a,100\n2026/4/2,b,200\n")
        << QStringList{"2 2026-04-01 a -100 新規", "3 2026-04-02 b -200 新規", "4 2026-04-01 a -100 ファイル内で重複:" + ImportTexts::StatementRepeat.arg(4) + " (left out)",
                       "5 2026-04-02 b -200 ファイル内で重複:" + ImportTexts::StatementRepeat.arg(4) + " (left out)"};
    // An opening balance is recognised with and without a date and is never taken; booking it
    // would count the money twice.
    QTest::newRow("opening balances shown as such")
        << QByteArray("日付,摘要,出金,入金,残高\n,前月繰越,,,\"10,000\"\n2026/4/1,繰越,,,\"10,000\"\n2026/4/2,a,100,,9900\n")
        << QStringList{"2  前月繰越 繰越残高:" + ImportTexts::Opening + " (left out)", "3 2026-04-01 繰越 繰越残高:" + ImportTexts::Opening + " (left out)",
                       "4 2026-04-02 a -100 新規"};
    // 28 letters, a space and the "m" of the memo make 30, so the remaining "emo" is cut off. In
    // the second row "1,234" stands in the description column and must stay text, comma included.
    QTest::newRow("a description cut to the note's 30 characters, shown cut; text that looks like a figure")
        << QByteArray("日付,摘要,出金,メモ\n2026/4/1,") + QByteArray(28, 'x') + QByteArray(",100,memo\n2026/4/2,\"1,234\",100,\n")
        << QStringList{"2 2026-04-01 " + QString(28, QLatin1Char('x')) + " m -100 新規:" + ImportTexts::Cut.arg(30), "3 2026-04-02 1,234 -100 新規"};
}

void TstImport::rowsToLookAt()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, rows);
    Fx::Book b(year2026);
    QTemporaryDir dir;
    const ImportPreview p = previewOf(b, 3010, writeFile(dir, "r.csv", file));
    QStringList got = describe(p);
    // The states alone don't show whether a row is taken, so it is appended here. got has one
    // entry for each row of the preview, in the same order, so one index serves both.
    for (int i = 0; i < got.size(); ++i)
        if (!p.rows[i].take)
            got[i] += QStringLiteral(" (left out)");
    QCOMPARE(got, rows);
}

void TstImport::exportKeepsText()
{
    // A number column's figures are written plain; a text column's "1,234" stays the text it is.
    QStandardItemModel m(1, 2);
    m.setItem(0, 0, new QStandardItem(QStringLiteral("1,234")));
    auto *figure = new QStandardItem(QStringLiteral("1,234"));
    // Right alignment is the only difference between the two cells, so it must be what tells a
    // figure from text. A column of figures without it would be exported with its separators.
    figure->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m.setItem(0, 1, figure);
    QCOMPARE(CsvExport::cellText(m, 0, 0), QStringLiteral("1,234"));
    QCOMPARE(CsvExport::cellText(m, 0, 1), QStringLiteral("1234"));
}

void TstImport::writeCancelled()
{
    // Cancelled in the progress window halfway: nothing of the import stays.
    Fx::Book b(year2026);
    QTemporaryDir dir;
    // 3000 rows with different descriptions and amounts, so none is a repeat. Six of them (i = 3,
    // 503, … 2503) are cash withdrawals, which also write a counter-entry in the purse; the
    // cancelled write must not leave those behind either.
    QByteArray csv = "日付,摘要,出金,費目\n";
    for (int i = 0; i < 3000; ++i)
        csv += "2026/04/01,a" + QByteArray::number(i) + "," + QByteArray::number(100 + i) + (i % 500 == 3 ? ",現金引出し\n" : ",\n");
    const ImportPreview p = previewOf(b, 3010, writeFile(dir, "c.csv", csv));
    QList<qint64> told;
    try {
        // Returning false from the progress callback cancels the write. It does so from the
        // half-way point on, when there is work to take back.
        ImportRules::write(*b.dm, p, [&](qint64 done, qint64 total) {
            told << done;
            return done < total / 2;
        });
        QFAIL("written");
    } catch (const StatementError &e) {
        QCOMPARE(e.text(), StatementTexts::Cancelled);
    }
    // At least two calls show that the write was running when it was cancelled and was not refused
    // at the first report.
    QVERIFY(told.size() >= 2);
    QCOMPARE(b.count(QStringLiteral("NyuuryokuDataBank")), 0);
    QCOMPARE(b.count(QStringLiteral("NyuuryokuData")), 0);
    QVERIFY(ImportRules::imports(*b.dm).isEmpty());
    // And written whole when not cancelled.
    QCOMPARE(ImportRules::write(*b.dm, p).rows, 3000);
    QCOMPARE(b.count(QStringLiteral("NyuuryokuDataBank")), 3000);
}

void TstImport::states_data()
{
    // Rows already in account 3010 ("date yen desc", withdrawals), and the file's rows, with the
    // state each gets.
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("states");
    // The same text and amount on another day is another movement, not a repeat.
    QTest::newRow("all new") << QStringList{} << QStringList{"2026-01-05,100,a", "2026-01-06,100,a"} << QStringList{"新規", "新規"};
    QTest::newRow("same row twice in the file") << QStringList{} << QStringList{"2026-01-05,100,a", "2026-01-05,100,a"}
                                                << QStringList{"新規", "ファイル内で重複"};
    QTest::newRow("in the book") << QStringList{"2026-01-05 100 a"} << QStringList{"2026-01-05,100,a", "2026-01-05,100,b"}
                                 << QStringList{"入力済み", "新規"};
    // The book's row answers for one row of the file only. The second is a repeat within the file
    // and is offered, since the user may have typed just one of two equal payments.
    QTest::newRow("one in the book, two in the file") << QStringList{"2026-01-05 100 a"}
                                                      << QStringList{"2026-01-05,100,a", "2026-01-05,100,a"}
                                                      << QStringList{"入力済み", "ファイル内で重複"};
    QTest::newRow("other amount or date is new") << QStringList{"2026-01-05 100 a"}
                                                 << QStringList{"2026-01-05,101,a", "2026-01-06,100,a"} << QStringList{"新規", "新規"};
    // The book can hold only 30 characters, so the file's 35 must be cut in the same way before
    // they are compared; otherwise a long description would look new at each import.
    QTest::newRow("description cut to the field") << QStringList{"2026-01-05 100 " + QString(30, QLatin1Char('x'))}
                                                  << QStringList{"2026-01-05,100," + QString(35, QLatin1Char('x'))}
                                                  << QStringList{"入力済み"};
    // A counter-entry (the charge typed in the purse) or a row typed without a description is the
    // file's row of its date and amount; described rows are matched first, each book row once.
    QTest::newRow("a row without description") << QStringList{"2026-01-05 100 "} << QStringList{"2026-01-05,100,チャージ"}
                                              << QStringList{"入力済み"};
    // "a" is matched with the row described "a" first, even though "b" comes before it in the
    // file. Then "b" takes the blank row, which is used up, and "c" is left as new. Matching
    // strictly in file order without that preference could give the described row's partner away.
    QTest::newRow("described first, the blank one once")
        << QStringList{"2026-01-05 100 ", "2026-01-05 100 a"} << QStringList{"2026-01-05,100,b", "2026-01-05,100,a", "2026-01-05,100,c"}
        << QStringList{"入力済み", "入力済み", "新規"};
    // The book has no fiscal year for 2030, so there is no ledger the row could go to.
    QTest::newRow("no fiscal year") << QStringList{} << QStringList{"2030-01-05,100,a"} << QStringList{"取り込めません"};
    QTest::newRow("beyond typed dates") << QStringList{} << QStringList{"2150-01-05,100,a"} << QStringList{"取り込めません"};
}

void TstImport::states()
{
    QFETCH(QStringList, book);
    QFETCH(QStringList, file);
    QFETCH(QStringList, states);
    Fx::Book b(year2026);
    for (const QString &r : book) {
        // Splitting keeps empty parts, so "2026-01-05 100 " has an empty third field, which is
        // stored as NULL: the row typed without a description.
        const QStringList f = r.split(QLatin1Char(' '));
        // Inserted directly, without the ledger's rules. That is enough here because the match
        // looks at account, date, amount and note, not at stored balances.
        b.db().exec(QStringLiteral("INSERT INTO NyuuryokuDataBank (Hizuke, HimokuCode, KouzaCode, Hikidasi, Bikou) VALUES (:d, 110, 3010, :y, :s)"),
                    {{"d", f[0]}, {"y", QVariant::fromValue(Money::yen(f[1].toLongLong()))}, {"s", f[2].isEmpty() ? QVariant() : QVariant(f[2])}});
    }
    QTemporaryDir dir;
    const QString path = writeFile(dir, "s.csv", ("日付,出金,摘要\n" + file.join(QLatin1Char('\n')) + "\n").toUtf8());
    const ImportPreview p = previewOf(b, 3010, path);
    QStringList got;
    // Repeats are taken by default as well, because two equal purchases on one day do happen. Rows
    // already in the book and refused rows are not.
    for (const ImportRow &r : p.rows) {
        got << ImportTexts::stateCaption(r.state);
        // Only new and repeated rows are taken unless the user says otherwise.
        QCOMPARE(r.take, r.state == RowState::New || r.state == RowState::Repeated);
    }
    QCOMPARE(got, states);
}

void TstImport::categories()
{
    Fx::Book b([](Database &db) {
        year2026(db);
        db.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1) VALUES (1, 'マルエツ', 110), (2, 'マルエツ新宿店', 200)"));
        // Two earlier rows with the same note but different categories; the later one, of
        // 2025-02-01, decides. They belong to account 3020 while the file is read for 3010, so the
        // category is looked up across accounts.
        db.exec(QStringLiteral("INSERT INTO NyuuryokuDataBank (Hizuke, HimokuCode, KouzaCode, Hikidasi, Bikou, Utiwake) VALUES "
                               "('2025-01-01', 140, 3020, 5000, 'ﾄｳｷﾖｳﾃﾞﾝﾘﾖｸ', '電気'), ('2025-02-01', 150, 3020, 5000, 'ﾄｳｷﾖｳﾃﾞﾝﾘﾖｸ', '携帯電話')"));
    });
    QTemporaryDir dir;
    const QString path = writeFile(dir, "c.csv",
                                   "日付,摘要,出金,入金,費目\n"
                                   "2026-01-05,ｶ)ﾏﾙｴﾂ,100,,\n"          // shop name, full-width and half-width alike
                                   "2026-01-06,マルエツ新宿店,100,,\n"    // the longest shop name wins
                                   "2026-01-07,ﾄｳｷﾖｳﾃﾞﾝﾘﾖｸ,100,,\n"       // the latest category given before, with its sub-item
                                   "2026-01-08,ナニカ,100,,\n"             // unknown: the catch-all
                                   "2026-01-09,ナニカ,,100,\n"
                                   "2026-01-10,ナニカ,100,,食費\n");     // the file names the category
    const ImportPreview p = previewOf(b, 3010, path);
    QStringList got;
    for (const ImportRow &r : p.rows)
        got << QStringLiteral("%1/%2").arg(r.himokuCode).arg(r.subItem);
    // Both unknown rows say ナニカ and still differ: 290 is the catch-all for money going out, 390
    // the one for money coming in. A category named in the file goes before what would be guessed.
    QCOMPARE(got, (QStringList{"110/", "200/", "150/携帯電話", "290/", "390/", "110/"}));
}

void TstImport::writeAndUndo()
{
    Fx::Book b(year2026);
    // The opening balance has to be set first, since the expected figures are counted from it:
    // 100000 less the 1000 typed gives 99000.
    b.setOpening(3010, 2026, 100000);
    b.typeRow(LedgerKind::Bank, QDate(2026, 1, 2), Fx::Shokuhi, 1000, 0, 3010); // typed before: stays through the undo
    QTemporaryDir dir;
    const QString path = writeFile(dir, "w.csv",
                                   "日付,摘要,出金,入金,残高,費目\n"
                                   "2026-01-05,ATM,10000,,89000,現金引出し\n" // tied to the purse: a counter-entry there
                                   "2026-01-06,給与,,200000,289000,給与\n"
                                   "2026-01-07,ｶﾞｽ,3000,,286000,\n");
    ImportPreview p = previewOf(b, 3010, path);
    const ImportResult r = ImportRules::write(*b.dm, p);
    QCOMPARE(r.rows, 3);
    // 99000 - 10000 = 89000, + 200000 = 289000, - 3000 = 286000. The typed row comes first because
    // it has the earliest date.
    QCOMPARE(b.balances(LedgerKind::Bank, 3010), (QStringList{"99000", "89000", "289000", "286000"}));
    // The cash withdrawal must appear in the purse as money received, with the same date and
    // amount. It is written by the same import and so has to go with the same undo.
    QCOMPARE(b.rowsOf(LedgerKind::Genkin, 1010), QStringList{"2026-01-05 530 +10000"});
    // The file has a balance column, so the book's balance can be held against it; both end on
    // 286000. The second file has no such column, and there nothing is compared.
    QVERIFY(r.compared);
    QCOMPARE(r.bookBalance, r.fileBalance);
    QCOMPARE(ImportRules::imports(*b.dm).size(), 1);
    QCOMPARE(ImportRules::imports(*b.dm).first().rows, 3);

    // Taken again: every row is in the book already, and nothing is written.
    ImportPreview again = previewOf(b, 3010, path);
    // Nothing is taken from a preview whose rows are all in the book, so the write refuses instead
    // of listing an empty import.
    QCOMPARE(again.counts(RowState::InBook), 3);
    try {
        ImportRules::write(*b.dm, again);
        QFAIL("written");
    } catch (const StatementError &e) {
        QCOMPARE(e.text(), ImportTexts::NothingChosen);
    }

    // A second import, then the first undone: exactly its rows and counter-entries go.
    const QString path2 = writeFile(dir, "w2.csv", "日付,摘要,出金\n2026-01-08,本,1500\n");
    const ImportResult r2 = ImportRules::write(*b.dm, previewOf(b, 3010, path2));
    QCOMPARE(r2.number, r.number + 1);
    QVERIFY(!r2.compared);
    QVERIFY(ImportRules::undo(*b.dm, r.number));
    // The second import's row stays and its balance is worked out anew: 99000 - 1500 = 97500. A
    // stored balance left from before the undo would still include the first import.
    QCOMPARE(b.balances(LedgerKind::Bank, 3010), (QStringList{"99000", "97500"}));
    QCOMPARE(b.rowsOf(LedgerKind::Genkin, 1010), QStringList{});
    const QList<ImportRecord> left = ImportRules::imports(*b.dm);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().number, r2.number);
    QCOMPARE(left.first().kouzamei, QStringLiteral("A銀行"));
    QVERIFY(!ImportRules::undo(*b.dm, r.number)); // gone already
    // The ledger cursor shows what the tables hold.
    b.choose(3010, 2026);
    QCOMPARE(b.bank().recordCount(), 2);

    // The settings file lost (or put back older than the tables): the next import takes a number no
    // row of the book carries, so that its undo leaves the rows of the import before it.
    QVERIFY(QFile::remove(QDir(b.dm->dataFolder()).filePath(QString::fromLatin1(FolderSettings::FileName))));
    const ImportResult r3 = ImportRules::write(*b.dm, previewOf(b, 3010, writeFile(dir, "w3.csv", "日付,摘要,出金\n2026-01-09,傘,800\n")));
    // The numbers must not start again from 1 when the settings are gone. The rows are found for
    // an undo by the number they carry, so a number used twice would take away another import's
    // rows too.
    QVERIFY2(r3.number > r2.number, qPrintable(QString::number(r3.number)));
    QVERIFY(ImportRules::undo(*b.dm, r3.number));
    QCOMPARE(b.balances(LedgerKind::Bank, 3010), (QStringList{"99000", "97500"}));
}

void TstImport::balancesWhereRowsLand_data()
{
    // Rows typed before ("date yen", negative out), the statement, and the balances afterwards in
    // ledger order (date, then the order the rows were written: imported rows after typed ones of
    // their date, in the file's order).
    QTest::addColumn<int>("kouza");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("balances"); // "account: balance …"
    // From 100000: a gives 99900, the typed 1000 makes 98900, b 98700, c 99000, the typed 5000
    // makes 104000, d 103600 and e 103100. On a shared date the typed row comes first, as it was
    // written first.
    QTest::newRow("before, between, on the dates of and after typed rows")
        << 3010 << QStringList{"2026-01-05 -1000", "2026-03-01 5000"}
        << QByteArray("日付,摘要,出金,入金\n2026-01-01,a,100,\n2026-01-05,b,200,\n2026-02-01,c,,300\n2026-03-01,d,400,\n2026-04-01,e,500,\n")
        << QStringList{"3010: 99900 98900 98700 99000 104000 103600 103100"};
    // The file runs backwards, the ledger doesn't. 2025 opens with 1000: c and d give 970 and 930.
    // 2026 starts from its own opening of 5000, not from 930: b gives 4980, the typed row 4880, a
    // 4870.
    QTest::newRow("newest first, over two fiscal years")
        << 3010 << QStringList{"2026-06-01 -100"}
        << QByteArray("日付,摘要,出金\n2026-06-01,a,10\n2026-01-01,b,20\n2025-12-31,c,30\n2025-12-31,d,40\n")
        << QStringList{"3010: 970 930 4980 4880 4870"};
    // The charge goes through the ledger's rule (its counter-entry on the card), the rest beside it.
    QTest::newRow("purse with a charge of an e-money card")
        << 1010 << QStringList{"2026-02-01 -1000"}
        << QByteArray("日付,摘要,出金,費目\n2026-01-10,ﾊﾟﾝ,300,\n2026-02-01,ﾁｬｰｼﾞ,2000,Suicaチャージ\n2026-03-01,ﾊﾟﾝ,500,\n")
        << QStringList{"1010: 9700 8700 6700 6200", "2010: 2000"};
}

void TstImport::balancesWhereRowsLand()
{
    QFETCH(int, kouza);
    QFETCH(QStringList, typed);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, balances);
    Fx::Book b([](Database &db) {
        year2026(db);
        db.exec(QStringLiteral("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (2025, '2025-01-01', '2025-12-31')"));
    });
    b.setOpening(3010, 2025, 1000);
    // The case over two fiscal years is the one for 3010 with a single typed row; it gets 5000, so
    // that its second year can't be confused with a carry-over from the first.
    b.setOpening(3010, 2026, kouza == 3010 && typed.size() == 1 ? 5000 : 100000);
    b.setOpening(1010, 2026, 10000);
    const LedgerKind k = kouza == 3010 ? LedgerKind::Bank : LedgerKind::Genkin;
    // The account and year are chosen before anything is typed, because the rows go in through the
    // ledger like a user's.
    b.choose(kouza, 2026);
    for (const QString &t : typed) {
        const qint64 yen = t.section(QLatin1Char(' '), 1).toLongLong();
        // A negative figure becomes a withdrawal in an expense category, a positive one a deposit
        // in an income category; the unused side is 0.
        b.typeRow(k, QDate::fromString(t.section(QLatin1Char(' '), 0, 0), Qt::ISODate), yen < 0 ? Fx::Shokuhi : Fx::Kyuuyo, yen < 0 ? -yen : 0,
                  yen > 0 ? yen : 0, kouza);
    }
    QTemporaryDir dir;
    ImportRules::write(*b.dm, previewOf(b, kouza, writeFile(dir, "b.csv", file)));
    QStringList got;
    // The account code is taken from the expected line itself, which is how one case can check a
    // second account. Anything that is not a bank account, the e-money card included, is read
    // through the Genkin ledger.
    for (const QString &line : balances) {
        const int account = line.section(QLatin1Char(':'), 0, 0).toInt();
        got << QStringLiteral("%1: %2").arg(account).arg(b.balances(KouzaRange::isBank(account) ? LedgerKind::Bank : LedgerKind::Genkin, account).join(QLatin1Char(' ')));
    }
    QCOMPARE(got, balances);
}

void TstImport::failedWriteLeavesNothing_data()
{
    // Which write fails, after earlier rows and a counter-entry went in; the line the error names.
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("line");
    QTest::newRow("a counter-entry in the purse")
        << "NyuuryokuData.Fail BEFORE INSERT ON NyuuryokuData WHEN NEW.Hizuke = '2026-01-07'" << 4;
    QTest::newRow("a plain bank row") << "NyuuryokuDataBank.Fail BEFORE INSERT ON NyuuryokuDataBank WHEN NEW.Hizuke = '2026-01-08'" << 5;
    // The failing row is the typed one of 2026-02-01, whose balance must change when earlier rows
    // are put before it. It has no line in the file, and 0 switches off the check of the line
    // number.
    QTest::newRow("the balance of a later row")
        << "NyuuryokuDataBank.Fail BEFORE UPDATE OF Zandaka ON NyuuryokuDataBank WHEN OLD.Hizuke = '2026-02-01'" << 0;
}

void TstImport::failedWriteLeavesNothing()
{
    QFETCH(QString, trigger);
    QFETCH(int, line);
    Fx::Book b(year2026);
    b.typeRow(LedgerKind::Bank, QDate(2026, 2, 1), Fx::Shokuhi, 100, 0, 3010); // typed before, after the statement's rows
    // RAISE(ABORT) makes the triggering statement fail with an error, like a real write failure in
    // the middle of the import. The rows written before it are then up to the transaction to take
    // back.
    b.db().exec(QStringLiteral("CREATE TRIGGER %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END").arg(trigger));
    QTemporaryDir dir;
    const QString path = writeFile(dir, "f.csv",
                                   "日付,摘要,出金,費目\n2026-01-05,ATM,10000,現金引出し\n2026-01-06,本,500,\n"
                                   "2026-01-07,ATM,20000,現金引出し\n2026-01-08,本,700,\n");
    // The preview doesn't write to the tables, so it is made outside the try: only the write may
    // fail.
    const ImportPreview p = previewOf(b, 3010, path);
    try {
        ImportRules::write(*b.dm, p);
        QFAIL("written");
    } catch (const EngineError &e) {
        if (line > 0)
            QVERIFY2(e.userText().startsWith(QStringLiteral("%1 行目").arg(line)), qPrintable(e.userText()));
    }
    // The one row left is the typed one, its balance still -100. The purse is empty again although
    // the withdrawal of 2026-01-05 had already written its counter-entry before the failure.
    QCOMPARE(b.count(QStringLiteral("NyuuryokuDataBank")), 1);
    QCOMPARE(b.count(QStringLiteral("NyuuryokuData")), 0);
    QCOMPARE(b.balances(LedgerKind::Bank, 3010), QStringList{"-100"});
    QVERIFY(ImportRules::imports(*b.dm).isEmpty()); // listed first, shown only with rows
    b.choose(3010, 2026);
    QCOMPARE(b.bank().recordCount(), 1);
}

void TstImport::cardRegistrations()
{
    Fx::Book b([](Database &db) {
        year2026(db);
        // Closing day, month and day of payment, the account it is drawn from and the rule for
        // holidays: the terms from which the payment dates of a purchase are worked out.
        db.exec(QStringLiteral("UPDATE KouzaList SET Simebi = '15日', Siharaigetu = '翌月', Siharaibi = '10日', HikiotosiKouzaCode = 3010, "
                               "KyuujituTaiouHouhou = '当日' WHERE KouzaCode = 4010"));
    });
    const ImportPreview p = previewOf(b, 4010, fixture(QStringLiteral("card_utf8bom.csv")));
    const ImportResult r = ImportRules::write(*b.dm, p);
    // Three of the statement's five rows; the six instalments and the return were refused in the
    // preview.
    QCOMPARE(r.rows, 3);
    const QString mark = ImportRules::markOf(r.number);
    QCOMPARE(queryRows(b.db(), QStringLiteral("SELECT RiyouNengappi, LoanTitle, BunkatuKaisuu FROM CreditMaster ORDER BY AutoCounter")),
             (QStringList{"2026-01-10 ｽｰﾊﾟｰﾏﾙｴﾂ 1", "2026-01-15 家電のデンキ 2", "2026-02-03 ｶﾒﾗﾔ 1"}));
    // One schedule row for each payment: 1 + 2 + 1 = 4, as the second purchase is paid in two
    // parts. The detail table has the same number.
    QCOMPARE(b.count(QStringLiteral("SiharaiYoteihyou")), 4);
    QCOMPARE(b.count(QStringLiteral("CreditShousai")), 4);
    // Taken again: all three are registered already.
    QCOMPARE(previewOf(b, 4010, fixture(QStringLiteral("card_utf8bom.csv"))).counts(RowState::InBook), 3);

    // A withdrawal booked for one of them: the undo refuses and removes nothing.
    b.db().exec(QStringLiteral("UPDATE CreditShousai SET Hikiotosizumika = 1 WHERE RecordID = (SELECT MIN(RecordID) FROM CreditShousai)"));
    // A payment already withdrawn is part of the bank ledger, so removing its purchase would leave
    // that booking without a source. The undo throws here; returning false is its answer for an
    // import that doesn't exist.
    QVERIFY_THROWS_EXCEPTION(EngineError, ImportRules::undo(*b.dm, r.number));
    QCOMPARE(b.count(QStringLiteral("CreditMaster")), 3);
    b.db().exec(QStringLiteral("UPDATE CreditShousai SET Hikiotosizumika = 0"));
    // With the flag cleared the same undo succeeds, and it has to empty all three tables:
    // purchases, schedule and details.
    QVERIFY(ImportRules::undo(*b.dm, r.number));
    QCOMPARE(b.count(QStringLiteral("CreditMaster")), 0);
    QCOMPARE(b.count(QStringLiteral("SiharaiYoteihyou")), 0);
    QCOMPARE(b.count(QStringLiteral("CreditShousai")), 0);
    Q_UNUSED(mark);
}

void TstImport::bigFileCancelled()
{
    // A statement of many rows is read block by block with progress; cancelling stops it.
    QTemporaryDir dir;
    QByteArray bytes = "日付,摘要,出金\n";
    const QByteArray line = "2026-01-05,ｺﾝﾋﾞﾆ,100\n";
    // 3 MB is meant to be more than the reader takes in one block, so progress is reported several
    // times.
    while (bytes.size() < 3 * 1024 * 1024)
        bytes += line;
    const QString path = writeFile(dir, "big.csv", bytes);
    const StatementSniff s = StatementReader::sniff(path);
    int calls = 0;
    qint64 rows = 0;
    try {
        // The row callback keeps asking for more, so only the progress callback, from the half-way
        // point on, can end the reading.
        StatementReader::read(path, s, [&](const QStringList &, int) { ++rows; return true; },
                              [&](qint64 done, qint64 total) { ++calls; return done < total / 2; });
        QFAIL("not cancelled");
    } catch (const StatementError &e) {
        QCOMPARE(e.text(), StatementTexts::Cancelled);
    }
    QVERIFY(calls >= 2);
    // The line breaks include the header's, so one less is the number of data rows. Some rows must
    // have been delivered before the stop, but not all of them.
    QVERIFY(rows > 0 && rows < bytes.count('\n') - 1);

    // A quote never closed runs to the end of the file: refused at the line it began on, not
    // collected into memory.
    QByteArray runaway = "日付,摘要,出金\n2026-01-05,ｺﾝﾋﾞﾆ,100\n2026-01-06,\"ｺﾝﾋﾞﾆ,100\n";
    while (runaway.size() < 2 * 1024 * 1024)
        runaway += line;
    const QString runawayPath = writeFile(dir, "runaway.csv", runaway);
    try {
        StatementReader::read(runawayPath, StatementReader::sniff(runawayPath), [](const QStringList &, int) { return true; });
        QFAIL("read to the end");
    } catch (const StatementError &e) {
        QCOMPARE(e.text(), StatementTexts::UnclosedQuote.arg(3));
    }
}

// A settings write killed while it held Qt's lock file (an import is listed in the settings file
// before its rows are written): the next start removes the lock of the dead process and leaves a
// live writer's alone.
void TstImport::deadSettingsLock()
{
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("MobuTable"));
    Torture::seed(book);
    // QSettings guards its file with a QLockFile of the same name plus ".lock"; the test has to
    // use that very path to stand in for a write in progress.
    const QString lock = QDir(book).filePath(QString::fromLatin1(FolderSettings::FileName) + QStringLiteral(".lock"));
    // A child process is needed because the lock records its owner's process id, and that process
    // must really be gone.
    const pid_t pid = ::fork();
    if (pid == 0) {
        QLockFile l(lock);
        ::_exit(l.lock() ? 0 : 1); // dies holding it
    }
    int status = 0;
    // Waiting also reaps the child. Until then it would remain as a zombie that still owns its
    // process id and could pass for a living one.
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // _exit() skips destructors, so QLockFile did not remove its file. Without this check the next
    // part could pass with no lock there at all.
    QVERIFY(QFileInfo::exists(lock));
    {
        RecordingMessages msgs;
        TDtmMobu dm(msgs);
        QCOMPARE(dm.start({QStringLiteral("Mobuly"), book}), TDtmMobu::StartResult::Ok);
        QVERIFY(!QFileInfo::exists(lock));
        dm.closeAll();
    }
    // Now the lock belongs to this process, which is alive, so the start must succeed and still
    // leave the file alone. Removing it would let two writers at the settings.
    QLockFile live(lock);
    QVERIFY(live.lock());
    RecordingMessages msgs;
    TDtmMobu dm(msgs);
    QCOMPARE(dm.start({QStringLiteral("Mobuly"), book}), TDtmMobu::StartResult::Ok);
    QVERIFY(QFileInfo::exists(lock));
    dm.closeAll();
}

void TstImport::killedImport_data()
{
    // Where the writer dies: at a named write of the import, or at a moment after it began.
    QTest::addColumn<QString>("step");
    // -1 leaves the killing to the child, at the step named. From 0 up the test kills the child
    // that many milliseconds after "writing", and the step is "none".
    QTest::addColumn<int>("afterMs");
    QTest::newRow("first bank row") << "NyuuryokuDataBank:1" << -1;
    // Half of the 20,000 rows that killedImport() writes.
    QTest::newRow("half the bank rows") << "NyuuryokuDataBank:10000" << -1;
    // The file has 50 cash withdrawals (20000 / 400), so the 20th counter-entry falls in the
    // middle of the writing.
    QTest::newRow("a counter-entry in the purse") << "NyuuryokuData:20" << -1;
    QTest::newRow("the balance of a later row") << "zandaka:1" << -1;
    QTest::newRow("a balance walked in the purse") << "zandaka:30" << -1;
    QTest::newRow("the last bank row") << "NyuuryokuDataBank:20000" << -1;
    QTest::newRow("in the commit") << "commit" << -1;
    // Here the write has returned, so the rows must be in the book even though the program never
    // closed it.
    QTest::newRow("after the write") << "end" << -1;
    // How far the child gets in these times depends on the machine. The test accepts both
    // outcomes, as long as the import is there whole or not at all.
    QTest::newRow("5 ms in") << "none" << 5;
    QTest::newRow("30 ms in") << "none" << 30;
    QTest::newRow("100 ms in") << "none" << 100;
    QTest::newRow("300 ms in") << "none" << 300;
}

// A large statement taken into a bank account by a child killed during the writing: the folder
// reopens as the program reopens it (Torture::check: journals rolled back, tables whole, every
// transfer with its purse half) and holds all of the import's rows or none, with every stored
// balance as the walk from the opening balance gives it.
void TstImport::killedImport()
{
    QFETCH(QString, step);
    QFETCH(int, afterMs);
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("MobuTable"));
    Torture::seed(book);
    // The walk at the end starts from this figure, so it has to agree with the opening balance the
    // seed writes.
    const qint64 opening = 10000000; // yen, Torture::seed's
    {
        // A row typed before, after every imported one: the walk changes its balance.
        Database db;
        // A connection of its own, closed at the end of the block, so that the child finds the
        // folder free.
        db.registerTables(Tables::all());
        db.open(book);
        // The column counts ten-thousandths of a yen: 10000000 is 1000 yen, which is what the
        // stored balance beside it takes from the opening.
        db.exec(QStringLiteral("INSERT INTO NyuuryokuDataBank (Hizuke, HimokuCode, KouzaCode, Hikidasi, Zandaka) VALUES "
                               "('2026-12-31', 110, 3010, 10000000, :z)"),
                {{QStringLiteral("z"), QVariant::fromValue(Money::yen(opening - 1000))}});
    }
    // 20,000 rows over the year, one in 400 a withdrawal into the purse (a counter-entry there,
    // each of its own amount, as Torture::check wants a transfer).
    const int n = 20000;
    QByteArray csv = "日付,摘要,出金,入金,費目\n";
    int transfers = 0;
    for (int i = 0; i < n; ++i) {
        // i * 363 / n runs from 0 to 362, that is from 1 January to 29 December, so the typed row
        // of 31 December stays last. The dates never go back, which keeps file order and ledger
        // order the same.
        const QDate d = QDate(2026, 1, 1).addDays(i * 363 / n);
        // The counter makes the amounts 100001 to 100050, none used twice and none equal to
        // another row's. Among the remaining rows, one in seven is a deposit of 5000; equal ones
        // on a day are repeats, which are taken by default, so the full n rows are written.
        if (i % 400 == 7)
            csv += d.toString(QStringLiteral("yyyy/MM/dd")).toUtf8() + ",ATM," + QByteArray::number(100000 + ++transfers) + ",,現金引出し\n";
        else if (i % 7)
            csv += d.toString(QStringLiteral("yyyy/MM/dd")).toUtf8() + ",ｺﾝﾋﾞﾆ" + QByteArray::number(i % 300) + "," + QByteArray::number(100 + i % 900) + ",,\n";
        else
            csv += d.toString(QStringLiteral("yyyy/MM/dd")).toUtf8() + ",給与,,5000,\n";
    }
    const QString path = writeFile(dir, "big.csv", csv);

    QProcess child;
    // The arguments are those of the child program in their order: folder, file, account, step.
    // IMPORT_CHILD is the path to it, set by the build.
    child.start(QStringLiteral(IMPORT_CHILD), {book, path, QStringLiteral("3010"), step});
    QVERIFY(child.waitForStarted());
    QByteArray out;
    // Reading empties the pipe, so the pieces are collected in out. The wait also ends when the
    // child is no longer running, since it may die at an early step before its output has been
    // read.
    QTRY_VERIFY_WITH_TIMEOUT((out += child.readAllStandardOutput()).contains("writing") || child.state() != QProcess::Running, 60000);
    if (afterMs >= 0) {
        QTest::qWait(afterMs);
        killChild(child);
    }
    if (child.state() != QProcess::NotRunning)
        QVERIFY(child.waitForFinished(120000));
    out += child.readAllStandardOutput();
    // A named step must really have killed the child; a normal exit would mean that the step was
    // never reached and nothing was tested. With "none" the child may have finished before the
    // kill came.
    QVERIFY2(child.exitStatus() == QProcess::CrashExit || step == QLatin1String("none"), out.constData());
    // "done" is printed after the write has returned, and "end" dies after it too. In both cases
    // the import was reported as written and must not be lost.
    const bool finished = out.contains("done") || step == QLatin1String("end");

    Torture::Committed committed;
    // Checked before the program's own start below, so the first opening after the kill is the one
    // that has to repair the folder.
    const QStringList problems = Torture::check(book, committed);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

    RecordingMessages msgs;
    TDtmMobu dm(msgs);
    QCOMPARE(dm.start({QStringLiteral("Mobuly"), book}), TDtmMobu::StartResult::Ok);
    Database &db = dm.DatabaseMobu;
    // The seeded book has no import yet, so the child's is number 1. Its rows carry the mark in
    // Kubun, which separates them from the typed and seeded ones.
    const QString mark = ImportRules::markOf(1);
    const int bank = queryRows(db, QStringLiteral("SELECT COUNT(*) FROM NyuuryokuDataBank WHERE Kubun = '%1'").arg(mark)).value(0).toInt();
    const int purse = queryRows(db, QStringLiteral("SELECT COUNT(*) FROM NyuuryokuData WHERE Kubun = '%1'").arg(mark)).value(0).toInt();
    // Bank and purse must agree as well: all the bank rows without their counter-entries, or the
    // reverse, would be a half import.
    QVERIFY2((bank == 0 && purse == 0) || (bank == n && purse == transfers), qPrintable(QStringLiteral("%1 bank rows, %2 purse rows").arg(bank).arg(purse)));
    if (finished)
        QCOMPARE(bank, n);
    // The import is listed in the settings before its rows are written, so after a kill the entry
    // may exist without rows. The list must not show it then.
    QCOMPARE(ImportRules::imports(dm).size(), bank ? 1 : 0);
    // Every stored balance of both accounts is the walk's.
    for (const auto &[table, kouza, start] : {std::tuple{QStringLiteral("NyuuryokuDataBank"), 3010, opening}, std::tuple{QStringLiteral("NyuuryokuData"), 1010, qint64(0)}}) {
        const bool isBank = kouza == 3010;
        // Date first, then the order of writing: the ledger's order, on which each stored balance
        // is built. Any other order would give different sums on days with several rows.
        const QueryResult r = db.select(QStringLiteral("SELECT %1 AS pl, %2 AS mi, Zandaka FROM %3 WHERE KouzaCode = :k ORDER BY Hizuke, RecordID")
                                            .arg(isBank ? QStringLiteral("Azukeire") : QStringLiteral("Shuunyuu"),
                                                 isBank ? QStringLiteral("Hikidasi") : QStringLiteral("Sishutu"), table),
                                        {{QStringLiteral("k"), kouza}});
        // The purse starts from 0. Each balance is the one before plus money in less money out,
        // and it must equal the stored one; a missing balance counts as wrong too.
        Money balance = Money::yen(start);
        for (int i = 0; i < r.size(); ++i) {
            balance += r.toMoney(i, QStringLiteral("pl")) - r.toMoney(i, QStringLiteral("mi"));
            QVERIFY2(!r.isNull(i, QStringLiteral("Zandaka")) && r.toMoney(i, QStringLiteral("Zandaka")) == balance,
                     qPrintable(QStringLiteral("%1 row %2: %3 stored, %4 walked").arg(table).arg(i).arg(r.toString(i, QStringLiteral("Zandaka")), balance.format())));
        }
    }
    dm.closeAll();
}

QTEST_MAIN(TstImport)
#include "tst_import.moc"
