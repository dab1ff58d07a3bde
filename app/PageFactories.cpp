// The one place where the pages of every subsystem are put into the main window.
// Add your page here: construct it, place it with setPage, and register the steps the main window
// runs for it (see FormMobuly.h). Keep one block per page, in the order of the page table.
#include "FormMobuly.h"
#include "data/DtmMobu.h"
#include "summary/DtmShuukei.h"
#include "tax/DtmZeiHoken.h"

void createPages(TFormMobuly &form)
{
    Q_UNUSED(form);
    // Example:
    //     auto *kouza = new TKouzaListPage(form.dtmMobu());
    //     form.setPage(MobuPage::SetteiKouzaList, kouza);
    //     form.addHook(MobuHook::NameListsLoaded, [&form, kouza] {
    //         const NameLists &n = form.nameLists();
    //         kouza->setNameLists(n.eleMoney, n.bank, n.creditCard, n.loan);
    //     });
}
