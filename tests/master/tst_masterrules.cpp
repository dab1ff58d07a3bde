// SPDX-License-Identifier: GPL-3.0-or-later
// Master data without widgets: accounts, categories and sub-items, shops, closing month and the
// fiscal-year choice, on a fresh data folder through the main data module's cursors.
#include "TestSupport.h"
#include "data/DtmMobu.h"
#include "engine/Cursor.h"
#include "master/HimokuRules.h"
#include "master/KouzaRules.h"
#include "master/MasterRules.h"
#include "master/NendoRules.h"
#include "master/OmiseRules.h"
#include "master/RuleRefusal.h"
#include <QtTest>

namespace {
// Decodes the UTF-8 literals, which hold the Japanese kinds, names and messages compared below.
QString S(const char *s) { return QString::fromUtf8(s); }

// A data folder, the recorded messages and a started main data module with the rules installed.
struct Book {
    // The order of these three members matters: dm takes msgs in its constructor, and since
    // members are destroyed in reverse, the module goes before the recorder and the folder.
    TempDataFolder folder;
    RecordingMessages msgs;
    TDtmMobu dm{msgs};

    Book()
    {
        // Installed before start(), so the rules are in place by the time a test first touches a
        // cursor.
        installMasterRules(dm);
        // qFatal ends the whole program, as no test could say anything useful without a started
        // module.
        if (dm.start({QStringLiteral("Mobuly"), folder.path()}) != TDtmMobu::StartResult::Ok)
            qFatal("start failed");
    }
    // Goes straight to the database, past the cursors and their rules. An open cursor does not
    // show such a change until it is refreshed.
    void exec(const QString &sql, const Params &p = {}) { dm.DatabaseMobu.exec(sql, p); }
    QueryResult select(const QString &sql, const Params &p = {}) { return dm.DatabaseMobu.select(sql, p); }
    // Returns the first cell of the first row as a number, so it also serves to read a single
    // stored value such as the closing month.
    qint64 count(const QString &sql, const Params &p = {}) { return select(sql, p).value(0, 0).toLongLong(); }
    // Needed after rows are written with exec(); closed cursors are skipped and left closed.
    void refreshAll()
    {
        for (Cursor *c : dm.listCursors())
            if (c->isOpen())
                c->refresh();
    }
    // Because it inserts with SQL, the code-to-kind rule and the card check do not run, so a test
    // can pair a code with whatever kind it likes. The row is stored as an asset (SisanHusai 1)
    // whatever its kind, which registrationCodes() allows for.
    void addKouza(int code, const char *kind, const char *name)
    {
        exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (:c, :k, 1, :n)"),
             {{QStringLiteral("c"), code}, {QStringLiteral("k"), S(kind)}, {QStringLiteral("n"), S(name)}});
        dm.TableKouzaList->refresh();
    }
    // Lists the stored accounts of one kind as "code name" in code order. A row still being
    // inserted is not in it, which is how tests tell a pending row from a posted one.
    QStringList kouzaRows(const char *kind)
    {
        const QueryResult r = select(QStringLiteral("SELECT KouzaCode, Kouzamei FROM KouzaList WHERE KouzaShurui = :k ORDER BY KouzaCode"),
                                     {{QStringLiteral("k"), S(kind)}});
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << QStringLiteral("%1 %2").arg(r.toInt(i, QStringLiteral("KouzaCode"))).arg(r.toString(i, QStringLiteral("Kouzamei")));
        return out;
    }
    // Sub-items of a category in display order, as "name:order".
    QStringList utiwake(int himoku)
    {
        // RecordID settles equal orders, so rows with the same HyoujiJunjo come out in the order
        // they were inserted. An empty order gives a name followed by a bare colon.
        const QueryResult r = select(QStringLiteral("SELECT Utiwakemei, HyoujiJunjo FROM UtiwakeShousai WHERE HimokuCode = :h "
                                                    "ORDER BY HyoujiJunjo, RecordID"),
                                     {{QStringLiteral("h"), himoku}});
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << QStringLiteral("%1:%2").arg(r.toString(i, QStringLiteral("Utiwakemei")), r.value(i, 1).toString());
        return out;
    }
    QStringList shops()
    {
        const QueryResult r = select(QStringLiteral("SELECT TenmeiCode, Tenmei FROM OmiseList ORDER BY TenmeiCode"));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << QStringLiteral("%1 %2").arg(r.toInt(i, QStringLiteral("TenmeiCode"))).arg(r.toString(i, QStringLiteral("Tenmei")));
        return out;
    }
    // Returns the raw values so that an empty slot stays NULL and is not mistaken for 0. The shop
    // must exist, as row 0 is read without a check.
    QList<QVariant> shopSlots(int code)
    {
        const QueryResult r = select(QStringLiteral("SELECT HimokuCode1, HimokuCode2, HimokuCode3 FROM OmiseList WHERE TenmeiCode = :t"),
                                     {{QStringLiteral("t"), code}});
        return {r.value(0, 0), r.value(0, 1), r.value(0, 2)};
    }
    // Sets IsAppend through the cursor and posts it per category, leaving the cursor on the last
    // one marked. A failing QVERIFY returns from this helper alone: the test is recorded as failed
    // but runs on.
    void mark(const QList<int> &codes)
    {
        Cursor &c = *dm.TableFilteredHimokuList;
        for (int code : codes) {
            QVERIFY(c.locate(QStringLiteral("HimokuCode"), code));
            c.setBool(QStringLiteral("IsAppend"), true);
            c.post();
        }
    }
};

// Gives the data rows the exact type QList<QVariant> that their columns are declared with;
// QVariant() in the list stands for an empty field.
QList<QVariant> ints(std::initializer_list<QVariant> l) { return QList<QVariant>(l); }
} // namespace

// Tests that need stored data build their own Book, so rows never pass from one to the next. The
// usual path is to change a field or post through a cursor, which sets off the installed rules,
// and then to read the tables with SQL. A refused post leaves a recorded message, throws
// RuleRefusal and keeps the row in its editing state.
class TestMasterRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---------------- accounts ----------------
    void kindFollowsCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("kind");
        // A text that is no real kind, so a rule that leaves the field alone can be told from one
        // that clears it.
        const QString unchanged = S("（そのまま）");
        // Both ends of each block of a thousand are tried; 999 and 7000 lie just outside the
        // blocks that have a kind.
        QTest::newRow("999 no kind") << 999 << unchanged;
        QTest::newRow("1000") << 1000 << S("現金");
        QTest::newRow("1999") << 1999 << S("現金");
        QTest::newRow("2000") << 2000 << S("電子マネー");
        QTest::newRow("2999") << 2999 << S("電子マネー");
        QTest::newRow("3000") << 3000 << S("銀行口座");
        QTest::newRow("3999") << 3999 << S("銀行口座");
        QTest::newRow("4000") << 4000 << S("クレジットカード");
        QTest::newRow("4999") << 4999 << S("クレジットカード");
        QTest::newRow("5000") << 5000 << S("ローン");
        QTest::newRow("5999") << 5999 << S("ローン");
        QTest::newRow("6000") << 6000 << S("借入金");
        QTest::newRow("6999") << 6999 << S("借入金");
        QTest::newRow("7000 no kind") << 7000 << unchanged;
    }
    void kindFollowsCode()
    {
        // Setting the code is what sets off the rule, so the placeholder kind must be in the field
        // before it. The row is not posted.
        QFETCH(int, code);
        QFETCH(QString, kind);
        Book b;
        Cursor &k = *b.dm.TableKouzaList;
        k.append();
        k.setString(QStringLiteral("KouzaShurui"), S("（そのまま）"));
        k.setInt(QStringLiteral("KouzaCode"), code);
        QCOMPARE(k.asString(QStringLiteral("KouzaShurui")), kind);
    }

    void kindFollowsCodeOnAnEditedRow()
    {
        Book b;
        b.addKouza(1500, "現金", "小銭入れ");
        Cursor &k = *b.dm.TableKouzaList;
        QVERIFY(k.locate(QStringLiteral("KouzaCode"), 1500));
        // The stored kind 現金 is replaced as soon as the code changes, before any post.
        k.setInt(QStringLiteral("KouzaCode"), 2500);
        QCOMPARE(k.asString(QStringLiteral("KouzaShurui")), S("電子マネー"));
        k.setInt(QStringLiteral("KouzaCode"), 7000);
        // 7000 has no kind of its own, so the field keeps the one from 2500; it is neither cleared
        // nor put back to the stored 現金.
        QCOMPARE(k.asString(QStringLiteral("KouzaShurui")), S("電子マネー"));
        k.post();
        // The code without a kind is accepted on posting too, and the row is filed under the last
        // kind derived.
        QCOMPARE(b.kouzaRows("電子マネー"), QStringList{S("7000 小銭入れ")});
    }

    void creditCardCheck_data()
    {
        // The attributes filled before posting; the first blank one names the message.
        QTest::addColumn<int>("filled");
        // An empty message marks the case in which the post must succeed.
        QTest::addColumn<QString>("message");
        // With n attributes filled, the one at index n of the list in creditCardCheck() is the
        // first missing: 2 filled means closing day and payment month are there, so the payment
        // day is asked for.
        QTest::newRow("none") << 0 << S("締め日が必要です。");
        QTest::newRow("closing day") << 1 << S("支払い月が必要です。");
        QTest::newRow("+ payment month") << 2 << S("支払い日が必要です。");
        QTest::newRow("+ payment day") << 3 << S("引落しコードが必要です。");
        QTest::newRow("+ withdrawal account") << 4 << S("支払日休日対応方法が必要です。");
        QTest::newRow("all") << 5 << QString();
    }
    void creditCardCheck()
    {
        QFETCH(int, filled);
        QFETCH(QString, message);
        Book b;
        Cursor &k = *b.dm.TableKouzaList;
        k.append();
        // 4010 makes the row a credit card through the code rule, and that brings the attribute
        // check into play.
        k.setInt(QStringLiteral("KouzaCode"), 4010);
        k.setBool(QStringLiteral("SisanHusai"), false);
        k.setString(QStringLiteral("Kouzamei"), QStringLiteral("VISA"));
        // Listed in the order in which the rule checks them; a different order here would make the
        // expected messages wrong.
        const QList<std::pair<QString, QVariant>> attrs = {
            {QStringLiteral("Simebi"), S("月末")},
            {QStringLiteral("Siharaigetu"), S("翌月")},
            {QStringLiteral("Siharaibi"), S("27日")},
            {QStringLiteral("HikiotosiKouzaCode"), 3010},
            {QStringLiteral("KyuujituTaiouHouhou"), S("次営業日")},
        };
        // The next attribute is then given two blanks to show that they do not count as filled.
        // Index 3 is left out of that because it is the account code, set as a number, so it
        // simply stays unset.
        for (int i = 0; i < filled; ++i)
            k.setValue(attrs[i].first, attrs[i].second);
        // Blanks count as empty.
        if (filled < 5 && filled != 3)
            k.setValue(attrs[filled].first, QStringLiteral("  "));
        if (message.isEmpty()) {
            k.post();
            QVERIFY(b.msgs.shown.isEmpty());
            QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM KouzaList WHERE KouzaCode = 4010")), 1);
            return;
        }
        // The post must do two things: record the warning for the user and throw, so that the
        // calling code stops.
        QVERIFY_THROWS_EXCEPTION(RuleRefusal, k.post());
        QCOMPARE(b.msgs.texts(), QStringList{message});
        QCOMPARE(b.msgs.shown.first().kind, QStringLiteral("warning"));
        // The row remains open with what was typed, and nothing of it has reached the table.
        QCOMPARE(k.state(), Cursor::State::Insert);
        QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM KouzaList WHERE KouzaCode = 4010")), 0);
    }

    // The bank code 3010 gives a kind other than credit card, so the five card attributes may stay
    // empty.
    void otherAccountsPostWithoutCardAttributes()
    {
        Book b;
        Cursor &k = *b.dm.TableKouzaList;
        k.append();
        k.setInt(QStringLiteral("KouzaCode"), 3010);
        // setText() takes the text a user sees and converts it to the stored yes/no value;
        // setBool() would bypass that conversion.
        k.setText(QStringLiteral("SisanHusai"), S("資産"));
        k.setString(QStringLiteral("Kouzamei"), S("みずほ"));
        k.post();
        QCOMPARE(b.kouzaRows("銀行口座"), QStringList{S("3010 みずほ")});
        QVERIFY(b.msgs.shown.isEmpty());
    }

    void sisanHusaiText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stored");
        QTest::newRow("asset") << S("資産") << true;
        QTest::newRow("debt") << S("負債") << false;
        // There is no third state and no error for unknown text: whatever is not 資産 is stored as
        // false.
        QTest::newRow("anything else is debt") << S("しさん") << false;
    }
    void sisanHusaiText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, stored);
        Book b;
        Cursor &k = *b.dm.TableKouzaList;
        // Works on an account the fresh folder already has, so nothing needs to be inserted first.
        k.first();
        k.setText(QStringLiteral("SisanHusai"), typed);
        QCOMPARE(k.asBool(QStringLiteral("SisanHusai")), stored);
        // The display text is made from the stored value, so しさん is not kept: it is stored as
        // false and shown as 負債.
        QCOMPARE(k.displayText(QStringLiteral("SisanHusai")), stored ? S("資産") : S("負債"));
    }

    void registrationCodes_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QList<int>>("existingCodes");
        QTest::addColumn<QString>("existingKind");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected"); // all rows of that kind afterwards
        // The enum values travel through the data table as int and are turned back into NameList
        // at the call.
        const int ele = int(Kouza::NameList::EleMoney), bank = int(Kouza::NameList::Bank), loan = int(Kouza::NameList::Loan);
        // With no account of the kind, numbering starts ten above the start of its block, at 2010,
        // and goes on in tens.
        QTest::newRow("empty list") << ele << QList<int>{} << QString() << QStringList{S("Suica"), S("PASMO")} << S("電子マネー")
                                    << QStringList{S("2010 Suica"), S("2020 PASMO")};
        // The next code is the next full ten above the highest one: after 3025 comes 3030, not
        // 3035 or 3026.
        QTest::newRow("highest 3025") << bank << QList<int>{3025} << S("銀行口座") << QStringList{S("ゆうちょ")} << S("銀行口座")
                                      << QStringList{S("3025 既存"), S("3030 ゆうちょ")};
        // The next ten after 2999 is 3000, which the code rule by itself would make a bank
        // account. The expected rows show that the kind of the name list wins, and that the
        // highest code is looked up by kind rather than by range.
        QTest::newRow("2999 by hand stays e-money")
            << ele << QList<int>{2999} << S("電子マネー") << QStringList{S("nanaco")} << S("電子マネー")
            << QStringList{S("2999 既存"), S("3000 nanaco")};
        // Letter case is ignored in full-width letters too, but full-width and half-width
        // spellings remain different names. Four checked names therefore give two accounts, each
        // with the spelling that came first.
        QTest::newRow("case-insensitive duplicates") << ele << QList<int>{} << QString()
                                                     << QStringList{S("WAON"), S("waon"), S("ｗａｏｎ"), S("ＷＡＯＮ")} << S("電子マネー")
                                                     << QStringList{S("2010 WAON"), S("2020 ｗａｏｎ")};
        // A skipped name uses up no code: 既存 holds 2010, so Edy gets 2020.
        QTest::newRow("existing name of this kind skipped")
            << ele << QList<int>{2010} << S("電子マネー") << QStringList{S("既存"), S("Edy")} << S("電子マネー")
            << QStringList{S("2010 既存"), S("2020 Edy")};
        // A fresh folder already has 財布 as a cash account, but duplicates are looked for within
        // the same kind, so the name is registered again as e-money.
        QTest::newRow("name of another kind registered") << ele << QList<int>{} << QString() << QStringList{S("財布")}
                                                         << S("電子マネー") << QStringList{S("2010 財布")};
        // A loan posts from its name alone, without the attributes a card must have.
        QTest::newRow("loan") << loan << QList<int>{} << QString() << QStringList{S("住宅ローン")} << S("ローン")
                              << QStringList{S("5010 住宅ローン")};
    }
    void registrationCodes()
    {
        QFETCH(int, list);
        QFETCH(QList<int>, existingCodes);
        QFETCH(QString, existingKind);
        QFETCH(QStringList, checked);
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        Book b;
        // These rows share one name, 既存, and are written past the rules, so their codes and kinds
        // stand exactly as the data row gives them.
        for (int code : existingCodes)
            b.addKouza(code, existingKind.toUtf8().constData(), "既存");
        Kouza::registerFromNameList(b.dm, Kouza::NameList(list), checked);
        QCOMPARE(b.kouzaRows(kind.toUtf8().constData()), expected);
        QVERIFY(b.msgs.shown.isEmpty());
        const bool sisan = Kouza::nameListKind(Kouza::NameList(list)).sisan;
        // Counts rows whose asset flag differs from the one of the name list. Registered rows must
        // have the right flag; rows from addKouza() are stored as assets, so for a kind that is a
        // debt they are the expected mismatches.
        QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM KouzaList WHERE KouzaShurui = :k AND SisanHusai <> :s"),
                         {{QStringLiteral("k"), kind}, {QStringLiteral("s"), sisan}}),
                 qint64(existingCodes.size()) * (sisan ? 0 : 1));
    }

    void registrationOfCardsStopsAtTheFirst()
    {
        Book b;
        // The result is the number of accounts posted. The first card lacks its attributes, so
        // registration stops there: the count is 0 and JCB is not tried, which is why a single
        // warning is recorded.
        const int posted = Kouza::registerFromNameList(b.dm, Kouza::NameList::CreditCard, {S("VISA"), S("JCB")});
        QCOMPARE(posted, 0);
        QCOMPARE(b.msgs.texts(QStringLiteral("warning")), QStringList{S("締め日が必要です。")});
        Cursor &k = *b.dm.TableKouzaList;
        QCOMPARE(k.state(), Cursor::State::Insert);
        // The pending row already carries what registration fills in: first card code 4010, the
        // name, and the debt flag. The user adds just the card attributes.
        QCOMPARE(k.asInt(QStringLiteral("KouzaCode")), 4010);
        QCOMPARE(k.asString(QStringLiteral("Kouzamei")), S("VISA"));
        QCOMPARE(k.asBool(QStringLiteral("SisanHusai")), false);
        QVERIFY(b.kouzaRows("クレジットカード").isEmpty());
        // Completed by the user, the row posts.
        k.setString(QStringLiteral("Simebi"), S("15日"));
        k.setString(QStringLiteral("Siharaigetu"), S("翌月"));
        k.setString(QStringLiteral("Siharaibi"), S("10日"));
        k.setInt(QStringLiteral("HikiotosiKouzaCode"), 3010);
        k.setString(QStringLiteral("KyuujituTaiouHouhou"), S("次営業日"));
        // A plain post through the cursor completes the row, and the name is not registered a
        // second time.
        k.post();
        QCOMPARE(b.kouzaRows("クレジットカード"), QStringList{S("4010 VISA")});
    }

    void registrationIsOneTransaction()
    {
        // The second name would take 3000, which a bank account holds: nothing of the
        // registration stays.
        Book b;
        // With 2989 as the highest e-money code, A gets 2990 and B would get 3000.
        b.addKouza(2989, "電子マネー", "既存");
        b.addKouza(3000, "銀行口座", "銀行");
        // The clash is an error of the engine and not a refused rule, so it reaches the caller as
        // EngineError.
        QVERIFY_THROWS_EXCEPTION(EngineError, Kouza::registerFromNameList(b.dm, Kouza::NameList::EleMoney, {S("A"), S("B")}));
        // A had been given 2990 before B failed; its absence here shows that it was rolled back.
        QCOMPARE(b.kouzaRows("電子マネー"), QStringList{S("2989 既存")});
        // Unlike the refused card, a failed registration leaves no row open for the user to
        // complete.
        QVERIFY(!b.dm.TableKouzaList->isEditing());
    }

    void withdrawalAccountList()
    {
        Book b;
        // Inserted with the higher code first to show that the choices are sorted by code, and
        // with an e-money account that must be left out.
        b.addKouza(3020, "銀行口座", "B");
        b.addKouza(3010, "銀行口座", "A");
        b.addKouza(2010, "電子マネー", "E");
        // Each with its bank's name; the code is what the field keeps.
        QCOMPARE(Kouza::hikiotosiKouzaCodes(b.dm), (QStringList{S("3010 A"), S("3020 B")}));
        // Takes the code back out of a choice by dropping the name after it.
        QCOMPARE(Kouza::codeOfChoice(S("3010 A")), S("3010"));
    }

    // ---------------- categories ----------------
    void categoryCodeRange_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // The allowed range is 100 to 999 with both ends included, so the cases sit on and just
        // beyond each end.
        QTest::newRow("99") << 99 << S("費目コードは100以上としてください。");
        QTest::newRow("100") << 100 << QString();
        QTest::newRow("999") << 999 << QString();
        QTest::newRow("1000") << 1000 << S("費目コードは999以下としてください。");
    }
    void categoryCodeRange()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        Book b;
        Cursor &h = *b.dm.TableHimokuList;
        h.append();
        h.setInt(QStringLiteral("HimokuCode"), code);
        // Name and attribute are filled in so that the code is the one thing the post can be
        // refused for.
        h.setString(QStringLiteral("Himokumei"), S("テスト"));
        h.setString(QStringLiteral("HimokuZokusei"), S("支出－"));
        if (message.isEmpty()) {
            h.post();
            QVERIFY(b.msgs.shown.isEmpty());
            QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM HimokuList WHERE HimokuCode = :c"), {{QStringLiteral("c"), code}}), 1);
        } else {
            QVERIFY_THROWS_EXCEPTION(RuleRefusal, h.post());
            QCOMPARE(b.msgs.shown.size(), 1);
            QCOMPARE(b.msgs.shown.first().kind, QStringLiteral("warning"));
            QCOMPARE(b.msgs.shown.first().text, message);
            QCOMPARE(h.state(), Cursor::State::Insert);
            QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM HimokuList WHERE HimokuCode = :c"), {{QStringLiteral("c"), code}}), 0);
        }
    }

    void codeChangeCarriesSubItems()
    {
        Book b;
        const QStringList subs = b.utiwake(310);
        // A fresh folder has three sub-items under 310; their names and orders are kept to compare
        // with after the move.
        QCOMPARE(subs.size(), 3);
        Cursor &h = *b.dm.TableHimokuList;
        QVERIFY(h.locate(QStringLiteral("HimokuCode"), 310));
        // The sub-item cursor follows the current category, so it must already show these three
        // before the code changes.
        QCOMPARE(b.dm.TableUtiwakeShosai->recordCount(), 3);
        // Two changes before one post: the sub-items are stored under 310 and must go to 340. A
        // rule that remembered the intermediate 315 as the old code would find nothing to move.
        h.setInt(QStringLiteral("HimokuCode"), 315);
        h.setInt(QStringLiteral("HimokuCode"), 340);
        h.post();
        QVERIFY(b.utiwake(310).isEmpty());
        QCOMPARE(b.utiwake(340), subs);
        // The sub-item grid follows the category to its new code.
        QCOMPARE(b.dm.TableUtiwakeShosai->recordCount(), 3);
        // The sub-item cursor must look for the new code after the post; had it kept 310, it would
        // now be empty.
        QCOMPARE(b.dm.TableUtiwakeShosai->asInt(QStringLiteral("HimokuCode")), 340);
    }

    void subItemsStayWhenTheCodeChangeIsNotPosted()
    {
        Book b;
        const QStringList subs = b.utiwake(310);
        Cursor &h = *b.dm.TableHimokuList;
        QVERIFY(h.locate(QStringLiteral("HimokuCode"), 310));
        // Cancelled.
        h.setInt(QStringLiteral("HimokuCode"), 340);
        // Sub-items may move only with a successful post. If they moved when the field was
        // changed, cancelling would leave them under 340.
        h.cancel();
        QCOMPARE(b.utiwake(310), subs);
        QVERIFY(b.utiwake(340).isEmpty());
        // Refused by the key: 320 exists and must not receive the sub-items.
        h.setInt(QStringLiteral("HimokuCode"), 320);
        QVERIFY_THROWS_EXCEPTION(EngineError, h.post());
        // The failed post leaves the row open, so it is cancelled to make the next attempt start
        // from the stored 310 again.
        h.cancel();
        QCOMPARE(b.utiwake(310), subs);
        // 320 has no sub-items of its own here, so any row found would be one that was wrongly
        // moved.
        QVERIFY(b.utiwake(320).isEmpty());
        // Refused by the range rule.
        h.setInt(QStringLiteral("HimokuCode"), 1310);
        // 1310 is above 999, so this time the rule refuses the post before the key matters.
        QVERIFY_THROWS_EXCEPTION(RuleRefusal, h.post());
        h.cancel();
        QCOMPARE(b.utiwake(310), subs);
        // Then a real change carries them.
        h.setInt(QStringLiteral("HimokuCode"), 320 + 1);
        // The three abandoned attempts must leave no trace: the old code is still 310, and its
        // sub-items arrive under 321.
        h.post();
        QCOMPARE(b.utiwake(321), subs);
    }

    void reservedCategoriesRestored()
    {
        Book b;
        Cursor &h = *b.dm.TableHimokuList;
        // The reserved rows are damaged in three ways: 940 is renamed, 250 gets another name and
        // attribute, and 950 is deleted.
        QVERIFY(h.locate(QStringLiteral("HimokuCode"), 940));
        h.setString(QStringLiteral("Himokumei"), S("カード"));
        h.post();
        QVERIFY(h.locate(QStringLiteral("HimokuCode"), 250));
        h.setString(QStringLiteral("HimokuZokusei"), S("収入＋"));
        h.setString(QStringLiteral("Himokumei"), S("貯蓄"));
        h.post();
        QVERIFY(h.locate(QStringLiteral("HimokuCode"), 950));
        h.deleteRecord();
        QVERIFY(h.locate(QStringLiteral("HimokuCode"), 160));
        // Has to put back changed rows and insert the missing one, all through a cursor that a
        // grid may be showing.
        Himoku::restoreReservedCategories(b.dm);
        const QueryResult r = b.select(QStringLiteral("SELECT HimokuCode, Himokumei, HimokuZokusei FROM HimokuList "
                                                      "WHERE HimokuCode IN (250, 940, 950) ORDER BY HimokuCode"));
        // Three rows again means that 950 was created anew and that the two changed rows were
        // corrected in place, not doubled.
        QCOMPARE(r.size(), 3);
        const QStringList names = {S("財形貯蓄等"), S("カード引落し"), S("ローン引落し")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(r.toString(i, QStringLiteral("Himokumei")), names[i]);
            QCOMPARE(r.toString(i, QStringLiteral("HimokuZokusei")), S("支出－"));
        }
        // The cursor returns to the category it was on before the restore, which was placed on 160
        // for this check.
        QCOMPARE(h.asInt(QStringLiteral("HimokuCode")), 160);
        // Controls that were switched off during the work must be switched on again, or a grid
        // would stop following the cursor.
        QVERIFY(!h.controlsDisabled());
    }

    void moveSubItem_data()
    {
        QTest::addColumn<QList<QVariant>>("orders"); // display orders of A, B, C (invalid = empty)
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("expected");
        // Equal orders are settled by insertion, so 5, 5, 9 reads as A, B, C. Moving A down swaps
        // it with B, and the result is renumbered from 1.
        QTest::newRow("5,5,9 down on the first") << ints({5, 5, 9}) << "A" << false << QStringList{"B:1", "A:2", "C:3"};
        // There is nothing above the first item, so no swap takes place, yet the orders are still
        // closed up to 1, 2, 3.
        QTest::newRow("up on the first only renumbers") << ints({5, 5, 9}) << "A" << true << QStringList{"A:1", "B:2", "C:3"};
        QTest::newRow("down on the last only renumbers") << ints({2, 4, 8}) << "C" << false << QStringList{"A:1", "B:2", "C:3"};
        QTest::newRow("up on the last") << ints({2, 4, 8}) << "C" << true << QStringList{"A:1", "C:2", "B:3"};
        // An empty order comes before any number, so the starting order is B, A, C and moving A up
        // puts it first.
        QTest::newRow("empty order sorts first") << ints({3, QVariant(), 7}) << "A" << true << QStringList{"A:1", "B:2", "C:3"};
        // Same start B, A, C: here B moves down one place, which leads to the same result by the
        // other direction.
        QTest::newRow("empty, then moved down") << ints({3, QVariant(), 7}) << "B" << false << QStringList{"A:1", "B:2", "C:3"};
        // Sorted by number the start is B (-4), A (0), C (1); moving C up gives B, C, A, and no
        // zero or negative order remains.
        QTest::newRow("zero and negative orders") << ints({0, -4, 1}) << "C" << true << QStringList{"B:1", "C:2", "A:3"};
    }
    void moveSubItem()
    {
        QFETCH(QList<QVariant>, orders);
        QFETCH(QString, current);
        QFETCH(bool, up);
        QFETCH(QStringList, expected);
        Book b;
        // Inserted in the order A, B, C, which is what decides between equal orders.
        const QStringList names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        for (int i = 0; i < 3; ++i)
            b.exec(QStringLiteral("INSERT INTO UtiwakeShousai (HimokuCode, Utiwakemei, HyoujiJunjo) VALUES (290, :n, :o)"),
                   {{QStringLiteral("n"), names[i]}, {QStringLiteral("o"), orders[i]}});
        // Another category's sub-items are left alone.
        b.exec(QStringLiteral("INSERT INTO UtiwakeShousai (HimokuCode, Utiwakemei, HyoujiJunjo) VALUES (200, 'X', 9)"));
        // The rows were inserted with SQL, so the open cursors do not know them yet.
        b.refreshAll();
        QVERIFY(b.dm.TableHimokuList->locate(QStringLiteral("HimokuCode"), 290));
        Cursor &u = *b.dm.TableUtiwakeShosai;
        // 290 has no sub-items in a fresh folder, so the three inserted here are the whole list.
        QCOMPARE(u.recordCount(), 3);
        // moveUtiwake() is given just a direction and works on the current sub-item, so the cursor
        // must be placed first.
        QVERIFY(u.locate(QStringLiteral("Utiwakemei"), current));
        Himoku::moveUtiwake(b.dm, up ? Himoku::Direction::Up : Himoku::Direction::Down);
        QCOMPARE(b.utiwake(290), expected);
        // The cursor stays on the item that was moved, although its position in the list has
        // changed.
        QCOMPARE(u.asString(QStringLiteral("Utiwakemei")), current);
        // Renumbering the whole table would have turned this 9 into a 1.
        QCOMPARE(b.utiwake(200), QStringList{QStringLiteral("X:9")});
        // The grid shows the new order.
        QStringList shown;
        // rowValue() reads by index and leaves the cursor where it is, so the check does not
        // disturb what it checks.
        for (int i = 0; i < u.recordCount(); ++i)
            shown << QStringLiteral("%1:%2").arg(u.rowValue(i, QStringLiteral("Utiwakemei")).toString(), u.rowValue(i, QStringLiteral("HyoujiJunjo")).toString());
        QCOMPARE(shown, expected);
        QVERIFY(!u.controlsDisabled());
    }

    // ---------------- shops ----------------
    void shopCodes_data()
    {
        QTest::addColumn<QStringList>("existing"); // "code name"
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("expected");
        // Shop codes start at 110 and go up in tens, in the order the names were checked.
        QTest::newRow("empty list") << QStringList{} << QStringList{S("イオン"), S("ダイソー"), S("西友")}
                                    << QStringList{S("110 イオン"), S("120 ダイソー"), S("130 西友")};
        // As with accounts, the next full ten is taken: after 155 comes 160, not 165.
        QTest::newRow("highest 155") << QStringList{S("155 八百屋")} << QStringList{S("魚屋")}
                                     << QStringList{S("155 八百屋"), S("160 魚屋")};
        // AEON matches the stored Aeon, which keeps its spelling; of Lawson and lawson the first
        // one is registered. Skipped names use up no code.
        QTest::newRow("existing names skipped, any case")
            << QStringList{S("110 Aeon")} << QStringList{S("AEON"), S("Lawson"), S("lawson")} << QStringList{S("110 Aeon"), S("120 Lawson")};
    }
    void shopCodes()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, expected);
        Book b;
        // Splits at the first space: "110 Aeon" becomes code 110 and name Aeon, and further spaces
        // would stay in the name.
        for (const QString &e : existing)
            b.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei) VALUES (:c, :n)"),
                   {{QStringLiteral("c"), e.section(' ', 0, 0).toInt()}, {QStringLiteral("n"), e.section(' ', 1)}});
        b.refreshAll();
        Omise::registerShops(b.dm, checked);
        QCOMPARE(b.shops(), expected);
    }

    void attachCategories_data()
    {
        // Marked codes are given out of order in the first case so that the sorting into slots can
        // be seen.
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QList<QVariant>>("expectedSlots");
        QTest::addColumn<bool>("asked");
        // The shop starts with 160, 170, 180.
        QTest::newRow("four marked: lowest three") << QList<int>{190, 120, 110, 150} << true << ints({110, 120, 150}) << true;
        // The three slots are replaced together: with two marks the third becomes empty and the
        // old 180 is not kept.
        QTest::newRow("two over three: third empty") << QList<int>{130, 140} << true << ints({130, 140, QVariant()}) << true;
        // Having no marks does not mean clearing the slots: the call ends before the question is
        // asked.
        QTest::newRow("nothing marked: unchanged, no question") << QList<int>{} << true << ints({160, 170, 180}) << false;
        QTest::newRow("answered No: unchanged") << QList<int>{110} << false << ints({160, 170, 180}) << true;
    }
    void attachCategories()
    {
        QFETCH(QList<int>, marked);
        QFETCH(bool, answer);
        QFETCH(QList<QVariant>, expectedSlots);
        QFETCH(bool, asked);
        Book b;
        // A second shop with its own values, to prove later that just the current shop is written.
        b.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1, HimokuCode2, HimokuCode3) VALUES (110, 'A', 100, 100, 100)"));
        b.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1, HimokuCode2, HimokuCode3) VALUES (120, 'B', 160, 170, 180)"));
        b.refreshAll();
        // The shop to attach to is the cursor's current row; without this line it would be shop
        // 110.
        QVERIFY(b.dm.TableOmiseList->locate(QStringLiteral("TenmeiCode"), 120));
        b.mark(marked);
        // Queued in each case; where no question is expected the answer is simply not used.
        b.msgs.confirmAnswers = {answer};
        Omise::attachMarkedCategories(b.dm);
        const QList<QVariant> got = b.shopSlots(120);
        // Both sides are brought to int or to an empty QVariant, as the database may return
        // another integer type or a typed NULL, and either could make equal slots compare as
        // different.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(got[i].isNull() ? QVariant() : QVariant(got[i].toInt()), expectedSlots[i].isNull() ? QVariant() : QVariant(expectedSlots[i].toInt()));
        QCOMPARE(b.shopSlots(110), ints({100, 100, 100}));
        QCOMPARE(b.msgs.texts(QStringLiteral("confirm")),
                 asked ? QStringList{S("選択されている費目を\r\n登録してよろしいですか？")} : QStringList{});
        // Marks are not cleared by attaching.
        QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM HimokuList WHERE IsAppend = 1")), qint64(marked.size()));
        // Attaching leaves the category cursor on its first row, wherever marking had left it.
        QCOMPARE(b.dm.TableFilteredHimokuList->recNo(), 0);
    }

    void attachWithoutShops()
    {
        Book b;
        b.mark({110});
        // With no shop there is nothing to attach to. The call returns false after one plain
        // message, and the confirmation is not asked, as the single recorded message shows.
        QVERIFY(!Omise::attachMarkedCategories(b.dm));
        QCOMPARE(b.msgs.shown.size(), 1);
        QCOMPARE(b.msgs.shown.first().kind, QStringLiteral("plain"));
        QCOMPARE(b.msgs.shown.first().text, S("費目を登録する前に、お店を登録してください。"));
    }

    void shopCategoryPairs()
    {
        Book b;
        // Shop 999 does not exist, so this pair can disappear only if the old pairs are removed
        // before the new ones are written.
        b.exec(QStringLiteral("INSERT INTO OmiseListSelect (TenmeiCode, HimokuCode) VALUES (999, 110)"));
        // Entered before shop 110 and with an empty middle slot: the result must be ordered by
        // shop code, and the gap skipped instead of written as a pair.
        b.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1, HimokuCode2, HimokuCode3) VALUES (130, 'C', 120, NULL, 110)"));
        b.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1, HimokuCode2, HimokuCode3) VALUES (110, 'A', 190, 110, 160)"));
        // A shop without categories gives no pair, so 120 does not appear in the result.
        b.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei) VALUES (120, 'B')"));
        b.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1, HimokuCode2) VALUES (140, 'D', 150, 150)"));
        b.refreshAll();
        Omise::ListupOmiseSelect(b.dm);
        // Written shop by shop in slot order; a repeated slot once; the stale pair is gone.
        const QueryResult r = b.select(QStringLiteral("SELECT TenmeiCode, HimokuCode FROM OmiseListSelect ORDER BY RecordID"));
        QStringList pairs;
        for (int i = 0; i < r.size(); ++i)
            pairs << QStringLiteral("%1/%2").arg(r.toInt(i, QStringLiteral("TenmeiCode"))).arg(r.toInt(i, QStringLiteral("HimokuCode")));
        // Within a shop the slots keep their order, so 110/190 comes before 110/110. Shop 140 has
        // 150 in two slots and yields one pair.
        QCOMPARE(pairs, (QStringList{"110/190", "110/110", "110/160", "130/120", "130/110", "140/150"}));
        Cursor &p = *b.dm.TableOmiseListSelect;
        QCOMPARE(p.recordCount(), 6);
        // Both the pair cursor and the shop cursor end on their first row, with the controls
        // switched on again.
        QCOMPARE(p.recNo(), 0);
        QVERIFY(!p.controlsDisabled());
        QCOMPARE(b.dm.TableOmiseList->recNo(), 0);
    }

    // ---------------- closing month and fiscal years ----------------
    void fiscalYearDays_data()
    {
        QTest::addColumn<int>("simegetu");
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // Closing months 1 to 6 end the fiscal year in the following calendar year: month 3 of
        // 2013 runs from 2013-04-01 to 2014-03-31.
        QTest::newRow("3") << 3 << 2013 << QDate(2013, 4, 1) << QDate(2014, 3, 31);
        QTest::newRow("6") << 6 << 2013 << QDate(2013, 7, 1) << QDate(2014, 6, 30);
        // From month 7 on, the fiscal year is named after the year it ends in, so it starts in
        // 2012. The cases 6 and 7 sit on either side of this switch.
        QTest::newRow("7") << 7 << 2013 << QDate(2012, 8, 1) << QDate(2013, 7, 31);
        QTest::newRow("12") << 12 << 2013 << QDate(2013, 1, 1) << QDate(2013, 12, 31);
        // The last day is the true end of the month: fiscal year 2015 closes in February 2016,
        // which has 29 days.
        QTest::newRow("2 in a leap year") << 2 << 2015 << QDate(2015, 3, 1) << QDate(2016, 2, 29);
        // Days are worked out for years above 2000; 2000 itself is the highest year without them.
        QTest::newRow("2000 keeps no days") << 3 << 2000 << QDate() << QDate();
        QTest::newRow("1999 keeps no days") << 12 << 1999 << QDate() << QDate();
    }
    void fiscalYearDays()
    {
        QFETCH(int, simegetu);
        QFETCH(int, year);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        Book b;
        Cursor &s = *b.dm.TableShokiSettei;
        s.first();
        // Changes the field in the cursor alone; saveSimegetu() below is what brings the value
        // into CurSimegetu and the table.
        s.setInt(QStringLiteral("Simegetu"), simegetu);
        Nendo::saveSimegetu(b.dm);
        QCOMPARE(b.dm.CurSimegetu, simegetu);
        QCOMPARE(b.count(QStringLiteral("SELECT Simegetu FROM ShokiSettei")), simegetu);
        Cursor &n = *b.dm.TableNendoList;
        n.append();
        n.setInt(QStringLiteral("KaikeiNendo"), year);
        // The days are filled in as soon as the year is entered, so they can be read before the
        // post.
        QCOMPARE(n.asDate(QStringLiteral("NendoKaisibi")), first);
        QCOMPARE(n.asDate(QStringLiteral("NendoShuuryoubi")), last);
        // Must go through for 1999 and 2000 as well, although those rows have no first or last
        // day.
        n.post();
    }

    void closingMonthChangeKeepsStoredYears()
    {
        Book b;
        // Set directly, without the settings row, as the day calculation goes by CurSimegetu.
        b.dm.CurSimegetu = 3;
        Cursor &n = *b.dm.TableNendoList;
        n.append();
        n.setInt(QStringLiteral("KaikeiNendo"), 2013);
        n.post();
        Cursor &s = *b.dm.TableShokiSettei;
        s.setInt(QStringLiteral("Simegetu"), 12);
        Nendo::saveSimegetu(b.dm);
        // Saving a new closing month leaves existing rows alone: 2013 still has the days worked
        // out with month 3.
        QVERIFY(n.locate(QStringLiteral("KaikeiNendo"), 2013));
        QCOMPARE(n.asDate(QStringLiteral("NendoKaisibi")), QDate(2013, 4, 1));
        // Re-typing the number recomputes with the new month; an unchanged value does not count.
        n.setInt(QStringLiteral("KaikeiNendo"), 2014);
        // Back from 2014 to 2013 is a real change, so the days are computed anew, now with month
        // 12: January to December 2013.
        n.setInt(QStringLiteral("KaikeiNendo"), 2013);
        n.post();
        QCOMPARE(n.asDate(QStringLiteral("NendoKaisibi")), QDate(2013, 1, 1));
        QCOMPARE(n.asDate(QStringLiteral("NendoShuuryoubi")), QDate(2013, 12, 31));
        // A year of 2000 or less keeps the days it had.
        n.setInt(QStringLiteral("KaikeiNendo"), 1990);
        // 1990 is too low to have days computed, and the old ones are left standing instead of
        // being cleared.
        QCOMPARE(n.asDate(QStringLiteral("NendoKaisibi")), QDate(2013, 1, 1));
        n.cancel();
    }

    void requestedYear_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("hasList");
        QTest::addColumn<int>("listYear"); // 0: nothing chosen
        QTest::addColumn<int>("expected");
        // The page decides two things: whether the list's year counts, and what is used when
        // nothing is chosen.
        const int g = int(Nendo::Page::Genkin), bk = int(Nendo::Page::Bank), c = int(Nendo::Page::Credit),
                  l = int(Nendo::Page::Loan), o = int(Nendo::Page::Other);
        // Today is 2014-02-10, CurNendo 2011.
        QTest::newRow("cash, chosen") << g << true << 2012 << 2012;
        QTest::newRow("cash, nothing chosen: calendar year") << g << true << 0 << 2014;
        QTest::newRow("bank, nothing chosen") << bk << true << 0 << 2014;
        QTest::newRow("credit tab with list") << c << true << 2013 << 2013;
        QTest::newRow("credit tab with list, none") << c << true << 0 << 2014;
        // Without a list the credit page ignores the year passed in and stays with CurNendo.
        QTest::newRow("credit tab without list") << c << false << 2013 << 2011;
        // Loans fall back to the current fiscal year, while cash and bank fall back to the
        // calendar year of today.
        QTest::newRow("loan, none: CurNendo") << l << true << 0 << 2011;
        QTest::newRow("loan, chosen") << l << true << 2012 << 2012;
        // Other pages do not use the list at all, so 2012 is ignored in favour of the calendar
        // year.
        QTest::newRow("other page") << o << true << 2012 << 2014;
    }
    void requestedYear()
    {
        QFETCH(int, page);
        QFETCH(bool, hasList);
        QFETCH(int, listYear);
        QFETCH(int, expected);
        // No Book here: the answer depends on CurNendo and the request alone, so the module does
        // not have to be started.
        RecordingMessages msgs;
        TDtmMobu dm(msgs);
        dm.CurNendo = 2011;
        Nendo::Request r;
        r.page = Nendo::Page(page);
        r.pageHasList = hasList;
        // listYear stays unset for 0, which is how the request says that nothing is chosen.
        if (listYear)
            r.listYear = listYear;
        r.today = QDate(2014, 2, 10);
        QCOMPARE(Nendo::requestedYear(dm, r), expected);
    }

    void choosingAFiscalYear()
    {
        Book b;
        // Must be set before the years are added, since their first and last days are computed at
        // that point.
        b.dm.CurSimegetu = 3;
        Cursor &n = *b.dm.TableNendoList;
        for (int y : {2013, 2014}) {
            n.append();
            n.setInt(QStringLiteral("KaikeiNendo"), y);
            n.post();
        }
        // Cash rows in and around fiscal year 2013 (2013-04-01 .. 2014-03-31).
        const char *dates[] = {"2013-03-31", "2013-04-01", "2014-03-31", "2014-04-01"};
        for (const char *d : dates)
            b.exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, Sishutu, KouzaCode) VALUES (:d, 110, :m, 1010)"),
                   {{QStringLiteral("d"), QString::fromLatin1(d)}, {QStringLiteral("m"), QVariant::fromValue(Money::yen(100))}});
        // The cash ledger's filter, as the ledger builds it, on the chosen year's days.
        TDtmMobu *dm = &b.dm;
        // Reads the days through the pointer each time it runs, so reopening the cursor is enough
        // to filter by the new year.
        b.dm.TableDataGenkin->setFilterPredicate([dm](Cursor &c) {
            const QDate d = c.asDate(QStringLiteral("Hizuke"));
            return d >= dm->CurNendoKaisibi && d <= dm->CurNendoShuuryoubi;
        });
        QStringList order;
        const QList<Cursor *> refiltered = {b.dm.TableDataGenkin, b.dm.TableDataBank, b.dm.TableDataCreditEdit,
                                            b.dm.TableCreditMasterEdit, b.dm.TableDataLoan};
        // Each cursor closes and reopens with the new days in place, in this order.
        for (Cursor *c : refiltered)
            c->beforeClose = [&order, dm](Cursor &cur) {
                // Proves that the year is set before the first cursor closes. On failure it
                // returns from this lambda alone, so the name is then missing from order as well.
                QCOMPARE(dm->CurNendo, 2013);
                order << cur.tableName();
            };
        QList<int> shownInLists;
        QObject owner;
        // Registers a callback that is told which year the lists should show; here it just records
        // the year.
        Nendo::addFiscalYearList(b.dm, &owner, [&](int y) { shownInLists << y; });

        Nendo::Request r;
        r.page = Nendo::Page::Genkin;
        r.listYear = 2013;
        const Nendo::Result res = Nendo::chooseFiscalYear(b.dm, r);
        QVERIFY(res.found);
        QVERIFY(b.msgs.shown.isEmpty());
        QCOMPARE(b.dm.CurNendo, 2013);
        QCOMPARE(b.dm.CurNendoKaisibi, QDate(2013, 4, 1));
        QCOMPARE(b.dm.CurNendoShuuryoubi, QDate(2014, 3, 31));
        QCOMPARE(shownInLists, QList<int>{2013});
        // NyuuryokuData appears three times because the cash, credit and loan cursors all read
        // that table.
        QCOMPARE(order, (QStringList{"NyuuryokuData", "NyuuryokuDataBank", "NyuuryokuData", "CreditMaster", "NyuuryokuData"}));
        Cursor &g = *b.dm.TableDataGenkin;
        // Of the four dates, 2013-04-01 and 2014-03-31 pass the filter.
        QCOMPARE(g.recordCount(), 2);
        QCOMPARE(g.recNo(), 1); // on the last row
        // The input date is taken from the row the ledger ends on, its last one.
        QCOMPARE(b.dm.InputHizuke, QDate(2014, 3, 31));

        // The hooks insist on year 2013 and would fail on the switch to 2014 further down.
        for (Cursor *c : refiltered)
            c->beforeClose = nullptr;
        // A year not in the list: the message, and the year chosen before stays.
        b.dm.InputHizuke = QDate(2000, 1, 1);
        // The input date was set to an arbitrary day just before, so the later check can tell
        // whether the choice wrote it.
        r.page = Nendo::Page::Bank;
        r.listYear = 2019;
        const Nendo::Result missing = Nendo::chooseFiscalYear(b.dm, r);
        QVERIFY(!missing.found);
        QCOMPARE(b.msgs.shown.size(), 1);
        QCOMPARE(b.msgs.shown.first().kind, QStringLiteral("information"));
        QCOMPARE(b.msgs.shown.first().text, Nendo::notFoundMessage());
        QCOMPARE(b.dm.CurNendo, 2013);
        QCOMPARE(b.dm.CurNendoKaisibi, QDate(2013, 4, 1));
        // The callback is told 2013 again although 2019 was asked for, so the lists go back to the
        // year still in force.
        QCOMPARE(shownInLists, (QList<int>{2013, 2013}));
        QCOMPARE(b.dm.InputHizuke, QDate()); // the bank ledger has no rows

        // Deleted after being chosen: the row the list is on.
        QVERIFY(n.locate(QStringLiteral("KaikeiNendo"), 2013));
        n.deleteRecord();
        // Deleting 2013 leaves the cursor on 2014, and this position decides the outcome of the
        // next choice.
        QCOMPARE(n.asInt(QStringLiteral("KaikeiNendo")), 2014);
        r.listYear = 2013;
        Nendo::chooseFiscalYear(b.dm, r);
        QCOMPARE(b.msgs.shown.size(), 2);
        // 2013 is still CurNendo but can no longer be found, so the message is shown and the row
        // under the cursor, 2014, takes over with its own days.
        QCOMPARE(b.dm.CurNendo, 2014);
        QCOMPARE(b.dm.CurNendoKaisibi, QDate(2014, 4, 1));
    }

    void choiceWithoutFiscalYears()
    {
        Book b;
        // Removes the years a fresh folder comes with, leaving no row to fall back on.
        b.exec(QStringLiteral("DELETE FROM NendoList"));
        b.exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode) VALUES ('2026-05-01', 110, 1010)"));
        b.refreshAll();
        TDtmMobu *dm = &b.dm;
        b.dm.TableDataGenkin->setFilterPredicate([dm](Cursor &c) {
            const QDate d = c.asDate(QStringLiteral("Hizuke"));
            return d >= dm->CurNendoKaisibi && d <= dm->CurNendoShuuryoubi;
        });
        Nendo::Request r;
        r.page = Nendo::Page::Genkin;
        Nendo::chooseFiscalYear(b.dm, r);
        QCOMPARE(b.msgs.texts(QStringLiteral("information")), QStringList{Nendo::notFoundMessage()});
        // With no year found and none to fall back on, the year becomes 0 and both days invalid,
        // not left as they were.
        QCOMPARE(b.dm.CurNendo, 0);
        QVERIFY(!b.dm.CurNendoKaisibi.isValid());
        QVERIFY(!b.dm.CurNendoShuuryoubi.isValid());
        // An invalid QDate sorts before valid ones, so the row's date cannot be on or before the
        // last day, and the ledger is empty instead of showing everything.
        QCOMPARE(b.dm.TableDataGenkin->recordCount(), 0);
    }

    void choicePostsAPendingLedgerRowFirst()
    {
        Book b;
        Cursor &g = *b.dm.TableDataGenkin;
        // The row is left unposted on purpose; choosing a year closes the ledger, which would
        // otherwise lose it.
        g.append();
        g.setDate(QStringLiteral("Hizuke"), QDate(2026, 5, 5));
        g.setInt(QStringLiteral("HimokuCode"), 110);
        g.setInt(QStringLiteral("KouzaCode"), 1010);
        Nendo::Request r;
        r.page = Nendo::Page::Genkin;
        r.listYear = 2026;
        Nendo::chooseFiscalYear(b.dm, r);
        // The row is in the table although the test did not post it: the choice did.
        QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM NyuuryokuData")), 1);
        // The input date comes from that same row, so it was posted before the ledger was read
        // again.
        QCOMPARE(b.dm.InputHizuke, QDate(2026, 5, 5));
        // A refused row stops the choice before anything changes.
        g.append();
        g.setDate(QStringLiteral("Hizuke"), QDate(2026, 5, 6));
        // Stands in for a ledger rule that refuses the row.
        g.beforePost = [](Cursor &) { throw RuleRefusal(); };
        // A value no choice would produce here, so any change to CurNendo before the refusal would
        // be seen.
        b.dm.CurNendo = 1999;
        QVERIFY_THROWS_EXCEPTION(RuleRefusal, Nendo::chooseFiscalYear(b.dm, r));
        QCOMPARE(b.dm.CurNendo, 1999);
        // The row stays open for the user to correct, and the exception reaches the caller.
        QCOMPARE(g.state(), Cursor::State::Insert);
        g.beforePost = nullptr;
    }
};

// These tests need no widgets, so a QCoreApplication is enough and they can run without a display.
QTEST_GUILESS_MAIN(TestMasterRules)
#include "tst_masterrules.moc"
