// SPDX-License-Identifier: GPL-3.0-or-later
// The household registers its rent, electricity and salary once on "定期的な入出金" by keys, sees
// them offered at the next start and takes them, and sees on "資金繰り" (and in the status bar at
// the start) the warning before a card withdrawal its bank account cannot cover.
#include "GuiKeys.h"
#include "MainWindowFixture.h"
#include "app/FormMobuly.h"
#include "data/Tables.h"
#include "engine/Database.h"
#include "summary/DtmShuukei.h"
#include "tax/DtmZeiHoken.h"
#include "recurring/DueEntriesDialog.h"
#include "recurring/ForecastPage.h"
#include "recurring/RecurringPage.h"
#include "recurring/RecurringRules.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "reports/ReportPreviewDialog.h"
#include "../reports/ReportPdf.h"
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QTableWidget>

using namespace GuiKeys;

class TstRecurringGui : public QObject, public MainWindowFixture {
    Q_OBJECT
private slots:
    void init() { setUpFolder(); }
    void cleanup()
    {
        tearDown();
        Dialogs::resetResponder();
    }
    void registerOfferTakeAndWarn();
};

namespace {
// The bank みずほ with 20,000 at the start of the fiscal year of today, and 三井住友カード paid from it,
// whose withdrawal of 48,300 comes in five days.
void seed(const QString &folder, const QDate &today)
{
    Database db;
    db.registerTables(Tables::all());
    db.open(folder);
    const int nendo = int(queryRows(db, QStringLiteral("SELECT KaikeiNendo FROM NendoList ORDER BY KaikeiNendo DESC LIMIT 1")).value(0).toInt());
    db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (3010, '銀行口座', 1, 'みずほ'), "
                           "(4010, 'クレジットカード', 0, '三井住友カード')"));
    db.exec(QStringLiteral("INSERT INTO ZandakaList (KouzaCode, KaikeiNendo, KishuZandaka) VALUES (3010, :n, :z)"),
            {{QStringLiteral("n"), nendo}, {QStringLiteral("z"), QVariant::fromValue(Money::yen(20000))}});
    db.exec(QStringLiteral("INSERT INTO SiharaiYoteihyou (Hikiotosibi, KouzaCode, HimokuCode, Counter, Hikiotosigaku, HikiotosisakiCode, IsHikiotosizumi) "
                           "VALUES (:d, 4010, 940, 1, :a, 3010, 0)"),
            {{QStringLiteral("d"), today.addDays(5)}, {QStringLiteral("a"), QVariant::fromValue(Money::yen(48300))}});
    db.close();
}

// One row typed as a user does: Insert, then Enter from the account (みずほ, the first bank) to the
// category chosen by its first letter, the sub-item and the shop typed, Enter over the income/
// expenditure the category set, the amount typed (none: "毎回入力").
void typeEntry(CursorGrid *grid, const QString &category, const QString &utiwake, const QString &shop, const QString &amount)
{
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Insert);
    key(Qt::Key_Return); // 口座
    typeText(category);
    key(Qt::Key_Return);
    typeText(utiwake);
    key(Qt::Key_Return);
    typeText(shop);
    key(Qt::Key_Return);
    key(Qt::Key_Return); // 摘要
    key(Qt::Key_Return); // 収支
    typeText(amount);
    key(Qt::Key_Return);
}
} // namespace

void TstRecurringGui::registerOfferTakeAndWarn()
{
    const QDate today = QDate::currentDate();
    seed(folder->path(), today);
    startProgram();
    // The first start of the day says in the status bar what the card withdrawal will do.
    QPushButton *banner = nullptr;
    QTRY_VERIFY((banner = form->findChild<QPushButton *>(QStringLiteral("ButtonForecastWarning"))));
    const QString cardDay = today.addDays(5).toString(QStringLiteral("M/d"));
    QVERIFY2(banner->text().contains(QStringLiteral("%1 三井住友カード 48,300 円の引落しで みずほ の残高が 28,300 円不足します").arg(cardDay)),
             qPrintable(banner->text()));
    QTest::keyClick(form->BtnTeiki, Qt::Key_Space);
    QCOMPARE(form->PageControlMain->currentWidget(), form->PageControlTeiki);
    auto *page = form->page<RecurringPage>(MobuPage::TeikiList);
    QVERIFY(page);
    typeEntry(page->Grid, QStringLiteral("住"), QStringLiteral("家賃"), QStringLiteral("大家さん"), QStringLiteral("80000"));
    typeEntry(page->Grid, QStringLiteral("水"), QStringLiteral("電気"), QStringLiteral("東京電力"), QString());
    typeEntry(page->Grid, QStringLiteral("給"), QStringLiteral("基本給"), QStringLiteral("会社"), QStringLiteral("250000"));
    page->cursor().checkBrowseMode();
    QCOMPARE(queryRows(mobu->DatabaseMobu, QStringLiteral("SELECT KouzaCode, HimokuCode, Utiwake, Tenmei, Shuushi, IFNULL(Kingaku / 10000, '毎回入力'), "
                                                          "Kurikaesi, Hi, Kaisibi FROM TeikiNyuushukkin ORDER BY TeikiCode")),
             (QStringList{QStringLiteral("3010 130 家賃 大家さん 支出 80000 毎月 %1 %2").arg(today.day()).arg(today.toString(Qt::ISODate)),
                          QStringLiteral("3010 140 電気 東京電力 支出 毎回入力 毎月 %1 %2").arg(today.day()).arg(today.toString(Qt::ISODate)),
                          QStringLiteral("3010 310 基本給 会社 収入 250000 毎月 %1 %2").arg(today.day()).arg(today.toString(Qt::ISODate))}));
    QVERIFY(rec.texts(QStringLiteral("error")).isEmpty());

    // The next start offers the three (today is their first day): the electricity's amount typed,
    // the salary skipped with Space, "実行".
    form.reset();
    zei.reset();
    shuukei.reset();
    mobu.reset();
    QStringList offered;
    Dialogs::answerNextDialog([&offered](QDialog &d) {
        auto &dlg = static_cast<DueEntriesDialog &>(d);
        d.show();
        d.activateWindow();
        QTableWidget *t = dlg.Table;
        for (int r = 0; r < t->rowCount(); ++r)
            offered << t->item(r, DueEntriesDialog::ColName)->text() + QLatin1Char(' ') + t->item(r, DueEntriesDialog::ColAmount)->text();
        t->setFocus();
        t->setCurrentCell(1, DueEntriesDialog::ColAmount);
        QTest::keyClick(t, Qt::Key_F2);
        // The keys go to the cell's editor, wherever the window system put the focus.
        if (auto *editor = t->findChild<QLineEdit *>()) {
            QTest::keyClicks(editor, QStringLiteral("7300"));
            QTest::keyClick(editor, Qt::Key_Return);
        }
        t->setCurrentCell(2, DueEntriesDialog::ColAction);
        QTest::keyClick(t, Qt::Key_Space);
        return int(QDialog::Accepted);
    });
    startProgram();
    QTRY_VERIFY(Dialogs::shownDialogs().contains(QStringLiteral("DueEntriesDialog")));
    QCOMPARE(offered, (QStringList{"大家さん 80,000", "東京電力 ", "会社 250,000"}));
    QTRY_COMPARE(queryRows(mobu->DatabaseMobu, QStringLiteral("SELECT HimokuCode, Hikidasi / 10000, Azukeire / 10000, Kubun FROM NyuuryokuDataBank ORDER BY RecordID")),
                 (QStringList{"130 80000  定期#1", "140 7300  定期#2"}));
    QCOMPARE(queryRows(mobu->DatabaseMobu, QStringLiteral("SELECT TeikiCode, Joutai FROM TeikiJisseki ORDER BY TeikiCode")),
             (QStringList{"1 計上", "2 計上", "3 スキップ"}));
    QVERIFY(RecurringRules::due(mobu->DatabaseMobu, today).isEmpty());
    // Once a day: the second start of the day shows no warning in the status bar.
    QVERIFY(!form->findChild<QPushButton *>(QStringLiteral("ButtonForecastWarning")));

    // 20,000 − 80,000 − 7,300 leaves みずほ at −67,300; the card's 48,300 takes it to −115,600.
    const QString warning = QStringLiteral("%1 三井住友カード 48,300 円の引落しで みずほ の残高が 115,600 円不足します").arg(cardDay);
    QTest::keyClick(form->BtnTeiki, Qt::Key_Space);
    QTabBar *tabs = form->PageControlTeiki->tabBar();
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Right);
    auto *forecast = form->page<ForecastPage>(MobuPage::TeikiForecast);
    QVERIFY(forecast);
    QStringList shown;
    for (int i = 0; i < forecast->ListWarnings->count(); ++i)
        shown << forecast->ListWarnings->item(i)->text();
    QVERIFY2(shown.contains(warning), qPrintable(shown.join(QLatin1Char('\n'))));

    // Alt+P: the preview of the whole forecast, saved as PDF from it: the warning, then みずほ from
    // today's balance through the card's withdrawal.
    const QString pdf = QDir(folder->path()).filePath(QStringLiteral("forecast.pdf"));
    Dialogs::answerNextDialog([pdf](QDialog &d) {
        auto *p = qobject_cast<ReportPreviewDialog *>(&d);
        if (!p)
            return int(QDialog::Rejected);
        Dialogs::answerNextFile(pdf);
        p->exportPdf();
        return int(QDialog::Accepted);
    });
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()) || QApplication::activeWindow() != form.get())
        QApplication::setActiveWindow(form.get()); // the offscreen platform reports the activation late
    forecast->ComboMonths->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(Dialogs::shownDialogs().contains(QStringLiteral("ReportPreviewDialog"))); // the shortcut's click is animated
    const QString text = ReportPdf::text(pdf);
    const QString today0 = today.toString(QStringLiteral("yyyy/MM/dd"));
    for (const QString &s : {QStringLiteral("資金繰り"), QStringLiteral("期間：%1").arg(today0),
                             today.addMonths(forecast->ComboMonths->currentData().toInt()).toString(QStringLiteral("yyyy/MM/dd")),
                             QStringLiteral("残高が不足する日"), warning, QStringLiteral("みずほ　今日の残高 -67,300 円"),
                             QStringLiteral("%1 今日の残高 -67,300").arg(today0),
                             QStringLiteral("%1 三井住友カード 引落し予定 48,300 -115,600").arg(today.addDays(5).toString(QStringLiteral("yyyy/MM/dd")))})
        QVERIFY2(ReportPdf::has(text, s), qPrintable(s + QStringLiteral(" in ") + text));
}

QTEST_MAIN(TstRecurringGui)
#include "tst_recurring_gui.moc"
