// SPDX-License-Identifier: GPL-3.0-or-later
// The report engine and the templates, checked on the PDF files they write: the text pdftotext reads
// back, the page count pdfinfo gives, and pixels of a page pdftoppm draws.
#include "ReportPdf.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportPdf;
using Templates::Template;

namespace {
// Tests the reports from the outside: most slots build a template from variables, fill it with
// rows, write a PDF into a temporary folder and check what the poppler tools read back, while two
// check value formatting and variables directly. Text is compared with all blanks removed, so
// neighbouring columns run together in the expected strings: "10,0003,500" means 10,000 followed
// by 3,500. A slot whose name has a twin ending in _data runs once for each row of that table. The
// slots share nothing but the folder, where a file written under the same name replaces the
// earlier one.
QString S(const char *s) { return QString::fromUtf8(s); }
// Fixed so that the tests can look for the printed date 2026/12/15 whatever the day.
const QDate kPrintDate(2026, 12, 15);

// Zero for in or out means "no amount" and becomes a null value, not a yen amount of 0. A non-zero
// in also makes the row a salary, otherwise it is food. The month text in CalcNenGetu, such as
// 26年4月, is what the month groups show.
QVariantMap cashRow(const QDate &d, const char *utiwake, qint64 in, qint64 out)
{
    return {{"Hizuke", d},
            {"LookKouzamei", S("財布")},
            {"LookHimoku", in ? S("給与") : S("食費")},
            {"Utiwake", S(utiwake)},
            {"Shuunyuu", in ? yen(in) : QVariant()},
            {"Sishutu", out ? yen(out) : QVariant()},
            {"CalcNenGetu", d.toString(QStringLiteral("yy年M月"))}};
}

// Months not listed hold yen(0), which is an amount and not an empty cell; a test that wants an
// empty cell has to remove the key. The year's total is summed from the listed months: {3, 5000}
// and {7, 1200} give 6,200.
QVariantMap summaryRow(const char *name, std::initializer_list<std::pair<int, qint64>> months, int backColor = 0)
{
    QVariantMap m{{"Himokumei", S(name)}, {"BackColor", backColor}};
    qint64 total = 0;
    for (int k = 1; k <= 12; ++k)
        m.insert(QStringLiteral("K%1Jisseki").arg(k), yen(0));
    for (const auto &[k, y] : months) {
        m.insert(QStringLiteral("K%1Jisseki").arg(k), yen(y));
        total += y;
    }
    m.insert(QStringLiteral("NenkanJissekiGoukei"), yen(total));
    return m;
}
} // namespace

// The private slots are the tests. The folder member lives as long as the test object and is
// deleted with its contents when that goes.
class TestReports : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString pdf(const QString &name) const { return dir.filePath(name + QStringLiteral(".pdf")); }
    // Returns the path even when writing failed; the warning then carries the reason. Tests that
    // look at more than one document name them, the others share "out".
    QString write(const Template &t, const Report::DataSet &d, const QString &name = QStringLiteral("out"))
    {
        const QString path = pdf(name);
        const Report::RenderResult r = Report::writePdf(t.report, d, path, {}, kPrintDate);
        if (r.cancelled || !r.error.isEmpty())
            qWarning("not written: %s", qPrintable(r.error));
        return path;
    }

private Q_SLOTS:
    void formats_data()
    {
        QTest::addColumn<QVariant>("value");
        // The format travels through the table as an int and is cast back to the enum in
        // formats().
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        using F = Report::Format;
        QTest::newRow("amount plain") << yen(1234567) << int(F::Plain) << S("1,234,567");
        QTest::newRow("%2.0n negative") << yen(-1500) << int(F::Money) << S("-1,500");
        // The raw value counts ten-thousandths of a yen, so this is 1,234.5, and the half goes up
        // to 1,235.
        QTest::newRow("%2.0n rounds") << QVariant::fromValue(Money::fromRaw(12345000)) << int(F::Money) << S("1,235");
        QTest::newRow("%2.0n whole number in yen") << QVariant(qlonglong(120000)) << int(F::Money) << S("120,000");
        // A null value depends on the format: Money prints it as 0, while Plain, below, leaves it
        // blank.
        QTest::newRow("%2.0n empty is 0") << QVariant() << int(F::Money) << S("0");
        QTest::newRow("empty amount plain") << QVariant() << int(F::Plain) << QString();
        QTest::newRow("date") << QVariant(QDate(2026, 4, 3)) << int(F::Plain) << S("2026/04/03");
        QTest::newRow("未") << QVariant(false) << int(F::Flag) << S("未");
        QTest::newRow("済み") << QVariant(true) << int(F::Flag) << S("済み");
        // Null counts as false for both Flag and Mark, so a row without a value reads as not
        // withdrawn.
        QTest::newRow("empty flag") << QVariant() << int(F::Flag) << S("未");
        QTest::newRow("X") << QVariant(true) << int(F::Mark) << S("X");
        QTest::newRow("-") << QVariant() << int(F::Mark) << S("-");
    }
    void formats()
    {
        QFETCH(QVariant, value);
        QFETCH(int, format);
        QFETCH(QString, text);
        QCOMPARE(Report::formatValue(value, Report::Format(format)), text);
    }

    // expression() gives back the source as it was set, quotes included, while text() gives the
    // value: the outer quotes go and a doubled quote inside becomes one. An unquoted True comes
    // out unchanged.
    void variablesAreExpressions()
    {
        Report::Variables v = vars({{"vKikan1", Report::Variables::quoted(S("4月実績"))}, {"vIsKaipage", S("True")}, {"q", S("'it''s'")}});
        QCOMPARE(v.expression(QStringLiteral("vKikan1")), S("'4月実績'"));
        QCOMPARE(v.text(QStringLiteral("vKikan1")), S("4月実績"));
        QCOMPARE(v.text(QStringLiteral("vIsKaipage")), S("True"));
        QCOMPARE(v.text(QStringLiteral("q")), S("it's"));
        QCOMPARE(v.categories(), QStringList{S(" MyReportCategory")});
        v.clear();
        QVERIFY(!v.contains(QStringLiteral("vKikan1")));
    }

    // Months run on or start pages of their own; the running sums go on across pages.
    void cashListMonths_data()
    {
        QTest::addColumn<QString>("kaipage");
        QTest::addColumn<int>("pages");
        QTest::newRow("まとめて") << S("False") << 1;
        // The rows cover April, May and June, so one page per month makes three.
        QTest::newRow("月ごと") << S("True") << 3;
    }
    void cashListMonths()
    {
        QFETCH(QString, kaipage);
        QFETCH(int, pages);
        const Template t = Templates::frxReportDataGenkin(vars({{"vIsKaipage", kaipage}}));
        // Spending is 3,500 in April, 300 in May and 1,234,567 in June, so the running sums are
        // 3,500, 3,800 and 1,238,367. The only income, 10,000, falls in April and has to stay in
        // the later running sums.
        const Report::DataSet d = rows(t.fields, {cashRow({2026, 4, 1}, "給料", 10000, 0), cashRow({2026, 4, 2}, "パン", 0, 1000),
                                                  cashRow({2026, 4, 20}, "米", 0, 2500), cashRow({2026, 5, 3}, "牛乳", 0, 300),
                                                  cashRow({2026, 6, 9}, "冷蔵庫", 0, 1234567)});
        const QString path = write(t, d);
        // The qualifier is needed: the fetched local variable pages hides the function of that
        // name.
        QCOMPARE(ReportPdf::pages(path), pages);
        const QString all = text(path);
        QVERIFY(has(text(path, 1), S("現金・電子マネー入力データ一覧表")));
        QVERIFY(has(text(path, 1), S("印刷日：2026/12/15")));
        // Column headings are expected once on each page, so their count equals the page count in
        // both runs.
        for (const char *h : {"日　付", "口座名", "費　目", "お店など", "内　訳", "収　入", "支　出", "残　高", "備　考"})
            QCOMPARE(count(all, S(h)), pages);
        for (int p = 1; p <= pages; ++p)
            QVERIFY2(has(text(path, p), QStringLiteral("Page:%1").arg(p)), qPrintable(text(path, p)));
        QCOMPARE(count(all, S("月合計：")), 3);
        QCOMPARE(count(all, S("累計：")), 3);
        // April, May, June: the month's sums, then the sums from the first row.
        QVERIFY(has(all, S("月合計：10,0003,500")));
        // May: an income of 0 directly followed by an expense of 300.
        QVERIFY(has(all, S("月合計：0300")));
        QVERIFY(has(all, S("累計：10,0003,800")));
        // In the single-page run this is the whole document, so the same checks hold for both
        // runs.
        const QString last = text(path, pages);
        QVERIFY(has(last, S("26年6月")));
        QVERIFY(has(last, S("累計：10,0001,238,367")));
        // The second page belongs to May, so nothing of April may be repeated there.
        if (pages == 3)
            QVERIFY(!has(text(path, 2), S("26年4月")));
    }

    // A long month flows over pages: the page header on each page, every row exactly once.
    void rowsFlowOverPages()
    {
        const Template t = Templates::frxReportDataBank(vars({{"vIsKaipage", S("False")}}));
        QList<QVariantMap> maps;
        // All rows share one month text and so form a single group that has to break across pages.
        // The numbers are padded to three digits because a bare 品目1 would also be found inside
        // 品目10 and spoil the exact counts below.
        for (int i = 1; i <= 150; ++i)
            maps << QVariantMap{{"Hizuke", QDate(2026, 7, 1 + i % 28)}, {"Utiwake", QStringLiteral("品目%1").arg(i, 3, 10, QLatin1Char('0'))},
                                {"Hikidasi", yen(i)}, {"CalcNenGetu", S("26年7月")}};
        const QString path = write(t, rows(t.fields, maps));
        const int n = ReportPdf::pages(path);
        // A range, as the test is about the flow and not about an exact number of rows to a page;
        // the loop below uses the actual count.
        QVERIFY2(n >= 4 && n <= 6, qPrintable(QString::number(n)));
        QString all;
        for (int p = 1; p <= n; ++p) {
            const QString page = text(path, p);
            QVERIFY(has(page, S("引　出")));
            QVERIFY(has(page, S("預　入")));
            QVERIFY(has(page, QStringLiteral("Page:%1").arg(p)));
            all += page;
        }
        // The title belongs to the document and appears once, unlike the column headings checked
        // in the loop.
        QCOMPARE(count(all, S("銀行口座入力データ一覧表")), 1);
        for (int i = 1; i <= 150; ++i)
            QCOMPARE(count(all, QStringLiteral("品目%1").arg(i, 3, 10, QLatin1Char('0'))), 1);
        // The sum of 1 to 150 is 150 * 151 / 2 = 11,325. It covers the rows of all pages and
        // prints after the last of them.
        QVERIFY(has(text(path, n), S("月合計：11,325")));
    }

    void categoriesWithAndWithoutSubItems_data()
    {
        QTest::addColumn<QString>("press");
        QTest::newRow("内訳も印刷する") << S("True");
        QTest::newRow("費目だけ") << S("False");
    }
    // The variable decides only about the sub items. The categories themselves have to print in
    // both runs, including 雑費, which has no sub items at all.
    void categoriesWithAndWithoutSubItems()
    {
        QFETCH(QString, press);
        const Template t = Templates::frxReportHimokuUtiwake(vars({{"vIsUtiwakePress", press}}));
        Report::DataSet d(t.fields);
        // The five values go by position, in the order of t.fields; the detail rows are matched by
        // field name.
        d.append({110, S("食費"), S("支出－"), QVariant(), QVariant()}, rows(t.detailFields, {{{"Utiwakemei", S("米")}, {"Bikou", S("5kg")}},
                                                                                       {{"Utiwakemei", S("パン")}}}));
        d.append({120, S("雑費"), S("支出－"), QVariant(), QVariant()});
        d.append({510, S("Suicaチャージ"), S("支出－"), 2010, S("Suica")}, rows(t.detailFields, {{{"Utiwakemei", S("定期")}}}));
        const QString path = write(t, d);
        const QString all = text(path);
        QVERIFY(has(all, S("費目一覧")));
        // Code and name of the linked account have to stand on the category's own line, not just
        // somewhere on the page.
        QVERIFY(has(lineWith(all, S("Suicaチャージ")), S("2010Suica")));
        QVERIFY(has(all, S("雑費")));
        const bool subs = press == S("True");
        QCOMPARE(has(all, S("米5kg")), subs);
        QCOMPARE(has(all, S("パン")), subs);
        QCOMPARE(has(all, S("定期")), subs);
        // パン belongs to the first category, so it has to come before the second one, 雑費.
        if (subs) // under their own category
            QVERIFY(squash(all).indexOf(S("パン")) < squash(all).indexOf(S("雑費")));
    }

    void zeroRowRule_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::newRow("checked") << true;
        QTest::newRow("unchecked") << false;
    }
    // 雑費 has zero in all months and disappears only when the rule is on. The total row has amounts
    // and stays either way.
    void zeroRowRule()
    {
        QFETCH(bool, hide);
        Report::Variables v = vars({{"vKaikeiNendo", Report::Variables::quoted(S("2026"))}});
        // Turns column numbers into the months of a year that starts in April: m = 1 gives 3 % 12
        // + 1 = 4, m = 9 gives 12, m = 10 wraps to 1 and m = 12 gives 3.
        for (int m = 1; m <= 12; ++m)
            v.add(QStringLiteral("vKikan%1").arg(m), Report::Variables::quoted(QStringLiteral("%1月実績").arg((m + 2) % 12 + 1)));
        const Template t = Templates::frxReportNenkanShuukei(v, hide);
        const QString path = write(t, rows(t.fields, {summaryRow("食費", {{3, 5000}, {7, 1200}}), summaryRow("雑費", {}),
                                                      summaryRow("支出合計", {{3, 5000}, {7, 1200}}, 1)}));
        const QString all = text(path);
        QVERIFY(has(all, S("2026年度　年間集計表")));
        // Joins all headings into one string, so the check covers their order as well as their
        // presence.
        QString heads = S("費目");
        for (int m = 1; m <= 12; ++m)
            heads += QStringLiteral("%1月実績").arg((m + 2) % 12 + 1);
        QVERIFY(has(all, heads + S("年間実績合計")));
        QVERIFY(has(lineWith(all, S("食費")), S("5,000")));
        // The year's total, 5,000 + 1,200.
        QVERIFY(has(lineWith(all, S("食費")), S("6,200")));
        QCOMPARE(has(all, S("雑費")), !hide);
        QVERIFY(has(all, S("支出合計")));
    }

    // A summary cell the screen shows empty prints empty: the year's total of the carried balances
    // and a month that received nothing; amounts, 0 among them, print as amounts.
    void emptySummaryCellsPrintEmpty()
    {
        // The zero-row rule is off, so that no row can drop out and hide what its cells print.
        const Template t = Templates::frxReportNenkanShuukei(vars({}), false);
        // Only two months are set, and there is no total. The 0 of the second month has to print,
        // while the ten months and the total without a value leave nothing.
        QVariantMap carried{{"Himokumei", S("前月繰越")}, {"BackColor", 1}, {"K1Jisseki", yen(1000)}, {"K2Jisseki", yen(0)}};
        QVariantMap food = summaryRow("食費", {{1, 700}});
        food.remove(QStringLiteral("K2Jisseki")); // nothing in the second month
        const QString all = text(write(t, rows(t.fields, {carried, food}), S("summary-empty")));
        QCOMPARE(squash(lineWith(all, S("前月繰越"))), squash(S("前月繰越 1,000 0")));
        // 700, then nothing for the second month, ten zeros for months 3 to 12, then the total. A
        // blank month printed as 0 would make eleven zeros.
        QCOMPARE(squash(lineWith(all, S("食費"))), squash(S("食費 700 0 0 0 0 0 0 0 0 0 0 700")));

        const Template c = Templates::frxReportYosanJissekiTaihi(vars({}), false);
        QVariantMap carriedC{{"Nendo", 2026}, {"Himokumei", S("次月繰越")}, {"BackColor", 1}, {"K12Jisseki", yen(5000)}};
        const QString cp = write(c, rows(c.fields, {carriedC}), S("taihi-empty"));
        // Month 12 is on the second page; nothing but the name and that one amount may stand on
        // the line.
        QCOMPARE(squash(lineWith(text(cp, 2), S("次月繰越"))), squash(S("次月繰越 5,000")));
    }

    void budgetAndComparisonZeroRows()
    {
        // The budget: nine amounts, its title after the month text.
        const Template b = Templates::frxReportYosanJissekiMemory(vars({{"vYosanNengetu", Report::Variables::quoted(S("2026年5月"))}}), true);
        // A single non-zero amount, here 12, is enough to keep a row. 雑費 has no amounts at all and
        // is dropped.
        const QString bp = write(b, rows(b.fields, {{{"Himokumei", S("食費")}, {"TuunenJissekiHeikin", yen(12)}}, {{"Himokumei", S("雑費")}}}), S("budget"));
        const QString bt = text(bp);
        QVERIFY(has(bt, S("2026年5月度　予算表")));
        QVERIFY(has(bt, S("前月予算前月実績差引残高当月予算当月実績通年予算当月まで通年実績当月まで")));
        QVERIFY(has(bt, S("食費")));
        QVERIFY(!has(bt, S("雑費")));
        // The comparison: two pages, titled from the rows' year; an amount in September keeps the row on both.
        const Template c = Templates::frxReportYosanJissekiTaihi(vars({}), true);
        QVariantMap food{{"Nendo", 2026}, {"Himokumei", S("食費")}, {"K9Yosan", yen(30000)}};
        // The year alone does not count as an amount, so this row has to vanish from both pages.
        QVariantMap misc{{"Nendo", 2026}, {"Himokumei", S("雑費")}};
        const QString cp = write(c, rows(c.fields, {food, misc}), S("taihi"));
        QCOMPARE(ReportPdf::pages(cp), 2);
        QVERIFY(has(text(cp, 1), S("2026年度予算実績対比表（上半期）")));
        QVERIFY(has(text(cp, 2), S("2026年度予算実績対比表（下半期）")));
        QVERIFY(has(text(cp, 2), S("年間予算年間実績")));
        for (int p = 1; p <= 2; ++p) {
            QVERIFY(has(text(cp, p), S("食費")));
            QVERIFY(!has(text(cp, p), S("雑費")));
        }
        // K9 falls in the second half, so its amount is looked for on page 2, although page 1 has
        // to keep the row too.
        QVERIFY(has(lineWith(text(cp, 2), S("食費")), S("30,000")));
    }

    // Page breaks are on, and the rows span two years, so two pages are expected. The year's sum
    // covers its own rows, 12,000 + 3,000, while the grand total on the last page adds the 50,000
    // of 2027 to make 65,000.
    void scheduleMarksWithdrawnRows()
    {
        const Template t = Templates::frxReportYoteihyou(vars({{"vIsKaipage", S("True")}}));
        auto row = [](const QDate &d, const char *himoku, qint64 y, bool done, int nendo) {
            return QVariantMap{{"Hikiotosibi", d},  {"Shubetu", S("一")}, {"Kouzamei", S("Aカード")}, {"Himokumei", S(himoku)},
                               {"Hikiotosigaku", yen(y)}, {"HikiotosisakiKouzamei", S("A銀行")}, {"IsHikiotosizumi", done}, {"Nendo", nendo}};
        };
        const QString path = write(t, rows(t.fields, {row({2026, 5, 27}, "家電", 12000, true, 2026), row({2026, 6, 27}, "衣料", 3000, false, 2026),
                                                      row({2027, 1, 27}, "家具", 50000, false, 2027)}));
        QCOMPARE(ReportPdf::pages(path), 2);
        const QString first = text(path, 1);
        QVERIFY(has(first, S("クレジット・ローン支払い予定表")));
        QVERIFY(has(first, S("2026年")));
        // The mark is the last column, so the end of the line tells whether the row counts as
        // withdrawn.
        QVERIFY(lineWith(first, S("家電")).trimmed().endsWith(QLatin1Char('X')));
        QVERIFY(lineWith(first, S("衣料")).trimmed().endsWith(QLatin1Char('-')));
        QVERIFY(has(first, S("年度合計：15,000")));
        QVERIFY(has(text(path, 2), S("総合計：65,000")));
    }

    void creditAndLoanInstalments()
    {
        const Template c = Templates::frxReportCreditData(vars({{"vIsKaipage", S("True")}}));
        // Takes the template because credit and loan each have their own list of detail fields;
        // rows() picks the values by name from the same two instalments.
        auto instalments = [&](const Template &t) {
            return rows(t.detailFields, {{{"BunkatuBaraiNankaime", 1}, {"Hikiotosibi", QDate(2026, 5, 27)}, {"HikiotosiKingaku", yen(6000)},
                                          {"Hikiotosizumika", true}, {"KariireZangaku", yen(6000)}},
                                         {{"BunkatuBaraiNankaime", 2}, {"Hikiotosibi", QDate(2026, 6, 27)}, {"HikiotosiKingaku", yen(6000)},
                                          {"Hikiotosizumika", false}, {"KariireZangaku", yen(0)}}});
        };
        Report::DataSet cd(c.fields);
        // Two purchases in different months, which the page break variable puts on separate pages.
        for (int m : {4, 5}) {
            QVariantList v;
            // Builds the values in field order, as append() expects them; a field not named here
            // stays null.
            for (const QString &f : c.fields)
                v << (f == QLatin1String("RiyouNengappi")  ? QVariant(QDate(2026, m, 10))
                      : f == QLatin1String("CalcNenGetu")  ? QVariant(QStringLiteral("2026年%1月").arg(m))
                      : f == QLatin1String("CreditKingaku") ? yen(12000)
                      : f == QLatin1String("LookCardName") ? QVariant(S("Aカード"))
                                                           : QVariant());
            cd.append(v, instalments(c));
        }
        const QString cp = write(c, cd, S("credit"));
        QCOMPARE(ReportPdf::pages(cp), 2);
        const QString ct = text(cp, 1);
        QVERIFY(has(ct, S("クレジットデータ一覧")));
        QVERIFY(has(ct, S("利用年月日口座名費目名利用金額分割回数引落先ｺｰﾄﾞ引落し先口座名残高総支払額")));
        QVERIFY(has(ct, S("分割何回目ボーナス何回目引落し日引落し額引落し残高")));
        // The first instalment is withdrawn and the second is not, so each due date has to carry
        // its own state on its line.
        QVERIFY(has(lineWith(ct, S("2026/05/27")), S("済み")));
        QVERIFY(has(lineWith(ct, S("2026/06/27")), S("未")));
        QVERIFY(has(lineWith(ct, S("2026/04/10")), S("12,000")));

        // Loans: every loan on a page of its own, however short.
        const Template l = Templates::frxReportLoanData(vars({}));
        Report::DataSet ld(l.fields);
        for (const char *name : {"車ローン", "住宅ローン"}) {
            QVariantList v;
            for (const QString &f : l.fields)
                v << (f == QLatin1String("LoanTitle") ? QVariant(S(name)) : f == QLatin1String("Zandaka") ? yen(6000) : QVariant());
            ld.append(v, instalments(l));
        }
        const QString lp = write(l, ld, S("loan"));
        QCOMPARE(ReportPdf::pages(lp), 2);
        QVERIFY(has(text(lp, 1), S("ローンデータ一覧")));
        QVERIFY(has(text(lp, 2), S("住宅ローン")));
        QVERIFY(has(text(lp, 2), S("ローン名")));
    }

    // The slip has no rows: its contents come from variables, and an empty DataSet still has to
    // give exactly one page. The amounts agree, 300,000 - 12,000 - 38,000 = 250,000.
    void salarySlipFromItsVariables()
    {
        Report::Variables v;
        auto set = [&](const char *n, const char *text) { v.add(QString::fromLatin1(n), Report::Variables::quoted(S(text))); };
        set("Hizuke", "2026/05/25");
        set("InHimoku", "給与");
        set("InUtiwake", "基本給");
        set("InMoney", "   300,000");
        set("OutHimoku1", "所得税");
        set("OutMoney1", "    12,000");
        set("OutHimoku2", "財形貯蓄等");
        set("OutMoney2", "    38,000");
        set("OutZaikei2", "A銀行");
        set("Tedorigaku", "   250,000");
        set("Ikisaki", "B銀行");
        const Template t = Templates::frxReportKyuuyoMeisai(v);
        // This template suggests no file name for the PDF.
        QVERIFY(t.pdfFileName.isEmpty());
        const QString path = write(t, Report::DataSet());
        QCOMPARE(ReportPdf::pages(path), 1);
        const QString all = text(path);
        for (const char *s : {"印刷日：2026/12/15", "給与・収入・税金等", "総収入（税込み）", "日付：2026/05/25", "費目：給与", "内訳：基本給", "300,000円",
                              "引き落とし（税金、社会保険、財形貯蓄等）", "費目：所得税", "12,000円", "預け先：A銀行", "手取額：250,000円", "行き先：B銀行"})
            QVERIFY2(has(all, S(s)), s);
        // The category label prints eleven times although only three categories are filled in, so
        // unused places keep their labels.
        QCOMPARE(count(all, S("費目：")), 11);
    }

    // A PDF reader shows the report's own title, not the template's name.
    void pdfTitleIsTheReportTitle()
    {
        // The summary's title contains the year, so the variable has to be set for the title to be
        // complete.
        Report::Variables year;
        year.add(QStringLiteral("vKaikeiNendo"), Report::Variables::quoted(S("2026")));
        const QList<std::pair<Template, const char *>> cases{
            {Templates::frxReportDataGenkin(vars({{"vIsKaipage", S("False")}})), "現金・電子マネー入力データ一覧表"},
            {Templates::frxReportKouzaList(), "口座リスト"},
            {Templates::frxReportKyuuyoMeisai(Report::Variables()), "給与・収入・税金等"},
            {Templates::frxReportZeiHokenItiran(), "給与明細・収入・税金等のデータ一覧"},
            {Templates::frxReportNenkanShuukei(year, false), "2026年度　年間集計表"},
        };
        // The documents have no rows, as the title must not depend on them. They share one file
        // name, each read before the next replaces it.
        for (const auto &[t, title] : cases)
            QCOMPARE(ReportPdf::title(write(t, Report::DataSet(), QStringLiteral("title"))), S(title));
    }

    // An empty cursor: titles and headers, no rows.
    void emptyRows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("pdfName");
        QTest::newRow("cash") << S("frxReportDataGenkin") << S("現金・電子マネー入力データ一覧表") << S("お店など") << 1 << S("現金電子マネー一覧表.pdf");
        QTest::newRow("bank") << S("frxReportDataBank") << S("銀行口座入力データ一覧表") << S("預　入") << 1 << S("銀行口座入力データ一覧表.pdf");
        // An empty header means there is none to look for; emptyRows() then skips that check.
        QTest::newRow("credit") << S("frxReportCreditData") << S("クレジットデータ一覧") << QString() << 1 << S("クレジット入力データ一覧表.pdf");
        QTest::newRow("loan") << S("frxReportLoanData") << S("ローンデータ一覧") << QString() << 1 << S("ローン入力データ一覧表.pdf");
        QTest::newRow("schedule") << S("frxReportYoteihyou") << S("クレジット・ローン支払い予定表") << S("引落し先銀行口座名") << 1 << S("支払い予定表.pdf");
        QTest::newRow("accounts") << S("frxReportKouzaList") << S("口座リスト") << S("支払日休日対応") << 1 << S("口座リスト.pdf");
        QTest::newRow("categories") << S("frxReportHimokuUtiwake") << S("費目一覧") << S("対応ｺｰﾄﾞ") << 1 << S("費目リスト.pdf");
        QTest::newRow("balances") << S("frxReportFileteredZandakaList") << S("残高リスト一覧") << S("期首残高") << 1 << S("残高リスト.pdf");
        // No month variables are set in this test, so the columns fall back to numbered headings
        // such as 実績12, and 期間6 in the comparison.
        QTest::newRow("summary") << S("frxReportNenkanShuukei") << S("年度　年間集計表") << S("実績12") << 1 << S("年間集計表.pdf");
        QTest::newRow("budget") << S("frxReportYosanJissekiMemory") << S("度　予算表") << S("差引残高") << 1 << S("予算表.pdf");
        QTest::newRow("comparison") << S("frxReportYosanJissekiTaihi") << S("年度 予算実績対比表（上半期）") << S("期間6") << 2 << S("予算実績対比表.pdf");
        QTest::newRow("tax rows") << S("frxReportZeiHokenItiran") << S("給与明細・収入・税金等のデータ一覧") << S("費目コード") << 1 << QString();
    }
    void emptyRows()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, header);
        QFETCH(int, pages);
        QFETCH(QString, pdfName);
        const Report::Variables v = vars({});
        // Functions instead of finished templates, so only the one asked for is built, and those
        // with an extra bool argument fit the same signature. A name in the data table must match
        // a key here: value() would otherwise return an empty function, and calling that throws.
        const QHash<QString, std::function<Template()>> all{
            {S("frxReportDataGenkin"), [&] { return Templates::frxReportDataGenkin(v); }},
            {S("frxReportDataBank"), [&] { return Templates::frxReportDataBank(v); }},
            {S("frxReportCreditData"), [&] { return Templates::frxReportCreditData(v); }},
            {S("frxReportLoanData"), [&] { return Templates::frxReportLoanData(v); }},
            {S("frxReportYoteihyou"), [&] { return Templates::frxReportYoteihyou(v); }},
            {S("frxReportKouzaList"), [&] { return Templates::frxReportKouzaList(v); }},
            {S("frxReportHimokuUtiwake"), [&] { return Templates::frxReportHimokuUtiwake(v); }},
            {S("frxReportFileteredZandakaList"), [&] { return Templates::frxReportFileteredZandakaList(v); }},
            {S("frxReportNenkanShuukei"), [&] { return Templates::frxReportNenkanShuukei(v, true); }},
            {S("frxReportYosanJissekiMemory"), [&] { return Templates::frxReportYosanJissekiMemory(v, true); }},
            {S("frxReportYosanJissekiTaihi"), [&] { return Templates::frxReportYosanJissekiTaihi(v, true); }},
            {S("frxReportZeiHokenItiran"), [&] { return Templates::frxReportZeiHokenItiran(v); }},
        };
        const Template t = all.value(name)();
        QCOMPARE(t.report.name, name);
        QCOMPARE(t.pdfFileName, pdfName);
        const QString path = write(t, Report::DataSet(t.fields));
        QCOMPARE(ReportPdf::pages(path), pages);
        const QString text = ReportPdf::text(path);
        QVERIFY2(has(text, title), qPrintable(text));
        QVERIFY(has(text, S("印刷日：2026/12/15")));
        if (!header.isEmpty())
            QVERIFY2(has(text, header), qPrintable(text));
        // Group footers belong to groups, and without rows there are none.
        QVERIFY(!has(text, S("月合計")));
        QVERIFY(!has(text, S("年度合計")));
        // Only titles, headings, print dates and page numbers are on the pages.
        QVERIFY(squash(text).size() < 200 * pages);
    }

    // A row whose BackColor is 1 is printed on the shading colour; the others on white.
    void backColorShadesTheRow()
    {
        // The zero-row rule is off so that 雑費, all zeros, stays as row 2 and gives a white row
        // below the shaded one.
        const Template t = Templates::frxReportNenkanShuukei(vars({}), false);
        const QString path = write(t, rows(t.fields, {summaryRow("食費", {{1, 100}}), summaryRow("支出合計", {{1, 100}}, 1), summaryRow("雑費", {})}));
        const int dpi = 100;
        const QImage img = image(path, 1, dpi);
        QVERIFY(!img.isNull());
        QCOMPARE(img.width() > img.height(), true); // landscape
        // Rows start under the title (17 mm) and the header (7 mm), 5.5 mm each, inside 10 mm margins.
        auto pixel = [&](int row) {
            // Aims at the middle of a row, 2.75 mm being half its height. Row 1 lies at 10 + 17 +
            // 7 + 5.5 + 2.75 = 42.25 mm, which at 100 dpi is pixel 166. A change of the template's
            // heights or margins has to be followed here.
            const double mm = 10 + 17 + 7 + 5.5 * row + 2.75;
            return img.pixelColor(int((10 + 40) * dpi / 25.4), int(mm * dpi / 25.4));
        };
        auto near = [](const QColor &a, const QColor &b) {
            // Allows each channel to be off by 3, so slight differences in rendering do not fail
            // the test.
            return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
        };
        QVERIFY2(near(pixel(1), QColor(236, 233, 216)), qPrintable(pixel(1).name()));
        QVERIFY2(near(pixel(0), Qt::white), qPrintable(pixel(0).name()));
        QVERIFY2(near(pixel(2), Qt::white), qPrintable(pixel(2).name()));
    }

    // A cancelled export stops early and keeps the file that was there.
    void cancelledExportKeepsTheOldFile()
    {
        const Template t = Templates::frxReportDataGenkin(vars({{"vIsKaipage", S("True")}}));
        QList<QVariantMap> maps;
        // Twenty rows in each of twelve months, 240 in all; with a page per month the complete
        // report has 12 pages.
        for (int m = 1; m <= 12; ++m)
            for (int i = 0; i < 20; ++i)
                maps << cashRow({2026, m, 1 + i % 28}, "品", 0, 100);
        const Report::DataSet d = rows(t.fields, maps);
        const QString path = pdf(S("cancel"));
        {
            // The inner block closes the file, so its text is on disk before the export starts.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        int calls = 0, lastPage = 0;
        const Report::RenderResult r = Report::writePdf(t.report, d, path, [&](int, int, int pages) {
            lastPage = pages;
            // The callback's result says whether to go on: three calls return true and the fourth
            // returns false. The third argument is the number of pages so far, which has to be
            // below 12 at that point.
            return ++calls < 4;
        });
        QVERIFY(r.cancelled);
        QVERIFY(lastPage < 12);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
        // Closed before the next export, which replaces this very file.
        f.close();
        // Not cancelled: every page, and the progress saw all rows.
        int rowsSeen = 0;
        const Report::RenderResult full = Report::writePdf(t.report, d, path, [&](int done, int total, int) {
            rowsSeen = qMax(rowsSeen, done);
            // Goes on as long as the counts make sense. If done ever exceeded total, the export
            // would be cancelled and the check after it would fail.
            return done <= total;
        });
        QVERIFY(!full.cancelled);
        QCOMPARE(full.pages, 12);
        QCOMPARE(rowsSeen, d.size());
        QCOMPARE(ReportPdf::pages(path), 12);
    }
};

// Supplies main() and runs the slots. The moc include has to follow because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
