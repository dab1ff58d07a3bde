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
#include "credit/CreditPurchasePage.h"
#include "credit/LoanEntryPage.h"
#include "ledger/LedgerPage.h"
#include "ledger/PickListWidget.h"
#include "summary/ZandakaListPage.h"
#include "summary/NenkanShuukeiPage.h"
#include <QDate>

void createPages(TFormMobuly &form)
{
    Q_UNUSED(form);
    {
        // The pick lists of the right-hand panel and the cash and bank pages that take entries from them.
        auto *lists = new PickListWidget(form.dtmMobu(), &form);
        form.setPage(MobuPage::OmiseHimokuList, lists->GridOHList);
        form.setPage(MobuPage::HimokuList, lists->GridHList);
        lists->pageInFront = [&form] {
            // On "クレジット" the page in front is the tab in front.
            if (form.visibleInputPage() == MobuPage::Credit)
                return form.page(form.PageControlCredit->currentIndex() == 0 ? MobuPage::CreditInput12 : MobuPage::CreditInput3);
            return form.page(form.visibleInputPage());
        };
        lists->beforeDoubleClickFill = [&form] { form.DisablePasswordGroup(); };
        lists->showOmiseList = [&form](bool on) { form.host(MobuPage::OmiseHimokuList)->parentWidget()->setVisible(on); };
        auto *genkin = new GenkinPage(form.dtmMobu());
        form.setPage(MobuPage::Genkin, genkin);
        genkin->setPickLists(lists);
        form.onShown(MobuPage::Genkin, [genkin] { genkin->enterPage(); });
        auto *bank = new BankPage(form.dtmMobu());
        form.setPage(MobuPage::Bank, bank);
        bank->setPickLists(lists);
        form.onShown(MobuPage::Bank, [bank] { bank->enterPage(); });
    }
    {
        // Credit purchases in one or two payments, in three or more, and loans. The pick lists serve
        // only the first of them; the plan table is shared by the other two.
        TDtmMobu &dm = form.dtmMobu();
        auto *purchase = new CreditPurchasePage(dm);
        form.setPage(MobuPage::CreditInput12, purchase);
        auto *credit3 = new LoanEntryPage(dm, LoanPage::Credit);
        form.setPage(MobuPage::CreditInput3, credit3);
        auto *loan = new LoanEntryPage(dm, LoanPage::Loan);
        form.setPage(MobuPage::LoanToroku, loan);
        auto *lists = form.findChild<PickListWidget *>();
        purchase->setPickLists(lists);
        auto showLists = [&form, lists](bool on) {
            form.PanelRight->setVisible(on);
            if (lists)
                lists->setEnabled(on);
        };
        form.onShown(MobuPage::Credit, [&form, purchase, credit3, showLists] {
            credit3->enterPage();
            purchase->enterPage();
            showLists(form.PageControlCredit->currentIndex() == 0);
        });
        form.onShown(MobuPage::CreditInput12, [purchase, showLists] {
            showLists(true);
            purchase->tabEntered();
        });
        form.onShown(MobuPage::CreditInput3, [showLists] { showLists(false); });
        form.onShown(MobuPage::Loan, [&form, loan, showLists] {
            showLists(false);
            loan->enterPage();
        });
        for (MobuPage p : {MobuPage::Genkin, MobuPage::Bank})
            form.onShown(p, [&form] { form.PanelRight->setVisible(true); });
    }
    {
        // The annual summary: entering the page shows the pages' fiscal year and recomputes it.
        auto *nenkan = new TNenkanShuukeiPage(form.dtmMobu(), form.dtmShuukei());
        form.setPage(MobuPage::NenkanShuukei, nenkan);
        form.onShown(MobuPage::NenkanShuukei, [&form, nenkan] { nenkan->showNendo(form.dtmMobu().CurNendo); });
    }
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
        auto *zandaka = new ZandakaListPage(form.dtmMobu());
        form.setPage(MobuPage::SetteiZandakaList, zandaka);
        form.onShown(MobuPage::Settei, [zandaka] { zandaka->chooseNendo(QDate::currentDate().year()); });
        form.onShown(MobuPage::SetteiZandakaList, [zandaka] { zandaka->ensureNendoChosen(); });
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
