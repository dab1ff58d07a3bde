// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the top bar, the five top pages (no visible tabs), the input sheet with its five
// sub-pages and its right-hand panel, and the navigation between them.
//
// Hosting a page (add one line to app/PageFactories.cpp, nowhere else):
//     auto *page = new TKouzaListPage(form.dtmMobu());
//     form.setPage(MobuPage::SetteiKouzaList, page);         // fills the page's empty container
//     form.onShown(MobuPage::SetteiKouzaList, [page] { ... });   // the page's own steps when the
//                                                              // main window shows it (tab change or button)
//     form.onLeft(MobuPage::SetteiHimokuList, [page] { ... });   // leaving a settings tab
//     form.addHook(MobuHook::NameListsLoaded, [&form, page] { page->setNameLists(form.nameLists()...); });
// A page that is seldom the first one wanted is made when first needed instead:
//     form.addLazyPages({MobuPage::Yosan, MobuPage::YosanTaihi, MobuPage::YosanSakusei}, [&form] {
//         ... the block above, for each page of the group ...
//     });
// The group is made the first time one of its pages (or the tab control holding them) is shown,
// entered by its button, or asked for with page(); its onShown, onLeft and hooks count from then on,
// and form.onPagesMade functions run after it (e.g. to give its lists their context menu).
// Other pages are reached through form.page<TGenkinPage>(MobuPage::Genkin). Each container has an
// QHBoxLayout without margins; several widgets may share one (e.g. the closing month, fiscal years and
// the password group on "初期設定／会計年度設定").
//
// Order of a switch by a button: commit open grid cells, SaveMobuDataSets (a refused post stops the
// switch), the shell's steps, the page shown, then its onShown functions in the order they were added.
// Budget sub-pages: onLeft of the sub-page left, then onShown of the one shown (currentYosanPageName()
// still names the one left), then the name changes.
// onShown of a top page runs when its top button shows it; onShown of an input sub-page when its
// sub-page button does (the cash page's also once at creation, as its button does); onShown of a
// settings tab on every change to it, after the onLeft functions of the tab left.
#include "widgets/NameLists.h"
#include <QMainWindow>
#include <QRect>
#include <functional>
#include <map>
#include <vector>

class Cursor;
class TDtmMobu;
class TDtmShuukei;
class TDtmZeiHoken;
class THelpViewer;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

enum class MobuPage {
    // top pages
    InputSheet, SiharaiYotei, NenkanShuukei, Yosan, Settei,
    // input sub-pages
    Genkin, Bank, Credit, Loan, ZeiHoken,
    // tabs of the credit, loan and tax sub-pages
    CreditInput12, CreditInput3, CreditCheck, CreditPaidList, CreditEdit,
    LoanToroku, LoanCheck, LoanPaidList, LoanEdit,
    ZeiHokenInput, ZeiHokenList, ZeiHokenEdit,
    // the right-hand panel of the input sheet
    OmiseHimokuList, HimokuList,
    // tabs of the budget page
    YosanTaihi, YosanSakusei,
    // tabs of the settings page
    SetteiKouzaList, SetteiHimokuList, SetteiZandakaList, SetteiOmiseList, SetteiShokiSettei, SetteiBackup,
    // the recurring entries and the forecast (a top page after the settings page) and its two tabs
    Teiki, TeikiList, TeikiForecast,
};

enum class MobuHook {
    DisablePasswordGroup, // "show the password explanation and disable the password group"
    NameListsLoaded,      // the five name lists were read on opening the settings page
    ModulesRestarted,     // the three data modules ran their start sequences again (settings left)
    DataSetOpen,          // MobuDataSetOpen: open the cursors of other modules (tax)
    DataSetClose,         // MobuDataSetClose
    SaveDataSets,         // SaveMobuDataSets: post other modules' cursors; throw to stop a switch
    Closing,              // the window closes and the program ends (pending edits are posted)
};

// Controls of other subsystems' pages that the main window's own rules act on. The pages set them in
// PageFactories.cpp (form.controls().SpinEditSimegetu = page->simegetuEditor(); ...); unset ones are
// skipped. The rules:
// - DisablePasswordGroup (支払い予定表, 年間集計表, 予算表 and every input sub-page button but the cash one):
//   GroupBoxPassword disabled, MemoPWDText shown.
// - Settings tab "初期設定／会計年度設定" entered: LabelPasswordOnOffInfo reads "現在、パスワードが設定されています。"
//   in blue when NyuuryokuData is encrypted (BtnPasswordDelete, LabelCurrentPassword, EditCurrentPassword
//   enabled), otherwise "現在、パスワードは設定されていません。" in black (those three disabled); then
//   SpinEditSimegetu takes the focus if it can. A click on that tab's page sets the label text again.
// - "バックアップ" entered: BrowseEditSourceDir shows the data folder.
// - "残高リスト／次年度繰越" entered: with CheckBoxZandakaNendo ticked and no year chosen in
//   ComboZandakaNendo, its first year is chosen (the page reacts to the box's currentIndexChanged).
struct MobuControls {
    QWidget *GroupBoxPassword = nullptr;
    QWidget *MemoPWDText = nullptr;
    QLabel *LabelPasswordOnOffInfo = nullptr;
    QWidget *BtnPasswordDelete = nullptr;
    QWidget *LabelCurrentPassword = nullptr;
    QWidget *EditCurrentPassword = nullptr;
    QWidget *SpinEditSimegetu = nullptr;
    QLineEdit *BrowseEditSourceDir = nullptr;
    QCheckBox *CheckBoxZandakaNendo = nullptr;
    QComboBox *ComboZandakaNendo = nullptr;
};

class TFormMobuly : public QMainWindow {
    Q_OBJECT
public:
    // arguments: the program's command line, given again to TDtmMobu::start when the settings page is
    // left. programFolder: where the shipped name lists and the help pages are (default:
    // ProgramFiles::shippedFolder()); a user's copy of a name list is read instead (ProgramFiles).
    TFormMobuly(TDtmMobu &mobu, TDtmShuukei &shuukei, TDtmZeiHoken &zeiHoken, const QStringList &arguments,
                const QString &programFolder = {}, QWidget *parent = nullptr);
    ~TFormMobuly() override;
    // The window is built without reading the data (the start builds it while the key of a locked
    // book is stretched); this then puts the first tabs in front and enters the cash page, once the
    // data modules have started.
    void enterFirstPage();

    TDtmMobu &dtmMobu() { return m_mobu; }
    TDtmShuukei &dtmShuukei() { return m_shuukei; }
    TDtmZeiHoken &dtmZeiHoken() { return m_zeiHoken; }

    // --- hosting pages ---
    QWidget *host(MobuPage p) const;
    void setPage(MobuPage p, QWidget *page);
    QWidget *page(MobuPage p);
    template <class T> T *page(MobuPage p) { return qobject_cast<T *>(page(p)); }
    void onShown(MobuPage p, std::function<void()> fn);
    void onLeft(MobuPage p, std::function<void()> fn);
    void addHook(MobuHook h, std::function<void()> fn);
    void addLazyPages(std::vector<MobuPage> pages, std::function<void()> make);
    void onPagesMade(std::function<void()> fn);
    // Makes p's group of lazy pages now when it is not made yet; page() does so too.
    void ensurePage(MobuPage p);
    MobuControls &controls() { return m_controls; }

    // --- state ---
    QString currentTopPageName() const { return m_curTopPage; }
    QString currentYosanPageName() const { return m_curYosanPage; }
    MobuPage visibleTopPage() const;
    MobuPage visibleInputPage() const;
    const NameLists &nameLists() const { return m_nameLists; }
    QString programFolder() const { return m_programFolder; }
    QString helpFolder() const;
    int restartCount() const { return m_restarts; }
    // DisablePasswordGroup ran: a password group made later starts disabled with its memo shown.
    bool passwordGroupDisabled() const { return m_passwordGroupDisabled; }

    // --- operations of the main window ---
    bool SaveMobuDataSets(); // false when a rule refused a post (its message was shown)
    void MobuDataSetOpen();
    void MobuDataSetClose();
    void DisablePasswordGroup();
    bool LoadNameLists();    // false at the first missing file, after its message
    void RestartDataModules();
    void HelpTopic(int topic);
    THelpViewer *helpViewer() const { return m_help; }

    // Size and place by the desktop work area: at most 1280 x 1024, centred.
    static QRect initialGeometry(const QRect &workArea);

    // Controls, for pages and tests.
    QTabWidget *PageControlMain, *PageControlInput, *PageControlCredit, *PageControlLoan, *PageControlZeiHoken,
        *PageControlYosan, *PageControlSettei, *PageControlTeiki;
    QToolButton *BtnInputSheet, *BtnSiharaiYotei, *BtnNenkanShuukei, *BtnYosan, *BtnTeiki, *BtnSettei, *BtnHelp, *BtnInputHowTo,
        *BtnListFeatures;
    QToolButton *ButtonGenkin, *ButtonBank, *ButtonCredit, *ButtonLoan, *ButtonZeiHoken;
    QWidget *PanelRight;

public slots:
    void BtnInputSheetClick();
    void BtnSiharaiYoteiClick();
    void BtnNenkanShuukeiClick();
    void BtnYosanClick();
    void BtnSetteiClick();
    void BtnTeikiClick();
    void BtnHelpClick() { HelpTopic(1); }
    void BtnInputHowToClick() { HelpTopic(330); }
    void BtnListFeaturesClick() { HelpTopic(337); }
    void ButtonGenkinClick();
    void ButtonBankClick();
    void ButtonCreditClick();
    void ButtonLoanClick();
    void ButtonZeiHokenClick();
    void PageControlSetteiChange(int index);
    void PageControlYosanChange(int index);
    void TabSheetShokiSetteiClick();

protected:
    // Closing the program posts pending edits first; a refused post keeps the window open.
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildTopBar();
    QWidget *buildInputSheet();
    QWidget *makeHost(MobuPage p, QWidget *parent = nullptr);
    QTabWidget *makeTabs(const std::vector<std::pair<MobuPage, QString>> &tabs, bool tabsVisible);
    // Every tab of a tab control is added here, so m_tabPages knows its page.
    void addTab(QTabWidget *tabs, MobuPage p, QWidget *w, const QString &caption);
    const MobuPage *tabPage(const QTabWidget *tabs, int index) const; // null for no tab
    MobuPage shownTab(const QTabWidget *tabs, int index) const;        // the first tab's page for no tab
    int tabIndex(const QTabWidget *tabs, MobuPage p) const;
    void makesLazyPages(QTabWidget *tabs); // a tab brought to the front makes its page first
    bool topPageButton(MobuPage p, const QString &name); // the shared first steps of the four top buttons
    void showTopPage(MobuPage p);
    void checkTopButton(MobuPage p);
    void releaseTopButtons();
    void inputPageButton(MobuPage p, bool disablesPassword);
    void run(const std::vector<std::function<void()>> &fns);
    void runShown(MobuPage p);
    void runLeft(MobuPage p);
    void runHooks(MobuHook h);
    MobuPage settingsTab(int index) const;
    void showPasswordState(bool textOnly);
    bool eventFilter(QObject *watched, QEvent *event) override;

    TDtmMobu &m_mobu;
    TDtmShuukei &m_shuukei;
    TDtmZeiHoken &m_zeiHoken;
    QStringList m_arguments;
    QString m_programFolder;
    QString m_curTopPage = QStringLiteral("入力シート");
    QString m_curYosanPage = QStringLiteral("年間の予算と実績の対比表");
    int m_settingsTab = 0;
    bool m_settingsTabGuard = false;
    int m_restarts = 0;
    bool m_passwordGroupDisabled = false;
    NameLists m_nameLists;
    MobuControls m_controls;
    QButtonGroup *m_topGroup = nullptr;
    QButtonGroup *m_inputGroup = nullptr;
    THelpViewer *m_help = nullptr;
    std::map<MobuPage, QWidget *> m_hosts;
    std::map<MobuPage, QWidget *> m_pages;
    std::map<MobuPage, std::vector<std::function<void()>>> m_shown, m_left;
    std::map<MobuHook, std::vector<std::function<void()>>> m_hooks;
    // The page of each tab, by tab control and tab index: the lazy making of a tab brought to the
    // front, the page shown and the page buttons find a tab's page here, nowhere else.
    std::map<const QTabWidget *, std::vector<MobuPage>> m_tabPages;
    std::vector<std::pair<std::vector<MobuPage>, std::function<void()>>> m_lazyPages;
    std::vector<std::function<void()>> m_pagesMade;
};

// Fills the page containers of the main window; app/PageFactories.cpp.
void createPages(TFormMobuly &form);
