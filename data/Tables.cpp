// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tables.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include <QDir>
#include <QFile>

namespace {
using FT = FieldType;

// Holds the schema of the data folder as code. The short helpers turn compact rows into field,
// index and table definitions, build() lists them, and all() builds that list once, marks the
// tables that may be encrypted and shares it. Lookups by get() and the in-memory variant both draw
// on that one list. moneyTables() alone decides which definitions are marked, so a new table
// holding sums has to be entered there as well as in build().
FieldDef F(const char *name, FT type, bool required, const char *caption = "", int size = 0)
{
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.required = required;
    f.caption = QString::fromUtf8(caption);
    // Only text fields carry a size; a VarChar given none gets 20, and a size passed with another
    // type is dropped.
    f.size = type == FT::VarChar ? (size > 0 ? size : 20) : 0;
    return f;
}
// The size comes before the required flag here, unlike in F, so the two argument orders must not
// be mixed up.
FieldDef V(const char *name, int size, bool required, const char *caption = "") { return F(name, FT::VarChar, required, caption, size); }

// An empty index name marks the primary key. Semicolons separate its fields, in sort order:
// "KouzaCode;KaikeiNendo" becomes two fields, sorted by KouzaCode first.
IndexDef P(const QString &fields) { return IndexDef{QString(), fields.split(QLatin1Char(';')), true}; }
IndexDef U(const char *name, const QString &fields) { return IndexDef{QString::fromLatin1(name), fields.split(QLatin1Char(';')), true}; }
// Not unique, so rows may share the same values; it serves ordering and searching only.
IndexDef N(const char *name, const QString &fields) { return IndexDef{QString::fromLatin1(name), fields.split(QLatin1Char(';')), false}; }

// Names are plain ASCII identifiers and read as Latin-1; captions hold Japanese and have to be
// read as UTF-8.
TableDef T(const char *name, const char *caption, QList<FieldDef> fields, QList<IndexDef> indexes)
{
    TableDef t;
    t.name = QString::fromLatin1(name);
    t.caption = QString::fromUtf8(caption);
    t.fields = std::move(fields);
    t.indexes = std::move(indexes);
    return t;
}

QList<TableDef> build()
{
    QList<TableDef> t;
    // The RecordID in the second index is not among the fields listed here: it is the engine's own
    // row identifier, which other definitions below use too.
    t << T("KouzaList", "口座リスト",
           {F("KouzaCode", FT::Integer, true, "ｺｰﾄﾞ"), V("KouzaShurui", 16, true, "口座種類"),
            F("SisanHusai", FT::Boolean, true, "資産／負債"), V("Kouzamei", 20, true, "口座名"), V("Simebi", 4, false, "締め日"),
            V("Siharaigetu", 6, false, "支払い月"), V("Siharaibi", 4, false, "支払い日"),
            F("HikiotosiKouzaCode", FT::Integer, false, "引落しｺｰﾄﾞ"), V("KyuujituTaiouHouhou", 8, false, "支払日休日対応方法"),
            F("HyoujiJunjo", FT::SmallInt, false, "表示順序")},
           {P(QStringLiteral("KouzaCode")), U("RecordIDNdx", QStringLiteral("RecordID"))});
    t << T("HimokuList", "費目リスト",
           {F("HimokuCode", FT::Integer, true, "ｺｰﾄﾞ"), V("Himokumei", 20, true, "費目名"), V("HimokuZokusei", 10, true, "費目属性"),
            F("TaiouKouzaCode", FT::Integer, false, "対応ｺｰﾄﾞ"), F("HyoujiJunjo", FT::Integer, false, "表示順序"),
            F("IsAppend", FT::Boolean, false, "追加")},
           {P(QStringLiteral("HimokuCode")), U("RecordIDNdx", QStringLiteral("RecordID"))});
    // The key spans both fields, so one Utiwakemei may appear under several HimokuCode values but
    // only once under each. HyoujiJunNdx sorts the rows within a HimokuCode and lets two rows have
    // the same position.
    t << T("UtiwakeShousai", "内訳詳細",
           {F("HimokuCode", FT::Integer, true, "ｺｰﾄﾞ"), V("Utiwakemei", 20, true, "内訳名"), V("Bikou", 30, false, "備考"),
            F("HyoujiJunjo", FT::Integer, false)},
           {P(QStringLiteral("HimokuCode;Utiwakemei")), U("RecordIDNdx", QStringLiteral("RecordID")),
            N("HyoujiJunNdx", QStringLiteral("HimokuCode;HyoujiJunjo"))});
    t << T("OmiseList", "お店リスト",
           {F("TenmeiCode", FT::Integer, true, "ｺｰﾄﾞ"), V("Tenmei", 20, true, "店名"), V("Bikou", 40, false, "備考"),
            F("HimokuCode1", FT::Integer, false, "費目ｺｰﾄﾞ1"), F("HimokuCode2", FT::Integer, false, "費目ｺｰﾄﾞ2"),
            F("HimokuCode3", FT::Integer, false, "費目ｺｰﾄﾞ3"), F("HimokuCode4", FT::Integer, false, "費目ｺｰﾄﾞ4"),
            F("HimokuCode5", FT::Integer, false, "費目ｺｰﾄﾞ5"), F("HyoujiJunjo", FT::Integer, false, "表示順序")},
           {P(QStringLiteral("TenmeiCode")), U("RecordIDNdx", QStringLiteral("RecordID"))});
    // The key covers both fields, so a pair of codes is stored once, while either code may recur
    // in other pairs.
    t << T("OmiseListSelect", "お店セレクト",
           {F("TenmeiCode", FT::Integer, true), F("HimokuCode", FT::Integer, true)},
           {P(QStringLiteral("TenmeiCode;HimokuCode"))});
    // None of its own fields identifies a row, so the key is the row identifier alone.
    t << T("ShokiSettei", "初期設定",
           {F("Simegetu", FT::Integer, true), F("Shouhizeiritu", FT::Integer, true), F("PasswdSiyouUmu", FT::Boolean, false),
            V("Password", 8, false)},
           {P(QStringLiteral("RecordID"))});
    // Many entries fall on one day, so RecordID completes the key: two rows of 1 April with
    // RecordID 7 and 9 can both stand, and 7 sorts first. Counter numbers the rows as well but is
    // not part of the key. memoryNyuuryokuData() copies this definition, so a field added here
    // appears in the memory table too.
    t << T("NyuuryokuData", "入力データ",
           {F("Hizuke", FT::Date, true, "日付"), F("HimokuCode", FT::Integer, true, "費目"), F("Counter", FT::AutoInc, true),
            V("Utiwake", 20, false, "内訳"), V("Kubun", 20, false, "区分"), V("Tenmei", 20, false, "お店など"),
            F("Shuunyuu", FT::Money, false, "収入"), F("Sishutu", FT::Money, false, "支出"), F("KouzaCode", FT::Integer, false, "口座名"),
            F("Zandaka", FT::Money, false, "残高"), V("Bikou", 30, false, "備考"), F("Shouhizeiritu", FT::Integer, false)},
           {P(QStringLiteral("Hizuke;RecordID"))});
    // Parallel to NyuuryokuData, with Azukeire and Hikidasi in place of Shuunyuu and Sishutu, and
    // without Counter. Code that handles both tables cannot rely on the same names for the two
    // amounts.
    t << T("NyuuryokuDataBank", "銀行入力データ",
           {F("Hizuke", FT::Date, true, "日付"), F("HimokuCode", FT::Integer, true, "費目"), V("Utiwake", 20, false, "内訳"),
            V("Kubun", 20, false, "区分"), V("Tenmei", 20, false, "お店など"), F("Azukeire", FT::Money, false, "預入"),
            F("Hikidasi", FT::Money, false, "引出"), F("KouzaCode", FT::Integer, false, "口座名"), F("Zandaka", FT::Money, false, "残高"),
            V("Bikou", 30, false, "備考"), F("Shouhizeiritu", FT::Integer, false)},
           {P(QStringLiteral("Hizuke;RecordID"))});
    // Counter closes the key, so the same HimokuCode can be entered more than once on one day.
    t << T("NyuuryokuDataZeiHoken", "税保険データ",
           {F("Hizuke", FT::Date, true, "日付"), F("HimokuCode", FT::Integer, true, "費目コード"), V("Utiwake", 20, false, "内訳"),
            F("Sishutu", FT::Money, false, "支出"), F("Counter", FT::AutoInc, true)},
           {P(QStringLiteral("Hizuke;HimokuCode;Counter"))});
    // One row for each KouzaCode and KaikeiNendo; the balances may be empty, so a row can exist
    // before its sums are known.
    t << T("ZandakaList", "残高リスト",
           {F("KouzaCode", FT::Integer, true, "口座ｺｰﾄﾞ"), F("KaikeiNendo", FT::Integer, true, "年度"),
            F("KishuZandaka", FT::Money, false, "期首残高"), F("KimatuZandaka", FT::Money, false, "期末残高")},
           {P(QStringLiteral("KouzaCode;KaikeiNendo"))});
    // The two days are optional because FiscalYear::days() returns nothing for years of 2000 or
    // less, and such rows must still be storable.
    t << T("NendoList", "年度リスト",
           {F("KaikeiNendo", FT::Integer, true, "年度"), F("NendoKaisibi", FT::Date, false, "開始日"),
            F("NendoShuuryoubi", FT::Date, false, "終了日")},
           {P(QStringLiteral("KaikeiNendo"))});
    // Hikiotosibi leads the key, so the rows lie in date order. AutoCounter is filled by the
    // engine and keeps equal rows of one day apart; Counter is an ordinary integer that the writer
    // has to supply.
    t << T("SiharaiYoteihyou", "支払い予定表",
           {F("Hikiotosibi", FT::Date, true, "引落し日"), F("KouzaCode", FT::Integer, true, "口座コード"),
            F("HimokuCode", FT::Integer, true, "費目コード"), F("Counter", FT::Integer, true, "カウンター"),
            F("Hikiotosigaku", FT::Money, true, "引落し額"), F("HikiotosisakiCode", FT::Integer, true, "引落し先コード"),
            F("Hizuke", FT::Date, false, "利用日付"), F("IsHikiotosizumi", FT::Boolean, false, "引落し済みか"),
            V("Shubetu", 2, false, "種別"), V("LoanTitle", 40, false, "店名等"), F("AutoCounter", FT::AutoInc, true)},
           {P(QStringLiteral("Hikiotosibi;KouzaCode;HimokuCode;AutoCounter"))});
    // Counter may be empty and may repeat; AutoCounter is what makes the key unique. The hyphen in
    // "HensaiKikanTan-i" is part of the stored name, so SQL has to quote that field. HizukeJun
    // offers the same rows by date and is not unique, as several can share day, KouzaCode and
    // HimokuCode.
    t << T("CreditMaster", "クレジットマスター",
           {F("KouzaCode", FT::Integer, true, "口座コード"), F("RiyouNengappi", FT::Date, true, "利用年月日"),
            F("HimokuCode", FT::Integer, true, "費目コード"), F("AutoCounter", FT::AutoInc, true, "オートカウンター"),
            F("Counter", FT::Integer, false, "参照用カウンター"), F("CreditKingaku", FT::Money, true, "借入金額"),
            F("Nenriritu", FT::Float, false, "年利率"), F("KeisanHouhou", FT::SmallInt, false, "計算方法"),
            F("HensaiKikan", FT::Integer, false, "返済期間"), V("HensaiKikanTan-i", 2, false, "返済期間単位"),
            F("BunkatuKaisuu", FT::Integer, false, "分割回数"), F("ShokaiSiharaiKingku", FT::Money, false, "初回支払い金額"),
            F("KintouBaraiKingaku", FT::Money, false, "均等払い金額"), F("ShokaiSiharaibi", FT::Date, false, "初回支払日"),
            V("Siharaigetu", 12, false, "支払い月"), F("BonusHensaiKingaku", FT::Money, false, "ボーナス返済金額"),
            V("BonusSiharaigetu", 12, false, "ボーナス支払い月"), F("HikiotosisakiKouzaCode", FT::Integer, false, "引落先銀行口座コード"),
            F("SiharaizumiGoukeiKingaku", FT::Money, false, "支払い済み合計金額"), F("Zandaka", FT::Money, false, "残高"),
            V("KyuujituTaiouHouhou", 8, false, "支払日休日対応方法"), F("TotalSiharaigaku", FT::Money, false, "総支払額"),
            V("LoanTitle", 40, false, "店名等"), F("LoanTuujouGetugaku", FT::Money, false, "通常月額"),
            F("LoanBonusGetugaku", FT::Money, false, "ボーナス月額"), V("Bikou", 40, false, "備考"), V("Siharaibi", 4, false, "支払日")},
           {P(QStringLiteral("Counter;AutoCounter")), N("HizukeJun", QStringLiteral("RiyouNengappi;KouzaCode;HimokuCode"))});
    // Rows with the same CreditMasterCounter lie together, in the order in which AutoCounter
    // numbered them.
    t << T("CreditShousai", "クレジット詳細",
           {F("CreditMasterCounter", FT::Integer, true), F("BunkatuBaraiNankaime", FT::Integer, true, "分割払いの何回目"),
            F("BonusBaraiNankaime", FT::Integer, false, "ボーナス払いの何回目"), F("Hikiotosibi", FT::Date, true, "引落し日"),
            F("HikiotosiKingaku", FT::Money, true, "引落し金額"), F("Hikiotosizumika", FT::Boolean, true, "引落し済みか"),
            F("KariireZangaku", FT::Money, true, "借入残高"), F("Counter", FT::Integer, false, "参照用カウンター"),
            F("AutoCounter", FT::AutoInc, true)},
           {P(QStringLiteral("CreditMasterCounter;AutoCounter"))});
    // No index is declared at all, so nothing here enforces unique rows; SiharaiKaisuu is numbered
    // by the engine. RisokuSiharaibun and BonusRisokuSiharaibun carry the same caption, so columns
    // have to be told apart by name.
    t << T("LoanSiharaiItiran", "支払一覧",
           {F("SiharaiKaisuu", FT::AutoInc, true, "支払回数"), F("Hikiotosibi", FT::Date, false, "引落し日"),
            F("KariireZandaka", FT::Money, false, "借入残高"), F("GankinJuutoubun", FT::Money, false, "元金充当分"),
            F("RisokuSiharaibun", FT::Money, false, "利息支払分"), F("TuujougetuSiharaigaku", FT::Money, false, "通常月支払額"),
            F("BonusSiharaibun", FT::Money, false, "ボーナス支払分"), F("BonusRisokuSiharaibun", FT::Money, false, "利息支払分"),
            F("BonusdukiKasan", FT::Money, false, "ボーナス月加算"), F("SiharaiShoukei", FT::Money, false, "支払小計"),
            F("KariireZandakaSaikei", FT::Money, false, "借入残高再計")},
           {});
    // Collected in a list of its own because 24 of the columns are generated. The table ends up
    // with 6 + 12 + 1 + 12 = 31 fields.
    QList<FieldDef> nk{F("Nendo", FT::Integer, true), V("KaisiNengetu", 6, false), V("ShuuryouNengetu", 6, false),
                       F("Block", FT::SmallInt, false), F("HimokuCode", FT::Integer, false), V("Himokumei", 20, false, "費目")};
    for (int i = 1; i <= 12; ++i) {
        // "K" is only a placeholder; name and caption are replaced at once, so i = 3 gives
        // K3Jisseki.
        FieldDef f = F("K", FT::Money, false);
        f.name = QStringLiteral("K%1Jisseki").arg(i);
        f.caption = QStringLiteral("期間%1実績").arg(i);
        nk << f;
    }
    nk << F("NenkanJissekiGoukei", FT::Money, false, "年間実績合計");
    // A second loop rather than a pair of fields per pass keeps the twelve Jisseki columns and
    // their total together, ahead of the twelve Yosan columns.
    for (int i = 1; i <= 12; ++i) {
        FieldDef f = F("K", FT::Money, false);
        f.name = QStringLiteral("K%1Yosan").arg(i);
        f.caption = QStringLiteral("期間%1予算").arg(i);
        nk << f;
    }
    t << T("NenkanShuukeihyou", "年間集計表", nk, {P(QStringLiteral("Nendo;Block;HimokuCode"))});
    // Added after the first sixteen: made on opening a folder that lacks them (Tables::added()).
    t << T("TeikiNyuushukkin", "定期的な入出金",
           {F("TeikiCode", FT::AutoInc, true, "ｺｰﾄﾞ"), F("KouzaCode", FT::Integer, true, "口座"), F("HimokuCode", FT::Integer, true, "費目"),
            V("Utiwake", 20, false, "内訳"), V("Tenmei", 20, false, "お店など"), V("Bikou", 30, false, "摘要"),
            V("Shuushi", 4, true, "収支"), F("Kingaku", FT::Money, false, "金額"), F("Kaisibi", FT::Date, true, "開始日"),
            F("Shuuryoubi", FT::Date, false, "終了日"), V("Kurikaesi", 4, true, "繰り返し"), F("Kankaku", FT::SmallInt, false, "間隔"),
            F("Tuki", FT::SmallInt, false, "月"), F("Hi", FT::SmallInt, true, "日"), V("KyuujituTaiouHouhou", 8, false, "休日の扱い")},
           {P(QStringLiteral("TeikiCode"))});
    // The key allows one row per TeikiCode and planned day, so an occurrence cannot be recorded
    // twice. AutoCounter stays outside the key and would not make a duplicate acceptable.
    t << T("TeikiJisseki", "定期的な入出金の実績",
           {F("TeikiCode", FT::Integer, true, "ｺｰﾄﾞ"), F("Yoteibi", FT::Date, true, "予定日"), V("Joutai", 4, true, "状態"),
            F("Hizuke", FT::Date, false, "日付"), F("Kingaku", FT::Money, false, "金額"), F("AutoCounter", FT::AutoInc, true)},
           {P(QStringLiteral("TeikiCode;Yoteibi"))});
    return t;
}
} // namespace

namespace Tables {
const QList<TableDef> &all()
{
    // A function-local static is built on the first call, once even when threads race for it, and
    // is const afterwards. References to its elements therefore stay valid until the program ends.
    static const QList<TableDef> tables = [] {
        QList<TableDef> t = build();
        const QStringList money = moneyTables();
        // The flag follows from the name list, which marks 11 of the 18 tables. The comparison is
        // case-sensitive, unlike the one in get(), so a name there must be spelt exactly as in
        // build().
        for (TableDef &d : t)
            d.encryptable = money.contains(d.name);
        return t;
    }();
    return tables;
}

// Upper and lower case are treated alike, so "kouzalist" finds KouzaList. An unknown name throws
// instead of returning an empty definition, and callers need no check of the result.
const TableDef &get(const QString &name)
{
    for (const TableDef &t : all())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    throw EngineError(QStringLiteral("テーブル %1 は定義されていません。").arg(name));
}

TableDef memoryNyuuryokuData()
{
    // Same fields as NyuuryokuData; its only index is the engine's row identifier.
    TableDef t = get(QStringLiteral("NyuuryokuData"));
    // This changes a copy, so the shared definition keeps its key of Hizuke and RecordID.
    t.indexes = {IndexDef{QString(), {QStringLiteral("RecordID")}, true}};
    return t;
}

// all() also reads this list to set the encryptable flag, so leaving a name out affects more than
// the password change.
QStringList moneyTables()
{
    // In the order a password change alters them.
    return {QStringLiteral("NyuuryokuData"), QStringLiteral("NyuuryokuDataBank"), QStringLiteral("LoanSiharaiItiran"),
            QStringLiteral("NenkanShuukeihyou"), QStringLiteral("SiharaiYoteihyou"), QStringLiteral("CreditMaster"),
            QStringLiteral("CreditShousai"), QStringLiteral("ZandakaList"), QStringLiteral("NyuuryokuDataZeiHoken"),
            QStringLiteral("TeikiNyuushukkin"), QStringLiteral("TeikiJisseki")};
}

QStringList added()
{
    // These are the last two definitions in build(), and both also appear in moneyTables().
    return {QStringLiteral("TeikiNyuushukkin"), QStringLiteral("TeikiJisseki")};
}

void createAddedTables(Database &db)
{
    // Keyed like the entries they belong with: encrypted when the folder has a password.
    db.createMissingTables(added(), QStringLiteral("NyuuryokuData"));
}

// Windows uses one fixed path for the whole machine; elsewhere the folder lies below the user's
// home, such as /home/a/PelData/MobuTable. The path is only put together here, nothing is created.
QString defaultFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\PelData\\MobuTable");
#else
    return QDir::home().filePath(QStringLiteral("PelData/MobuTable"));
#endif
}
}
