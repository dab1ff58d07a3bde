// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataFolder.h"
#include "RestoreJournal.h"
#include "Tables.h"
#include "engine/Database.h"
#include "engine/Dates.h"
#include "FiscalYear.h"
#include <QDir>
#include <QFile>

namespace DataFolder {

// Builds a new household's data folder: the tables first, then their starter rows. create()
// refuses a folder with a restore journal or existing table files before it writes anything, then
// makes each table of Tables::all(), remembers its file and calls fill() for the rows. An
// exception during that stage removes the remembered files and goes on to the caller.
// existingTableFiles() walks the same Tables::all(), so the check covers the tables that would be
// created.
QString defaultPath()
{
    return Tables::defaultFolder();
}

// Matches by file name alone and opens nothing, so even an empty or damaged .dat counts. A folder
// that does not exist gives an empty list.
QStringList existingTableFiles(const QString &folder)
{
    QStringList out;
    for (const TableDef &t : Tables::all())
        if (QFileInfo(QDir(folder).filePath(t.name + QStringLiteral(".dat"))).exists())
            out << t.name + QStringLiteral(".dat");
    return out;
}

namespace {
// One starter category: fill() turns income into the HimokuZokusei text, and subs into
// UtiwakeShousai rows in the order listed.
struct Cat {
    int code;
    const char *name;
    bool income;
    QList<const char *> subs;
};

// Everyday household categories: expenditure 100-299 (taxes and premiums 200-299), income 300-399.
const QList<Cat> &categories()
{
    // 940 and 950 lie outside both ranges above; with income false they are stored as 支出－ like the
    // other expenditure.
    static const QList<Cat> cats = {
        {110, "食費", false, {"主食", "副食", "外食", "飲料・菓子"}},
        {120, "日用品", false, {"消耗品", "衛生用品"}},
        {130, "住居費", false, {"家賃", "修繕"}},
        {140, "水道光熱費", false, {"電気", "ガス", "水道"}},
        {150, "通信費", false, {"携帯電話", "インターネット", "郵便"}},
        {160, "交通費", false, {"電車・バス", "ガソリン", "駐車場"}},
        {170, "医療費", false, {"診察", "薬"}},
        {180, "教育費", false, {"授業料", "教材"}},
        {190, "教養娯楽費", false, {"書籍", "趣味", "旅行"}},
        {200, "被服費", false, {}},
        {210, "交際費", false, {"贈答", "慶弔"}},
        {220, "所得税", false, {}},
        {230, "住民税", false, {}},
        {240, "健康保険料", false, {}},
        {250, "財形貯蓄等", false, {}},
        {260, "厚生年金保険料", false, {}},
        {270, "雇用保険料", false, {}},
        {280, "生命保険料", false, {}},
        {290, "雑費", false, {}},
        {310, "給与", true, {"基本給", "残業手当", "通勤手当"}},
        {320, "賞与", true, {}},
        {330, "副収入", true, {}},
        {390, "その他収入", true, {}},
        {940, "カード引落し", false, {}},
        {950, "ローン引落し", false, {}},
    };
    return cats;
}

void fill(Database &db, const QDate &today)
{
    const QStringList all = [] {
        QStringList n;
        for (const TableDef &t : Tables::all())
            n << t.name;
        return n;
    }();
    Transaction tx(db);
    // Both stored as Simegetu and passed to FiscalYear::days below, so the setting and the first
    // year's dates agree.
    const int simegetu = 12;
    db.exec(QStringLiteral("INSERT INTO ShokiSettei (Simegetu, Shouhizeiritu, PasswdSiyouUmu) VALUES (:m, 10, 0)"), {{QStringLiteral("m"), simegetu}});
    for (const Cat &c : categories()) {
        db.exec(QStringLiteral("INSERT INTO HimokuList (HimokuCode, Himokumei, HimokuZokusei, IsAppend) VALUES (:c, :n, :z, 0)"),
                {{QStringLiteral("c"), c.code}, {QStringLiteral("n"), QString::fromUtf8(c.name)},
                 {QStringLiteral("z"), c.income ? QStringLiteral("収入＋") : QStringLiteral("支出－")}});
        // Numbering restarts for each category: 食費 gets 主食 1 to 飲料・菓子 4, and a category with empty
        // subs gets no rows.
        int order = 1;
        for (const char *s : c.subs)
            db.exec(QStringLiteral("INSERT INTO UtiwakeShousai (HimokuCode, Utiwakemei, HyoujiJunjo) VALUES (:c, :n, :o)"),
                    {{QStringLiteral("c"), c.code}, {QStringLiteral("n"), QString::fromUtf8(s)}, {QStringLiteral("o"), order++}});
    }
    db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (1010, '現金', 1, '財布')"));
    const int year = today.year();
    // When no dates come back, the year row is still written, with null start and end.
    const auto days = FiscalYear::days(year, simegetu);
    db.exec(QStringLiteral("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (:y, :a, :b)"),
            {{QStringLiteral("y"), year}, {QStringLiteral("a"), days ? QVariant(days->first) : QVariant()},
             {QStringLiteral("b"), days ? QVariant(days->second) : QVariant()}});
    // The account code and year must match the KouzaList and NendoList rows inserted above.
    db.exec(QStringLiteral("INSERT INTO ZandakaList (KouzaCode, KaikeiNendo, KishuZandaka, KimatuZandaka) VALUES (1010, :y, 0, 0)"),
            {{QStringLiteral("y"), year}});
    tx.commit();
}
} // namespace

void create(const QString &folder, const QDate &today)
{
    // A restore cut short between its renames leaves no folder under the name; the next start of
    // Mobuly finishes or undoes it, and a new household made there would stand in its way.
    if (QFileInfo::exists(RestoreJournal::path(folder)))
        throw EngineError(QStringLiteral("フォルダ %1 への復元が途中で止まっています。Mobuly を起動すると復元を終えます。何も変更していません。")
                              .arg(QDir::toNativeSeparators(folder)));
    const QStringList existing = existingTableFiles(folder);
    if (!existing.isEmpty())
        throw EngineError(QStringLiteral("フォルダ %1 には既にテーブルファイルがあります (%2)。何も変更していません。")
                              .arg(QDir::toNativeSeparators(folder), existing.join(QStringLiteral(", "))));
    if (!QDir().mkpath(folder))
        throw EngineError(QStringLiteral("フォルダ %1 を作成できません。").arg(QDir::toNativeSeparators(folder)));
    // Holds only files made by this call, added once createTable has returned, so cleanup cannot
    // touch anything else.
    QStringList created;
    try {
        // Declared inside the try block, so unwinding destroys it before the handler starts
        // deleting the table files.
        Database db;
        db.registerTables(Tables::all());
        db.open(folder);
        for (const TableDef &t : Tables::all()) {
            db.createTable(t);
            created << db.tableFile(t.name);
        }
        fill(db, today);
        db.close();
    } catch (...) {
        // Only table files go; a folder that mkpath has just made stays behind.
        for (const QString &f : created)
            QFile::remove(f);
        throw;
    }
}
} // namespace DataFolder
