// SPDX-License-Identifier: GPL-3.0-or-later
// The password group and the backup tab as a user drives them through the main window: keys typed
// into the password edits, setting, changing and removing the password, the prompt at the next
// start, the group disabled after other pages, and backups copied, refused and cancelled.
// With MOBULY_SCREENSHOTS=<folder> it also saves pictures of the group and the backup tab.
#include "GuiKeys.h"
#include "MainWindowFixture.h"
#include "app/FormMobuly.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "summary/DtmShuukei.h"
#include "tax/DtmZeiHoken.h"
#include "tools/BackupCopy.h"
#include "tools/BackupPage.h"
#include "tools/PasswordGroupWidget.h"
#include "tools/PasswordRules.h"
#include "widgets/Dialogs.h"
#include <QCryptographicHash>
#include <QDir>
#include <QProgressDialog>
#include <QToolButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using GuiKeys::key;
using GuiKeys::typeText;

// Drives the password group and the backup tab through a real main window, then compares the
// widgets, the recorded dialogs and the state of the table files. init() makes a fresh data
// folder; startProgram() then builds the window, except in startPrompt(), which starts the data
// module by itself. The dialogs a test meets are answered and kept by rec, sorted by kind. Since
// rec keeps everything until it is cleared, a test clears it just before the action whose texts it
// compares as a whole.
class TstPasswordBackupGui : public QObject, protected MainWindowFixture {
    Q_OBJECT

    TPasswordGroupWidget *group()
    {
        // The settings pages are made when first needed.
        return form->page(MobuPage::SetteiShokiSettei)->findChild<TPasswordGroupWidget *>(QStringLiteral("PasswordGroup"));
    }
    TBackupPage *backup() { return form->page<TBackupPage>(MobuPage::SetteiBackup); }
    // The tests below use index 4 for the tab with the password group and 5 for the backup tab.
    // Events are processed at the end so that the tab is laid out before keys or clicks are sent
    // to it.
    void showSetteiTab(int index)
    {
        form->BtnSetteiClick();
        form->PageControlSettei->setCurrentIndex(index);
        QCoreApplication::processEvents();
    }
    // Moving the focus makes the edit left behind run its own check, which lengthAndEquality()
    // relies on. The text is added to what the edit already holds, so callers clear it first where
    // that matters.
    void typeInto(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        QCoreApplication::processEvents();
        typeText(text, e);
    }
    void screenshot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("MOBULY_SCREENSHOTS");
        if (!dir.isEmpty())
            w->grab().save(QDir(dir).filePath(name));
    }
    // Names are sorted so that equal folders give equal hashes, and each name goes in before its
    // contents, so that a table stored under another name shows too.
    QByteArray tableFilesHash()
    {
        QCryptographicHash h(QCryptographicHash::Sha256);
        const QDir d(folder->path());
        for (const QString &f : d.entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name)) {
            QFile file(d.filePath(f));
            file.open(QIODevice::ReadOnly);
            h.addData(f.toUtf8());
            h.addData(file.readAll());
        }
        return h.result();
    }
    int encryptedCount()
    {
        int n = 0;
        for (const QString &t : PasswordRules::tables())
            n += mobu->DatabaseMobu.isEncrypted(t) ? 1 : 0;
        return n;
    }

private slots:
    void init() { setUpFolder(); }
    void cleanup() { tearDown(); }

    // The full-width letter matters because QChar::isLetter() accepts it as well: a filter built
    // on that test instead of on plain ASCII would pass the other symbols and fail here.
    void keyFilter_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("minus") << QStringLiteral("-");
        QTest::newRow("full-width letter") << QStringLiteral("Ａ");
        QTest::newRow("kana") << QStringLiteral("あ");
        QTest::newRow("space") << QStringLiteral(" ");
    }
    void keyFilter()
    {
        QFETCH(QString, key);
        startProgram();
        showSetteiTab(4);
        for (QLineEdit *e : {group()->EditPassword1, group()->EditPassword2}) {
            // Cleared for each edit, so that the single warning expected below comes from this
            // edit and not from the one before.
            rec.clear();
            // With "-" the keys are a, b, -, 9: the third is dropped with one warning, and the 9
            // still arrives, so typing goes on after the warning.
            typeInto(e, QStringLiteral("ab") + key + QStringLiteral("9"));
            QCOMPARE(e->text(), QStringLiteral("ab9"));
            QCOMPARE(rec.texts(QStringLiteral("warning")), QStringList{PasswordTexts::OnlyAlphaNum});
            // Qualified because QFETCH has declared a local variable named key, which hides the
            // function. Backspace has to pass the filter without counting as a refused character.
            GuiKeys::key(Qt::Key_Backspace);
            QCOMPARE(e->text(), QStringLiteral("ab"));
            QCOMPARE(e->echoMode(), QLineEdit::Password);
        }
        group()->EditPassword1->clear();
        // Seventeen characters are typed and the last two, 6 and 7, are dropped.
        typeInto(group()->EditPassword1, QStringLiteral("abcdefghij1234567"));
        QCOMPARE(group()->EditPassword1->text(), QStringLiteral("abcdefghij12345")); // at most 15
    }

    void lengthAndEquality()
    {
        startProgram();
        showSetteiTab(4);
        TPasswordGroupWidget *g = group();
        typeInto(g->EditPassword1, QStringLiteral("abc"));
        typeInto(g->EditPassword2, QStringLiteral("abc")); // leaving the first one checks it
        QCOMPARE(rec.texts(QStringLiteral("plain")), QStringList{PasswordTexts::TooShort});
        QVERIFY(!g->BtnPasswordAdd->isEnabled());
        // Tab leaves the second edit, whose three characters bring a second message. The two texts
        // are equal here, so the button stays disabled for their length alone.
        key(Qt::Key_Tab);
        QCOMPARE(rec.texts(QStringLiteral("plain")).size(), 2);
        QVERIFY(!g->BtnPasswordAdd->isEnabled());
        g->EditPassword1->clear();
        g->EditPassword2->clear();
        typeInto(g->EditPassword1, QStringLiteral("abcd"));
        // Both texts are now long enough and differ only in the last character, so equality alone
        // decides.
        typeInto(g->EditPassword2, QStringLiteral("abce"));
        QVERIFY(!g->BtnPasswordAdd->isEnabled());
        // Turns abce into abcd while the focus stays in the second edit: the button must follow
        // each change of the text and not wait until the edit is left.
        key(Qt::Key_Backspace);
        typeText(QStringLiteral("d"));
        QVERIFY(g->BtnPasswordAdd->isEnabled());
    }

    // One walk through off, on, changed, removed and started again. Each stage needs the state
    // left by the one before, so the order of the blocks can't be changed.
    void setChangeAndRemove()
    {
        startProgram();
        showSetteiTab(4);
        TPasswordGroupWidget *g = group();
        QCOMPARE(g->LabelPasswordOnOffInfo->text(), PasswordTexts::StateOff);
        QVERIFY(!g->BtnPasswordDelete->isEnabled() && !g->EditCurrentPassword->isEnabled());
        screenshot(form->host(MobuPage::SetteiShokiSettei), QStringLiteral("settei-password-off.png"));

        typeInto(g->EditPassword1, QStringLiteral("Abcd1234"));
        typeInto(g->EditPassword2, QStringLiteral("Abcd1234"));
        rec.clear();
        QTest::mouseClick(g->BtnPasswordAdd, Qt::LeftButton);
        // The order counts: first the question, which rec accepts unless a refusal is queued in
        // confirmAnswers, then the result.
        QCOMPARE(rec.texts(), (QStringList{PasswordTexts::AskSet, PasswordTexts::Set}));
        QCOMPARE(encryptedCount(), int(Tables::moneyTables().size()));
        QCOMPARE(g->LabelPasswordOnOffInfo->text(), PasswordTexts::StateOn);
        QCOMPARE(g->LabelPasswordOnOffInfo->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QVERIFY(g->EditPassword1->text().isEmpty() && g->EditPassword2->text().isEmpty());
        QVERIFY(!g->BtnPasswordAdd->isEnabled());
        QVERIFY(g->BtnPasswordDelete->isEnabled() && g->EditCurrentPassword->isEnabled());
        QVERIFY(mobu->TableDataGenkin->isOpen() && mobu->TableKouzaList->isOpen()); // reopened
        screenshot(form->host(MobuPage::SetteiShokiSettei), QStringLiteral("settei-password-on.png"));

        // Changed without the old password; the label stays blue.
        typeInto(g->EditPassword1, QStringLiteral("Efgh5678"));
        typeInto(g->EditPassword2, QStringLiteral("Efgh5678"));
        QTest::mouseClick(g->BtnPasswordAdd, Qt::LeftButton);
        QCOMPARE(g->LabelPasswordOnOffInfo->text(), PasswordTexts::StateOn);
        // The label reads the same before and after a change, so the new password is tried on a
        // table instead.
        QVERIFY(mobu->DatabaseMobu.opensWith(QStringLiteral("ZandakaList"), QStringLiteral("Efgh5678")));

        // Removing asks for the current one.
        rec.clear();
        // This is the password from before the change. Its refusal shows that the change replaced
        // it rather than adding a second valid one.
        typeInto(g->EditCurrentPassword, QStringLiteral("Abcd1234"));
        QTest::mouseClick(g->BtnPasswordDelete, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{PasswordTexts::EnterCurrent});
        // The focus must be back in the edit, because the next typeText() names no widget and
        // types wherever the focus is.
        QCOMPARE(QApplication::focusWidget(), g->EditCurrentPassword);
        QCOMPARE(encryptedCount(), int(Tables::moneyTables().size()));
        g->EditCurrentPassword->clear();
        typeText(QStringLiteral("Efgh5678"));
        rec.clear();
        QTest::mouseClick(g->BtnPasswordDelete, Qt::LeftButton);
        QCOMPARE(rec.texts(), (QStringList{PasswordTexts::AskDelete, PasswordTexts::Deleted}));
        QCOMPARE(encryptedCount(), 0);
        QCOMPARE(g->LabelPasswordOnOffInfo->text(), PasswordTexts::StateOff);
        QVERIFY(!g->BtnPasswordDelete->isEnabled() && g->EditCurrentPassword->text().isEmpty());

        // The next start opens the nine tables without asking.
        form.reset();
        // Taken down from the window to mobu, which holds the open database, so that the second
        // start finds the table files released.
        zei.reset();
        shuukei.reset();
        mobu.reset();
        startProgram();
        // rec was last cleared before the removal, so an empty list means that the new start asked
        // for nothing.
        QCOMPARE(rec.texts(QStringLiteral("password")), QStringList());
        for (const QString &t : PasswordRules::tables())
            mobu->DatabaseMobu.checkTable(t);
    }

    // A start on an encrypted book asks once; a cancelled prompt stops the start and writes nothing.
    void startPrompt()
    {
        {
            // The book is encrypted directly, without a window. The block ends the database before
            // the files are hashed, so the hash is taken from files at rest.
            Database db;
            db.registerTables(Tables::all());
            db.open(folder->path());
            PasswordRules::change(db, QStringLiteral("Kagi2026"));
        }
        const QByteArray before = tableFilesHash();
        {
            // The wrong password makes the program ask again for the same table, and the empty
            // answer then cancels. That gives two prompts, both naming NyuuryokuData.
            rec.passwordAnswers = {QString("wrong1"), std::nullopt};
            TDtmMobu dm(Dialogs::instance());
            QCOMPARE(dm.start({QStringLiteral("Mobuly"), folder->path()}), TDtmMobu::StartResult::Terminate);
            QCOMPARE(rec.texts(QStringLiteral("password")), (QStringList{"NyuuryokuData", "NyuuryokuData"}));
            QVERIFY(rec.has(QStringLiteral("warning"), QStringLiteral("データベースへ接続できないため、\r\n起動を中止します。")));
        }
        QCOMPARE(tableFilesHash(), before);
        rec.clear();
        rec.passwordAnswers = {QString("Kagi2026")};
        mobu = std::make_unique<TDtmMobu>(Dialogs::instance());
        QCOMPARE(mobu->start({QStringLiteral("Mobuly"), folder->path()}), TDtmMobu::StartResult::Ok);
        // One prompt is enough for all the encrypted tables: the answer given for the first one is
        // used for the rest.
        QCOMPARE(rec.texts(QStringLiteral("password")), QStringList{"NyuuryokuData"});
        mobu.reset();
    }

    void groupDisabledAfterOtherPages()
    {
        startProgram();
        // Fetched before any other page is opened, so that the group already exists when the
        // visits that disable it take place.
        TPasswordGroupWidget *g = group();
        form->ButtonGenkinClick(); // the cash page does not count
        QVERIFY(g->GroupBoxPassword->isEnabled());
        // isVisibleTo() asks about the memo's own state. isVisible() would be false while the
        // settings page is not the one shown, whatever that state is.
        QVERIFY(!g->MemoPWDText->isVisibleTo(g));
        form->BtnYosanClick();
        QVERIFY(!g->GroupBoxPassword->isEnabled());
        QVERIFY(g->MemoPWDText->isVisibleTo(g));
        QCOMPARE(g->MemoPWDText->toPlainText(),
                 QStringLiteral("　パスワードの設定、変更、解除を行なうには、\n　モブリーの起動直後に行なってください。"));
        // Coming back to the settings must not enable the group again.
        showSetteiTab(4);
        QVERIFY(!g->GroupBoxPassword->isEnabled());
        screenshot(form->host(MobuPage::SetteiShokiSettei), QStringLiteral("settei-password-disabled.png"));
    }

    void backupCopiesRefusesAndCancels()
    {
        startProgram();
        showSetteiTab(5);
        TBackupPage *b = backup();
        QCOMPARE(b->BrowseEditSourceDir->text(), QDir::toNativeSeparators(mobu->DatabaseMobu.folder()));
        QVERIFY(b->BrowseEditDestDir->text().isEmpty());
        QTest::mouseClick(b->ButtonExecBackup, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{BackupTexts::NoFolder});

        // Inside the data folder: refused before anything is closed.
        QDir(folder->path()).mkdir(QStringLiteral("inner"));
        b->BrowseEditDestDir->setText(folder->file(QStringLiteral("inner")));
        rec.clear();
        QTest::mouseClick(b->ButtonExecBackup, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{BackupTexts::DestInsideSource});
        QVERIFY(mobu->TableDataGenkin->isOpen());

        QTemporaryDir dest;
        // Queues the folder for the next file dialog, so that the browse button gets its answer
        // without waiting for a user.
        Dialogs::answerNextFile(dest.path());
        QTest::mouseClick(b->BrowseDestButton, Qt::LeftButton);
        QCOMPARE(b->BrowseEditDestDir->text(), QDir::toNativeSeparators(dest.path()));
        const QString name = QFileInfo(folder->path()).fileName();
        // The second run finds a folder of the same name in the destination. It must not write
        // into it but make its own, with " - コピー" added.
        for (int run = 0; run < 2; ++run) {
            rec.clear();
            QTest::mouseClick(b->ButtonExecBackup, Qt::LeftButton);
            QCOMPARE(rec.texts(), (QStringList{BackupTexts::Ask, BackupTexts::Done}));
        }
        // Hidden folders are listed too, so a working folder left behind by the copy would fail
        // the comparison.
        QCOMPARE(QDir(dest.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                 (QStringList{name, name + QStringLiteral(" - コピー")}));
        QVERIFY(mobu->TableDataGenkin->isOpen() && mobu->TableKouzaList->isOpen());

        // Cancelled in the progress window: nothing more in the destination, the data sets open again.
        QTimer::singleShot(0, this, [this] {
            auto *p = form->findChild<QProgressDialog *>(QStringLiteral("FileCopyBackupProgress"));
            QVERIFY(p);
            screenshot(p, QStringLiteral("settei-backup-progress.png"));
            p->cancel();
        });
        rec.clear();
        QTest::mouseClick(b->ButtonExecBackup, Qt::LeftButton);
        QCOMPARE(rec.texts(), (QStringList{BackupTexts::Ask, BackupTexts::Cancelled}));
        // Still the two folders of the earlier runs: what the cancelled run had copied is gone.
        QCOMPARE(QDir(dest.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);
        QVERIFY(mobu->TableDataGenkin->isOpen() && mobu->TableKouzaList->isOpen());
        screenshot(form->host(MobuPage::SetteiBackup), QStringLiteral("settei-backup.png"));

        // Declined: nothing happens.
        rec.clear();
        // Only this one question is refused. No result text may follow it, as the list below
        // shows.
        rec.confirmAnswers << false;
        QTest::mouseClick(b->ButtonExecBackup, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{BackupTexts::Ask});
    }
};

// Makes a QApplication, which widgets need. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TstPasswordBackupGui)
#include "tst_passwordbackup_gui.moc"
