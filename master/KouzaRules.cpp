// SPDX-License-Identifier: GPL-3.0-or-later
#include "KouzaRules.h"
#include "RuleRefusal.h"
#include "data/DtmMobu.h"
#include "engine/Cursor.h"

namespace Kouza {
namespace {
const QString kKouzaCode = QStringLiteral("KouzaCode");
const QString kKouzaShurui = QStringLiteral("KouzaShurui");
const QString kSisanHusai = QStringLiteral("SisanHusai");
const QString kKouzamei = QStringLiteral("Kouzamei");
} // namespace

// The position carries meaning: entry i covers the codes from (i + 1) * 1000 to (i + 1) * 1000 +
// 999, and kindOfCode indexes the list that way.
QStringList kindNames() { return {Genkin, DenshiMoney, GinkouKouza, CreditCard, Loan, Kariirekin}; }

QString kindOfCode(qint64 code)
{
    if (code < 1000 || code > 6999)
        return {};
    // 3010 / 1000 is 3, less 1 gives index 2, the bank account. The range test above keeps the
    // index within 0 to 5.
    return kindNames().at(int(code / 1000) - 1);
}

QString sisanHusaiText(bool sisan) { return sisan ? Sisan : Husai; }

bool sisanHusaiFromText(const QString &text) { return text == Sisan; }

// Days 1 to 9 get full-width digits, 10 to 28 half-width ones. The numbers stop at 28, which every
// month has; "月末" stands for the end of the month.
QStringList dayChoices()
{
    QStringList out;
    const QString fullWidth = QStringLiteral("１２３４５６７８９");
    for (int d = 1; d <= 28; ++d)
        out << (d < 10 ? QString(fullWidth.at(d - 1)) : QString::number(d)) + QStringLiteral("日");
    out << QStringLiteral("月末");
    return out;
}

QStringList siharaigetuChoices() { return {QStringLiteral("当月"), QStringLiteral("翌月"), QStringLiteral("翌々月")}; }

QStringList kyuujituChoices() { return {QStringLiteral("前営業日"), QStringLiteral("当日"), QStringLiteral("次営業日")}; }

QString creditCardProblem(const Cursor &kouza)
{
    // The code range decides here, not the kind text, so a row with a code outside 4000-4999
    // passes unchecked.
    const qint64 code = kouza.asInt(kKouzaCode);
    if (code < 4000 || code > 4999)
        return {};
    // The order matters: the first blank field decides the message. Text made only of spaces
    // counts as blank.
    static const std::pair<const char *, const char *> checks[] = {
        {"Simebi", "締め日が必要です。"},
        {"Siharaigetu", "支払い月が必要です。"},
        {"Siharaibi", "支払い日が必要です。"},
        {"HikiotosiKouzaCode", "引落しコードが必要です。"},
        {"KyuujituTaiouHouhou", "支払日休日対応方法が必要です。"},
    };
    for (const auto &[field, message] : checks)
        if (kouza.value(QString::fromLatin1(field)).toString().trimmed().isEmpty())
            return QString::fromUtf8(message);
    return {};
}

// The base code is the starting point while the kind has no account yet. Numbering adds 10 to it,
// so the first e-money account becomes 2010.
NameListKind nameListKind(NameList list)
{
    switch (list) {
    case NameList::EleMoney: return {DenshiMoney, 2000, true};
    case NameList::Bank: return {GinkouKouza, 3000, true};
    case NameList::CreditCard: return {CreditCard, 4000, false};
    case NameList::Loan: return {Loan, 5000, false};
    }
    return {};
}

// Finds the next free ten for the kind, then appends one row per name that the kind does not have
// yet. All rows are written in one transaction, and appending goes through the cursor so that the
// field and post rules apply.
int registerFromNameList(TDtmMobu &dm, NameList list, const QStringList &checkedNames)
{
    Cursor &t = *dm.TableKouzaList;
    t.checkBrowseMode();
    const NameListKind k = nameListKind(list);
    Database &db = dm.DatabaseMobu;

    // The highest code of the kind, looked up by kind rather than by code range.
    Query &q = dm.QueryKouzaList;
    q.setSql(QStringLiteral("SELECT MAX(KouzaCode) AS MaxCode FROM KouzaList WHERE KouzaShurui = :pKouzaShurui"));
    q.clearParams();
    q.setParam(QStringLiteral("pKouzaShurui"), k.kind);
    q.open();
    qint64 highest = q.result().isEmpty() ? 0 : q.result().toInt(0, QStringLiteral("MaxCode"));
    q.close();
    // Zero stands for a kind that has no account yet.
    if (highest == 0)
        highest = k.baseCode;
    // Rounded down to a ten so new codes end in 0: a highest code of 3014 gives 3010, and the
    // first new account gets 3020.
    qint64 nextCode = (highest / 10) * 10;

    int posted = 0;
    Transaction tx(db);
    for (const QString &name : checkedNames) {
        // Read again for each name, so a name posted earlier in this run also counts as present.
        // The comparison ignores case and looks only within the same kind.
        const QueryResult same = db.select(QStringLiteral("SELECT Kouzamei FROM KouzaList WHERE KouzaShurui = :k"), {{QStringLiteral("k"), k.kind}});
        bool exists = false;
        for (int i = 0; i < same.size() && !exists; ++i)
            exists = same.toString(i, kKouzamei).compare(name, Qt::CaseInsensitive) == 0;
        // A skipped name uses up no code.
        if (exists)
            continue;
        t.append();
        // Setting the code fires the field rule that derives the kind, and with it the asset or
        // debt, from the code range.
        t.setInt(kKouzaCode, nextCode + 10);
        // Written after the code, whose range may name another kind (2999 + 10 is 3000).
        t.setString(kKouzaShurui, k.kind);
        // Written last of the two so the list's own value stands over the one the kind rule may
        // have filled in.
        t.setBool(kSisanHusai, k.sisan);
        t.setString(kKouzamei, name);
        try {
            t.post();
        } catch (const RuleRefusal &) {
            // A card lacks its closing day and the rest: keep what was posted and leave the
            // new row for the user to complete.
            tx.commit();
            return posted;
        }
        // Advanced only after a successful post, which keeps the codes in steps of ten without
        // gaps.
        nextCode += 10;
        ++posted;
    }
    tx.commit();
    return posted;
}

QStringList hikiotosiKouzaCodes(TDtmMobu &dm)
{
    // Selected by kind, so a bank account whose code lies outside the 3000s is offered too.
    const QueryResult r = dm.DatabaseMobu.select(QStringLiteral("SELECT KouzaCode, Kouzamei FROM KouzaList WHERE KouzaShurui = :k ORDER BY KouzaCode"),
                                                 {{QStringLiteral("k"), GinkouKouza}});
    QStringList out;
    for (int i = 0; i < r.size(); ++i)
        out << QStringLiteral("%1 %2").arg(r.toInt(i, kKouzaCode)).arg(r.toString(i, kKouzamei));
    return out;
}

// Cuts at the first space: "3010 A銀行" gives "3010". Text without a space is returned whole, so a
// bare code works as well, and blank text gives an empty code.
QString codeOfChoice(const QString &choice)
{
    const QString t = choice.trimmed();
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    return space < 0 ? t : t.left(space);
}

bool usualSisan(const QString &kind) { return kind == Genkin || kind == DenshiMoney || kind == GinkouKouza; }

// The field rules chain: entering 3010 sets the kind to the bank account, and that change marks a
// row with no choice yet as an asset.
void installKouzaRules(TDtmMobu &dm)
{
    Cursor &t = *dm.TableKouzaList;
    t.setOnFieldChange(kKouzaCode, [](Cursor &c) {
        if (c.isNull(kKouzaCode))
            return;
        const QString kind = kindOfCode(c.asInt(kKouzaCode));
        // Codes outside 1000-6999 leave the kind as it is, and an equal kind is not written again.
        if (!kind.isEmpty() && c.asString(kKouzaShurui) != kind)
            c.setString(kKouzaShurui, kind);
    });
    // A kind given to a new account brings the asset or debt it usually has, unless one was chosen.
    t.setOnFieldChange(kKouzaShurui, [](Cursor &c) {
        const QString kind = c.asString(kKouzaShurui);
        // Only an empty value is filled, so a later change of kind does not overwrite the asset or
        // debt already on the row.
        if (c.isNull(kSisanHusai) && kindNames().contains(kind))
            c.setBool(kSisanHusai, usualSisan(kind));
    });
    // The withdrawal account is chosen as "3010 A銀行"; its code is stored.
    t.setOnSetText(QStringLiteral("HikiotosiKouzaCode"), [](Cursor &c, QString &text) {
        const QString code = codeOfChoice(text);
        if (code.isEmpty())
            c.clearField(QStringLiteral("HikiotosiKouzaCode"));
        else
            c.setValue(QStringLiteral("HikiotosiKouzaCode"), code);
    });
    UserMessages *messages = &dm.messages();
    t.beforePost = [messages](Cursor &c) {
        const QString problem = creditCardProblem(c);
        if (!problem.isEmpty()) {
            messages->warning(problem);
            // Stops the post and leaves the row in edit; registerFromNameList catches this type to
            // keep the rows before it.
            throw RuleRefusal(problem);
        }
    };
    t.setOnGetText(kSisanHusai, [](Cursor &c, QString &text) {
        if (!c.isNull(kSisanHusai))
            text = sisanHusaiText(c.asBool(kSisanHusai));
    });
    t.setOnSetText(kSisanHusai, [](Cursor &c, QString &text) { c.setBool(kSisanHusai, sisanHusaiFromText(text)); });
}
} // namespace Kouza
