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
#include "ledger/LedgerPage.h"
#include "ledger/PickListWidget.h"
#include "summary/ZandakaListPage.h"
#include "summary/NenkanShuukeiPage.h"
#include "tools/BackupPage.h"
#include "tools/PasswordGroupWidget.h"
#include <QDate>
#include <QVBoxLayout>

void createPages(TFormMobuly &form)
{
    Q_UNUSED(form);
    {
        // The pick lists of the right-hand panel and the cash and bank pages that take entries from them.
        auto *lists = new PickListWidget(form.dtmMobu(), &form);
        form.setPage(MobuPage::OmiseHimokuList, lists->GridOHList);
        form.setPage(MobuPage::HimokuList, lists->GridHList);
        lists->pageInFront = [&form] { return form.page(form.visibleInputPage()); };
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
    {
        // The password group on "初期設定／会計年度設定"; the main window disables it and shows its memo.
        auto *shoki = form.page<TShokiSetteiPage>(MobuPage::SetteiShokiSettei);
        auto *pw = new TPasswordGroupWidget(form.dtmMobu());
        shoki->passwordGroupLayout()->addWidget(pw);
        pw->saveDataSets = [&form] { return form.SaveMobuDataSets(); };
        pw->closeDataSets = [&form] { form.MobuDataSetClose(); };
        pw->openDataSets = [&form] { form.MobuDataSetOpen(); };
        MobuControls &c = form.controls();
        c.GroupBoxPassword = pw->GroupBoxPassword;
        c.MemoPWDText = pw->MemoPWDText;
        c.LabelPasswordOnOffInfo = pw->LabelPasswordOnOffInfo;
        c.BtnPasswordDelete = pw->BtnPasswordDelete;
        c.LabelCurrentPassword = pw->LabelCurrentPassword;
        c.EditCurrentPassword = pw->EditCurrentPassword;
    }
    {
        auto *backup = new TBackupPage(form.dtmMobu());
        form.setPage(MobuPage::SetteiBackup, backup);
        backup->saveDataSets = [&form] { return form.SaveMobuDataSets(); };
        backup->closeDataSets = [&form] { form.MobuDataSetClose(); };
        backup->openDataSets = [&form] { form.MobuDataSetOpen(); };
        form.controls().BrowseEditSourceDir = backup->BrowseEditSourceDir;
    }
    // Example:
    //     auto *kouza = new TKouzaListPage(form.dtmMobu());
    //     form.setPage(MobuPage::SetteiKouzaList, kouza);
    //     form.addHook(MobuHook::NameListsLoaded, [&form, kouza] {
    //         const NameLists &n = form.nameLists();
    //         kouza->setNameLists(n.eleMoney, n.bank, n.creditCard, n.loan);
    //     });
}
