// The one place where the pages of every subsystem are put into the main window.
// Add your page here: construct it, place it with setPage, and register the steps the main window
// runs for it (see FormMobuly.h). Keep one block per page, in the order of the page table.
#include "FormMobuly.h"
#include "data/DtmMobu.h"
#include "summary/DtmShuukei.h"
#include "tax/DtmZeiHoken.h"
#include "master/HimokuListPage.h"
#include "master/KouzaListPage.h"
#include "master/OmiseListPage.h"
#include "master/ShokiSetteiPage.h"

void createPages(TFormMobuly &form)
{
    Q_UNUSED(form);
    {
        auto *kouza = new TKouzaListPage(form.dtmMobu());
        form.setPage(MobuPage::SetteiKouzaList, kouza);
        form.addHook(MobuHook::NameListsLoaded, [&form, kouza] {
            const NameLists &n = form.nameLists();
            kouza->setNameLists(n.eleMoney, n.bank, n.creditCard, n.loan);
        });
    }
    {
        auto *himoku = new THimokuListPage(form.dtmMobu());
        form.setPage(MobuPage::SetteiHimokuList, himoku);
        form.onShown(MobuPage::SetteiHimokuList, [himoku] { himoku->tabEntered(); });
        form.onLeft(MobuPage::SetteiHimokuList, [himoku] { himoku->tabLeft(); });
    }
    {
        auto *omise = new TOmiseListPage(form.dtmMobu());
        form.setPage(MobuPage::SetteiOmiseList, omise);
        form.addHook(MobuHook::NameListsLoaded, [&form, omise] { omise->setNameList(form.nameLists().omise); });
        form.onShown(MobuPage::SetteiOmiseList, [omise] { omise->tabEntered(); });
        form.onLeft(MobuPage::SetteiOmiseList, [omise] { omise->tabLeft(); });
    }
    {
        auto *shoki = new TShokiSetteiPage(form.dtmMobu());
        form.setPage(MobuPage::SetteiShokiSettei, shoki);
        form.onShown(MobuPage::SetteiShokiSettei, [shoki] { shoki->tabEntered(); });
    }
    // Example:
    //     auto *kouza = new TKouzaListPage(form.dtmMobu());
    //     form.setPage(MobuPage::SetteiKouzaList, kouza);
    //     form.addHook(MobuHook::NameListsLoaded, [&form, kouza] {
    //         const NameLists &n = form.nameLists();
    //         kouza->setNameLists(n.eleMoney, n.bank, n.creditCard, n.loan);
    //     });
}
