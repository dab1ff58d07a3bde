// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialogs and message boxes of the rebuild window. The program shows Qt dialogs; tests answer
// them directly, without a nested event loop.
#include <QString>
#include <optional>

class QDialog;
class QWidget;

class ReindexUi {
public:
    virtual ~ReindexUi() = default;
    // The open dialog on a data folder's table file; nullopt when cancelled.
    virtual std::optional<QString> chooseFile(const QString &startFolder) = 0;
    virtual void plain(const QString &text) = 0;
    virtual void warning(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    virtual bool confirm(const QString &text) = 0; // Yes/No; true for Yes
    // Password of an encrypted table; nullopt when cancelled. Never logged or shown.
    virtual std::optional<QString> password(const QString &table) = 0;
    // Shows one of the window's own modal dialogs.
    virtual int exec(QDialog &dialog) = 0;
};

// The real dialogs, parented to a window.
class QtReindexUi : public ReindexUi {
public:
    explicit QtReindexUi(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    std::optional<QString> chooseFile(const QString &startFolder) override;
    void plain(const QString &text) override;
    void warning(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text) override;
    std::optional<QString> password(const QString &table) override;
    int exec(QDialog &dialog) override;

private:
    QWidget *m_parent;
};
