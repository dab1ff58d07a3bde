// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormMobuly.h"
#include <QCloseEvent>
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "HelpViewer.h"
#include "ProgramFiles.h"
#include "data/DtmMobu.h"
#include "summary/DtmShuukei.h"
#include "tax/DtmZeiHoken.h"
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include "widgets/ScreenFit.h"
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Builds the main window: a row of top buttons over nested tab controls, and the rules for moving
// between their pages. Tab positions are tied to page identifiers, and empty hosts stand in until
// a page's widgets are put into them, some only when the page is first needed. Pages register
// steps to run when they are shown or left, and hooks for events such as saving or restarting. A
// click on a page button first saves the open rows, and a failed save stops the switch; then the
// target page is made, brought to the front and its shown steps run. Leaving the settings also
// restarts the data modules. The constructor builds the structure, and enterFirstPage then puts
// the tab controls and the remembered names into their starting state.
const QString kSettei = QStringLiteral("設定");

// Draws one of the two 32 by 32 icons in code: the gear for the settings button, or the question
// mark for the help button.
QIcon drawIcon(bool gear)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (gear) {
        // With the origin moved to the middle of the pixmap, turning the painter turns the teeth
        // around the hub.
        p.translate(16, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5A, 0x6B, 0x7D));
        // Eight teeth at 45 degrees make the full 360. Each tooth reaches from 7 to 15 units off
        // the centre and the disc drawn next has radius 10, so the inner 3 units are covered and
        // the tooth joins the body.
        for (int i = 0; i < 8; ++i) {
            p.drawRoundedRect(QRectF(-3, -15, 6, 8), 1.5, 1.5);
            p.rotate(45);
        }
        p.drawEllipse(QPointF(0, 0), 10, 10);
        // The hub is painted in a light colour, not cut out, so it does not take on the colour of
        // the button behind it.
        p.setBrush(QColor(0xF4, 0xF4, 0xF4));
        p.drawEllipse(QPointF(0, 0), 4, 4);
    } else {
        p.setPen(QPen(QColor(0x2B, 0x5C, 0x9E), 2));
        p.setBrush(QColor(0xE3, 0xEE, 0xFA));
        // The two-unit pen is centred on the edge of this ellipse, so the ring covers 1 to 31 and
        // still fits the 32 pixels.
        p.drawEllipse(QRectF(2, 2, 28, 28));
        QFont f(QStringLiteral("IPAPGothic"), 16, QFont::Bold);
        p.setFont(f);
        p.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, QStringLiteral("?"));
    }
    return QIcon(pm);
}

// The button of the page shown stays visibly down.
const char *const kButtonStyle = "QToolButton:checked { background: #CFE3F7; border: 1px solid #5B8FC7; border-radius: 3px; "
                                 "font-weight: bold; }";

// Makes a text button in the common size. The parent owns it, and the caller connects it and puts
// it into a layout.
QToolButton *makeButton(const QString &text, QWidget *parent, bool checkable)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(104, 34);
    // Tab can reach the button but a mouse click does not move the focus to it, so a click on a
    // page button does not by itself take the focus from the field being edited. SaveMobuDataSets
    // therefore commits the open editors itself.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}
} // namespace

// Builds the whole structure before createPages fills it. The three data modules are kept as
// references, so they must outlive the window; an empty programFolder falls back to the shipped
// folder.
TFormMobuly::TFormMobuly(TDtmMobu &mobu, TDtmShuukei &shuukei, TDtmZeiHoken &zeiHoken, const QStringList &arguments,
                         const QString &programFolder, QWidget *parent)
    : QMainWindow(parent), m_mobu(mobu), m_shuukei(shuukei), m_zeiHoken(zeiHoken), m_arguments(arguments),
      m_programFolder(programFolder.isEmpty() ? ProgramFiles::shippedFolder() : programFolder)
{
    setObjectName(QStringLiteral("FormMobuly"));
    setWindowTitle(QStringLiteral("モブリー"));
    setMinimumSize(1024, 700);
    // A window without a screen of its own yet takes the primary one; with no screen at all the
    // default geometry stays.
    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
        setFrameGeometry(this, initialGeometry(s->availableGeometry())); // the rule sizes the whole window

    auto *central = new QWidget(this);
    auto *lay = new QVBoxLayout(central);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(4);
    lay->addWidget(buildTopBar());

    PageControlMain = new QTabWidget(central);
    PageControlMain->setObjectName(QStringLiteral("PageControlMain"));
    // The input sheet has to stay the first tab, because enterFirstPage selects index 0 and checks
    // the button of that page.
    addTab(PageControlMain, MobuPage::InputSheet, buildInputSheet(), QStringLiteral("入力シート"));
    addTab(PageControlMain, MobuPage::SiharaiYotei, makeHost(MobuPage::SiharaiYotei), QStringLiteral("支払い予定表"));
    addTab(PageControlMain, MobuPage::NenkanShuukei, makeHost(MobuPage::NenkanShuukei), QStringLiteral("年間集計表"));
    PageControlYosan = makeTabs({{MobuPage::YosanTaihi, QStringLiteral("年間の予算と実績の対比表")},
                                 {MobuPage::YosanSakusei, QStringLiteral("予算表作成")}},
                                true);
    PageControlYosan->setObjectName(QStringLiteral("PageControlYosan"));
    // The tab control itself is entered as the host of the group page, which is how setPage
    // notices that widgets belong on the single tabs and not here.
    m_hosts[MobuPage::Yosan] = PageControlYosan;
    addTab(PageControlMain, MobuPage::Yosan, PageControlYosan, QStringLiteral("予算表"));
    PageControlSettei = makeTabs({{MobuPage::SetteiKouzaList, QStringLiteral("口座リスト")},
                                  {MobuPage::SetteiHimokuList, QStringLiteral("費目リスト")},
                                  {MobuPage::SetteiZandakaList, QStringLiteral("残高リスト／次年度繰越")},
                                  {MobuPage::SetteiOmiseList, QStringLiteral("お店リスト")},
                                  {MobuPage::SetteiShokiSettei, QStringLiteral("初期設定／会計年度設定")},
                                  {MobuPage::SetteiBackup, QStringLiteral("バックアップ")}},
                                 true);
    PageControlSettei->setObjectName(QStringLiteral("PageControlSettei"));
    m_hosts[MobuPage::Settei] = PageControlSettei;
    addTab(PageControlMain, MobuPage::Settei, PageControlSettei, kSettei);
    PageControlTeiki = makeTabs({{MobuPage::TeikiList, QStringLiteral("定期的な入出金")}, {MobuPage::TeikiForecast, QStringLiteral("資金繰り")}}, true);
    PageControlTeiki->setObjectName(QStringLiteral("PageControlTeiki"));
    m_hosts[MobuPage::Teiki] = PageControlTeiki;
    addTab(PageControlMain, MobuPage::Teiki, PageControlTeiki, QStringLiteral("定期・資金繰り"));
    // The buttons of the top bar choose the page, so the tab bar would only repeat them.
    PageControlMain->tabBar()->hide();
    // Without tabs the frame would only be painted over the whole page on every change of page.
    PageControlMain->setDocumentMode(true);
    lay->addWidget(PageControlMain, 1);
    setCentralWidget(central);

    // A lazy page is made before the steps of its tab run (these connections come first).
    makesLazyPages(PageControlMain);
    // PageControlMain and PageControlInput are connected only after their tabs were added, so the
    // change from no tab to tab 0 that Qt signals for the first insertion makes no lazy page.
    makesLazyPages(PageControlInput);
    // makeTabs has already connected the lazy page maker for this control, and Qt calls slots in
    // the order of connection, so the page exists when this handler runs.
    connect(PageControlSettei, &QTabWidget::currentChanged, this, &TFormMobuly::PageControlSetteiChange);
    // A mouse press that reaches the host of this tab ends up in eventFilter, which refreshes the
    // password text.
    host(MobuPage::SetteiShokiSettei)->installEventFilter(this);
    connect(PageControlYosan, &QTabWidget::currentChanged, this, &TFormMobuly::PageControlYosanChange);

    // The hosts and tab controls must all exist by now, since setPage ignores a page whose host is
    // missing.
    createPages(*this);
    // These callbacks run here once for the pages made at the start and again from ensurePage
    // after each lazy group, so a callback has to bear being called repeatedly.
    for (const auto &fn : m_pagesMade)
        fn();

    // Only the page in front sizes its tab control: a wide page behind (the loan form) would
    // otherwise squeeze the one in front (the cash page beside the pick lists) at the smallest window.
    for (QTabWidget *tabs : findChildren<QTabWidget *>()) {
        // Qt leaves the size hint of a widget with an Ignored policy out of the size of a stack of
        // pages, so only the current tab counts. The policies are set anew for all tabs on each
        // change, which also restores the one coming to the front.
        auto fit = [tabs](int current) {
            for (int i = 0; i < tabs->count(); ++i)
                if (QWidget *w = tabs->widget(i))
                    w->setSizePolicy(i == current ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred)
                                                  : QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored));
        };
        connect(tabs, &QTabWidget::currentChanged, tabs, fit);
        // No change signal comes for the tab that is already in front, so its sizes are set once
        // directly.
        fit(tabs->currentIndex());
    }
}

// Expects the constructor to have finished. It ends with the same call as a click on the cash
// button, so the cash page gets its saving, making and shown steps in the usual order.
void TFormMobuly::enterFirstPage()
{
    // Creation: the input sheet with the cash page, first tabs everywhere, then the cash page entered.
    PageControlMain->setCurrentIndex(0);
    checkTopButton(MobuPage::InputSheet);
    m_curTopPage = QStringLiteral("入力シート");
    PageControlInput->setCurrentIndex(0);
    // The guard makes PageControlSetteiChange return at once, so going back to the first tab
    // neither saves nor runs leave or shown steps. m_settingsTab must then be set by hand, because
    // the handler that normally keeps it was skipped.
    m_settingsTabGuard = true;
    PageControlSettei->setCurrentIndex(0);
    m_settingsTabGuard = false;
    m_settingsTab = 0;
    PageControlCredit->setCurrentIndex(0);
    PageControlLoan->setCurrentIndex(0);
    PageControlZeiHoken->setCurrentIndex(0);
    PageControlYosan->setCurrentIndex(0);
    // Set by hand as well, because PageControlYosanChange does not run when the first tab was
    // already in front.
    m_curYosanPage = PageControlYosan->tabText(0);
    ButtonGenkinClick();
}

TFormMobuly::~TFormMobuly() = default;

// Takes the free area of the screen and centres a frame for the wished size of 1280 by 1024 in it.
// The result is the outer frame, which the constructor applies with setFrameGeometry and not as
// the client size.
QRect TFormMobuly::initialGeometry(const QRect &workArea)
{
    return centredFrame(workArea, QSize(1280, 1024));
}

// Creates the bar and connects its buttons. Only the five page buttons are checkable and share the
// exclusive group; settings and help stay outside it, so checkTopButton releases the group for the
// settings page.
QWidget *TFormMobuly::buildTopBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PanelTop"));
    bar->setStyleSheet(QString::fromLatin1(kButtonStyle));
    auto *lay = new QHBoxLayout(bar);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(4);
    BtnInputSheet = makeButton(QStringLiteral("入力シート"), bar, true);
    BtnSiharaiYotei = makeButton(QStringLiteral("支払い予定表"), bar, true);
    BtnNenkanShuukei = makeButton(QStringLiteral("年間集計表"), bar, true);
    BtnYosan = makeButton(QStringLiteral("予算表"), bar, true);
    BtnTeiki = makeButton(QStringLiteral("定期・資金繰り"), bar, true);
    BtnTeiki->setObjectName(QStringLiteral("BtnTeiki"));
    m_topGroup = new QButtonGroup(this);
    m_topGroup->setExclusive(true);
    for (QToolButton *b : {BtnInputSheet, BtnSiharaiYotei, BtnNenkanShuukei, BtnYosan, BtnTeiki}) {
        m_topGroup->addButton(b);
        lay->addWidget(b);
    }
    lay->addSpacing(16);
    BtnSettei = new QToolButton(bar);
    BtnSettei->setIcon(drawIcon(true));
    BtnSettei->setIconSize(QSize(28, 28));
    BtnSettei->setToolTip(kSettei);
    BtnSettei->setText(kSettei);
    BtnSettei->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BtnSettei->setMinimumHeight(34);
    BtnSettei->setAutoRaise(true);
    lay->addWidget(BtnSettei);
    lay->addStretch(1);
    BtnInputHowTo = makeButton(QStringLiteral("入力の仕方"), bar, false);
    BtnListFeatures = makeButton(QStringLiteral("一覧表の便利機能"), bar, false);
    for (QToolButton *b : {BtnInputHowTo, BtnListFeatures}) {
        b->setAutoRaise(true);
        lay->addWidget(b);
    }
    BtnHelp = new QToolButton(bar);
    BtnHelp->setIcon(drawIcon(false));
    BtnHelp->setIconSize(QSize(28, 28));
    BtnHelp->setToolTip(QStringLiteral("ヘルプ"));
    BtnHelp->setAutoRaise(true);
    lay->addWidget(BtnHelp);

    connect(BtnInputSheet, &QToolButton::clicked, this, &TFormMobuly::BtnInputSheetClick);
    connect(BtnSiharaiYotei, &QToolButton::clicked, this, &TFormMobuly::BtnSiharaiYoteiClick);
    connect(BtnNenkanShuukei, &QToolButton::clicked, this, &TFormMobuly::BtnNenkanShuukeiClick);
    connect(BtnYosan, &QToolButton::clicked, this, &TFormMobuly::BtnYosanClick);
    connect(BtnSettei, &QToolButton::clicked, this, &TFormMobuly::BtnSetteiClick);
    connect(BtnTeiki, &QToolButton::clicked, this, &TFormMobuly::BtnTeikiClick);
    connect(BtnHelp, &QToolButton::clicked, this, &TFormMobuly::BtnHelpClick);
    connect(BtnInputHowTo, &QToolButton::clicked, this, &TFormMobuly::BtnInputHowToClick);
    connect(BtnListFeatures, &QToolButton::clicked, this, &TFormMobuly::BtnListFeaturesClick);
    return bar;
}

// Builds the input buttons, the tab control they switch and the panel with the pick lists.
// PageControlInput is set here, so this must run before the constructor connects it.
QWidget *TFormMobuly::buildInputSheet()
{
    auto *sheet = new QWidget(this);
    // Entered in the map directly and not through makeHost, since the sheet has a layout of its
    // own with fixed contents.
    m_hosts[MobuPage::InputSheet] = sheet;
    auto *lay = new QVBoxLayout(sheet);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);

    auto *buttons = new QWidget(sheet);
    buttons->setStyleSheet(QString::fromLatin1(kButtonStyle));
    auto *bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(4);
    ButtonGenkin = makeButton(QStringLiteral("現金・電子ﾏﾈｰ"), buttons, true);
    ButtonBank = makeButton(QStringLiteral("銀行口座"), buttons, true);
    ButtonCredit = makeButton(QStringLiteral("クレジット"), buttons, true);
    ButtonLoan = makeButton(QStringLiteral("ローン等"), buttons, true);
    ButtonZeiHoken = makeButton(QStringLiteral("給与・収入・税金等"), buttons, true);
    // A button group is exclusive by default, so checking one of these buttons releases the other
    // four. inputPageButton relies on this when it puts the mark back after a refused save.
    m_inputGroup = new QButtonGroup(this);
    for (QToolButton *b : {ButtonGenkin, ButtonBank, ButtonCredit, ButtonLoan, ButtonZeiHoken}) {
        m_inputGroup->addButton(b);
        bl->addWidget(b);
    }
    bl->addStretch(1);
    lay->addWidget(buttons);
    connect(ButtonGenkin, &QToolButton::clicked, this, &TFormMobuly::ButtonGenkinClick);
    connect(ButtonBank, &QToolButton::clicked, this, &TFormMobuly::ButtonBankClick);
    connect(ButtonCredit, &QToolButton::clicked, this, &TFormMobuly::ButtonCreditClick);
    connect(ButtonLoan, &QToolButton::clicked, this, &TFormMobuly::ButtonLoanClick);
    connect(ButtonZeiHoken, &QToolButton::clicked, this, &TFormMobuly::ButtonZeiHokenClick);

    auto *body = new QHBoxLayout;
    body->setSpacing(4);
    PageControlInput = new QTabWidget(sheet);
    PageControlInput->setObjectName(QStringLiteral("PageControlInput"));
    addTab(PageControlInput, MobuPage::Genkin, makeHost(MobuPage::Genkin), QStringLiteral("現金"));
    addTab(PageControlInput, MobuPage::Bank, makeHost(MobuPage::Bank), QStringLiteral("銀行口座"));
    PageControlCredit = makeTabs({{MobuPage::CreditInput12, QStringLiteral("ｸﾚｼﾞｯﾄ入力(1回、2回)")},
                                  {MobuPage::CreditInput3, QStringLiteral("ｸﾚｼﾞｯﾄ入力（3回～）")},
                                  {MobuPage::CreditCheck, QStringLiteral("引落しﾁｪｯｸ")},
                                  {MobuPage::CreditPaidList, QStringLiteral("引落し済みﾃﾞｰﾀ一覧")},
                                  {MobuPage::CreditEdit, QStringLiteral("ﾃﾞｰﾀ確認・修正")}},
                                 true);
    PageControlCredit->setObjectName(QStringLiteral("PageControlCredit"));
    m_hosts[MobuPage::Credit] = PageControlCredit;
    addTab(PageControlInput, MobuPage::Credit, PageControlCredit, QStringLiteral("クレジット"));
    PageControlLoan = makeTabs({{MobuPage::LoanToroku, QStringLiteral("ローン登録")},
                                {MobuPage::LoanCheck, QStringLiteral("引落しチェック")},
                                {MobuPage::LoanPaidList, QStringLiteral("ローンの引落し済みデータ一覧")},
                                {MobuPage::LoanEdit, QStringLiteral("データ確認・修正")}},
                               true);
    PageControlLoan->setObjectName(QStringLiteral("PageControlLoan"));
    m_hosts[MobuPage::Loan] = PageControlLoan;
    addTab(PageControlInput, MobuPage::Loan, PageControlLoan, QStringLiteral("ローン等"));
    PageControlZeiHoken = makeTabs({{MobuPage::ZeiHokenInput, QStringLiteral("給与明細・収入等の入力")},
                                    {MobuPage::ZeiHokenList, QStringLiteral("一覧表")},
                                    {MobuPage::ZeiHokenEdit, QStringLiteral("データ確認・修正")}},
                                   true);
    PageControlZeiHoken->setObjectName(QStringLiteral("PageControlZeiHoken"));
    m_hosts[MobuPage::ZeiHoken] = PageControlZeiHoken;
    addTab(PageControlInput, MobuPage::ZeiHoken, PageControlZeiHoken, QStringLiteral("税金・社会保険"));
    // Hidden like the main tab bar, since the buttons above switch these pages.
    PageControlInput->tabBar()->hide();
    PageControlInput->setDocumentMode(true); // no frame, as the main page control
    body->addWidget(PageControlInput, 1);

    // The right-hand panel: the two pick lists one above the other.
    PanelRight = new QWidget(sheet);
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    PanelRight->setMinimumWidth(220);
    PanelRight->setMaximumWidth(320);
    auto *rl = new QVBoxLayout(PanelRight);
    rl->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Vertical, PanelRight);
    for (const auto &[p, caption] : {std::pair{MobuPage::OmiseHimokuList, QStringLiteral("お店等＋費目リスト(&O)")},
                                     std::pair{MobuPage::HimokuList, QStringLiteral("費目リスト(&H)")}}) {
        auto *box = new QWidget(split);
        auto *vl = new QVBoxLayout(box);
        vl->setContentsMargins(0, 0, 0, 0);
        vl->setSpacing(2);
        auto *label = new QLabel(caption, box);
        label->setStyleSheet(QStringLiteral("QLabel { background: #EEF5FD; padding: 3px; }"));
        // The label needs its buddy now, while the page may come later, so the buddy is the empty
        // host. setPage later gives the host a focus proxy, the first page put into it.
        QWidget *h = makeHost(p, box);
        label->setBuddy(h);
        vl->addWidget(label);
        vl->addWidget(h, 1);
        split->addWidget(box);
    }
    rl->addWidget(split);
    body->addWidget(PanelRight);
    lay->addLayout(body, 1);
    return sheet;
}

// Makes the empty frame a page is put into later and records it in m_hosts. The horizontal layout
// lets several widgets set for one page stand side by side. A second call for the same page would
// replace the recorded host. Without a parent the window itself owns the frame.
QWidget *TFormMobuly::makeHost(MobuPage p, QWidget *parent)
{
    auto *h = new QWidget(parent ? parent : this);
    auto *l = new QHBoxLayout(h);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    m_hosts[p] = h;
    return h;
}

// Makes a tab control with one host per page, in the order given. The caller still has to store
// the pointer and, for a group page, enter the control in m_hosts.
QTabWidget *TFormMobuly::makeTabs(const std::vector<std::pair<MobuPage, QString>> &tabs, bool tabsVisible)
{
    auto *tw = new QTabWidget(this);
    for (const auto &[p, caption] : tabs)
        addTab(tw, p, makeHost(p, tw), caption);
    tw->tabBar()->setVisible(tabsVisible);
    // Connected before the steps below, so a lazy page and the steps it registers exist when those
    // steps run.
    makesLazyPages(tw);
    // Tab changes of the credit, loan and tax pages run the pages' own steps.
    auto last = std::make_shared<int>(0);
    // Qt reports only the new index, so the old one is kept in a shared integer that lives as long
    // as the connection. Going from tab 0 to tab 2 runs the leave steps of page 0, stores 2 and
    // runs the shown steps of page 2; the next change then starts from 2.
    connect(tw, &QTabWidget::currentChanged, this, [this, tw, last](int index) {
        // The members are read when the signal comes and not when it is connected, since the
        // caller assigns them only after makeTabs has returned.
        if (tw == PageControlSettei || tw == PageControlYosan)
            return; // handled by their own handlers
        const int old = *last;
        *last = index;
        if (const MobuPage *left = tabPage(tw, old); left && old != index)
            runLeft(*left);
        if (const MobuPage *shown = tabPage(tw, index))
            runShown(*shown);
    });
    return tw;
}

// Adds the page to the list and the tab to the control together, so position i in m_tabPages is
// tab i. Adding, inserting or moving a tab by another way would break the lookups in tabPage,
// shownTab and tabIndex.
void TFormMobuly::addTab(QTabWidget *tabs, MobuPage p, QWidget *w, const QString &caption)
{
    m_tabPages[tabs].push_back(p);
    tabs->addTab(w, caption);
}

// Gives null for an unknown control or an index outside the list, such as the -1 Qt reports when
// no tab is left. The pointer goes into the vector, so it is good only until another tab is added
// to that control.
const MobuPage *TFormMobuly::tabPage(const QTabWidget *tabs, int index) const
{
    const auto it = m_tabPages.find(tabs);
    if (it == m_tabPages.end() || index < 0 || index >= int(it->second.size()))
        return nullptr;
    return &it->second[size_t(index)];
}

// Unlike tabPage this always names a page of a known control: the index is clamped, so with three
// tabs -1 gives the first and 7 the third. The control must have gone through addTab, since at()
// throws for an unknown one, and it must have at least one tab.
MobuPage TFormMobuly::shownTab(const QTabWidget *tabs, int index) const
{
    const std::vector<MobuPage> &pages = m_tabPages.at(tabs);
    return pages[size_t(qBound(0, index, int(pages.size()) - 1))];
}

// The reverse of shownTab: the position of a page in its control, or -1 when the page is not one
// of its tabs.
int TFormMobuly::tabIndex(const QTabWidget *tabs, MobuPage p) const
{
    const std::vector<MobuPage> &pages = m_tabPages.at(tabs);
    const auto it = std::find(pages.begin(), pages.end(), p);
    return it == pages.end() ? -1 : int(it - pages.begin());
}

// Makes the page of a tab when the tab comes to the front. No shown steps run from here; those are
// started by the handlers and the button clicks.
void TFormMobuly::makesLazyPages(QTabWidget *tabs)
{
    connect(tabs, &QTabWidget::currentChanged, this, [this, tabs](int index) {
        if (const MobuPage *p = tabPage(tabs, index))
            Dialogs::guarded([&] { ensurePage(*p); });
    });
}

// Only looks the frame up and does not make a lazy page, which is the difference from page().
QWidget *TFormMobuly::host(MobuPage p) const
{
    auto it = m_hosts.find(p);
    return it == m_hosts.end() ? nullptr : it->second;
}

// Puts a widget into the frame of its page, which takes over its ownership through the layout. It
// may be called several times for one page: the widgets stand side by side, and the first one is
// what page() returns and what takes the focus.
void TFormMobuly::setPage(MobuPage p, QWidget *page)
{
    QWidget *h = host(p);
    if (!h || !page)
        return;
    if (qobject_cast<QTabWidget *>(h))
        return; // a page with tabs takes its widgets tab by tab
    h->layout()->addWidget(page);
    if (h->isVisible())
        page->show(); // a lazy page made while its tab is in front (a layout would show it only later)
    if (!m_pages.count(p)) {
        m_pages[p] = page;
        if (!h->focusProxy())
            h->setFocusProxy(page);
    }
}

// May build a whole group of lazy pages on the way. Null means that no widget was set for the
// page, as for a page that is itself a tab control.
QWidget *TFormMobuly::page(MobuPage p)
{
    ensurePage(p);
    auto it = m_pages.find(p);
    return it == m_pages.end() ? nullptr : it->second;
}

void TFormMobuly::onShown(MobuPage p, std::function<void()> fn) { m_shown[p].push_back(std::move(fn)); }
void TFormMobuly::onLeft(MobuPage p, std::function<void()> fn) { m_left[p].push_back(std::move(fn)); }
void TFormMobuly::addHook(MobuHook h, std::function<void()> fn) { m_hooks[h].push_back(std::move(fn)); }

// Registers one function that makes all the listed pages. The first request for one of them runs
// it, and the others are then made as well.
void TFormMobuly::addLazyPages(std::vector<MobuPage> pages, std::function<void()> make)
{
    m_lazyPages.emplace_back(std::move(pages), std::move(make));
}

void TFormMobuly::onPagesMade(std::function<void()> fn) { m_pagesMade.push_back(std::move(fn)); }

// Does nothing for a page that is not waiting in m_lazyPages, so it can be called before each use.
// Exceptions from the making go on to the caller.
void TFormMobuly::ensurePage(MobuPage p)
{
    for (auto it = m_lazyPages.begin(); it != m_lazyPages.end(); ++it) {
        if (std::find(it->first.begin(), it->first.end(), p) == it->first.end())
            continue;
        // The entry is taken out before the function runs. Otherwise a request for one of the same
        // pages during the making would start it again, and a change to the list meanwhile would
        // leave the iterator invalid.
        const std::function<void()> make = std::move(it->second);
        m_lazyPages.erase(it);
        WaitCursor wait; // making a group of pages takes a moment
        make();
        // The callbacks run from a copy, because one of them may register another.
        for (const auto &fn : std::vector(m_pagesMade))
            fn();
        return;
    }
}

// Empty functions are skipped. The exception stops here after it is reported, so the caller goes
// on and does not learn that a step failed.
void TFormMobuly::run(const std::vector<std::function<void()>> &fns)
{
    // A failing step ends the sequence, as an exception ends a handler.
    try {
        for (const auto &fn : fns)
            if (fn)
                fn();
    } catch (...) {
        reportException(std::current_exception());
    }
}

// The steps run from copies: a step may make lazy pages, which add steps of their own.
void TFormMobuly::runShown(MobuPage p)
{
    try {
        ensurePage(p);
    } catch (...) {
        reportException(std::current_exception());
        return;
    }
    auto it = m_shown.find(p);
    if (it != m_shown.end())
        run(std::vector(it->second));
}

// Does not make the page: one that was never made has no need of leaving steps from its maker.
void TFormMobuly::runLeft(MobuPage p)
{
    auto it = m_left.find(p);
    if (it != m_left.end())
        run(std::vector(it->second));
}

void TFormMobuly::runHooks(MobuHook h)
{
    auto it = m_hooks.find(h);
    if (it != m_hooks.end())
        run(std::vector(it->second));
}

MobuPage TFormMobuly::visibleTopPage() const
{
    return shownTab(PageControlMain, PageControlMain->currentIndex());
}

MobuPage TFormMobuly::visibleInputPage() const
{
    return shownTab(PageControlInput, PageControlInput->currentIndex());
}

MobuPage TFormMobuly::settingsTab(int index) const
{
    return shownTab(PageControlSettei, index);
}

QString TFormMobuly::helpFolder() const { return QDir(m_programFolder).filePath(QStringLiteral("help")); }

// ---------------------------------------------------------------- data sets

void TFormMobuly::closeEvent(QCloseEvent *event)
{
    // A row still in edit would otherwise be dropped when the cursors close.
    if (!SaveMobuDataSets()) {
        event->ignore();
        return;
    }
    runHooks(MobuHook::Closing);
    QMainWindow::closeEvent(event);
}

// Returns false when a row or a hook could not be saved, after the error has been reported. The
// page buttons, the settings tabs and closeEvent then stay where they are.
bool TFormMobuly::SaveMobuDataSets()
{
    // Comes before the posting, so that text still in a cell editor gets into the row that is
    // posted.
    CursorGridView::commitAllEditors();
    try {
        for (Cursor *c : m_mobu.listCursors())
            if (c->isOpen() && c->isEditing())
                c->post();
        // These hooks are not started through runHooks, since run would swallow the exception and
        // the method would return true although something was not saved.
        auto it = m_hooks.find(MobuHook::SaveDataSets);
        if (it != m_hooks.end())
            for (const auto &fn : it->second)
                if (fn)
                    fn();
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
    return true;
}

// Opens the main data first and then the summary cursors that exist. The hooks run only when all
// of this succeeded.
void TFormMobuly::MobuDataSetOpen()
{
    try {
        m_mobu.openAll();
        for (Cursor *c : {m_shuukei.TableNenkanShuukei, m_shuukei.TableYosanJissekiTaihi, m_shuukei.TableNenkanYosanJisseki})
            if (c)
                c->open();
    } catch (...) {
        reportException(std::current_exception());
        return;
    }
    runHooks(MobuHook::DataSetOpen);
}

// Closes in the reverse order of MobuDataSetOpen, the summary cursors before the main data.
void TFormMobuly::MobuDataSetClose()
{
    try {
        for (Cursor *c : {m_shuukei.TableNenkanShuukei, m_shuukei.TableYosanJissekiTaihi, m_shuukei.TableNenkanYosanJisseki})
            if (c)
                c->close();
        m_mobu.closeAll();
    } catch (...) {
        reportException(std::current_exception());
        return;
    }
    runHooks(MobuHook::DataSetClose);
}

void TFormMobuly::DisablePasswordGroup()
{
    // The flag is set even when the controls do not exist yet; their pointers are checked one by
    // one.
    m_passwordGroupDisabled = true;
    if (m_controls.GroupBoxPassword)
        m_controls.GroupBoxPassword->setEnabled(false);
    if (m_controls.MemoPWDText)
        m_controls.MemoPWDText->show();
    runHooks(MobuHook::DisablePasswordGroup);
}

// With textOnly just the sentence in the label is refreshed, as after a mouse press on the tab.
// Without it the colour is set too, and the controls for the current password are enabled only
// while one is set. If the state cannot be read, the controls stay as they were.
void TFormMobuly::showPasswordState(bool textOnly)
{
    QLabel *label = m_controls.LabelPasswordOnOffInfo;
    bool encrypted = false;
    try {
        // The state is read from this one table, and a closed database counts as having no
        // password.
        encrypted = m_mobu.DatabaseMobu.isOpen() && m_mobu.DatabaseMobu.isEncrypted(QStringLiteral("NyuuryokuData"));
    } catch (...) {
        reportException(std::current_exception());
        return;
    }
    if (label)
        label->setText(encrypted ? QStringLiteral("現在、パスワードが設定されています。") : QStringLiteral("現在、パスワードは設定されていません。"));
    if (textOnly)
        return;
    if (label) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, encrypted ? QColor(Qt::blue) : QColor(Qt::black));
        label->setPalette(pal);
    }
    for (QWidget *w : {m_controls.BtnPasswordDelete, m_controls.LabelCurrentPassword, m_controls.EditCurrentPassword})
        if (w)
            w->setEnabled(encrypted);
}

void TFormMobuly::TabSheetShokiSetteiClick() { showPasswordState(true); }

bool TFormMobuly::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == host(MobuPage::SetteiShokiSettei) && event->type() == QEvent::MouseButtonPress)
        TabSheetShokiSetteiClick();
    // The press is only watched, and the event goes on to its usual handling.
    return QMainWindow::eventFilter(watched, event);
}

// Starts the main data module anew and then the summary and tax modules that follow it.
// topPageButton calls this when the settings are left, before the next page is shown.
void TFormMobuly::RestartDataModules()
{
    WaitCursor wait;
    ++m_restarts;
    if (m_mobu.start(m_arguments) == TDtmMobu::StartResult::Terminate) {
        // The data can no longer be reached: the module has shown why; the program ends.
        QCoreApplication::exit(1);
        // exit() only tells the event loop to stop and does not leave this method, so the return
        // keeps the other modules and the hooks from starting on data that cannot be reached.
        return;
    }
    try {
        m_shuukei.start();
        m_zeiHoken.start();
    } catch (...) {
        reportException(std::current_exception());
    }
    // Runs also after a failure in the summary or tax module, which has been reported by then.
    runHooks(MobuHook::ModulesRestarted);
}

// Reads the files in their fixed order, file i into list i, so the two orders must agree. The
// first file that cannot be read ends the loop: the lists before it are new, while it and those
// after it keep their old contents.
bool TFormMobuly::LoadNameLists()
{
    const QStringList files = NameLists::fileNames();
    for (int i = 0; i < files.size(); ++i) {
        QStringList names;
        QString problem;
        if (!NameLists::read(ProgramFiles::nameListPath(files[i], m_programFolder, ProgramFiles::userFolder()), &names, &problem)) {
            Dialogs::instance().plain(files[i] + QStringLiteral("ファイルが見あたりません。"));
            runHooks(MobuHook::NameListsLoaded); // the lists read so far are in place, as they were loaded
            return false;
        }
        // A file can be read and still have a problem worth telling; its names are taken over all
        // the same.
        if (!problem.isEmpty())
            Dialogs::instance().warning(problem);
        // A name longer than the field would be cut without a word when it is registered.
        if (const QStringList cut = NameLists::cutToFieldSize(names); !cut.isEmpty())
            Dialogs::instance().warning(NameLists::cutMessage(files[i], cut));
        *m_nameLists.list(i) = names;
    }
    runHooks(MobuHook::NameListsLoaded);
    return true;
}

// The viewer is made on the first call, belongs to the window and is used again afterwards. When
// the topic cannot be shown, the message names the file, so topic 12 gives 12.html in the help
// folder, and the viewer is not brought to the front.
void TFormMobuly::HelpTopic(int topic)
{
    if (!m_help)
        m_help = new THelpViewer(this);
    if (!m_help->showTopic(helpFolder(), topic)) {
        Dialogs::instance().plain(QDir(helpFolder()).filePath(QStringLiteral("%1.html").arg(topic))
                                  + QStringLiteral("が見あたりません。"));
        return;
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

// ---------------------------------------------------------------- navigation

void TFormMobuly::checkTopButton(MobuPage p)
{
    if (p == MobuPage::Settei) {
        releaseTopButtons();
        return;
    }
    QToolButton *b = p == MobuPage::InputSheet ? BtnInputSheet
        : p == MobuPage::SiharaiYotei          ? BtnSiharaiYotei
        : p == MobuPage::NenkanShuukei         ? BtnNenkanShuukei
        : p == MobuPage::Teiki                 ? BtnTeiki
                                               : BtnYosan;
    b->setChecked(true);
}

void TFormMobuly::releaseTopButtons()
{
    // An exclusive group does not let its checked button be released, so the rule is off during
    // the loop and on again afterwards.
    m_topGroup->setExclusive(false);
    for (QAbstractButton *b : m_topGroup->buttons())
        b->setChecked(false);
    m_topGroup->setExclusive(true);
}

// The page is made directly, because setCurrentIndex sends no signal when the tab is already in
// front. The shown steps are left to the caller.
void TFormMobuly::showTopPage(MobuPage p)
{
    Dialogs::guarded([&] { ensurePage(p); });
    PageControlMain->setCurrentIndex(tabIndex(PageControlMain, p));
}

// The common first half of a switch to another top page: save, leave the settings if they were
// open, then move the mark. False means the caller must stop, and m_curTopPage still has its old
// name.
bool TFormMobuly::topPageButton(MobuPage p, const QString &name)
{
    WaitCursor wait; // posting, and the restart after the settings page
    if (!SaveMobuDataSets()) {
        // Qt has already checked the clicked button when the click arrives, so the mark has to be
        // put back.
        checkTopButton(visibleTopPage()); // the switch stops: the buttons show the page that stays
        return false;
    }
    if (m_curTopPage == kSettei) {
        // BtnSetteiClick sets the name before it saves, so the name can say settings while another
        // page is still in front. The leave steps then do not apply, but the restart is done in
        // both cases.
        if (visibleTopPage() == MobuPage::Settei)
            runLeft(settingsTab(PageControlSettei->currentIndex()));
        RestartDataModules();
    }
    m_curTopPage = name;
    checkTopButton(p);
    return true;
}

// The pattern of the top page buttons: the Moment lives to the end of the method and so spans the
// saving, a restart and the steps of the page. The shown steps are run here because a change of
// PageControlMain starts none, and so they run also when the page was already in front.
void TFormMobuly::BtnInputSheetClick()
{
    Database::Moment moment(m_mobu.DatabaseMobu); // one look at what other programs wrote
    if (!topPageButton(MobuPage::InputSheet, QStringLiteral("入力シート")))
        return;
    showTopPage(MobuPage::InputSheet);
    runShown(MobuPage::InputSheet);
}

void TFormMobuly::BtnSiharaiYoteiClick()
{
    Database::Moment moment(m_mobu.DatabaseMobu); // one look at what other programs wrote
    if (!topPageButton(MobuPage::SiharaiYotei, QStringLiteral("支払い予定表")))
        return;
    // Comes after the save has succeeded, so a refused switch leaves the password controls as they
    // are.
    DisablePasswordGroup();
    showTopPage(MobuPage::SiharaiYotei);
    runShown(MobuPage::SiharaiYotei);
}

void TFormMobuly::BtnNenkanShuukeiClick()
{
    Database::Moment moment(m_mobu.DatabaseMobu); // one look at what other programs wrote
    if (!topPageButton(MobuPage::NenkanShuukei, QStringLiteral("年間集計表")))
        return;
    DisablePasswordGroup();
    showTopPage(MobuPage::NenkanShuukei);
    runShown(MobuPage::NenkanShuukei);
}

void TFormMobuly::BtnYosanClick()
{
    Database::Moment moment(m_mobu.DatabaseMobu); // one look at what other programs wrote
    if (!topPageButton(MobuPage::Yosan, QStringLiteral("予算表")))
        return;
    DisablePasswordGroup();
    showTopPage(MobuPage::Yosan);
    // When the second sub-page was in front, this change runs PageControlYosanChange, so its leave
    // steps come before the shown steps of the budget page itself.
    PageControlYosan->setCurrentIndex(0);
    runShown(MobuPage::Yosan);
}

void TFormMobuly::BtnTeikiClick()
{
    Database::Moment moment(m_mobu.DatabaseMobu); // one look at what other programs wrote
    if (!topPageButton(MobuPage::Teiki, QStringLiteral("定期・資金繰り")))
        return;
    DisablePasswordGroup();
    showTopPage(MobuPage::Teiki);
    runShown(MobuPage::Teiki);
}

void TFormMobuly::BtnSetteiClick()
{
    Database::Moment moment(m_mobu.DatabaseMobu); // one look at what other programs wrote
    // Set before the save, so the next top button restarts the modules even when this click stops
    // halfway.
    m_curTopPage = kSettei;
    WaitCursor wait;
    releaseTopButtons();
    if (!SaveMobuDataSets())
        return;
    Dialogs::guarded([&] { ensurePage(MobuPage::Settei); }); // its lists take the name lists read next
    // A missing name list ends the click here, so the settings page is not brought to the front.
    if (!LoadNameLists())
        return;
    showTopPage(MobuPage::Settei);
    runShown(MobuPage::Settei);
}

// The counterpart of topPageButton for the pages of the input sheet. It neither changes
// m_curTopPage nor restarts modules, and disablesPassword is false only for the cash page.
void TFormMobuly::inputPageButton(MobuPage p, bool disablesPassword)
{
    Database::Moment moment(m_mobu.DatabaseMobu); // one look at what other programs wrote
    WaitCursor wait; // the page reads its rows
    const std::pair<MobuPage, QToolButton *> buttons[] = {{MobuPage::Genkin, ButtonGenkin}, {MobuPage::Bank, ButtonBank},
                                                          {MobuPage::Credit, ButtonCredit}, {MobuPage::Loan, ButtonLoan},
                                                          {MobuPage::ZeiHoken, ButtonZeiHoken}};
    const auto checkButtonOf = [&](MobuPage shown) {
        for (const auto &[page, button] : buttons)
            if (page == shown)
                button->setChecked(true);
    };
    if (!SaveMobuDataSets()) {
        // The click has already moved the mark, so the button of the page that stays is checked
        // again and the group releases the clicked one.
        checkButtonOf(visibleInputPage());
        return;
    }
    if (disablesPassword)
        DisablePasswordGroup();
    try {
        // Made before the switch, so a page that cannot be made leaves the earlier one in front.
        ensurePage(p);
    } catch (...) {
        reportException(std::current_exception());
        return;
    }
    PageControlInput->setCurrentIndex(tabIndex(PageControlInput, p));
    checkButtonOf(p);
    // Changing PageControlInput only makes lazy pages, so the shown steps are started here, also
    // for a page already in front.
    runShown(p);
}

void TFormMobuly::ButtonGenkinClick() { inputPageButton(MobuPage::Genkin, false); }
void TFormMobuly::ButtonBankClick() { inputPageButton(MobuPage::Bank, true); }
void TFormMobuly::ButtonCreditClick() { inputPageButton(MobuPage::Credit, true); }
void TFormMobuly::ButtonLoanClick() { inputPageButton(MobuPage::Loan, true); }
void TFormMobuly::ButtonZeiHokenClick() { inputPageButton(MobuPage::ZeiHoken, true); }

// Runs when Qt has already changed the tab, so a refused save has to turn the control back. The
// order is save, leave steps of the old tab, built-in steps of the new tab, then its registered
// steps.
void TFormMobuly::PageControlSetteiChange(int index)
{
    if (m_settingsTabGuard)
        return;
    const int oldIndex = m_settingsTab;
    const MobuPage old = settingsTab(oldIndex);
    m_settingsTab = index;
    if (!SaveMobuDataSets()) {
        // The refused row stays in edit on its own tab, whose leave steps still run when it is left.
        m_settingsTab = oldIndex;
        // Going back sends the same signal again, and the guard makes that inner call return.
        // After a refused change from tab 0 to tab 2, m_settingsTab and the control both stand at
        // 0.
        m_settingsTabGuard = true;
        PageControlSettei->setCurrentIndex(oldIndex);
        m_settingsTabGuard = false;
        return;
    }
    if (old != settingsTab(index))
        runLeft(old);
    switch (settingsTab(index)) {
    case MobuPage::SetteiShokiSettei:
        showPasswordState(false);
        // The focus moves only to a field that can take it; isVisibleTo asks whether the field
        // would show once this window does.
        if (QWidget *w = m_controls.SpinEditSimegetu; w && w->isEnabled() && w->isVisibleTo(this))
            w->setFocus();
        break;
    case MobuPage::SetteiBackup:
        if (m_controls.BrowseEditSourceDir)
            m_controls.BrowseEditSourceDir->setText(QDir::toNativeSeparators(m_mobu.DatabaseMobu.folder()));
        break;
    case MobuPage::SetteiZandakaList:
        // With the box checked but no entry chosen, the first entry is selected; an empty list or
        // an existing choice is left alone.
        if (m_controls.CheckBoxZandakaNendo && m_controls.ComboZandakaNendo && m_controls.CheckBoxZandakaNendo->isChecked()
            && m_controls.ComboZandakaNendo->currentIndex() < 0 && m_controls.ComboZandakaNendo->count() > 0)
            m_controls.ComboZandakaNendo->setCurrentIndex(0);
        break;
    default:
        break;
    }
    // Comes last, so the registered steps find the fields above already filled.
    runShown(settingsTab(index));
}

// With two sub-pages the new index also tells which one was left: index 0 means the second was
// left and the first is shown. A change to the order of these tabs in the constructor has to be
// followed here.
void TFormMobuly::PageControlYosanChange(int index)
{
    // The sub-page left saves first (pending budgets); the one shown still sees the old name.
    runLeft(index == 0 ? MobuPage::YosanSakusei : MobuPage::YosanTaihi);
    runShown(index == 0 ? MobuPage::YosanTaihi : MobuPage::YosanSakusei);
    m_curYosanPage = PageControlYosan->tabText(index);
}
