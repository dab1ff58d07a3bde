// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The group "パスワード" of the settings tab "初期設定／会計年度設定", and the memo shown in its place
// once the user has moved on to other pages.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

class TDtmMobu;

class TPasswordGroupWidget : public QWidget {
    Q_OBJECT
public:
    explicit TPasswordGroupWidget(TDtmMobu &dm, QWidget *parent = nullptr);

    // The main window's operations around a change (SaveMobuDataSets, MobuDataSetClose, MobuDataSetOpen).
    std::function<bool()> saveDataSets;
    std::function<void()> closeDataSets, openDataSets;

    QGroupBox *GroupBoxPassword;
    QPlainTextEdit *MemoPWDText;
    QLabel *LabelPasswordOnOffInfo, *LabelCurrentPassword;
    QLineEdit *EditPassword1, *EditPassword2, *EditCurrentPassword;
    QPushButton *BtnPasswordAdd, *BtnPasswordDelete;

public slots:
    void BtnPasswordAddClick();
    void BtnPasswordDeleteClick();
    void SetDeletePassword(const QString &NewPassword);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool CheckAlphaNumOnlyOnKeyPress(QEvent *event);
    void CheckPasswordMojisuuOnExit(QLineEdit *edit);
    void CheckPassword12OnChange();
    void showState(bool set);

    TDtmMobu &m_dm;
};
