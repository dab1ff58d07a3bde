// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one window of the rebuild program.
#include "engine/Database.h"
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class ReindexUi;

class TFormReindex : public QWidget {
    Q_OBJECT
public:
    explicit TFormReindex(ReindexUi &ui, QWidget *parent = nullptr);
    ~TFormReindex() override;

    // The folder offered as the start of the open dialog: the last one chosen.
    QString directory() const { return m_directory; }
    void setDirectory(const QString &folder) { m_directory = folder; }

    QToolButton *SBAboutBox;
    QPlainTextEdit *Memo1;
    QLabel *PanelMsg;
    QProgressBar *ProgressBar;
    QPushButton *ButtonExecute;
    QPushButton *ButtonClose;

public Q_SLOTS:
    void ButtonExecuteClick();
    void ButtonCloseClick();
    void SBAboutBoxClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override; // not while the rebuild runs

private:
    ReindexUi &m_ui;
    Database DBMobuDb;
    QString m_directory;
    bool m_centred = false;
    bool m_running = false;
};
