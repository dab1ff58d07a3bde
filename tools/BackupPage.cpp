#include "BackupPage.h"
#include "BackupCopy.h"
#include "data/DtmMobu.h"
#include "widgets/Dialogs.h"
#include "widgets/ReturnEdit.h"
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TBackupPage::TBackupPage(TDtmMobu &dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TabSBackup"));
    auto field = [this](const QString &name, QToolButton *&button) {
        auto *e = new TReturnEdit(this);
        e->setObjectName(name);
        e->setMinimumWidth(420);
        applyImeMode(e, ImeMode::Closed);
        button = new QToolButton(this);
        button->setText(QStringLiteral("..."));
        button->setToolTip(QStringLiteral("参照"));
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
    grid->setColumnStretch(2, 1);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 16, 16, 16);
    lay->addLayout(grid);
    lay->addSpacing(16);
    lay->addWidget(ButtonExecBackup, 0, Qt::AlignLeft);
    lay->addStretch(1);
    connect(ButtonExecBackup, &QPushButton::clicked, this, &TBackupPage::ButtonExecBackupClick);
}

void TBackupPage::browse(QLineEdit *edit)
{
    const QString folder = Dialogs::instance().existingFolder(this, QStringLiteral("フォルダの参照"), edit->text().trimmed());
    if (!folder.isEmpty())
        edit->setText(QDir::toNativeSeparators(folder));
}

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
    if (saveDataSets && !saveDataSets())
        return;
    if (closeDataSets)
        closeDataSets();
    BackupCopy copy;
    BackupCopy::Result result;
    {
        QProgressDialog progress(QStringLiteral("データをコピーしています..."), QStringLiteral("キャンセル"), 0, 1000, window());
        progress.setObjectName(QStringLiteral("FileCopyBackupProgress"));
        progress.setWindowTitle(QStringLiteral("バックアップ"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        result = copy.run(source.trimmed(), dest.trimmed(), m_dm.DatabaseMobu, [&progress](qint64 done, qint64 total) {
            progress.setValue(total > 0 ? int(done * 1000 / total) : 0);
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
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
        d.error(copy.error());
        d.information(BackupTexts::Failed);
        break;
    }
}
