// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile input through what a user can reach: absurd amounts and dates, very long texts, control
// characters typed or pasted into the cash ledger, and name-list files in odd encodings and sizes.
// Each gets a plain message and writes nothing (a long text is cut to its field, with a word). A
// damaged table file stops the start with a box naming it, whichever table and however damaged.
#include "GuiKeys.h"
#include "MainWindowFixture.h"
#include "app/AppStyle.h"
#include "app/FormMobuly.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include <QRandomGenerator>
#include "ledger/LedgerPage.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "widgets/NameLists.h"
#include <QStringEncoder>
#include <QtTest>

using GuiKeys::key;
using GuiKeys::typeText;

namespace {
enum Col { Hizuke, Kouza, Himoku, Tenmei, Utiwake, Shuunyuu, Sishutu, Zandaka, Bikou };
}

class TstBadInput : public QObject, protected MainWindowFixture {
    Q_OBJECT

    CursorGridView *view = nullptr;
    QStringList stored()
    {
        return queryRows(mobu->DatabaseMobu, QStringLiteral("SELECT Hizuke, HimokuCode, Tenmei, Sishutu, Bikou FROM NyuuryokuData.NyuuryokuData ORDER BY RecordID"));
    }

private slots:
    void initTestCase() { AppStyle::apply(*qApp); }
    void init() { setUpFolder(); }
    void cleanup() { tearDown(); }

    // Each table's file truncated (to half its size and 1,000 bytes), its first page zeroed, or all
    // of it random: the start names the table and its file, says to take the file from a backup,
    // asks for no password (the folder has none), and nothing escapes uncaught — the window is made
    // as the program makes it, unless the start ended the program.
    void damagedTableAtStart_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("damage");
        for (const TableDef &t : Tables::all())
            for (const char *d : {"truncated", "zeroed", "random"})
                QTest::newRow(qPrintable(t.name + QLatin1Char(' ') + QLatin1String(d))) << t.name << QString::fromLatin1(d);
    }
    void damagedTableAtStart()
    {
        QFETCH(QString, table);
        QFETCH(QString, damage);
        const QString path = folder->file(table + QStringLiteral(".dat"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        if (damage == QLatin1String("truncated")) {
            QVERIFY(f.resize(size / 2 + 1000));
        } else if (damage == QLatin1String("zeroed")) {
            f.write(QByteArray(int(qMin<qint64>(size, 4096)), '\0'));
        } else {
            QByteArray bytes(int(size), Qt::Uninitialized);
            QRandomGenerator rng(uint(qHash(table)));
            for (char &c : bytes)
                c = char(rng.bounded(256));
            f.write(bytes);
        }
        f.close();
        QTemporaryDir programFolder;
        const TDtmMobu::StartResult r = launch(programFolder.path());
        QVERIFY(r != TDtmMobu::StartResult::Ok);
        QVERIFY(rec.texts(QStringLiteral("password")).isEmpty());
        const QString text = rec.texts(QStringLiteral("error")).join(QStringLiteral("\n"));
        QVERIFY2(text.contains(QStringLiteral("テーブル %1 のファイル %2 が壊れています。").arg(table, QDir::toNativeSeparators(path))), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("バックアップのフォルダにある %1.dat").arg(table)) && !text.contains(QStringLiteral("Reindexer")),
                 qPrintable(text));
    }

    void ledgerCell_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        const QString limit = QStringLiteral("金額は 99,999,999,999 円までで入力してください。");
        QTest::newRow("amount beyond the limit") << int(Sishutu) << QVariant(QStringLiteral("100000000000")) << limit;
        QTest::newRow("negative beyond the limit") << int(Sishutu) << QVariant(QStringLiteral("-100000000000")) << limit;
        QTest::newRow("amount of 30 digits") << int(Sishutu) << QVariant(QStringLiteral("999999999999999999999999999999")) << QStringLiteral("「支出」には数字を入力してください。");
        QTest::newRow("amount in exponent form") << int(Sishutu) << QVariant(QStringLiteral("1e300")) << QStringLiteral("「支出」には数字を入力してください。");
        const QString years = QStringLiteral("日付は 1900 年から 2099 年までで入力してください。");
        QTest::newRow("year 9999") << int(Hizuke) << QVariant(QDate(9999, 12, 31)) << years;
        QTest::newRow("year 1") << int(Hizuke) << QVariant(QDate(1, 1, 1)) << years;
        QTest::newRow("year 20000 as text") << int(Hizuke) << QVariant(QStringLiteral("20000-01-01")) << QStringLiteral("日付");
        QTest::newRow("30 February") << int(Hizuke) << QVariant(QStringLiteral("2026-02-30")) << QStringLiteral("日付");
        QTest::newRow("control characters") << int(Tenmei) << QVariant(QStringLiteral("店\x01\x1b[31m")) << QStringLiteral("制御文字");
        QTest::newRow("line break in a note") << int(Bikou) << QVariant(QStringLiteral("一行目\r\n二行目")) << QStringLiteral("制御文字");
        QTest::newRow("10,000 characters") << int(Tenmei) << QVariant(QString(10000, QChar(0x3042))) << QStringLiteral("」に入るのは 20 文字までです。入りきらない文字は切り捨てました。");
    }
    void ledgerCell()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        startProgram();
        form->BtnInputSheetClick();
        form->ButtonGenkinClick();
        auto *genkin = form->page<GenkinPage>(MobuPage::Genkin);
        QVERIFY(genkin);
        view = genkin->Grid->view();
        // One sound row first, typed as a user does.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Insert);
        typeText(QStringLiteral("2026/05/01"));
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        typeText(QStringLiteral("食"));
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_Return);
        typeText(QStringLiteral("500"));
        key(Qt::Key_Return);
        const QStringList before = stored();
        QCOMPARE(before.size(), 1);
        rec.clear();

        Dialogs::guarded([&] { view->model()->setData(view->model()->index(0, column), value); });
        Dialogs::guarded([&] { mobu->TableDataGenkin->checkBrowseMode(); });
        QVERIFY2(rec.shown.size() >= 1 && rec.shown.first().text.contains(message), qPrintable(rec.texts().join(QStringLiteral(" / "))));
        if (message.contains(QStringLiteral("20 文字までです")))
            QCOMPARE(mobu->DatabaseMobu.select(QStringLiteral("SELECT length(Tenmei) FROM NyuuryokuData")).value(0, 0).toInt(), 20);
        else
            QCOMPARE(stored(), before);
    }

    // Name lists: Shift_JIS read as such; a file in no encoding the program knows, names with
    // control characters and a list beyond any household's are refused or cut with a message.
    void nameLists_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("message");
        QStringEncoder sjis("Shift_JIS");
        QTest::newRow("Shift_JIS") << QByteArray(sjis(QStringLiteral("みずほ銀行\r\nゆうちょ銀行\r\n"))) << QStringList{QStringLiteral("みずほ銀行"), QStringLiteral("ゆうちょ銀行")} << QString();
        QTest::newRow("UTF-8") << QStringLiteral("みずほ銀行\n").toUtf8() << QStringList{QStringLiteral("みずほ銀行")} << QString();
        QTest::newRow("empty") << QByteArray() << QStringList{} << QString();
        QTest::newRow("broken encoding") << QByteArray("\x82\xa0\xff\xfe\x85\x80\xfd\n", 8) << QStringList{} << QStringLiteral("BankList.ini の文字コードが読めないため");
        QTest::newRow("control characters") << QByteArray("A\x01銀行\nB銀行\n") << QStringList{QStringLiteral("B銀行")} << QStringLiteral("制御文字");
        QByteArray huge;
        for (int i = 0; i < 100000; ++i)
            huge += "Bank" + QByteArray::number(i) + "\n";
        QTest::newRow("100,000 names") << huge << QStringList{} << QStringLiteral("1000");
    }
    void nameLists()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QFETCH(QString, message);
        QString problem;
        QStringList got = NameLists::parse(bytes, QStringLiteral("BankList.ini"), &problem);
        if (QTest::currentDataTag() == QLatin1String("100,000 names"))
            QCOMPARE(got.size(), NameLists::MaxNames);
        else
            QCOMPARE(got, names);
        if (message.isEmpty())
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        else
            QVERIFY2(problem.contains(message), qPrintable(problem));
    }
};

QTEST_MAIN(TstBadInput)
#include "tst_badinput.moc"
