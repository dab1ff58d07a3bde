// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings tab "バックアップ": the data folder copied into a folder the user chooses, restored
// from such a copy, and copied automatically when the program ends.
#include <QByteArray>
#include <QWidget>
#include <functional>

class TDtmMobu;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QProgressDialog;
class QPushButton;
class QToolButton;

class TBackupPage : public QWidget {
    Q_OBJECT
public:
    explicit TBackupPage(TDtmMobu &dm, QWidget *parent = nullptr);

    // The main window's operations around the copy (SaveMobuDataSets, MobuDataSetClose, MobuDataSetOpen).
    // restartModules: the start sequences of the data modules, run again after a restore.
    std::function<bool()> saveDataSets;
    std::function<void()> closeDataSets, openDataSets, restartModules;

    QLineEdit *BrowseEditSourceDir, *BrowseEditDestDir;
    QToolButton *BrowseSourceButton, *BrowseDestButton;
    QPushButton *ButtonExecBackup;
    // Restore.
    QLineEdit *BrowseEditRestoreDir;
    QToolButton *BrowseRestoreButton;
    QLabel *LabelRestoreInfo;
    QPushButton *ButtonExecRestore;
    // Automatic backup on exit.
    QCheckBox *CheckBoxAutoBackup;
    QLineEdit *BrowseEditAutoBackupDir;
    QToolButton *BrowseAutoBackupButton;
    QSpinBox *SpinEditAutoBackupKeep;

    // Shows the automatic backup setting of the data folder (the tab is entered).
    void loadAutoBackupSetting();
    // On a normal exit: the automatic backup when it is on and the folder's fingerprint
    // (AutoBackup::fingerprint) differs from the one taken at the start. closeDataSets runs before the copy.
    static void ExitBackup(TDtmMobu &dm, const QByteArray &startFingerprint, QWidget *window,
                           const std::function<void()> &closeDataSets);

public slots:
    void ButtonExecBackupClick();
    void ButtonExecRestoreClick();

private:
    void browse(QLineEdit *edit);
    void autoBackupChanged(); // stores the setting, refusing a folder the copy cannot go to
    void rememberDest();      // the backup's destination into the folder's settings
    TDtmMobu &m_dm;
    bool m_loading = false;
};
