// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReindexUi.h"
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {
// Messages keep the system's "\r\n" breaks; a label breaks only on "\n".
QString shown(const QString &text)
{
    QString s = text;
    // The pair has to go first: replacing single "\r" first would turn "\r\n" into two line
    // breaks. A lone "\r" is then handled by the next line.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Shared by all the message boxes below; returns the value of the standard button pressed.
int box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton def)
{
    QMessageBox mb(icon, title, shown(text), buttons, parent);
    mb.setDefaultButton(def);
    return mb.exec();
}
} // namespace

std::optional<QString> QtReindexUi::chooseFile(const QString &startFolder)
{
    // The filter admits any .dat file, as the caller uses only the folder of the file chosen.
    QFileDialog dlg(m_parent, QStringLiteral("ディレクトリの選択"), startFolder,
                    QStringLiteral("クレジットカードテーブル(CreditMaster.dat) (*.dat)"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("dat"));
    // Offers the marker file by name, so accepting at once picks the start folder.
    dlg.selectFile(QStringLiteral("CreditMaster.dat"));
    dlg.setSizeGripEnabled(true);
    // The empty check guards constFirst() below, which needs at least one element.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().constFirst();
}

void QtReindexUi::plain(const QString &text)
{
    box(m_parent, QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtReindexUi::warning(const QString &text)
{
    box(m_parent, QMessageBox::Warning, QStringLiteral("警告"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtReindexUi::error(const QString &text)
{
    box(m_parent, QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtReindexUi::confirm(const QString &text)
{
    // Yes is the default, so Enter agrees; anything other than Yes, such as Escape, which counts
    // as No here, gives false.
    return box(m_parent, QMessageBox::Question, QStringLiteral("確認"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

std::optional<QString> QtReindexUi::password(const QString &table)
{
    QInputDialog dlg(m_parent);
    dlg.setWindowTitle(QStringLiteral("Enter password"));
    dlg.setLabelText(QStringLiteral("%1.dat のパスワード:").arg(table));
    // The typed characters are masked on the screen.
    dlg.setTextEchoMode(QLineEdit::Password);
    dlg.setInputMode(QInputDialog::TextInput);
    // Cancelling gives nullopt, which the caller can tell from an empty password that was
    // accepted.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

// Runs a nested event loop until the dialog is closed and returns its result code.
int QtReindexUi::exec(QDialog &dialog) { return dialog.exec(); }
