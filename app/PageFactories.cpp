// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where the pages of every subsystem are put into the main window.
// Add your page here: construct it, place it with setPage, and register the steps the main window
// runs for it (see FormMobuly.h). Keep one block per page, in the order of the page table.
// The input sheet's cash and bank pages are made with the window; the others (the settings pages too)
// when first needed (form.addLazyPages): their steps and hooks exist from then on.
#include "FormMobuly.h"
#include "data/DtmMobu.h"
#include "summary/DtmShuukei.h"
#include "tax/DtmZeiHoken.h"
#include "master/HimokuListPage.h"
#include "master/KouzaListPage.h"
#include "master/OmiseListPage.h"
#include "master/ShokiSetteiPage.h"
#include "credit/CreditCardChoiceWidget.h"
#include "credit/CreditEditPage.h"
#include "credit/CreditPurchasePage.h"
#include "credit/LoanEntryPage.h"
#include "credit/HikiotosiCheckPage.h"
#include "credit/HikiotosiSumiPage.h"
#include "credit/SiharaiYoteihyouPage.h"
#include "credit/SiharaiYoteiRules.h"
#include "ledger/LedgerPage.h"
#include "ledger/PickListWidget.h"
#include "summary/ZandakaListPage.h"
#include "summary/NenkanShuukeiPage.h"
#include "summary/YosanJissekiTaihiPage.h"
#include "summary/YosanSakuseiPage.h"
#include "credit/Holidays.h"
#include "data/FolderSettings.h"
#include "master/MasterRules.h"
#include "master/NendoRules.h"
#include "widgets/Dialogs.h"
#include <QCheckBox>
#include <QComboBox>
#include "tax/ZeiHokenPage.h"
#include "tools/DataCopyDialog.h"
#include "import/CsvSaveDialog.h"
#include "import/ImportDialog.h"
#include "widgets/CursorGrid.h"
#include <QAction>
#include <QTableView>
#include <QPushButton>
#include <QTabWidget>
#include "tools/AutoBackup.h"
#include "tools/BackupPage.h"
#include "tools/PasswordGroupWidget.h"
#include "search/SearchDialog.h"
#include <QDate>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include "recurring/DueEntriesDialog.h"
#include "recurring/ForecastPage.h"
#include "recurring/RecurringPage.h"

namespace {
// "CSVで保存…" in the context menu (right button or the menu key) of every list of the window that
// has none yet: those made with the window, then those of each page made later.
void addCsvSaveActions(TFormMobuly &form)
{
    const auto listName = [](QWidget *w) {
        // The innermost tab that holds the list names it.
        for (QWidget *child = w, *p = w->parentWidget(); p; child = p, p = p->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(p))
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i) == child || tabs->widget(i)->isAncestorOf(w))
                        return tabs->tabText(i).remove(QLatin1Char('&')).simplified() + QStringLiteral(".csv");
        return QStringLiteral("一覧.csv");
    };
    auto *lists = form.findChild<PickListWidget *>();
    for (CursorGrid *g : form.findChildren<CursorGrid *>()) {
        QTableView *v = g->view();
        if ((lists && (g == lists->GridOHList || g == lists->GridHList)) || v->contextMenuPolicy() == Qt::CustomContextMenu)
            continue; // the pick lists are no list to keep; the ledgers have their own menu and button
        if (v->findChild<QAction *>(QStringLiteral("ActionCsvSave"), Qt::FindDirectChildrenOnly))
            continue; // given already
        v->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto *save = new QAction(QStringLiteral("CSVで保存…"), v);
        save->setObjectName(QStringLiteral("ActionCsvSave"));
        QObject::connect(save, &QAction::triggered, v, [v, listName] { Dialogs::guarded([&] { CsvSave::saveView(v, listName(v), v); }); });
        v->addAction(save);
    }
}
} // namespace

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
        for (LedgerPage *ledger : {static_cast<LedgerPage *>(genkin), static_cast<LedgerPage *>(bank)})
            form.addHook(MobuHook::ModulesRestarted, [ledger] { Dialogs::guarded([ledger] { ledger->refreshLists(); }); });
        // The ledger grids' copy menu (the slip copy).
        for (LedgerPage *ledger : {static_cast<LedgerPage *>(genkin), static_cast<LedgerPage *>(bank)})
            ledger->onDataCopy = [&form, ledger] { TFormDataCopy::N1DataCopyClick(form.dtmMobu(), ledger->kind(), ledger); };
        for (MobuPage p : {MobuPage::Genkin, MobuPage::Bank})
            form.onShown(p, [&form] { form.PanelRight->show(); });
    }
    {
        // The tax page with its three sub-pages. Its cursors are posted, opened and closed with the
        // others whether or not the page was made.
        TDtmZeiHoken &zei = form.dtmZeiHoken();
        form.addHook(MobuHook::SaveDataSets, [&zei] {
            for (Cursor *c : zei.cursors())
                if (c->isOpen() && c->isEditing())
                    c->post();
        });
        form.addHook(MobuHook::DataSetOpen, [&zei] { zei.openAll(); });
        form.addHook(MobuHook::DataSetClose, [&zei] { zei.closeAll(); });
        form.addLazyPages({MobuPage::ZeiHoken, MobuPage::ZeiHokenInput, MobuPage::ZeiHokenList, MobuPage::ZeiHokenEdit}, [&form, &zei] {
            auto *input = new TZeiHokenInputPage(zei);
            auto *list = new TZeiHokenListPage(zei);
            auto *edit = new TZeiHokenEditPage(zei);
            form.setPage(MobuPage::ZeiHokenInput, input);
            form.setPage(MobuPage::ZeiHokenList, list);
            form.setPage(MobuPage::ZeiHokenEdit, edit);
            auto *pages = new TZeiHokenPages(zei, input, list, edit, &form);
            pages->saveDataSets = [&form] { return form.SaveMobuDataSets(); };
            pages->editPageInFront = [&form] { return form.PageControlZeiHoken->currentIndex() == 2; };
            form.onShown(MobuPage::ZeiHoken, [&form, pages] {
                form.PanelRight->hide();
                pages->showPage();
            });
            for (MobuPage p : {MobuPage::ZeiHokenInput, MobuPage::ZeiHokenList, MobuPage::ZeiHokenEdit})
                form.onShown(p, [pages] { pages->PageControlZeikinChange(); });
            form.addHook(MobuHook::ModulesRestarted, [pages] { pages->showPage(); });
            QObject::connect(input->ButtonShuunyuuCopy, &QPushButton::clicked, input,
                             [pages, input] { TFormZeiHokenDataCopy::ButtonShuunyuuCopyClick(*pages, input); });
        });
    }
    {
        // A change carried to the schedule leaves its page on the rows not yet withdrawn.
        TDtmMobu &dm = form.dtmMobu();
        CreditEditRules::install(dm).scheduleChanged = [&dm] { SiharaiYoteiRules::install(dm).showMihikiotosi(); };
    }
    {
        // The payment schedule: entering the page reads it anew.
        form.addLazyPages({MobuPage::SiharaiYotei}, [&form] {
            auto *yotei = new SiharaiYoteihyouPage(form.dtmMobu());
            form.setPage(MobuPage::SiharaiYotei, yotei);
            form.onShown(MobuPage::SiharaiYotei, [yotei] { yotei->enterPage(); });
        });
    }
    {
        // The credit and loan pages with their tabs, made together when one of them is first needed.
        form.addLazyPages({MobuPage::Credit, MobuPage::CreditInput12, MobuPage::CreditInput3, MobuPage::CreditCheck, MobuPage::CreditPaidList,
                           MobuPage::CreditEdit, MobuPage::Loan, MobuPage::LoanToroku, MobuPage::LoanCheck, MobuPage::LoanPaidList,
                           MobuPage::LoanEdit},
                          [&form] {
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
            }
            {
                // The check lists of card and loan withdrawals and the lists of what they booked. The input
                // sheet's buttons read them anew; their tabs hide the pick lists.
                TDtmMobu &dm = form.dtmMobu();
                auto *creditCheck = new HikiotosiCheckPage(dm, HikiotosiKind::Credit);
                auto *loanCheck = new HikiotosiCheckPage(dm, HikiotosiKind::Loan);
                auto *creditSumi = new HikiotosiSumiPage(dm, HikiotosiKind::Credit);
                auto *loanSumi = new HikiotosiSumiPage(dm, HikiotosiKind::Loan);
                form.setPage(MobuPage::CreditCheck, creditCheck);
                form.setPage(MobuPage::LoanCheck, loanCheck);
                form.setPage(MobuPage::CreditPaidList, creditSumi);
                form.setPage(MobuPage::LoanPaidList, loanSumi);
                form.onShown(MobuPage::Credit, [creditCheck, creditSumi] {
                    creditCheck->enterPage();
                    creditSumi->enterPage();
                });
                form.onShown(MobuPage::Loan, [loanCheck, loanSumi] {
                    loanCheck->enterPage();
                    loanSumi->enterPage();
                });
                for (MobuPage p : {MobuPage::CreditCheck, MobuPage::CreditPaidList})
                    form.onShown(p, [&form] { form.PanelRight->hide(); });
                form.onShown(MobuPage::CreditCheck, [creditCheck] { creditCheck->tabEntered(); });
                form.onShown(MobuPage::LoanCheck, [loanCheck] { loanCheck->tabEntered(); });
            }
            {
                // The edit views of purchases and loans; both credit views show one chosen card. Leaving any
                // credit or loan tab saves pending edits first.
                TDtmMobu &dm = form.dtmMobu();
                auto *creditEdit = new CreditEditPage(dm);
                form.setPage(MobuPage::CreditEdit, creditEdit);
                auto *loanEdit = new LoanEditPage(dm);
                form.setPage(MobuPage::LoanEdit, loanEdit);
                auto *lists = form.findChild<PickListWidget *>();
                for (MobuPage p : {MobuPage::CreditInput12, MobuPage::CreditInput3, MobuPage::CreditCheck, MobuPage::CreditPaidList,
                                   MobuPage::CreditEdit, MobuPage::LoanToroku, MobuPage::LoanCheck, MobuPage::LoanPaidList, MobuPage::LoanEdit})
                    form.onLeft(p, [&form] { form.SaveMobuDataSets(); });
                form.onShown(MobuPage::CreditEdit, [&form, creditEdit, lists] {
                    form.PanelRight->hide();
                    if (lists)
                        lists->setEnabled(false);
                    creditEdit->tabEntered();
                });
                form.onShown(MobuPage::Credit, [&form, creditEdit] {
                    creditEdit->enterPage();
                    if (form.PageControlCredit->currentIndex() == 4)
                        creditEdit->tabEntered();
                });
                form.onShown(MobuPage::LoanEdit, [loanEdit] { loanEdit->tabEntered(); });
                form.onShown(MobuPage::Loan, [&form, loanEdit] {
                    if (form.PageControlLoan->currentIndex() == 3)
                        loanEdit->tabEntered();
                });
                // Leaving the settings page restarts the data module, which makes the first account (a purse)
                // the card of the lists too: the card pages take back the cards they show, and every card box
                // offers the cards as the settings page left them.
                form.addHook(MobuHook::ModulesRestarted, [&form, &dm] {
                    Dialogs::guarded([&form, &dm] {
                        for (auto *choice : form.findChildren<CreditCardChoiceWidget *>())
                            choice->refreshLists();
                        if (auto *purchase = form.page<CreditPurchasePage>(MobuPage::CreditInput12))
                            dm.CurKouzaCodeCredit = purchase->pageAccount().kouzaCode;
                        for (MobuPage p : {MobuPage::CreditPaidList, MobuPage::LoanPaidList})
                            if (auto *paid = form.page<HikiotosiSumiPage>(p))
                                paid->refreshLists();
                    });
                });
                if (auto *purchase = form.page<CreditPurchasePage>(MobuPage::CreditInput12)) {
                    creditEdit->cardChosen = [purchase](int code) {
                        const QSignalBlocker block(purchase->ComboBoxCredit);
                        if (const int i = purchase->ComboBoxCredit->findData(code); i >= 0)
                            purchase->ComboBoxCredit->setCurrentIndex(i);
                    };
                    QObject::connect(purchase->ComboBoxCredit, &QComboBox::activated, creditEdit,
                                     [creditEdit, &dm] { creditEdit->showCard(dm.CurKouzaCodeCredit); });
                }
            }
            {
                // Card statements taken in on the purchase page.
                TDtmMobu &dm = form.dtmMobu();
                if (auto *purchase = form.page<CreditPurchasePage>(MobuPage::CreditInput12)) {
                    purchase->onImport = [&dm, purchase] {
                        if (ImportFlow::run(dm, purchase->pageAccount().kouzaCode, purchase))
                            purchase->tabEntered();
                    };
                    purchase->onImportList = [&dm, purchase] {
                        if (ImportFlow::showList(dm, purchase))
                            purchase->tabEntered();
                    };
                }
            }
                          });
    }
    {
        // The annual summary: entering the page shows the pages' fiscal year and recomputes it.
        form.addLazyPages({MobuPage::NenkanShuukei}, [&form] {
            auto *nenkan = new TNenkanShuukeiPage(form.dtmMobu(), form.dtmShuukei());
            form.setPage(MobuPage::NenkanShuukei, nenkan);
            form.onShown(MobuPage::NenkanShuukei, [&form, nenkan] { nenkan->showNendo(form.dtmMobu().CurNendo); });
        });
    }
    {
        // The budget page: the comparison and the budget sheet. Pending budgets are saved whenever the
        // sub-page changes; entering the page refreshes each sub-page that has a year chosen.
        form.addLazyPages({MobuPage::Yosan, MobuPage::YosanTaihi, MobuPage::YosanSakusei}, [&form] {
            auto *taihi = new TYosanJissekiTaihiPage(form.dtmMobu(), form.dtmShuukei());
            auto *sakusei = new TYosanSakuseiPage(form.dtmMobu(), form.dtmShuukei());
            form.setPage(MobuPage::YosanTaihi, taihi);
            form.setPage(MobuPage::YosanSakusei, sakusei);
            form.onLeft(MobuPage::YosanSakusei, [sakusei] { sakusei->savePending(); });
            form.onLeft(MobuPage::YosanTaihi, [sakusei] { sakusei->savePending(); });
            form.onShown(MobuPage::YosanTaihi, [&form, taihi] {
                if (form.currentYosanPageName() == QStringLiteral("予算表作成") && taihi->ComboYosanNendoTaihi->currentIndex() >= 0)
                    taihi->YosanNendoTaihiChange();
            });
            form.onShown(MobuPage::Yosan, [taihi, sakusei] {
                if (sakusei->ComboYosanNendo->currentIndex() >= 0)
                    sakusei->YosanNendoChange();
                if (taihi->ComboYosanNendoTaihi->currentIndex() >= 0)
                    taihi->YosanNendoTaihiChange();
            });
            form.addHook(MobuHook::ModulesRestarted, [taihi, sakusei] {
                taihi->fillNendoList();
                sakusei->fillNendoList();
            });
        });
    }
    {
        // What belongs to the session rather than to the settings page is set at the start: the rules of
        // the lists the settings page edits, whether withdrawal dates move off holidays (kept in the
        // folder's settings file), and what the folder looked like, so the exit can tell whether anything
        // was written, whether or not the settings page was ever opened.
        TDtmMobu &dm = form.dtmMobu();
        installMasterRules(dm);
        const QString folder = dm.dataFolder();
        setHolidaysAreDaysOff(FolderSettings::value(folder, QLatin1String(FolderSettings::HolidaysAreDaysOff), false).toBool());
        form.addHook(MobuHook::Closing, [&form, &dm, start = AutoBackup::fingerprint(folder)] {
            TBackupPage::ExitBackup(dm, start, &form, [&form] { form.MobuDataSetClose(); });
        });
    }
    {
        // Recurring entries and the forecast: the list and the forecast made when first entered. What is
        // due is offered once the window is up and again at each midnight while it stays open; the
        // forecast's warnings are shown at the first start of a day that has any.
        form.addLazyPages({MobuPage::Teiki, MobuPage::TeikiList, MobuPage::TeikiForecast}, [&form] {
            auto *list = new RecurringPage(form.dtmMobu());
            auto *forecast = new ForecastPage(form.dtmMobu());
            form.setPage(MobuPage::TeikiList, list);
            form.setPage(MobuPage::TeikiForecast, forecast);
            form.onShown(MobuPage::Teiki, [&form, list, forecast] {
                form.PanelRight->hide();
                list->enterPage();
                if (form.PageControlTeiki->currentIndex() == 1)
                    forecast->enterPage();
            });
            form.onShown(MobuPage::TeikiList, [list] { list->enterPage(); });
            form.onShown(MobuPage::TeikiForecast, [forecast] { forecast->enterPage(); });
            form.onLeft(MobuPage::TeikiList, [list] { Dialogs::guarded([list] { list->cursor().checkBrowseMode(); }); });
            form.addHook(MobuHook::SaveDataSets, [list] {
                if (list->cursor().isOpen() && list->cursor().isEditing())
                    list->cursor().post();
            });
            form.addHook(MobuHook::DataSetClose, [list] { list->closeList(); });
            form.addHook(MobuHook::DataSetOpen, [list] { list->enterPage(); });
            form.addHook(MobuHook::ModulesRestarted, [list] { list->enterPage(); });
        });
        auto offer = [&form] {
            TDtmMobu &dm = form.dtmMobu();
            Dialogs::guarded([&] {
                DueEntriesDialog::offer(dm, QDate::currentDate(), &form);
                // The warnings, once a day, in the status bar (no box to answer at every start).
                const QString folder = dm.dataFolder();
                if (Forecast::warnedOn(dm.DatabaseMobu) == QDate::currentDate())
                    return;
                const ForecastResult f = Forecast::compute(dm.DatabaseMobu, QDate::currentDate(), Forecast::months(folder), Forecast::minimums(folder));
                Forecast::setWarnedOn(dm.DatabaseMobu, QDate::currentDate());
                if (f.warnings.isEmpty())
                    return;
                auto *banner = form.findChild<QPushButton *>(QStringLiteral("ButtonForecastWarning"));
                if (!banner) {
                    banner = new QPushButton(&form);
                    banner->setObjectName(QStringLiteral("ButtonForecastWarning"));
                    banner->setFlat(true);
                    banner->setStyleSheet(QStringLiteral("QPushButton { color: #B00000; font-weight: bold; text-align: left; }"));
                    form.statusBar()->addWidget(banner, 1);
                    QObject::connect(banner, &QPushButton::clicked, &form, [&form] {
                        form.BtnTeikiClick();
                        form.PageControlTeiki->setCurrentIndex(1);
                    });
                }
                banner->setText(QStringLiteral("⚠ ") + f.warnings.constFirst().text
                                + (f.warnings.size() > 1 ? QStringLiteral("（ほか %1 件）").arg(f.warnings.size() - 1) : QString())
                                + QStringLiteral("　… クリックで資金繰りを表示"));
                banner->setToolTip([&f] {
                    QStringList lines;
                    for (const ForecastWarning &w : f.warnings)
                        lines << w.text;
                    return lines.join(QLatin1Char('\n'));
                }());
                banner->show();
            });
        };
        QTimer::singleShot(0, &form, offer);
        auto *midnight = new QTimer(&form);
        midnight->setSingleShot(true);
        auto arm = [midnight] { midnight->start(int(QDateTime::currentDateTime().msecsTo(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0, 1))))); };
        QObject::connect(midnight, &QTimer::timeout, &form, [offer, arm] {
            offer();
            arm();
        });
        arm();
    }
    // The settings pages, made when the settings page is first entered (or asked for with page()).
    form.addLazyPages({MobuPage::Settei, MobuPage::SetteiKouzaList, MobuPage::SetteiHimokuList, MobuPage::SetteiZandakaList,
                       MobuPage::SetteiOmiseList, MobuPage::SetteiShokiSettei, MobuPage::SetteiBackup},
                      [&form] {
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
            // "祝日も休日として扱う" shows the setting the start read (or the box set since) and keeps a change.
            const QString folder = form.dtmMobu().dataFolder();
            shoki->holidayCheckBox()->setChecked(holidaysAreDaysOff());
            QObject::connect(shoki->holidayCheckBox(), &QCheckBox::toggled, shoki, [shoki, folder](bool on) {
                try {
                    FolderSettings::setValue(folder, QLatin1String(FolderSettings::HolidaysAreDaysOff), on);
                    setHolidaysAreDaysOff(on);
                } catch (...) {
                    reportException(std::current_exception());
                    const QSignalBlocker block(shoki->holidayCheckBox());
                    shoki->holidayCheckBox()->setChecked(!on);
                }
            });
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
            if (form.passwordGroupDisabled()) { // a page left the start behind before the group was made
                pw->GroupBoxPassword->setEnabled(false);
                pw->MemoPWDText->show();
            }
        }
        {
            auto *backup = new TBackupPage(form.dtmMobu());
            form.setPage(MobuPage::SetteiBackup, backup);
            backup->saveDataSets = [&form] { return form.SaveMobuDataSets(); };
            backup->closeDataSets = [&form] { form.MobuDataSetClose(); };
            backup->openDataSets = [&form] { form.MobuDataSetOpen(); };
            backup->restartModules = [&form] { form.RestartDataModules(); };
            form.controls().BrowseEditSourceDir = backup->BrowseEditSourceDir;
            form.onShown(MobuPage::SetteiBackup, [backup] { backup->loadAutoBackupSetting(); });
        }
                      });
    {
        // Statements in and lists out: the import buttons of the ledgers and the card page, "CSVで保存…"
        // on the ledgers' bar and in the context menu (right button or the menu key) of every list.
        TDtmMobu &dm = form.dtmMobu();
        for (MobuPage p : {MobuPage::Genkin, MobuPage::Bank})
            if (auto *ledger = form.page<LedgerPage>(p)) {
                ledger->onImport = [&dm, ledger] {
                    // Into the account whose rows are listed; none while "指定しない" lists several.
                    LedgerRules &r = ledger->rules();
                    ImportFlow::run(dm, r.kouzaShitei(ledger->kind()) ? r.shownKouza(ledger->kind()) : 0, ledger);
                };
                ledger->onImportList = [&dm, ledger] { ImportFlow::showList(dm, ledger); };
                ledger->onCsvSave = [ledger] {
                    CsvSave::saveView(ledger->Grid->view(),
                                      ledger->kind() == LedgerKind::Genkin ? QStringLiteral("現金.csv") : QStringLiteral("銀行口座.csv"), ledger);
                };
            }
        addCsvSaveActions(form);
        form.onPagesMade([&form] { addCsvSaveActions(form); });
    }
    {
        // The search of the whole book: "検索" beside the settings button and Ctrl+F on every page. A row
        // found opens on its page, reached by the buttons a user presses (pending edits posted first).
        const auto inputPage = [&form](MobuPage p, void (TFormMobuly::*button)()) {
            if (form.visibleTopPage() != MobuPage::InputSheet)
                form.BtnInputSheetClick();
            if (form.visibleTopPage() != MobuPage::InputSheet)
                return false;
            (form.*button)();
            return form.visibleInputPage() == p;
        };
        SearchPages pages;
        pages.ledger = [&form, inputPage](LedgerKind k) -> LedgerPage * {
            const bool genkin = k == LedgerKind::Genkin;
            const MobuPage p = genkin ? MobuPage::Genkin : MobuPage::Bank;
            return inputPage(p, genkin ? &TFormMobuly::ButtonGenkinClick : &TFormMobuly::ButtonBankClick) ? form.page<LedgerPage>(p) : nullptr;
        };
        pages.creditEdit = [&form, inputPage]() -> CreditEditPage * {
            if (!inputPage(MobuPage::Credit, &TFormMobuly::ButtonCreditClick))
                return nullptr;
            form.PageControlCredit->setCurrentIndex(4);
            return form.page<CreditEditPage>(MobuPage::CreditEdit);
        };
        pages.loanEdit = [&form, inputPage]() -> LoanEditPage * {
            if (!inputPage(MobuPage::Loan, &TFormMobuly::ButtonLoanClick))
                return nullptr;
            form.PageControlLoan->setCurrentIndex(3);
            return form.page<LoanEditPage>(MobuPage::LoanEdit);
        };
        pages.zeiHoken = [&form, inputPage](int tab) -> TZeiHokenPages * {
            if (!inputPage(MobuPage::ZeiHoken, &TFormMobuly::ButtonZeiHokenClick))
                return nullptr;
            form.PageControlZeiHoken->setCurrentIndex(tab);
            return form.findChild<TZeiHokenPages *>();
        };
        TSearchDialog::install(&form, form.BtnSettei, form.dtmMobu(), pages);
    }
    {
        // The fiscal-year lists of a page made after a year was chosen show that year, as those of
        // the pages made with the window do.
        form.onPagesMade([&form] { Nendo::showChosenYearInNewLists(form.dtmMobu()); });
    }
    // Example:
    //     auto *kouza = new TKouzaListPage(form.dtmMobu());
    //     form.setPage(MobuPage::SetteiKouzaList, kouza);
    //     form.addHook(MobuHook::NameListsLoaded, [&form, kouza] {
    //         const NameLists &n = form.nameLists();
    //         kouza->setNameLists(n.eleMoney, n.bank, n.creditCard, n.loan);
    //     });
}
