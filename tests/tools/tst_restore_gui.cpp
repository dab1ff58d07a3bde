// SPDX-License-Identifier: GPL-3.0-or-later
// Restore and the automatic backup as a user drives them through the main window: entries typed,
// backed up, more typed, the backup restored and the first state seen again; the automatic backup
// set on the backup tab, kept over restarts, made on exits after changes and pruned.
// With MOBULY_SCREENSHOTS=<folder> it also saves pictures of the restore question and the tab.
#include "GuiKeys.h"
#include "MainWindowFixture.h"
#include "app/FormMobuly.h"
#include "data/DtmMobu.h"
#include "ledger/LedgerPage.h"
#include "summary/DtmShuukei.h"
#include "tax/DtmZeiHoken.h"
#include "tools/AutoBackup.h"
#include "tools/BackupCopy.h"
#include "tools/BackupPage.h"
#include "tools/BackupRestore.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using GuiKeys::key;
using GuiKeys::typeText;

namespace {
// Answers as the recorder does, but shows the program's real question box and answers it by
// clicking "いいえ", as a user would.
class RealQuestion : public UserMessages {
public:
    RealQuestion(RecordingMessages &rec, QString shot) : m_rec(rec), m_shot(std::move(shot)) {}
    void plain(const QString &t) override { m_rec.plain(t); }
    void information(const QString &t) override { m_rec.information(t); }
    void warning(const QString &t) override { m_rec.warning(t); }
    void error(const QString &t) override { m_rec.error(t); }
    std::optional<QString> password(const QString &t) override { return m_rec.password(t); }
    bool confirm(const QString &t) override
    {
        m_rec.shown.append({QStringLiteral("confirm"), t});
        QTimer::singleShot(100, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            boxText = box->text();
            if (!m_shot.isEmpty())
                box->grab().save(m_shot);
            box->button(QMessageBox::No)->click();
        });
        Dialogs::setResponder(nullptr);
        const bool yes = Dialogs::instance().confirm(t);
        Dialogs::setResponder(this);
        return yes;
    }
    QString boxText;

private:
    RecordingMessages &m_rec;
    QString m_shot;
};
} // namespace

class TstRestoreGui : public QObject, protected MainWindowFixture {
    Q_OBJECT

    TBackupPage *page() { return form->page<TBackupPage>(MobuPage::SetteiBackup); }
    QString shotPath(const QString &name)
    {
        const QString dir = qEnvironmentVariable("MOBULY_SCREENSHOTS");
        return dir.isEmpty() ? QString() : QDir(dir).filePath(name);
    }
    void showBackupTab()
    {
        form->BtnSetteiClick();
        form->PageControlSettei->setCurrentIndex(5);
        QCoreApplication::processEvents();
    }
    int entries()
    {
        return int(mobu->DatabaseMobu.select(QStringLiteral("SELECT COUNT(*) AS n FROM NyuuryokuData")).toInt(0, QStringLiteral("n")));
    }
    GenkinPage *cashPage()
    {
        form->BtnInputSheetClick();
        form->ButtonGenkinClick();
        return form->page<GenkinPage>(MobuPage::Genkin);
    }
    // One expenditure row typed into the cash grid, dated today.
    void typeCashRow(const QString &amount)
    {
        CursorGridView *view = cashPage()->Grid->view();
        form->activateWindow();
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        GuiKeys::typeEntryRow(view, QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")), amount);
    }
    void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // The program ended and started again on the same folder.
    void restart(bool closeWindow = true)
    {
        if (closeWindow)
            QVERIFY(form->close());
        form.reset();
        zei.reset();
        shuukei.reset();
        mobu.reset();
        startProgram();
    }

private slots:
    void init() { setUpFolder(); }
    void cleanup() { tearDown(); }

    void entriesBackedUpAndRestored()
    {
        startProgram();
        typeCashRow(QStringLiteral("1200"));
        typeCashRow(QStringLiteral("300"));
        QCOMPARE(entries(), 2);
        QCOMPARE(rec.texts(), QStringList());

        QTemporaryDir dest;
        showBackupTab();
        Dialogs::answerNextFile(dest.path());
        click(page()->BrowseDestButton);
        click(page()->ButtonExecBackup);
        QCOMPARE(rec.texts(), (QStringList{BackupTexts::Ask, BackupTexts::Done}));
        const QString backup = QDir(dest.path()).filePath(QFileInfo(folder->path()).fileName());

        typeCashRow(QStringLiteral("5000"));
        QCOMPARE(entries(), 3);

        // The destination folder itself holds no book: refused, nothing closed.
        showBackupTab();
        rec.clear();
        Dialogs::answerNextFile(dest.path());
        click(page()->BrowseRestoreButton);
        QCOMPARE(page()->BrowseEditRestoreDir->text(), QDir::toNativeSeparators(dest.path()));
        click(page()->ButtonExecRestore);
        QCOMPARE(rec.texts("warning").size(), 1);
        QVERIFY(rec.texts("warning")[0].startsWith(RestoreTexts::Refused + QStringLiteral("\r\n") + RestoreTexts::NotBackup.left(20)));
        QVERIFY(mobu->TableDataGenkin->isOpen());

        // The real question, answered "いいえ": nothing happens.
        page()->BrowseEditRestoreDir->setText(backup);
        rec.clear();
        {
            RealQuestion real(rec, shotPath(QStringLiteral("settei-restore-question.png")));
            Dialogs::setResponder(&real);
            click(page()->ButtonExecRestore);
            Dialogs::setResponder(&rec);
            QVERIFY(real.boxText.startsWith(QStringLiteral("次のバックアップからデータを復元します。\nフォルダ：") + QDir::toNativeSeparators(backup)));
        }
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].kind, QStringLiteral("confirm"));
        const QString question = rec.shown[0].text;
        QVERIFY2(question.contains(QStringLiteral("会計年度：%1\r\n入力データ：2件").arg(QDate::currentDate().year())), qPrintable(question));
        QCOMPARE(entries(), 3);
        QCOMPARE(QDir(QFileInfo(folder->path()).absolutePath()).entryList({QStringLiteral("*_復元前_*")}, QDir::Dirs), QStringList());
        QVERIFY(page()->LabelRestoreInfo->text().contains(QStringLiteral("入力データ：2件")));

        // "はい": the first state is back, the book of three entries kept beside it.
        rec.clear();
        click(page()->ButtonExecRestore);
        QCOMPARE(rec.texts().size(), 2);
        QVERIFY(rec.texts()[0].startsWith(question.left(question.indexOf(QStringLiteral("今のデータは")))));
        QVERIFY(rec.texts()[1].startsWith(QStringLiteral("データの復元が完了しました。\r\n元のデータはフォルダ ")));
        const QStringList aside = QDir(QFileInfo(folder->path()).absolutePath()).entryList({QFileInfo(folder->path()).fileName() + QStringLiteral("_復元前_*")}, QDir::Dirs);
        QCOMPARE(aside.size(), 1);
        QVERIFY(rec.texts()[1].contains(aside[0]));
        QCOMPARE(entries(), 2);
        if (const QString shot = shotPath(QStringLiteral("settei-restore-done.png")); !shot.isEmpty())
            form->host(MobuPage::SetteiBackup)->grab().save(shot);
        GenkinPage *genkin = cashPage();
        QCOMPARE(genkin->Grid->model()->rowCount(), 2);
        typeCashRow(QStringLiteral("700")); // the restored book takes entries
        QCOMPARE(entries(), 3);
        QCOMPARE(rec.texts("error"), QStringList());
        QDir(QDir(QFileInfo(folder->path()).absolutePath()).filePath(aside[0])).removeRecursively();
    }

    void automaticBackupOnExit()
    {
        startProgram();
        showBackupTab();
        TBackupPage *p = page();
        QVERIFY(!p->CheckBoxAutoBackup->isChecked());
        QCOMPARE(p->SpinEditAutoBackupKeep->value(), 5);
        // Ticked without a folder the folder is asked for; the chooser cancelled, left unticked with
        // nothing said. Then a folder inside the data folder: refused, left unticked.
        p->CheckBoxAutoBackup->setFocus();
        QTest::keyClick(p->CheckBoxAutoBackup, Qt::Key_Space);
        QCOMPARE(rec.texts(), QStringList());
        QVERIFY(!p->CheckBoxAutoBackup->isChecked());
        QDir(folder->path()).mkdir(QStringLiteral("auto"));
        p->BrowseEditAutoBackupDir->setFocus();
        typeText(folder->file(QStringLiteral("auto")));
        key(Qt::Key_Return);
        rec.clear();
        QTest::keyClick(p->CheckBoxAutoBackup, Qt::Key_Space);
        QCOMPARE(rec.texts(), QStringList{BackupTexts::DestInsideSource});
        QVERIFY(!p->CheckBoxAutoBackup->isChecked());

        QTemporaryDir dest;
        QDir(dest.path()).mkdir(QStringLiteral("写真"));
        Dialogs::answerNextFile(dest.path());
        click(p->BrowseAutoBackupButton);
        rec.clear();
        QTest::keyClick(p->CheckBoxAutoBackup, Qt::Key_Space);
        QVERIFY(p->CheckBoxAutoBackup->isChecked());
        p->SpinEditAutoBackupKeep->setFocus();
        p->SpinEditAutoBackupKeep->selectAll();
        typeText(QStringLiteral("2"));
        key(Qt::Key_Tab);
        QCOMPARE(rec.texts(), QStringList());
        QGuiApplication::processEvents();
        if (const QString shot = shotPath(QStringLiteral("settei-backup-auto.png")); !shot.isEmpty())
            form->host(MobuPage::SetteiBackup)->grab().save(shot);
        auto copies = [&] { return AutoBackup::copies(folder->path(), dest.path()); };

        // The setting is read back after a restart; an exit without changes makes no copy.
        restart(false);
        showBackupTab();
        QVERIFY(page()->CheckBoxAutoBackup->isChecked());
        QCOMPARE(page()->BrowseEditAutoBackupDir->text(), QDir::toNativeSeparators(dest.path()));
        QCOMPARE(page()->SpinEditAutoBackupKeep->value(), 2);
        restart();
        QCOMPARE(copies(), QStringList());

        // Three exits after entries, two copies kept; the progress window shows while each runs.
        for (int run = 0; run < 3; ++run) {
            typeCashRow(QString::number(100 + run));
            QTest::qWait(1100); // copies are named to the second
            bool progressShown = false;
            QTimer::singleShot(0, this, [&] { progressShown = form->findChild<QProgressDialog *>(QStringLiteral("AutoBackupProgress")); });
            restart();
            QVERIFY(progressShown);
            QCOMPARE(copies().size(), qMin(run + 1, 2));
        }
        QCOMPARE(QDir(dest.path()).entryList({QStringLiteral("写真")}, QDir::Dirs).size(), 1);
        QCOMPARE(rec.texts(), QStringList());
        // A session without changes that never opened the settings page makes no copy either.
        const QStringList kept = copies();
        QTest::qWait(1100);
        restart();
        QCOMPARE(copies(), kept);

        // The destination gone: the failure is told and the program still ends.
        typeCashRow(QStringLiteral("900"));
        QVERIFY(QDir(dest.path()).removeRecursively());
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());
        QCOMPARE(rec.texts(), (QStringList{BackupTexts::DestMissing, AutoBackupTexts::Failed}));
    }
};

QTEST_MAIN(TstRestoreGui)
#include "tst_restore_gui.moc"
