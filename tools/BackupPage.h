#pragma once
// The settings tab "バックアップ": the data folder copied into a folder the user chooses.
#include <QWidget>
#include <functional>

class TDtmMobu;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QToolButton;

class TBackupPage : public QWidget {
    Q_OBJECT
public:
    explicit TBackupPage(TDtmMobu &dm, QWidget *parent = nullptr);

    // The main window's operations around the copy (SaveMobuDataSets, MobuDataSetClose, MobuDataSetOpen).
    std::function<bool()> saveDataSets;
    std::function<void()> closeDataSets, openDataSets;

    QLineEdit *BrowseEditSourceDir, *BrowseEditDestDir;
    QToolButton *BrowseSourceButton, *BrowseDestButton;
    QPushButton *ButtonExecBackup;

public slots:
    void ButtonExecBackupClick();

private:
    void browse(QLineEdit *edit);
    TDtmMobu &m_dm;
};
