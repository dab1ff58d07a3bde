// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: size and place, page structure, navigation with its posting and re-initialisation,
// the name lists read on opening the settings page, opening and closing all data sets, help.
#include "MainWindowFixture.h"
#include "app/AppStyle.h"
#include "widgets/Dialogs.h"
#include "app/FormMobuly.h"
#include "app/HelpViewer.h"
#include "app/ProgramFiles.h"
#include "credit/Holidays.h"
#include "credit/Repayment.h"
#include "widgets/NameLists.h"
#include "data/Tables.h"
#include "widgets/CursorGrid.h"
#include "ledger/LedgerPage.h"
#include "data/DtmMobu.h"
#include "summary/DtmShuukei.h"
#include "tax/DtmZeiHoken.h"
#include "summary/YosanSakuseiPage.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include "master/NameCheckListWidget.h"
#include "master/OmiseListPage.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// Counts the focus-in events of a widget.
struct FocusSpy : QObject {
    FocusSpy(QWidget *w, int *count) : m_count(count) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn)
            ++*m_count;
        return false;
    }
    int *m_count;
};
} // namespace

class TestShell : public QObject, protected MainWindowFixture {
    Q_OBJECT

    // A program folder holding the name lists given (file name -> content).
    void makeProgramFolder(const QStringList &present)
    {
        programDir = std::make_unique<QTemporaryDir>();
        const QList<QByteArray> content = {"Suica\nPASMO\n", "みずほ銀行\r\nゆうちょ銀行\r\n", "楽天カード\n",
                                           "住宅ローン\n", "スーパー\nコンビニ\n"};
        const QStringList files = NameLists::fileNames();
        for (int i = 0; i < files.size(); ++i)
            if (present.contains(files[i]))
                writeFile(programDir->filePath(files[i]), content[i]);
    }

    QToolButton *topButton(const QString &name)
    {
        if (name == QStringLiteral("入力シート")) return form->BtnInputSheet;
        if (name == QStringLiteral("支払い予定表")) return form->BtnSiharaiYotei;
        if (name == QStringLiteral("年間集計表")) return form->BtnNenkanShuukei;
        if (name == QStringLiteral("予算表")) return form->BtnYosan;
        return form->BtnSettei;
    }

    QString shownTopPage() const { return form->PageControlMain->tabText(form->PageControlMain->currentIndex()); }

private Q_SLOTS:
    void initTestCase() { AppStyle::apply(*qApp); }

    void init()
    {
        setUpFolder();
        makeProgramFolder(NameLists::fileNames());
    }

    void cleanup() { tearDown(); }

    void windowSize_data()
    {
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QRect>("window");
        QTest::newRow("1366x768") << QRect(0, 0, 1366, 768) << QRect(43, 0, 1280, 768);
        QTest::newRow("1920x1040") << QRect(0, 0, 1920, 1040) << QRect(320, 8, 1280, 1024);
        QTest::newRow("task bar on the left") << QRect(60, 0, 1220, 1024) << QRect(60, 0, 1220, 1024);
        QTest::newRow("second screen") << QRect(1920, 40, 1600, 1160) << QRect(2080, 108, 1280, 1024);
    }
    void windowSize()
    {
        QFETCH(QRect, workArea);
        QFETCH(QRect, window);
        QCOMPARE(TFormMobuly::initialGeometry(workArea), window);
    }

    void pageStructure()
    {
        startProgram();
        QCOMPARE(form->windowTitle(), QStringLiteral("モブリー"));
        QCOMPARE(form->minimumSize(), QSize(1024, 700));
        auto captions = [](QTabWidget *tw) {
            QStringList out;
            for (int i = 0; i < tw->count(); ++i)
                out << tw->tabText(i);
            return out;
        };
        QCOMPARE(captions(form->PageControlMain),
                 (QStringList{"入力シート", "支払い予定表", "年間集計表", "予算表", "設定", "定期・資金繰り"}));
        QCOMPARE(captions(form->PageControlInput), (QStringList{"現金", "銀行口座", "クレジット", "ローン等", "税金・社会保険"}));
        QCOMPARE(captions(form->PageControlCredit),
                 (QStringList{"ｸﾚｼﾞｯﾄ入力(1回、2回)", "ｸﾚｼﾞｯﾄ入力（3回～）", "引落しﾁｪｯｸ", "引落し済みﾃﾞｰﾀ一覧", "ﾃﾞｰﾀ確認・修正"}));
        QCOMPARE(captions(form->PageControlLoan),
                 (QStringList{"ローン登録", "引落しチェック", "ローンの引落し済みデータ一覧", "データ確認・修正"}));
        QCOMPARE(captions(form->PageControlZeiHoken), (QStringList{"給与明細・収入等の入力", "一覧表", "データ確認・修正"}));
        QCOMPARE(captions(form->PageControlYosan), (QStringList{"年間の予算と実績の対比表", "予算表作成"}));
        QCOMPARE(captions(form->PageControlSettei), (QStringList{"口座リスト", "費目リスト", "残高リスト／次年度繰越", "お店リスト",
                                                                 "初期設定／会計年度設定", "バックアップ"}));
        // The top pages and the input sub-pages are chosen by buttons, the other page controls by tabs.
        QVERIFY(form->PageControlMain->tabBar()->isHidden());
        QVERIFY(form->PageControlInput->tabBar()->isHidden());
        QVERIFY(!form->PageControlSettei->tabBar()->isHidden());
        QVERIFY(!form->PageControlCredit->tabBar()->isHidden());
        QCOMPARE(form->ButtonGenkin->text(), QStringLiteral("現金・電子ﾏﾈｰ"));
        QCOMPARE(form->ButtonZeiHoken->text(), QStringLiteral("給与・収入・税金等"));
        QCOMPARE(form->BtnInputHowTo->text(), QStringLiteral("入力の仕方"));
        QCOMPARE(form->BtnListFeatures->text(), QStringLiteral("一覧表の便利機能"));
        // Started on the input sheet with the cash page, first tabs everywhere.
        QCOMPARE(shownTopPage(), QStringLiteral("入力シート"));
        QCOMPARE(form->visibleInputPage(), MobuPage::Genkin);
        QVERIFY(form->BtnInputSheet->isChecked());
        QCOMPARE(form->currentTopPageName(), QStringLiteral("入力シート"));
        QCOMPARE(form->currentYosanPageName(), QStringLiteral("年間の予算と実績の対比表"));
        QCOMPARE(form->PageControlSettei->currentIndex(), 0);
    }

    // Pages other than the cash, bank and settings pages are made when first needed (by their
    // button, a tab, or page()); made after the start, their year lists show the year chosen there.
    void pagesMadeWhenFirstNeeded()
    {
        startProgram();
        auto made = [&](MobuPage p) { return form->host(p)->layout()->count() > 0; };
        for (MobuPage p : {MobuPage::SiharaiYotei, MobuPage::NenkanShuukei, MobuPage::YosanTaihi, MobuPage::YosanSakusei,
                           MobuPage::CreditInput12, MobuPage::LoanToroku, MobuPage::ZeiHokenInput, MobuPage::SetteiKouzaList,
                           MobuPage::SetteiShokiSettei, MobuPage::SetteiBackup})
            QVERIFY(!made(p));
        QVERIFY(made(MobuPage::Genkin) && made(MobuPage::Bank));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // The settings pages are made by their button before it reads the name lists, so they take them.
        form->BtnSettei->setFocus();
        QTest::keyClick(form->BtnSettei, Qt::Key_Space);
        QVERIFY(made(MobuPage::SetteiKouzaList) && made(MobuPage::SetteiOmiseList) && made(MobuPage::SetteiBackup));
        QVERIFY(!form->nameLists().omise.isEmpty());
        QCOMPARE(form->page<TOmiseListPage>(MobuPage::SetteiOmiseList)->nameList()->names(), form->nameLists().omise);
        QVERIFY(form->host(MobuPage::SetteiKouzaList)->layout()->itemAt(0)->widget()->isVisible());
        form->BtnYosan->setFocus();
        QTest::keyClick(form->BtnYosan, Qt::Key_Space);
        QVERIFY(made(MobuPage::YosanTaihi) && made(MobuPage::YosanSakusei));
        QVERIFY(form->host(MobuPage::YosanTaihi)->layout()->itemAt(0)->widget()->isVisible());
        auto *sheet = form->page<TYosanSakuseiPage>(MobuPage::YosanSakusei);
        QCOMPARE(sheet->ComboYosanNendo->currentText(), QString::number(mobu->CurNendo));
        QVERIFY(!made(MobuPage::LoanToroku));
        QVERIFY(form->page(MobuPage::LoanToroku)); // asked for: made with the rest of its group
        QVERIFY(made(MobuPage::CreditInput12));
        QVERIFY(!made(MobuPage::ZeiHokenInput));
    }

    // Leaving the settings page for any top page re-runs the start sequences; other moves do not.
    void leavingSettingsReinitialises_data()
    {
        QTest::addColumn<QString>("target");
        for (const char *t : {"入力シート", "支払い予定表", "年間集計表", "予算表"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }
    void leavingSettingsReinitialises()
    {
        QFETCH(QString, target);
        startProgram();
        topButton(QStringLiteral("設定"))->click();
        QCOMPARE(shownTopPage(), QStringLiteral("設定"));
        for (QToolButton *b : {form->BtnInputSheet, form->BtnSiharaiYotei, form->BtnNenkanShuukei, form->BtnYosan})
            QVERIFY(!b->isChecked());
        const int before = form->restartCount();
        mobu->CurKouzaCode = 4242;
        mobu->DayNameList = QStringList{QStringLiteral("stale")};
        topButton(target)->click();
        QCOMPARE(shownTopPage(), target);
        QVERIFY(topButton(target)->isChecked());
        QCOMPARE(form->restartCount(), before + 1);
        QCOMPARE(mobu->CurKouzaCode, 1010); // the first account again
        QCOMPARE(mobu->DayNameList.size(), 28);
        QCOMPARE(form->currentTopPageName(), target);
    }

    void movingBetweenOtherPagesKeepsTheModules()
    {
        startProgram();
        const int before = form->restartCount();
        mobu->CurKouzaCode = 4242;
        for (const char *t : {"支払い予定表", "年間集計表", "予算表", "入力シート", "年間集計表"}) {
            topButton(QString::fromUtf8(t))->click();
            QCOMPARE(shownTopPage(), QString::fromUtf8(t));
        }
        QCOMPARE(mobu->CurKouzaCode, 4242);
        form->ButtonBank->click();
        form->ButtonGenkin->click();
        QCOMPARE(form->restartCount(), before);
    }

    // A ledger shows the rows another program wrote while the window was open, whichever way its
    // page comes back: its button (its rows of before are held), or leaving the settings page.
    void ledgerShowsRowsOtherProgramsWrote_data()
    {
        QTest::addColumn<bool>("cash");
        QTest::addColumn<bool>("viaSettings");
        for (bool cash : {true, false})
            for (bool viaSettings : {false, true})
                QTest::addRow("%s, %s", cash ? "cash" : "bank", viaSettings ? "settings left" : "page button") << cash << viaSettings;
    }
    void ledgerShowsRowsOtherProgramsWrote()
    {
        QFETCH(bool, cash);
        QFETCH(bool, viaSettings);
        auto otherProgram = [&](const QString &sql, const Params &params) {
            Database elsewhere;
            elsewhere.registerTables(Tables::all());
            elsewhere.open(folder->path());
            elsewhere.exec(sql, params);
        };
        otherProgram(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (3010, '普通預金', 1, '銀行')"), {});
        startProgram();
        QToolButton *own = cash ? form->ButtonGenkin : form->ButtonBank;
        QToolButton *other = cash ? form->ButtonBank : form->ButtonGenkin;
        auto *page = form->page<LedgerPage>(cash ? MobuPage::Genkin : MobuPage::Bank);
        // Shown, left and shown again: the page's rows are those the cursor held.
        for (QToolButton *b : {own, other, own})
            QTest::mouseClick(b, Qt::LeftButton);
        const int kouza = page->pageAccount().kouzaCode;
        QVERIFY(kouza > 0);
        const int before = page->Grid->model()->rowCount();
        if (!viaSettings)
            QTest::mouseClick(other, Qt::LeftButton);
        otherProgram(QStringLiteral("INSERT INTO %1 (Hizuke, HimokuCode, KouzaCode, %2, Bikou) VALUES (:d, 110, :k, 500, '別のプログラム')")
                         .arg(cash ? QStringLiteral("NyuuryokuData") : QStringLiteral("NyuuryokuDataBank"),
                              cash ? QStringLiteral("Sishutu") : QStringLiteral("Hikidasi")),
                     {{QStringLiteral("d"), mobu->CurNendoKaisibi}, {QStringLiteral("k"), kouza}});
        if (viaSettings) {
            QTest::mouseClick(form->BtnSettei, Qt::LeftButton);
            QTest::mouseClick(form->BtnInputSheet, Qt::LeftButton);
        }
        QTest::mouseClick(own, Qt::LeftButton);
        QCOMPARE(page->pageAccount().kouzaCode, kouza);
        const QAbstractItemModel *m = page->Grid->model();
        QCOMPARE(m->rowCount(), before + 1);
        const int bikou = page->Grid->model()->columnOf(QStringLiteral("Bikou"));
        QVERIFY(!m->match(m->index(0, bikou), Qt::DisplayRole, QStringLiteral("別のプログラム"), 1, Qt::MatchExactly).isEmpty());
    }

    // A missing list stops at its own message after the lists before it were read; the page stays.
    void missingNameList_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<int>("loadedBefore");
        QTest::newRow("LoanList.ini") << "LoanList.ini" << 3;
        QTest::newRow("EleMoneyList.ini") << "EleMoneyList.ini" << 0;
        QTest::newRow("OmiseList.ini") << "OmiseList.ini" << 4;
    }
    void missingNameList()
    {
        QFETCH(QString, missing);
        QFETCH(int, loadedBefore);
        QStringList present = NameLists::fileNames();
        present.removeAll(missing);
        makeProgramFolder(present);
        startProgram();
        form->BtnNenkanShuukei->click();
        rec.clear();
        const int restarts = form->restartCount();
        form->BtnSettei->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].kind, QStringLiteral("plain"));
        QCOMPARE(rec.shown[0].text, missing + QStringLiteral("ファイルが見あたりません。"));
        QCOMPARE(shownTopPage(), QStringLiteral("年間集計表"));
        NameLists lists = form->nameLists();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(lists.list(i)->isEmpty(), i >= loadedBefore);
        QCOMPARE(form->restartCount(), restarts);
    }

    void nameListsLoadedOnOpeningSettings()
    {
        startProgram();
        int seen = 0;
        form->addHook(MobuHook::NameListsLoaded, [&] { ++seen; });
        form->BtnSettei->click();
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(seen, 1);
        QCOMPARE(form->nameLists().eleMoney, (QStringList{"Suica", "PASMO"}));
        QCOMPARE(form->nameLists().bank, (QStringList{"みずほ銀行", "ゆうちょ銀行"}));
        QCOMPARE(form->nameLists().omise, (QStringList{"スーパー", "コンビニ"}));
        // Read again each time the page is opened.
        writeFile(programDir->filePath(QStringLiteral("LoanList.ini")), "自動車ローン\n\n住宅ローン\n");
        form->BtnSettei->click();
        QCOMPARE(form->nameLists().loan, QStringList{"自動車ローン"});
    }

    // A copy of a name list in the user's configuration folder is read instead of the shipped file,
    // also where the shipped one is missing; the shipped list is read again once the copy is gone.
    void userCopyOfNameList()
    {
        const QString user = ProgramFiles::userFolder();
        QVERIFY(user.startsWith(configHome->path())); // never the tester's own folder
        QStringList shipped = NameLists::fileNames();
        shipped.removeAll(QStringLiteral("OmiseList.ini"));
        makeProgramFolder(shipped);
        QVERIFY(QDir().mkpath(user));
        const QString ownBanks = QDir(user).filePath(QStringLiteral("BankList.ini"));
        writeFile(ownBanks, "三井住友銀行\n");
        writeFile(QDir(user).filePath(QStringLiteral("OmiseList.ini")), "八百屋\n");
        startProgram();
        form->BtnSettei->click();
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(form->nameLists().bank, QStringList{"三井住友銀行"});
        QCOMPARE(form->nameLists().omise, QStringList{"八百屋"});
        QCOMPARE(form->nameLists().eleMoney, (QStringList{"Suica", "PASMO"}));
        QVERIFY(QFile::remove(ownBanks));
        form->BtnSettei->click();
        QCOMPARE(form->nameLists().bank, (QStringList{"みずほ銀行", "ゆうちょ銀行"}));
    }

    // The shipped files lie beside the program in a build tree, in <prefix>/share/mobuly once installed.
    void shippedFolder()
    {
        QTemporaryDir tree;
        const QString bin = tree.filePath(QStringLiteral("usr/bin"));
        QVERIFY(QDir().mkpath(bin));
        QCOMPARE(ProgramFiles::shippedFolder(bin), bin);
        QVERIFY(QDir().mkpath(tree.filePath(QStringLiteral("usr/share/mobuly"))));
        QCOMPARE(ProgramFiles::shippedFolder(bin), tree.filePath(QStringLiteral("usr/share/mobuly")));
    }

    void nameListFormat_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("trimmed, CRLF") << QByteArray("  Suica \r\nPASMO\r\n") << QStringList{"Suica", "PASMO"};
        QTest::newRow("stops at the first empty line") << QByteArray("Suica\n\nPASMO\n") << QStringList{"Suica"};
        QTest::newRow("blank line counts as empty") << QByteArray("Suica\n   \nPASMO") << QStringList{"Suica"};
        QTest::newRow("no final line break") << QByteArray("Suica\nnanaco") << QStringList{"Suica", "nanaco"};
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF楽天Edy\n") << QStringList{"楽天Edy"};
        // "みずほ銀行" written by a Windows editor.
        QTest::newRow("Shift_JIS") << QByteArray("\x82\xdd\x82\xb8\x82\xd9\x8b\xe2\x8d\x73\r\n") << QStringList{"みずほ銀行"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void nameListFormat()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QCOMPARE(NameLists::parse(bytes), names);
    }

    // A refused post stops every switch; the row stays in edit with the engine's message.
    void refusedPostStopsTheSwitch()
    {
        startProgram();
        form->BtnYosan->click();
        Cursor *c = mobu->TableShokiSettei;
        c->append(); // a settings row without its required closing month
        c->setInt(QStringLiteral("Shouhizeiritu"), 8);
        form->BtnNenkanShuukei->click();
        QCOMPARE(shownTopPage(), QStringLiteral("予算表"));
        QVERIFY(form->BtnYosan->isChecked());
        QCOMPARE(c->state(), Cursor::State::Insert);
        QCOMPARE(rec.texts(QStringLiteral("error")).size(), 1);
        QVERIFY(rec.texts(QStringLiteral("error"))[0].contains(QStringLiteral("Simegetu")));
        form->BtnSettei->click();
        QCOMPARE(shownTopPage(), QStringLiteral("予算表"));
        c->cancel();
        form->BtnNenkanShuukei->click();
        QCOMPARE(shownTopPage(), QStringLiteral("年間集計表"));
    }

    // Settings tabs: pending edits are posted, then the tab left and the tab entered run their steps.
    void settingsTabChange()
    {
        startProgram();
        QStringList steps;
        form->onLeft(MobuPage::SetteiKouzaList, [&] { steps << QStringLiteral("left kouza"); });
        form->onShown(MobuPage::SetteiBackup, [&] {
            steps << QStringLiteral("backup, posted: %1").arg(mobu->TableNendoList->isEditing() ? "no" : "yes");
        });
        form->BtnSettei->click();
        QVERIFY(steps.isEmpty());
        mobu->TableNendoList->first();
        mobu->TableNendoList->setDate(QStringLiteral("NendoKaisibi"), QDate(2026, 1, 2));
        form->PageControlSettei->setCurrentIndex(5);
        QCOMPARE(steps, (QStringList{"left kouza", "backup, posted: yes"}));
        const QueryResult r = mobu->DatabaseMobu.select(QStringLiteral("SELECT NendoKaisibi FROM NendoList"));
        QCOMPARE(r.toDate(0, QStringLiteral("NendoKaisibi")), QDate(2026, 1, 2));
    }

    // MobuDataSetClose and MobuDataSetOpen around a password change or backup.
    void closeAndOpenAllDataSets()
    {
        startProgram();
        form->MobuDataSetClose();
        QVERIFY(!mobu->TableDataGenkin->isOpen());
        QVERIFY(!mobu->TableNyuuryokuDataBank->isOpen());
        QVERIFY(!shuukei->TableNenkanShuukei->isOpen());
        form->MobuDataSetOpen();
        QVERIFY(mobu->TableDataGenkin->isOpen());
        QVERIFY(mobu->TableKouzaList->isOpen());
        QVERIFY(shuukei->TableNenkanShuukei->isOpen());
        QVERIFY(shuukei->TableYosanJissekiTaihi->isOpen());
        // Bank counter-entries are written through this cursor: it must not stay closed.
        QVERIFY(mobu->TableNyuuryokuDataBank->isOpen());
        QVERIFY(rec.shown.isEmpty());
    }

    // Controls of the settings tabs that the main window's own rules act on.
    void settingsTabRules()
    {
        startProgram();
        form->ensurePage(MobuPage::Settei); // the widgets below stand in for those of the settings pages
        auto *shoki = new QWidget;
        auto *lay = new QVBoxLayout(shoki);
        auto *spin = new QSpinBox(shoki);
        auto *label = new QLabel(shoki);
        auto *del = new QPushButton(QStringLiteral("削除(&D)"), shoki);
        auto *curLabel = new QLabel(QStringLiteral("現在のパスワード："), shoki);
        auto *cur = new QLineEdit(shoki);
        for (QWidget *w : std::initializer_list<QWidget *>{spin, label, del, curLabel, cur})
            lay->addWidget(w);
        form->setPage(MobuPage::SetteiShokiSettei, shoki);
        auto *src = new QLineEdit;
        form->setPage(MobuPage::SetteiBackup, src);
        auto *zandaka = new QWidget;
        auto *check = new QCheckBox(QStringLiteral("年度："), zandaka);
        auto *years = new QComboBox(zandaka);
        check->setChecked(true);
        years->addItems({QStringLiteral("2026"), QStringLiteral("2027")});
        years->setCurrentIndex(-1);
        form->setPage(MobuPage::SetteiZandakaList, zandaka);
        MobuControls &c = form->controls();
        c.SpinEditSimegetu = spin;
        c.LabelPasswordOnOffInfo = label;
        c.BtnPasswordDelete = del;
        c.LabelCurrentPassword = curLabel;
        c.EditCurrentPassword = cur;
        c.BrowseEditSourceDir = src;
        c.CheckBoxZandakaNendo = check;
        c.ComboZandakaNendo = years;

        QCoreApplication::processEvents(); // pages added to a shown window appear through the event loop
        form->BtnSettei->click();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        int spinFocused = 0;
        FocusSpy spy(spin, &spinFocused);
        form->PageControlSettei->setCurrentIndex(4);
        QCOMPARE(label->text(), QStringLiteral("現在、パスワードは設定されていません。"));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(!del->isEnabled() && !curLabel->isEnabled() && !cur->isEnabled());
        QCOMPARE(spinFocused, 1); // (the tab's own steps may move the focus on afterwards)

        form->PageControlSettei->setCurrentIndex(5);
        QCOMPARE(src->text(), QDir::toNativeSeparators(folder->path()));

        mobu->DatabaseMobu.encryptTable(QStringLiteral("NyuuryokuData"), QStringLiteral("abcd1234"));
        form->PageControlSettei->setCurrentIndex(4);
        QCOMPARE(label->text(), QStringLiteral("現在、パスワードが設定されています。"));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QVERIFY(del->isEnabled() && curLabel->isEnabled() && cur->isEnabled());
        // A click on the page itself sets the text again (text only).
        label->setText(QString());
        QTest::mouseClick(form->host(MobuPage::SetteiShokiSettei), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(label->text(), QStringLiteral("現在、パスワードが設定されています。"));

        form->PageControlSettei->setCurrentIndex(2);
        QCOMPARE(years->currentIndex(), 0);
        years->setCurrentIndex(1);
        form->PageControlSettei->setCurrentIndex(3);
        form->PageControlSettei->setCurrentIndex(2);
        QCOMPARE(years->currentIndex(), 1); // a chosen year stays
        QVERIFY(rec.shown.isEmpty());
    }

    // The password group is disabled by the pages that leave the start behind, and only by them, whether
    // the settings pages were made before (made first) or only when the settings page is entered later.
    void passwordGroupDisabled_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("disables");
        QTest::addColumn<bool>("madeFirst");
        const std::pair<const char *, bool> buttons[] = {
            {"支払い予定表", true}, {"年間集計表", true}, {"予算表", true}, {"入力シート", false}, {"設定", false},
            {"現金・電子ﾏﾈｰ", false}, {"銀行口座", true}, {"クレジット", true}, {"ローン等", true}, {"給与・収入・税金等", true}};
        for (bool madeFirst : {true, false})
            for (const auto &[button, disables] : buttons)
                QTest::addRow("%s%s", button, madeFirst ? " (made first)" : "") << QString::fromUtf8(button) << disables << madeFirst;
    }
    void passwordGroupDisabled()
    {
        QFETCH(QString, button);
        QFETCH(bool, disables);
        QFETCH(bool, madeFirst);
        startProgram();
        if (madeFirst)
            form->ensurePage(MobuPage::Settei);
        QToolButton *sub[] = {form->ButtonGenkin, form->ButtonBank, form->ButtonCredit, form->ButtonLoan, form->ButtonZeiHoken};
        QToolButton *b = topButton(button);
        for (QToolButton *s : sub)
            if (s->text() == button)
                b = s;
        b->click();
        form->ensurePage(MobuPage::Settei);
        auto *group = form->findChild<QWidget *>(QStringLiteral("GroupBoxPassword"));
        auto *memo = form->findChild<QWidget *>(QStringLiteral("MemoPWDText"));
        QVERIFY(group && memo);
        QCOMPARE(group->isEnabled(), !disables);
        QCOMPARE(memo->isHidden(), !disables);
    }

    // "祝日も休日として扱う": off on a new folder, ticked with the space key, kept with the folder over a
    // restart, and in force for the withdrawal dates while it is on.
    void holidaySettingKeptWithTheFolder()
    {
        startProgram();
        form->BtnSettei->click();
        form->PageControlSettei->setCurrentIndex(4);
        auto *box = form->findChild<QCheckBox *>(QStringLiteral("CheckBoxShukujitu"));
        QVERIFY(box && box->isVisible());
        QVERIFY(!box->isChecked());
        QVERIFY(!holidaysAreDaysOff());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(box->isChecked());
        QVERIFY(holidaysAreDaysOff());
        QCOMPARE(LoanKyuujituTaiou(QStringLiteral("５日"), QStringLiteral("次営業日"), QDate(2025, 5, 1)), QDate(2025, 5, 7));

        form.reset();
        zei.reset();
        shuukei.reset();
        mobu.reset();
        setHolidaysAreDaysOff(false);
        startProgram();
        QVERIFY(holidaysAreDaysOff()); // at the start, before the settings page is made
        box = form->page(MobuPage::SetteiShokiSettei)->findChild<QCheckBox *>(QStringLiteral("CheckBoxShukujitu"));
        QVERIFY(box && box->isChecked());
        box->click();
        QVERIFY(!holidaysAreDaysOff());
        QVERIFY(rec.shown.isEmpty());
    }

    void helpTopics_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("topic");
        QTest::addColumn<QString>("title");
        QTest::newRow("help picture") << 0 << 1 << QStringLiteral("モブリーの使い方");
        QTest::newRow("入力の仕方") << 1 << 330 << QStringLiteral("入力の仕方");
        QTest::newRow("一覧表の便利機能") << 2 << 337 << QStringLiteral("一覧表の便利機能");
    }
    void helpTopics()
    {
        QFETCH(int, button);
        QFETCH(int, topic);
        QFETCH(QString, title);
        // The help pages shipped next to the program (copied there by the build).
        programDir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(programDir->filePath(QStringLiteral("help"))));
        const QString shipped = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
        for (const QString &f : QDir(shipped).entryList(QDir::Files))
            QVERIFY(QFile::copy(QDir(shipped).filePath(f), QDir(programDir->filePath(QStringLiteral("help"))).filePath(f)));
        startProgram();
        QToolButton *buttons[] = {form->BtnHelp, form->BtnInputHowTo, form->BtnListFeatures};
        buttons[button]->click();
        QVERIFY(rec.shown.isEmpty());
        QVERIFY(form->helpViewer() && form->helpViewer()->isVisible());
        QCOMPARE(form->helpViewer()->topic(), topic);
        QCOMPARE(form->helpViewer()->browser()->documentTitle(), title);
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
