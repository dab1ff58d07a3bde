// SPDX-License-Identifier: GPL-3.0-or-later
// The search of the whole book without a window: how words are compared (width, kana, case), the
// amount a user types, and a table of searches with the rows each must find on a small book that
// has a row in every table searched, on the folder as it is and under a password (where the search
// writes nothing to the folder).
#include "SearchBook.h"
#include "TestSupport.h"
#include "data/Tables.h"
#include "search/BookSearch.h"
#include <QDir>
#include <QDirIterator>
#include <QtTest>

using namespace BookSearch;

namespace {
// What names a found row: its shop, or its sub-item on a salary slip.
QString nameOf(const Hit &h) { return h.shop.isEmpty() ? h.utiwake : h.shop; }

// Sorting takes the order of the hits out of the comparison. Duplicates are kept, so a row found
// twice makes the list differ from the expected one.
QStringList names(const QVector<Hit> &hits)
{
    QStringList out;
    for (const Hit &h : hits)
        out << nameOf(h);
    out.sort();
    return out;
}

// Takes a copy, so the expected names can be written in any order in the tables below and still
// compare equal to the result of names().
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Every file of the folder with its size and time of change.
QStringList folderState(const QString &folder)
{
    QStringList out;
    // Listing by name gives two calls the same order. A file added, removed, resized or rewritten
    // at the same size then shows up as a differing line, the last through its time of change.
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        out << QStringLiteral("%1 %2 %3").arg(f.fileName()).arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch());
    return out;
}
} // namespace

Q_DECLARE_METATYPE(BookSearch::Criteria)

class TstSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDataFolder> folder;
    // Declared after the folder and therefore destroyed before it, so the database object is gone
    // before the folder object it was opened on.
    std::unique_ptr<Database> db;

    // Replaces the current Database with a new one on the same folder. Tables and password are
    // handed over before open(); an empty password adds none. A caller that already has the book
    // open closes it first, as encryptedFolder() does.
    void openBook(const QString &password = {})
    {
        db = std::make_unique<Database>();
        db->registerTables(Tables::all());
        if (!password.isEmpty())
            db->addPassword(password);
        db->open(folder->path());
    }

private slots:
    // Qt Test runs this once, before the first test, and the tests then share this one book in the
    // order they are declared. A test that adds rows has to take them out again, and
    // encryptedFolder() comes last because it leaves the book under a password and closed.
    void initTestCase()
    {
        folder = std::make_unique<TempDataFolder>();
        openBook();
        SearchBook::fill(*db);
    }

    // Each row gives a text and the form it is compared in: full-width katakana, half-width Latin
    // letters in lower case, plain digits and signs. Half-width ｶﾞ is two characters, a letter and
    // its voicing mark, and must come out as the single ガ.
    void normalizedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half-width kana with voicing") << QStringLiteral("ｶﾞｽ") << QStringLiteral("ガス");
        QTest::newRow("half-width semi-voiced") << QStringLiteral("ﾊﾟﾝ ﾎﾟｲﾝﾄ") << QStringLiteral("パン ポイント");
        QTest::newRow("half-width vu and small kana") << QStringLiteral("ｳﾞｨｯﾂ") << QStringLiteral("ヴィッツ");
        // There is no voiced ア to join into, so the mark is widened and kept as a character of its
        // own.
        QTest::newRow("a voicing mark that joins nothing stays") << QStringLiteral("ｱﾞ") << QStringLiteral("ア゛");
        QTest::newRow("hiragana as katakana") << QStringLiteral("がすこんろ") << QStringLiteral("ガスコンロ");
        QTest::newRow("combining voicing mark") << QStringLiteral("か\u3099す") << QStringLiteral("ガス");
        QTest::newRow("full-width letters, digits, signs") << QStringLiteral("ＮＴＴ　ｄｏｃｏｍｏ（１２３）") << QStringLiteral("ntt docomo(123)");
        // Letters are lowered one by one: ß stays ß and is not spelled out as ss.
        QTest::newRow("case of other letters") << QStringLiteral("ÄÖ Straße") << QStringLiteral("äö straße");
        QTest::newRow("kanji and long vowel mark unchanged") << QStringLiteral("東京電力ー") << QStringLiteral("東京電力ー");
        QTest::newRow("half-width long vowel and dot") << QStringLiteral("ｺｰﾋｰ･ｼｮｯﾌﾟ") << QStringLiteral("コーヒー・ショップ");
    }
    void normalizedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(normalized(text), expected);
    }

    // For rows with ok false the two bounds are not looked at, so their zeros mean nothing. A
    // blank text is accepted with both ends open, while a range sign with no number on either side
    // is refused.
    void amountText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("min"); // -1: open
        QTest::addColumn<qint64>("max");
        QTest::newRow("exact") << QStringLiteral("1200") << true << qint64(1200) << qint64(1200);
        QTest::newRow("full-width with comma") << QStringLiteral("１，２００") << true << qint64(1200) << qint64(1200);
        QTest::newRow("range, wave dash") << QStringLiteral("1000〜5000") << true << qint64(1000) << qint64(5000);
        QTest::newRow("range, full-width tilde") << QStringLiteral("1000～5000") << true << qint64(1000) << qint64(5000);
        // A hyphen between two numbers separates the ends of a range; it is not read as a minus
        // sign.
        QTest::newRow("range, hyphen") << QStringLiteral("1000-5000") << true << qint64(1000) << qint64(5000);
        QTest::newRow("from") << QStringLiteral("1000～") << true << qint64(1000) << qint64(-1);
        QTest::newRow("up to") << QStringLiteral("～3000") << true << qint64(-1) << qint64(3000);
        QTest::newRow("empty") << QStringLiteral("  ") << true << qint64(-1) << qint64(-1);
        QTest::newRow("words") << QStringLiteral("千円") << false << qint64(0) << qint64(0);
        QTest::newRow("backwards") << QStringLiteral("5000～1000") << false << qint64(0) << qint64(0);
        QTest::newRow("no bound") << QStringLiteral("～") << false << qint64(0) << qint64(0);
    }
    void amountText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        // Both start at 7 yen, a value no row expects. A refused text must leave it there, and an
        // accepted one must replace it even where the end is open: for "1000～" the upper bound has
        // to become empty, or the check below would see 7 instead of -1.
        std::optional<Money> a = Money::yen(7), b = Money::yen(7);
        QCOMPARE(parseAmount(text, &a, &b), ok);
        if (!ok) {
            QCOMPARE(a, std::optional<Money>(Money::yen(7))); // left as they were
            return;
        }
        QCOMPARE(a ? a->toYen() : -1, min);
        QCOMPARE(b ? b->toYen() : -1, max);
    }

    // A 0 for himoku, kouza or direction means no filter; direction 1 is income and 2 expenditure.
    // Each row lists all the names the book must give, so a new row in SearchBook::fill() may need
    // adding to several of these lists.
    void searches_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("himoku");
        QTest::addColumn<int>("kouza");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("found");
        // A default QDate is invalid and stands for an open end of the date range.
        const QDate none;
        // 東京ｶﾞｽ matches by its shop and sub-item, フリマ by its note, where the word is written in
        // hiragana.
        const QStringList gas{QStringLiteral("東京ｶﾞｽ"), QStringLiteral("フリマ")};
        const QStringList ntt{QStringLiteral("ＮＴＴ食堂"), QStringLiteral("ntt data"), QStringLiteral("NTTコミュニケーションズ")};
        // Words: in the shop, the sub-item or the note, whatever the width, kana or case.
        QTest::newRow("katakana finds half-width and hiragana") << "ガス" << "" << none << none << 0 << 0 << 0 << gas;
        QTest::newRow("half-width") << "ｶﾞｽ" << "" << none << none << 0 << 0 << 0 << gas;
        QTest::newRow("hiragana") << "がす" << "" << none << none << 0 << 0 << 0 << gas;
        QTest::newRow("lower case") << "ntt" << "" << none << none << 0 << 0 << 0 << ntt;
        QTest::newRow("full-width") << "ＮＴＴ" << "" << none << none << 0 << 0 << 0 << ntt;
        // The full-width space separates the words as an ordinary one would. The other two ntt
        // rows drop out because they lack 食堂.
        QTest::newRow("two words, both held") << "Ntt　食堂" << "" << none << none << 0 << 0 << 0 << QStringList{"ＮＴＴ食堂"};
        // The shop ＮＴＴ食堂 has the sub-item 外食, so joining the two fields without a break before
        // comparing would wrongly find this row.
        QTest::newRow("no word spans two fields") << "食堂外食" << "" << none << none << 0 << 0 << 0 << QStringList{};
        QTest::newRow("note in half-width") << "でんき" << "" << none << none << 0 << 0 << 0 << QStringList{"東京電力"};
        QTest::newRow("upper case finds mixed") << "SEVEN" << "" << none << none << 0 << 0 << 0 << QStringList{"Seven Eleven"};
        QTest::newRow("card purchase, note") << "ｶﾒﾗ" << "" << none << none << 0 << 0 << 0 << QStringList{"ヨドバシカメラ"};
        QTest::newRow("loan, note in hiragana") << "りふぉーむ" << "" << none << none << 0 << 0 << 0 << QStringList{"住宅ローン"};
        QTest::newRow("withholding, semi-voiced half-width") << "ｹﾝﾎﾟ" << "" << none << none << 0 << 0 << 0 << QStringList{"けんぽ"};
        QTest::newRow("salary slip gross line") << "基本給" << "" << none << none << 0 << 0 << 0 << QStringList{"基本給"};
        QTest::newRow("nothing") << "ドコモ" << "" << none << none << 0 << 0 << 0 << QStringList{};
        // Filters, alone and with words.
        QTest::newRow("date range") << "ntt" << "" << QDate(2026, 1, 1) << QDate(2026, 12, 31) << 0 << 0 << 0
                                    << QStringList{"NTTコミュニケーションズ"};
        // The two salary slip lines lie on the first day and the internet bill on the last, so
        // leaving out either end would lose rows.
        QTest::newRow("date bounds included") << "" << "" << QDate(2026, 1, 25) << QDate(2026, 1, 27) << 0 << 0 << 0
                                              << QStringList{"けんぽ", "基本給", "NTTコミュニケーションズ"};
        QTest::newRow("amount exact") << "" << "5000" << none << none << 0 << 0 << 0 << QStringList{"NTTコミュニケーションズ"};
        // The amounts are 5400, 8000 and 5000; the last one shows that the lower bound itself
        // counts.
        QTest::newRow("amount range") << "" << "5000～9000" << none << none << 0 << 0 << 0
                                      << QStringList{"東京ｶﾞｽ", "東京電力", "NTTコミュニケーションズ"};
        QTest::newRow("amount up to") << "" << "～1000" << none << none << 0 << 0 << 0 << QStringList{"Seven Eleven"};
        // The loan of 30,000,000 and the gross pay of 320,000 pass; the 250,000 paid into the bank
        // stays below the bound.
        QTest::newRow("amount from, every table") << "" << "300000～" << none << none << 0 << 0 << 0 << QStringList{"住宅ローン", "基本給"};
        QTest::newRow("category") << "" << "" << none << none << 140 << 0 << 0 << QStringList{"東京ｶﾞｽ", "東京電力"};
        QTest::newRow("account") << "" << "" << none << none << 0 << 2010 << 0 << QStringList{"フリマ", "Seven Eleven"};
        QTest::newRow("account of a card") << "" << "" << none << none << 0 << 4010 << 0 << QStringList{"ヨドバシカメラ"};
        QTest::newRow("income") << "" << "" << none << none << 0 << 0 << 1 << QStringList{"フリマ", "ntt data", "基本給"};
        QTest::newRow("income with a word") << "ガス" << "" << none << none << 0 << 0 << 1 << QStringList{"フリマ"};
        QTest::newRow("expenditure with a word") << "ガス" << "" << none << none << 0 << 0 << 2 << QStringList{"東京ｶﾞｽ"};
        // The card names 3010 in HikiotosiKouzaCode, but its purchase of 12,000 belongs to account
        // 4010 and is not listed here. The 250,000 on 3010 is income and drops out too.
        QTest::newRow("account, amount from, expenditure") << "" << "5000～" << none << none << 0 << 3010 << 2
                                                           << QStringList{"東京電力", "NTTコミュニケーションズ"};
        // Expenditures of 1200 and 5000 also lie in this range, but with income asked for, the
        // amount is held against the income side, leaving the 3000 of フリマ.
        QTest::newRow("income amount range skips the other side") << "" << "1000～5000" << none << none << 0 << 0 << 1 << QStringList{"フリマ"};
    }
    void searches()
    {
        QFETCH(QString, words);
        QFETCH(QString, amount);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, himoku);
        QFETCH(int, kouza);
        QFETCH(int, direction);
        QFETCH(QStringList, found);
        Criteria c;
        c.text = words;
        // A row with no amount passes an empty text, which parses and leaves both bounds open.
        QVERIFY(parseAmount(amount, &c.amountMin, &c.amountMax));
        c.from = from;
        c.to = to;
        c.himokuCode = himoku;
        c.kouzaCode = kouza;
        // A plain cast, so the numbers in the table must keep to the values of the Direction enum.
        c.direction = Direction(direction);
        QCOMPARE(names(find(*db, c)), sorted(found));
        // Piece by piece, as the window runs it, the same rows.
        SearchRun run(*db, c);
        // The steps are added up as they come, so each must hand back new rows only; a row given
        // twice would lengthen the list and fail the comparison. The loop ends when done() turns
        // true.
        QVector<Hit> pieces;
        while (!run.done())
            pieces += run.step(0);
        QCOMPARE(names(pieces), sorted(found));
    }

    // Checks the fields of the hits beyond their names. Account and category names must be
    // resolved from the codes: 2010 gives Suica and 330 gives 副収入. フリマ of 2026-04-01 comes before
    // 東京ｶﾞｽ of 2026-03-05.
    void hitsCarryWhatTheListShows()
    {
        Criteria c;
        c.text = QStringLiteral("ガス");
        const QVector<Hit> hits = find(*db, c);
        QCOMPARE(hits.size(), 2);
        // Newest first.
        QCOMPARE(nameOf(hits[0]), QStringLiteral("フリマ"));
        QCOMPARE(hits[0].source, Source::Genkin);
        QCOMPARE(hits[0].kouzamei, QStringLiteral("Suica"));
        QCOMPARE(hits[0].himokumei, QStringLiteral("副収入"));
        QCOMPARE(hits[0].in, Money::yen(3000));
        QCOMPARE(hits[1].date, QDate(2026, 3, 5));
        QCOMPARE(hits[1].kouzamei, QStringLiteral("財布"));
        QCOMPARE(hits[1].out, Money::yen(5400));
        // Income and expenditure are summed apart, 3000 and 5400, and not set off against each
        // other.
        const Sums s = sumsOf(hits);
        QCOMPARE(s.count, 2);
        QCOMPARE(s.in, Money::yen(3000));
        QCOMPARE(s.out, Money::yen(5400));
        c.text = QStringLiteral("ローン");
        const QVector<Hit> loan = find(*db, c);
        QCOMPARE(loan.size(), 1);
        QCOMPARE(loan[0].source, Source::Loan);
        c.text = QStringLiteral("ｶﾒﾗ");
        // On an empty list value(0) returns a default Hit, where indexing with [0] would be out of
        // range.
        QCOMPARE(find(*db, c).value(0).source, Source::Credit);
        // Nothing asked finds nothing, rather than the whole book.
        QVERIFY(Criteria().isEmpty());
        QVERIFY(find(*db, Criteria()).isEmpty());
        c.text = QStringLiteral("　 ");
        QVERIFY(c.isEmpty());
    }

    // Rows spread over many pieces (a table longer than one piece) are all found, once.
    void manyPieces()
    {
        // Two full pieces and ten rows more, so this table alone needs a third step whatever the
        // size of a piece.
        const int rows = SearchRun::RowsPerPiece * 2 + 10;
        {
            Transaction tx(*db);
            // The dates run through 300 days of 2024, earlier than any row of SearchBook, which
            // lets the DELETE at the end pick out just these. Every thousandth row has the shop
            // searched for, in half-width kana.
            for (int i = 0; i < rows; ++i)
                db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, Tenmei, Sishutu, KouzaCode, Zandaka) VALUES (:d, 110, :t, :o, 1010, 0)"),
                         {{"d", QDate(2024, 1, 1).addDays(i % 300)}, {"t", i % 1000 == 0 ? QStringLiteral("ﾏﾙｴﾂ") : QStringLiteral("other")},
                          {"o", QVariant::fromValue(Money::yen(100))}});
            tx.commit();
        }
        Criteria c;
        c.text = QStringLiteral("まるえつ");
        SearchRun run(*db, c);
        int steps = 0;
        QVector<Hit> found;
        while (!run.done()) {
            found += run.step(0);
            ++steps;
        }
        QVERIFY(steps >= 3);
        // Matches sit at 0, 1000, 2000 and so on, so the division rounds up: 4010 rows, for
        // instance, would hold five, at 0 to 4000.
        QCOMPARE(found.size(), (rows + 999) / 1000);
        // Puts the book back as it was filled, for the test that follows.
        db->exec(QStringLiteral("DELETE FROM NyuuryokuData WHERE Hizuke < '2025-01-01'"));
    }

    // Under a password the same rows are found, and the search leaves the folder's files untouched:
    // no index, no work file, nothing in the clear.
    void encryptedFolder()
    {
        // The password is set on the open book, which is then closed and opened anew with it, so
        // the searches below read tables that were stored under the password.
        db->setTablesPassword(Tables::moneyTables(), QStringLiteral("kakeibo1"));
        db->close();
        openBook(QStringLiteral("kakeibo1"));
        QVERIFY(db->isEncrypted(QStringLiteral("NyuuryokuData")));
        // Taken after opening, so whatever opening writes is not held against the search. The
        // second state is taken after close(), so anything written back on closing would count.
        const QStringList before = folderState(folder->path());
        Criteria c;
        c.text = QStringLiteral("がす");
        QCOMPARE(names(find(*db, c)), sorted({QStringLiteral("東京ｶﾞｽ"), QStringLiteral("フリマ")}));
        // The three words lead to three different tables: cash rows, the salary slip and card
        // purchases.
        c.text = QStringLiteral("ｹﾝﾎﾟ");
        QCOMPARE(names(find(*db, c)), QStringList{QStringLiteral("けんぽ")});
        c.text = QStringLiteral("ｶﾒﾗ");
        QCOMPARE(names(find(*db, c)), QStringList{QStringLiteral("ヨドバシカメラ")});
        db->close();
        QCOMPARE(folderState(folder->path()), before);
        // No word of the book is in any file of the folder in the clear.
        for (const QString &table : Tables::moneyTables()) {
            QFile f(QDir(folder->path()).filePath(table + QStringLiteral(".dat")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            // A plain SQLite file begins with this text, so finding it would mean the table was
            // stored unencrypted.
            QVERIFY2(!bytes.contains(QByteArrayLiteral("SQLite format 3")), qPrintable(table));
            // The sub-item of 東京ｶﾞｽ is entered in exactly this spelling, so it is a word that
            // unencrypted rows would show.
            QVERIFY2(!bytes.contains(QStringLiteral("ガス").toUtf8()), qPrintable(table));
        }
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstSearch)
#include "tst_search.moc"
