// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the search window over the main window, words typed in half-width katakana, into
// search.png (docs/screenshots), to look at it as a user would.
#include "ScreenBook.h"
#include "SearchBook.h"
#include "app/FormMobuly.h"
#include "search/SearchDialog.h"
#include <QLineEdit>
#include <QTest>

int main(int argc, char **argv)
{
    ScreenBook book(argc, argv);
    if (!book.start(SearchBook::fill))
        return 1;
    TFormMobuly &form = *book.form;
    form.ButtonGenkinClick();
    QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
    auto *dlg = form.findChild<TSearchDialog *>();
    if (!dlg)
        return 1;
    dlg->EditKensaku->setText(QStringLiteral("ｶﾞｽ"));
    dlg->finishSearch();
    (void)QTest::qWaitForWindowExposed(dlg);
    book.save(dlg, QStringLiteral("search.png"));
    return 0;
}
