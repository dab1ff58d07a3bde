// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextLimit.h"
#include "Dialogs.h"
#include "engine/TableDef.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

namespace {
// Watches paste into one editor: QLineEdit cuts pasted text to its maximum length without a word.
class PasteWatch : public QObject {
public:
    // The editor is also the parent, so the watch is deleted with it.
    explicit PasteWatch(QLineEdit *edit) : QObject(edit), m_edit(edit) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_edit)
            return false;
        // The key is consumed here, otherwise QLineEdit would paste the text a second time.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
            paste();
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            // exec runs its own event loop, in which the menu may be destroyed; the QPointer is
            // then null and the delete does nothing.
            QPointer<QMenu> menu = m_edit->createStandardContextMenu();
            for (QAction *a : menu->actions())
                if (a->objectName() == QLatin1String("edit-paste")) {
                    // Drops the editor's own paste connection, so that the action inserts the text
                    // once, through paste().
                    a->disconnect();
                    connect(a, &QAction::triggered, this, &PasteWatch::paste);
                }
            menu->exec(static_cast<QContextMenuEvent *>(event)->globalPos());
            delete menu;
            return true;
        }
        return false;
    }

    void paste()
    {
        if (m_edit->isReadOnly())
            return;
        QString incoming = QApplication::clipboard()->text();
        // Counts a line break as one character: "a\r\nb" has a length of 3.
        incoming.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Selected text is replaced, so its space is free: with a maximum of 20 and 15 characters,
        // 5 of them selected, there is room for 20 - (15 - 5) = 10, and pasting 11 warns. Must be
        // worked out before the paste changes text and selection.
        const qsizetype room = m_edit->maxLength() - (m_edit->text().size() - m_edit->selectedText().size());
        m_edit->paste();
        if (incoming.size() > room)
            Dialogs::instance().warning(textCutMessage(m_edit->maxLength()));
    }

private:
    QLineEdit *m_edit;
};
} // namespace

QString textCutMessage(int maxLength, const QString &caption)
{
    const QString where = caption.isEmpty() ? QStringLiteral("この欄") : QStringLiteral("「%1」").arg(caption);
    return QStringLiteral("%1に入るのは %2 文字までです。入りきらない文字は切り捨てました。").arg(where).arg(maxLength);
}

void limitTextLength(QLineEdit *edit, int maxLength)
{
    if (!edit || maxLength <= 0)
        return;
    edit->setMaxLength(maxLength);
    // The property marks an editor that already has its watch. A further call only changes the
    // limit, which the watch reads from the editor at each paste.
    if (!edit->property("mobulyPasteWatch").toBool()) {
        edit->setProperty("mobulyPasteWatch", true);
        edit->installEventFilter(new PasteWatch(edit));
    }
}

void limitTextLength(QLineEdit *edit, const FieldDef *field)
{
    if (field && field->type == FieldType::VarChar && field->size > 0)
        limitTextLength(edit, field->size);
}
