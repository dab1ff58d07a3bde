// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a sample PDF of every template, with a few made-up rows, and its first page as a PNG, into
// the folder given (docs/reports): a look at the layouts without running the program.
#include "ReportPdf.h"
#include <QDir>
#include <QGuiApplication>
#include <QProcess>

using namespace Report;
using ReportPdf::rows;
using ReportPdf::vars;
using ReportPdf::yen;

namespace {
// Draws the report templates with invented rows and leaves one small PNG of the first page for
// each sample. main builds a template from its variables, has a row builder fill the fields that
// template names, and hands both to the helper that writes, rasterises and deletes a PDF. Rows are
// matched by field name, so one builder can serve several templates: a key the template lacks is
// dropped, and a field without a key stays empty. The output folder has to exist before the first
// sample is written, so main creates it first.
QString S(const char *s) { return QString::fromUtf8(s); }
// The PDF is only a stepping stone here: it is written beside the image, rendered, and removed, so
// the folder ends up with name.png.
void sample(const QDir &out, const QString &name, const Templates::Template &t, const DataSet &d)
{
    const QString pdf = out.filePath(name + QStringLiteral(".pdf"));
    // The print date is fixed, so the date printed on a sample does not depend on the day the
    // program runs. The empty braces pass no progress callback.
    writePdf(t.report, d, pdf, {}, QDate(2026, 12, 15));
    // execute() blocks until pdftoppm has ended, which the removal below relies on, as the tool
    // still reads the PDF until then. With -singlefile no page number is added, so the prefix
    // "cash-list" gives exactly cash-list.png.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"), QStringLiteral("1"),
                                                   QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                                   pdf, out.filePath(name)});
    QFile::remove(pdf);
}

// Serves both the cash and the bank list. The flag switches the names of the two amount fields and
// the account, while the amounts and the running balance are the same for both.
QList<QVariantMap> cashRows(bool bank)
{
    const char *items[] = {"米", "パン", "牛乳", "電気代", "書籍", "給料", "ガソリン", "薬"};
    QList<QVariantMap> out;
    qint64 balance = 50000;
    for (int i = 0; i < 24; ++i) {
        // Eight rows for each month from April to June, three days apart: i = 10 gives month 4 + 1
        // and day 1 + 2 * 3, so 7 May. The largest day is 22, valid in each of these months.
        const QDate d(2026, 4 + i / 8, 1 + (i % 8) * 3);
        // Index 5 is the salary in items, so the one income row of a month gets the matching text.
        const bool in = i % 8 == 5;
        const qint64 y = in ? 250000 : 300 + 137 * i;
        // Starting from 50,000, row 0 spends 300 and leaves 49,700; row 1 spends 437 and leaves
        // 49,263.
        balance += in ? y : -y;
        // A row fills either the income or the expense field. The other gets a null QVariant, not
        // yen(0), so that its cell is empty and does not show a zero.
        out << QVariantMap{{"Hizuke", d},
                           {"LookKouzamei", bank ? S("A銀行") : S("財布")},
                           {"LookHimoku", in ? S("給与") : S("食費")},
                           {"Tenmei", in ? QVariant() : QVariant(S("スーパー"))},
                           {"Utiwake", S(items[i % 8])},
                           {bank ? "Azukeire" : "Shuunyuu", in ? yen(y) : QVariant()},
                           {bank ? "Hikidasi" : "Sishutu", in ? QVariant() : yen(y)},
                           {"Zandaka", yen(balance)},
                           {"CalcNenGetu", d.toString(QStringLiteral("yy年M月"))}};
    }
    return out;
}

// One set of rows for the annual summary, the budget and the comparison. The maps carry the fields
// of all three, and rows() at the end picks out those of the given template.
DataSet summaryRows(const Templates::Template &t)
{
    const char *names[] = {"前月繰越", "食費", "日用品", "水道光熱費", "雑費", "支出合計", "給与", "収入合計", "収支"};
    QList<QVariantMap> out;
    for (int i = 0; i < 9; ++i) {
        // Shaded rows are the first, the last and the two whose name contains 合計, so indexes 0, 5,
        // 7 and 8.
        QVariantMap m{{"Nendo", 2026}, {"Himokumei", S(names[i])}, {"BackColor", QString::fromUtf8(names[i]).contains(S("合計")) || i == 0 || i == 8 ? 1 : 0}};
        qint64 total = 0;
        for (int k = 1; k <= 12; ++k) {
            // Row 4 is zero in all its amounts, which makes it a candidate for the zero-row rule
            // that main switches on with the true argument. Otherwise the actual amount drifts
            // from the flat budget: row 1 in month 2 has 2,000 + 74 = 2,074 against 2,000.
            const qint64 y = i == 4 ? 0 : (i + 1) * 1000 + k * 37;
            m.insert(QStringLiteral("K%1Jisseki").arg(k), yen(y));
            m.insert(QStringLiteral("K%1Yosan").arg(k), yen(i == 4 ? 0 : (i + 1) * 1000));
            total += y;
        }
        m.insert(QStringLiteral("NenkanJissekiGoukei"), yen(total));
        m.insert(QStringLiteral("CalcNenkanYosanGoukei"), yen(i == 4 ? 0 : (i + 1) * 12000));
        for (const char *f : {"ZengetuYosan", "ZengetuJisseki", "SasihikiZandaka", "TougetuYosan", "TougetuJisseki", "TuunenYosanGoukei",
                              "TuunenYosanHeikin", "TuunenJissekiGoukei", "TuunenJissekiHeikin"})
            m.insert(QString::fromLatin1(f), yen(i == 4 ? 0 : (i + 1) * 1000 + 55));
        out << m;
    }
    return rows(t.fields, out);
}

// Builds two main rows with three instalments each, for either the credit or the loan template.
// The figures agree with each other: 36,000 in total, one instalment of 12,000 paid, 24,000 left.
DataSet creditRows(const Templates::Template &t)
{
    DataSet d(t.fields);
    for (int p = 0; p < 2; ++p) {
        QVariantMap m{{"RiyouNengappi", QDate(2026, 4 + p, 10)}, {"LookCardName", S("Aカード")}, {"LoanTitle", p ? S("住宅ローン") : S("車ローン")},
                      {"LookHimokumei", S("家具")}, {"CreditKingaku", yen(36000)}, {"BunkatuKaisuu", 3}, {"HikiotosisakiKouzaCode", 3010},
                      {"LookKouzamei", S("A銀行")}, {"Zandaka", yen(24000)}, {"TotalSiharaigaku", yen(36000)}, {"HensaiKikan", 3},
                      {"HensaiKikanTan-i", S("月")}, {"Nenriritu", 1.5}, {"Siharaibi", S("27日")}, {"SiharaizumiGoukeiKingaku", yen(12000)},
                      {"CalcNenGetu", QStringLiteral("2026年%1月").arg(4 + p)}};
        // append() takes values by position, so they have to be listed in the order of t.fields.
        QVariantList v;
        for (const QString &f : t.fields)
            v << m.value(f);
        QList<QVariantMap> inst;
        // The remaining debt falls to 24,000, 12,000 and 0. The month 5 + p + k is at most 9, so
        // the dates stay within the year.
        for (int k = 1; k <= 3; ++k)
            inst << QVariantMap{{"BunkatuBaraiNankaime", k}, {"Hikiotosibi", QDate(2026, 5 + p + k, 27)}, {"HikiotosiKingaku", yen(12000)},
                                {"Hikiotosizumika", k == 1}, {"KariireZangaku", yen(36000 - 12000 * k)}};
        d.append(v, rows(t.detailFields, inst));
    }
    return d;
}
} // namespace

// The QGuiApplication comes first because Qt needs one before fonts can be used. Without an
// argument the images go to the current folder.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    QDir().mkpath(out.path());
    // With page breaks off, the groups run on, so a picture of page one can show several of them.
    const Variables together = vars({{"vIsKaipage", S("False")}});

    auto genkin = Templates::frxReportDataGenkin(together);
    sample(out, S("cash-list"), genkin, rows(genkin.fields, cashRows(false)));
    auto bank = Templates::frxReportDataBank(together);
    sample(out, S("bank-list"), bank, rows(bank.fields, cashRows(true)));
    auto credit = Templates::frxReportCreditData(together);
    sample(out, S("credit-list"), credit, creditRows(credit));
    // Loans start a page each, so this picture shows only the first of the two.
    auto loan = Templates::frxReportLoanData(vars({}));
    sample(out, S("loan-list"), loan, creditRows(loan));

    auto yotei = Templates::frxReportYoteihyou(together);
    QList<QVariantMap> sched;
    for (int i = 0; i < 10; ++i)
        sched << QVariantMap{{"Hikiotosibi", QDate(2026, 1 + i, 27)}, {"Shubetu", i % 3 ? S("一") : S("ロ")}, {"Kouzamei", i % 3 ? S("Aカード") : S("車ローン")},
                             {"Himokumei", S("家具")}, {"Hikiotosigaku", yen(12000 + i * 100)}, {"HikiotosisakiKouzamei", S("A銀行")},
                             {"Hizuke", QDate(2026, 1, 10)}, {"IsHikiotosizumi", i < 4}, {"Nendo", 2026}};
    sample(out, S("payment-schedule"), yotei, rows(yotei.fields, sched));

    auto kouza = Templates::frxReportKouzaList();
    sample(out, S("accounts"), kouza,
           rows(kouza.fields, {{{"KouzaCode", 1010}, {"KouzaShurui", S("現金")}, {"SisanHusai", S("資産")}, {"Kouzamei", S("財布")}},
                               {{"KouzaCode", 2010}, {"KouzaShurui", S("電子マネー")}, {"SisanHusai", S("資産")}, {"Kouzamei", S("Suica")}},
                               {{"KouzaCode", 3010}, {"KouzaShurui", S("銀行口座")}, {"SisanHusai", S("資産")}, {"Kouzamei", S("A銀行")}},
                               {{"KouzaCode", 4010}, {"KouzaShurui", S("クレジットカード")}, {"SisanHusai", S("負債")}, {"Kouzamei", S("Aカード")},
                                {"Simebi", S("15日")}, {"Siharaigetu", S("翌月")}, {"Siharaibi", S("10日")}, {"HikiotosiKouzaCode", 3010},
                                {"KyuujituTaiouHouhou", S("次営業日")}}}));

    // The sub items print only when this variable is True.
    auto himoku = Templates::frxReportHimokuUtiwake(vars({{"vIsUtiwakePress", S("True")}}));
    DataSet h(himoku.fields);
    h.append({110, S("食費"), S("支出－"), QVariant(), QVariant()},
             rows(himoku.detailFields, {{{"Utiwakemei", S("主食")}, {"Bikou", S("米・パン")}}, {{"Utiwakemei", S("副食")}}, {{"Utiwakemei", S("外食")}}}));
    h.append({120, S("日用品"), S("支出－"), QVariant(), QVariant()}, rows(himoku.detailFields, {{{"Utiwakemei", S("消耗品")}}}));
    // Appended without detail rows: a category that has no sub items.
    h.append({510, S("Suicaチャージ"), S("支出－"), 2010, S("Suica")});
    sample(out, S("categories"), himoku, h);

    auto zandaka = Templates::frxReportFileteredZandakaList();
    QList<QVariantMap> z;
    for (int y : {2025, 2026})
        for (const auto &[code, kind, name] : {std::tuple{1010, "現金", "財布"}, std::tuple{3010, "銀行口座", "A銀行"}, std::tuple{4010, "クレジットカード", "Aカード"}})
            z << QVariantMap{{"KouzaCode", code}, {"LookKouzaShurui", S(kind)}, {"LookKouzamei", S(name)}, {"KaikeiNendo", y},
                             {"KishuZandaka", yen(code == 4010 ? -24000 : code * 10 + y)}, {"KimatuZandaka", yen(code == 4010 ? -12000 : code * 12 + y)}};
    sample(out, S("balance-list"), zandaka, rows(zandaka.fields, z));

    // Variable values are expressions, so plain text has to be quoted to be taken as a string.
    Variables nv = vars({{"vKaikeiNendo", Variables::quoted(S("2026"))}});
    for (int m = 1; m <= 12; ++m)
        nv.add(QStringLiteral("vKikan%1").arg(m), Variables::quoted(QStringLiteral("%1月実績").arg(m)));
    auto nenkan = Templates::frxReportNenkanShuukei(nv, true);
    sample(out, S("annual-summary"), nenkan, summaryRows(nenkan));
    auto yosan = Templates::frxReportYosanJissekiMemory(vars({{"vYosanNengetu", Variables::quoted(S("2026年5月"))}}), true);
    sample(out, S("budget"), yosan, summaryRows(yosan));
    Variables tv = vars({});
    for (int m = 1; m <= 12; ++m)
        tv.add(QStringLiteral("vKikan%1").arg(m), Variables::quoted(QStringLiteral("%1月").arg(m)));
    auto taihi = Templates::frxReportYosanJissekiTaihi(tv, true);
    sample(out, S("budget-vs-actual"), taihi, summaryRows(taihi));

    // The salary slip takes its contents from variables alone, hence the empty DataSet. Amounts
    // are ready-made padded text, and the net pay adds up: 300,000 - 8,000 - 15,000 - 20,000 =
    // 257,000.
    Variables slip;
    for (const auto &[n, v] : {std::pair{"Hizuke", "2026/05/25"}, {"InHimoku", "給与"}, {"InUtiwake", "基本給"}, {"InMoney", "   300,000"},
                               {"OutHimoku1", "所得税"}, {"OutMoney1", "     8,000"}, {"OutHimoku2", "健康保険料"}, {"OutMoney2", "    15,000"},
                               {"OutHimoku3", "財形貯蓄等"}, {"OutMoney3", "    20,000"}, {"OutZaikei3", "A銀行"}, {"Tedorigaku", "   257,000"},
                               {"Ikisaki", "A銀行"}})
        slip.add(QString::fromLatin1(n), Variables::quoted(S(v)));
    sample(out, S("salary-slip"), Templates::frxReportKyuuyoMeisai(slip), DataSet());

    auto zei = Templates::frxReportZeiHokenItiran();
    QList<QVariantMap> zr;
    for (int m : {4, 5})
        for (const auto &[code, name, y] : {std::tuple{220, "所得税", 8000}, std::tuple{240, "健康保険料", 15000}, std::tuple{310, "給与", 300000}})
            zr << QVariantMap{{"Hizuke", QDate(2026, m, 25)}, {"HimokuCode", code}, {"LookHimokumei", S(name)}, {"Sishutu", yen(y)}};
    sample(out, S("tax-rows"), zei, rows(zei.fields, zr));
    return 0;
}
