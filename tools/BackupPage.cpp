// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackupPage.h"
#include "AutoBackup.h"
#include "BackupCopy.h"
#include "BackupRestore.h"
#include "data/DtmMobu.h"
#include "engine/ErrorText.h"
#include "widgets/Dialogs.h"
#include "widgets/Progress.h"
#include "widgets/ReturnEdit.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The copy's progress window with its cancel button, shown while a copy runs (the shared one).
std::unique_ptr<Progress> copyProgress(QWidget *parent, const QString &name, const QString &title, const QString &label)
{
    // The caller keeps the returned pointer in an inner block, so the window is gone before data
    // sets are reopened or a result message appears.
    auto p = Dialogs::instance().progress(label, 0, parent);
    p->setObjectName(name);
    p->setTitle(title);
    p->allowCancel();
    return p;
}

// replace() changes a string in place, so it works on a copy of the const text. "a\r\nb" becomes
// "a\nb" for the label; the message boxes are given the text with its "\r\n".
QString lines(const QString &text) { return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
} // namespace

// Builds the three parts of the tab, connects them and then fills in the stored values. The public
// callbacks are still empty here, so the owner sets them afterwards and every handler tests them
// before a call.
TBackupPage::TBackupPage(TDtmMobu &dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TabSBackup"));
    // Makes one folder edit with its "..." button. The edit is the return value and the button
    // comes back through the reference, so one call fills both members.
    auto field = [this](const QString &name, QToolButton *&button) {
        auto *e = new TReturnEdit(this);
        e->setObjectName(name);
        e->setMinimumWidth(420);
        applyImeMode(e, ImeMode::Closed);
        button = new QToolButton(this);
        button->setText(QStringLiteral("..."));
        button->setToolTip(QStringLiteral("参照"));
        // The edit is captured by value because the local pointer ends with this lambda, while the
        // button needs it for as long as the page lives.
        connect(button, &QToolButton::clicked, this, [this, e] { browse(e); });
        return e;
    };
    BrowseEditSourceDir = field(QStringLiteral("BrowseEditSourceDir"), BrowseSourceButton);
    BrowseEditDestDir = field(QStringLiteral("BrowseEditDestDir"), BrowseDestButton);
    ButtonExecBackup = new QPushButton(QStringLiteral("バックアップ実行"), this);
    ButtonExecBackup->setObjectName(QStringLiteral("ButtonExecBackup"));
    ButtonExecBackup->setMinimumHeight(34);

    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(6);
    auto *l1 = new QLabel(QStringLiteral("バックアップしたいデータの入っているフォルダ："), this);
    l1->setBuddy(BrowseEditSourceDir);
    auto *l2 = new QLabel(QStringLiteral("バックアップ先のフォルダ："), this);
    l2->setBuddy(BrowseEditDestDir);
    grid->addWidget(l1, 0, 0, 1, 2);
    grid->addWidget(BrowseEditSourceDir, 1, 0);
    grid->addWidget(BrowseSourceButton, 1, 1);
    grid->addItem(new QSpacerItem(0, 12), 2, 0);
    grid->addWidget(l2, 3, 0, 1, 2);
    grid->addWidget(BrowseEditDestDir, 4, 0);
    grid->addWidget(BrowseDestButton, 4, 1);
    // Column 2 holds nothing of its own and takes the spare width, which keeps the browse buttons
    // right beside their edits.
    grid->setColumnStretch(2, 1);
    // Restore.
    auto *restoreGroup = new QGroupBox(QStringLiteral("バックアップからの復元"), this);
    restoreGroup->setObjectName(QStringLiteral("GroupBoxRestore"));
    // field() gives the edit and button the page as parent; adding them to the group's layout
    // below moves them into the group.
    BrowseEditRestoreDir = field(QStringLiteral("BrowseEditRestoreDir"), BrowseRestoreButton);
    LabelRestoreInfo = new QLabel(restoreGroup);
    LabelRestoreInfo->setObjectName(QStringLiteral("LabelRestoreInfo"));
    LabelRestoreInfo->hide(); // shown once a backup has been checked
    ButtonExecRestore = new QPushButton(QStringLiteral("復元実行"), restoreGroup);
    ButtonExecRestore->setObjectName(QStringLiteral("ButtonExecRestore"));
    ButtonExecRestore->setMinimumHeight(34);
    auto *l3 = new QLabel(QStringLiteral("復元するバックアップのフォルダ："), restoreGroup);
    l3->setBuddy(BrowseEditRestoreDir);
    auto *l4 = new QLabel(QStringLiteral("今のデータは、日付と時刻の付いた名前でデータのフォルダの隣に残します。"), restoreGroup);
    auto *rg = new QGridLayout(restoreGroup);
    rg->addWidget(l3, 0, 0, 1, 2);
    rg->addWidget(BrowseEditRestoreDir, 1, 0);
    rg->addWidget(BrowseRestoreButton, 1, 1);
    rg->addWidget(LabelRestoreInfo, 2, 0, 1, 2);
    // The note spans the stretching column as well, so its long text does not widen the edit's
    // column.
    rg->addWidget(l4, 3, 0, 1, 3);
    rg->addWidget(ButtonExecRestore, 4, 0, Qt::AlignLeft);
    rg->setColumnStretch(2, 1);

    // Automatic backup on exit.
    auto *autoGroup = new QGroupBox(QStringLiteral("終了時の自動バックアップ"), this);
    autoGroup->setObjectName(QStringLiteral("GroupBoxAutoBackup"));
    CheckBoxAutoBackup = new QCheckBox(QStringLiteral("終了するときに自動でバックアップする"), autoGroup);
    CheckBoxAutoBackup->setObjectName(QStringLiteral("CheckBoxAutoBackup"));
    BrowseEditAutoBackupDir = field(QStringLiteral("BrowseEditAutoBackupDir"), BrowseAutoBackupButton);
    SpinEditAutoBackupKeep = new QSpinBox(autoGroup);
    SpinEditAutoBackupKeep->setObjectName(QStringLiteral("SpinEditAutoBackupKeep"));
    // The range comes before the value, since a spin box forces any value into the range it has at
    // that moment.
    SpinEditAutoBackupKeep->setRange(1, AutoBackup::MaxKeep);
    SpinEditAutoBackupKeep->setValue(AutoBackup::DefaultKeep);
    auto *l5 = new QLabel(QStringLiteral("自動バックアップ先のフォルダ："), autoGroup);
    l5->setBuddy(BrowseEditAutoBackupDir);
    auto *l6 = new QLabel(QStringLiteral("残すバックアップの数："), autoGroup);
    l6->setBuddy(SpinEditAutoBackupKeep);
    auto *l7 = new QLabel(QStringLiteral("データを変更して終了したときに、日付と時刻の名前のフォルダにバックアップします。\n"
                                         "残す数を超えたバックアップは、古いものから削除します。"),
                          autoGroup);
    auto *ag = new QGridLayout(autoGroup);
    ag->addWidget(CheckBoxAutoBackup, 0, 0, 1, 3);
    ag->addWidget(l5, 1, 0, 1, 2);
    ag->addWidget(BrowseEditAutoBackupDir, 2, 0);
    ag->addWidget(BrowseAutoBackupButton, 2, 1);
    auto *keepRow = new QHBoxLayout;
    keepRow->addWidget(l6);
    keepRow->addWidget(SpinEditAutoBackupKeep);
    keepRow->addStretch(1);
    ag->addLayout(keepRow, 3, 0, 1, 2);
    ag->addWidget(l7, 4, 0, 1, 3);
    ag->setColumnStretch(2, 1);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 16, 16, 16);
    lay->addLayout(grid);
    lay->addSpacing(16);
    lay->addWidget(ButtonExecBackup, 0, Qt::AlignLeft);
    lay->addSpacing(16);
    // One column, so both groups take the width of the wider one.
    auto *groups = new QVBoxLayout;
    groups->setSpacing(8);
    groups->addWidget(restoreGroup);
    groups->addWidget(autoGroup);
    auto *row = new QHBoxLayout;
    row->addLayout(groups);
    // The stretch takes the rest of the row, so the groups keep their natural width at the left.
    row->addStretch(1);
    lay->addLayout(row);
    lay->addStretch(1);
    connect(ButtonExecBackup, &QPushButton::clicked, this, &TBackupPage::ButtonExecBackupClick);
    connect(ButtonExecRestore, &QPushButton::clicked, this, &TBackupPage::ButtonExecRestoreClick);
    // What was shown belongs to the folder checked, not to a new text.
    connect(BrowseEditRestoreDir, &QLineEdit::textChanged, LabelRestoreInfo, &QLabel::hide);
    // toggled and valueChanged also fire when code sets the box or the number, not only for the
    // user. That is why loadAutoBackupSetting() and autoBackupChanged() raise m_loading around
    // their own changes.
    connect(CheckBoxAutoBackup, &QCheckBox::toggled, this, [this] { autoBackupChanged(); });
    // Fires on Return or when the focus leaves, not on each key, so a half-typed path is neither
    // refused nor stored.
    connect(BrowseEditAutoBackupDir, &QLineEdit::editingFinished, this, [this] { autoBackupChanged(); });
    connect(SpinEditAutoBackupKeep, &QSpinBox::valueChanged, this, [this] { autoBackupChanged(); });

    // Runs after the connections are made and relies on m_loading to keep them quiet.
    loadAutoBackupSetting();
    // The destination of the last backup, kept with the data folder.
    BrowseEditDestDir->setText(BackupCopy::rememberedDest(m_dm.dataFolder()));
}

// Shared by all four browse buttons; the edit passed in decides whether the choice is also stored.
void TBackupPage::browse(QLineEdit *edit)
{
    const QString folder = Dialogs::instance().existingFolder(this, QStringLiteral("フォルダの参照"), edit->text().trimmed());
    // With no folder chosen, the field and the stored settings stay as they were.
    if (folder.isEmpty())
        return;
    // setText() does not emit editingFinished, so the two fields with a stored value are saved by
    // hand below. The source and restore fields are not stored.
    edit->setText(QDir::toNativeSeparators(folder));
    if (edit == BrowseEditAutoBackupDir)
        autoBackupChanged();
    else if (edit == BrowseEditDestDir)
        rememberDest();
}

// A settings file that cannot be written is only reported. The exception ends here, so a backup
// that has been confirmed still goes on.
void TBackupPage::rememberDest()
{
    try {
        BackupCopy::rememberDest(m_dm.dataFolder(), BrowseEditDestDir->text().trimmed());
    } catch (const EngineError &e) {
        Dialogs::instance().error(ErrorText::shown(e));
    }
}

// Order matters: refusal and question first, then save, close, copy, reopen and last the result.
// Up to the save, every return leaves the data sets open.
void TBackupPage::ButtonExecBackupClick()
{
    Dialogs &d = Dialogs::instance();
    const QString source = BrowseEditSourceDir->text(), dest = BrowseEditDestDir->text();
    // Refused before anything is closed.
    const QString refusal = BackupCopy::refusal(source, dest);
    if (!refusal.isEmpty()) {
        d.information(refusal);
        return;
    }
    if (!d.confirm(BackupTexts::Ask))
        return;
    // Stored before the copy, so the folder is kept even when the save is refused or the copy is
    // cancelled or fails.
    rememberDest(); // offered again the next time, after a restart too
    // Calling an empty std::function throws, hence the test first. A false answer stops the backup
    // while the data sets are still open.
    if (saveDataSets && !saveDataSets())
        return;
    // No return lies between this and openDataSets(), so the data sets come back after a finished,
    // a cancelled and a failed copy alike.
    if (closeDataSets)
        closeDataSets();
    BackupCopy copy;
    BackupCopy::Result result;
    {
        auto progress = copyProgress(window(), QStringLiteral("FileCopyBackupProgress"), QStringLiteral("バックアップ"),
                                     QStringLiteral("データをコピーしています..."));
        result = copy.run(source.trimmed(), dest.trimmed(), m_dm.DatabaseMobu, progress->fractionCallback());
    }
    if (openDataSets)
        openDataSets();
    switch (result) {
    case BackupCopy::Result::Done:
        d.information(BackupTexts::Done);
        break;
    case BackupCopy::Result::Cancelled:
        d.information(BackupTexts::Cancelled);
        break;
    case BackupCopy::Result::Failed:
        // Two messages: first the cause, then that there is no backup.
        d.error(copy.error());
        d.information(BackupTexts::Failed);
        break;
    }
}

// Works in two halves. prepare() copies and checks the backup while the program's data stays open;
// only after the user's consent are the data sets closed and commit() swaps the folders.
void TBackupPage::ButtonExecRestoreClick()
{
    Dialogs &d = Dialogs::instance();
    const QString backup = BrowseEditRestoreDir->text().trimmed();
    const QString dataFolder = m_dm.DatabaseMobu.folder();
    if (const QString refusal = BackupRestore::refusal(backup, dataFolder); !refusal.isEmpty()) {
        d.information(refusal);
        return;
    }
    // The backup is copied and checked before the question; the data folder is not touched yet.
    BackupRestore restore;
    // The restore object lives for the whole method because commit() needs the copy prepare()
    // made. Each early return below destroys it, and its destructor deletes that copy.
    BackupRestore::Result result;
    {
        auto progress = copyProgress(window(), QStringLiteral("RestoreProgress"), QStringLiteral("復元"),
                                     QStringLiteral("バックアップを確認しています..."));
        result = restore.prepare(backup, dataFolder, m_dm.DatabaseMobu, progress->fractionCallback());
    }
    // The summary is shown only for a backup that passed the check. It stays visible when the user
    // then answers no, until the folder text changes.
    LabelRestoreInfo->setText(result == BackupRestore::Result::Done ? lines(restore.summary()) : QString());
    LabelRestoreInfo->setVisible(result == BackupRestore::Result::Done);
    // The data sets have not been closed yet, so there is nothing to reopen on this path or the
    // next.
    if (result == BackupRestore::Result::Cancelled) {
        d.information(BackupTexts::Cancelled);
        return;
    }
    if (result == BackupRestore::Result::Failed) {
        d.warning(RestoreTexts::Refused + QStringLiteral("\r\n") + restore.error());
        return;
    }
    if (!d.confirm(restore.question(backup)))
        return;
    if (saveDataSets && !saveDataSets())
        return;
    if (closeDataSets)
        closeDataSets();
    {
        WaitCursor wait;
        // Taken directly and not through copyProgress(), because that one adds a cancel button and
        // the swap is not to be interrupted halfway.
        auto progress = Dialogs::instance().progress(QStringLiteral("データを入れ替えています..."), 0, window());
        progress->setObjectName(QStringLiteral("RestoreSwapProgress"));
        progress->setTitle(QStringLiteral("復元"));
        result = restore.commit(m_dm.DatabaseMobu);
    }
    // Accounts, fiscal years and settings may all differ now: every module starts again.
    if (openDataSets)
        openDataSets();
    // Runs after a failed restore too, since commit() closes and reopens the session either way.
    // The data sets are opened first.
    if (restartModules)
        restartModules();
    if (result == BackupRestore::Result::Done) {
        d.information(RestoreTexts::Done.arg(QDir::toNativeSeparators(restore.safetyFolder())));
    } else {
        d.error(restore.error());
        // Without a rollback the text promises the original data for the next start, not for now.
        d.information(restore.rolledBack() ? RestoreTexts::Failed : RestoreTexts::FailedNotBack);
    }
}

void TBackupPage::loadAutoBackupSetting()
{
    const AutoBackup::Setting s = AutoBackup::read(m_dm.dataFolder());
    // Without the flag, the first setChecked() would call autoBackupChanged() while the folder and
    // number still show old values, and that mixture would be written over the setting just read.
    m_loading = true;
    CheckBoxAutoBackup->setChecked(s.enabled);
    BrowseEditAutoBackupDir->setText(s.folder);
    SpinEditAutoBackupKeep->setValue(s.keep);
    m_loading = false;
}

// Reads the three controls into one setting, corrects it and writes it. An enabled setting is
// written only with a folder that refusal() accepts; otherwise the box is unticked and the setting
// stored as off.
void TBackupPage::autoBackupChanged()
{
    // Changes made by the page itself stop here, including the setChecked(false) calls below.
    if (m_loading)
        return;
    m_loading = true; // a message box taking the focus ends the folder edit again
    Dialogs &d = Dialogs::instance();
    AutoBackup::Setting s{CheckBoxAutoBackup->isChecked(), BrowseEditAutoBackupDir->text().trimmed(), SpinEditAutoBackupKeep->value()};
    if (s.enabled && s.folder.isEmpty()) {
        // Ticked before a folder was given: the folder is asked for; without one the box stays off.
        const QString folder = d.existingFolder(this, QStringLiteral("自動バックアップ先のフォルダ"), QString());
        s.folder = QDir::toNativeSeparators(folder.trimmed());
        BrowseEditAutoBackupDir->setText(s.folder);
        if (s.folder.isEmpty()) {
            s.enabled = false;
            CheckBoxAutoBackup->setChecked(false);
        }
    }
    // Tested anew, because the block above may just have switched it off.
    if (s.enabled) {
        // Refused as for the backup: a copy into the data folder itself would never end.
        if (const QString refusal = BackupCopy::refusal(m_dm.dataFolder(), s.folder); !refusal.isEmpty()) {
            d.information(refusal);
            s.enabled = false;
            // Only the tick is taken back. The refused folder stays in the field and is stored
            // with the setting switched off.
            CheckBoxAutoBackup->setChecked(false);
        }
    }
    try {
        // Written when the box is off too, so the folder and number are still there when it is
        // ticked again.
        AutoBackup::write(m_dm.dataFolder(), s);
    } catch (const EngineError &e) {
        d.error(e.message());
    }
    // There is no return after the flag was raised, so it is always lowered; left up, later
    // changes would be ignored.
    m_loading = false;
}

// Static, so it needs no page: the setting is read from the data folder itself. The data sets are
// not reopened afterwards.
void TBackupPage::ExitBackup(TDtmMobu &dm, const QByteArray &startFingerprint, QWidget *window,
                             const std::function<void()> &closeDataSets)
{
    const QString folder = dm.dataFolder();
    const AutoBackup::Setting s = AutoBackup::read(folder);
    // With the setting off, the fingerprint is not even computed. An equal fingerprint means
    // nothing has changed since the start, and the data sets are then left open.
    if (!s.enabled || AutoBackup::fingerprint(folder) == startFingerprint)
        return;
    if (closeDataSets)
        closeDataSets();
    AutoBackup backup;
    BackupCopy::Result result;
    {
        auto progress = copyProgress(window, QStringLiteral("AutoBackupProgress"), QStringLiteral("自動バックアップ"),
                                     QStringLiteral("データをバックアップしています..."));
        result = backup.run(folder, s, dm.DatabaseMobu, QDateTime::currentDateTime(), progress->fractionCallback());
    }
    // The program ends in any case; a failure is only told.
    if (result == BackupCopy::Result::Failed) {
        // A cancelled backup ends without a message, as the user chose it.
        Dialogs::instance().error(backup.error());
        Dialogs::instance().information(AutoBackupTexts::Failed);
    }
}
