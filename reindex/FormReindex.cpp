// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormReindex.h"
#include "AboutBox.h"
#include "Reindex.h"
#include "ReindexUi.h"
#include "data/Tables.h"
#include "engine/ErrorText.h"
#include "engine/FolderLock.h"
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString WrongFolder = QStringLiteral("正しいディレクトリを選択してください。");

// The hourglass for the length of a run; restored however the run ends.
class BusyCursor {
public:
    // Qt keeps override cursors on a stack, so this push needs exactly one matching pop.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { restore(); }
    // May be called early, before a message box is shown; the flag then makes the destructor's
    // call do nothing, so no cursor set by someone else is popped.
    void restore()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};
} // namespace

// Keeps only a reference to ui, which therefore has to outlive the window. The constructor
// registers the table definitions and the password prompt with the database but opens no folder;
// that waits for ButtonExecuteClick.
TFormReindex::TFormReindex(ReindexUi &ui, QWidget *parent) : QWidget(parent), m_ui(ui), m_directory(Reindex::defaultFolder())
{
    setObjectName(QStringLiteral("FormReindex"));
    setWindowTitle(QStringLiteral("モブリー … インデックスの再作成"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    DBMobuDb.registerTables(Tables::all());
    DBMobuDb.setPasswordPrompt([this](const QString &table) {
        // The prompt comes in the middle of a run: an arrow over it, the hourglass again after it.
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        // nullopt, for a cancelled prompt, is handed on to the engine unchanged.
        const std::optional<QString> pw = m_ui.password(table);
        QGuiApplication::restoreOverrideCursor();
        return pw;
    });

    SBAboutBox = new QToolButton(this);
    SBAboutBox->setObjectName(QStringLiteral("SBAboutBox"));
    SBAboutBox->setAutoRaise(true);
    SBAboutBox->setIcon(QIcon(programIcon(32)));
    SBAboutBox->setIconSize(QSize(32, 32));
    SBAboutBox->setToolTip(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    SBAboutBox->setFocusPolicy(Qt::NoFocus);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setPlainText(QStringList{
        QStringLiteral("　　突然の停電や、システムの不用意なリセットなどにより、データ"),
        QStringLiteral("　ベースファイルのインデックス(索引)が壊れることがあります。"),
        QStringLiteral("　　インデックスが壊れている等のエラーメッセージが表示されまし"),
        QStringLiteral("　たら、このプログラムを実行してください。すべてのデータベース"),
        QStringLiteral("　ファイルのインデックスを再作成します。"),
        QStringLiteral("　　ただし、データベースファイルそのものが壊れたときは、このプ"),
        QStringLiteral("　ログラムを実行しても復旧されません。"),
    }.join(QLatin1Char('\n')));
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #fffbe6; color: #202020; }"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setFocusPolicy(Qt::NoFocus);
    {
        // Tall and wide enough for the seven lines without scrolling.
        const QFontMetrics fm(Memo1->font());
        // Becomes the width of the longest line; wrapping is off and the scroll bars are hidden,
        // so a narrower box would cut text off.
        int width = 0;
        for (const QString &line : Memo1->toPlainText().split(QLatin1Char('\n')))
            width = qMax(width, fm.horizontalAdvance(line));
        // Frame and document margin count once for each side, with 16 pixels to spare.
        const int frame = 2 * Memo1->frameWidth() + 2 * int(Memo1->document()->documentMargin()) + 16;
        // The 7 has to match the number of lines in the text above; a line added there needs a
        // change here too.
        Memo1->setFixedSize(width + frame, 7 * fm.lineSpacing() + frame);
    }

    PanelMsg = new QLabel(this);
    PanelMsg->setObjectName(QStringLiteral("PanelMsg"));
    PanelMsg->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelMsg->setAlignment(Qt::AlignCenter);
    PanelMsg->setMinimumHeight(PanelMsg->fontMetrics().height() + 14);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // One unit for each table step, matching the count that Reindex::run reports through the
    // progress observer.
    ProgressBar->setRange(0, int(Reindex::tableSteps().size()));
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    ButtonExecute = new QPushButton(QStringLiteral("インデックスの再作成(&I)"), this);
    ButtonExecute->setObjectName(QStringLiteral("ButtonExecute"));
    ButtonExecute->setDefault(true);
    ButtonExecute->setAutoDefault(true);
    ButtonClose = new QPushButton(QStringLiteral("終了(&X)"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setAutoDefault(true);
    ButtonClose->setMinimumWidth(ButtonExecute->sizeHint().width() * 2 / 3);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SBAboutBox);
    buttons->addStretch();
    buttons->addWidget(ButtonExecute);
    buttons->addSpacing(8);
    buttons->addWidget(ButtonClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setSpacing(10);
    layout->addWidget(Memo1);
    layout->addWidget(PanelMsg);
    layout->addWidget(ProgressBar);
    layout->addLayout(buttons);
    // The window follows its layout's size hint, which is why the memo and the panel are given
    // their sizes above.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonExecute, &QPushButton::clicked, this, &TFormReindex::ButtonExecuteClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TFormReindex::ButtonCloseClick);
    connect(SBAboutBox, &QToolButton::clicked, this, &TFormReindex::SBAboutBoxClick);
    ButtonExecute->setFocus();
}

TFormReindex::~TFormReindex() = default;

void TFormReindex::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centres on the first show only, so a window the user has moved stays put when it is shown
    // again.
    if (m_centred)
        return;
    m_centred = true;
    if (QScreen *s = screen()) {
        // The frame's rectangle, title bar included, is used because move() also places the
        // frame's corner.
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

// Runs the whole rebuild: choose a file, check and lock its folder, confirm, open and test the
// database, rebuild, close, report. Each refusal before the confirmation returns with the database
// and m_directory untouched.
void TFormReindex::ButtonExecuteClick()
{
    const std::optional<QString> file = m_ui.chooseFile(m_directory);
    // A cancelled dialog gets the same message as a folder that isn't a data folder.
    if (!file) {
        m_ui.plain(WrongFolder);
        return;
    }
    // Any table file of the folder will do; the folder is what counts.
    const QString folder = QFileInfo(*file).absolutePath();
    if (!Reindex::isDataFolder(folder)) {
        m_ui.plain(WrongFolder);
        return;
    }
    // Not while Mobuly (or another of us) has the folder open; held until the files are let go.
    FolderLock lock;
    // The lock is a local of this method, declared before the database is opened, so it is still
    // held when the files are closed further down.
    if (!lock.lock(folder)) {
        m_ui.warning(ErrorText::folderInUse(folder));
        return;
    }
    if (!m_ui.confirm(QStringLiteral("インデックスを再作成しますか？")))
        return;

    // Set only after the question is answered, so the dialogs before it show the normal cursor.
    BusyCursor busy;
    // Starts the bar afresh, since an earlier run in the same window leaves it filled.
    ProgressBar->setMaximum(int(Reindex::tableSteps().size()));
    ProgressBar->setValue(0);
    DBMobuDb.close();
    // Remembered from here on, even if opening fails, so the next open dialog starts in this
    // folder.
    m_directory = folder;
    try {
        DBMobuDb.open(folder);
        // Inside the try and ahead of the run, so a folder that can't be read is reported before
        // any index is dropped.
        Reindex::testAccess(DBMobuDb);
    } catch (const std::exception &) {
        DBMobuDb.close();
        // Without this the hourglass would stay over the warning, as the destructor runs only
        // after the box is closed.
        busy.restore();
        m_ui.warning(QStringLiteral("インデックスの作成に失敗しました。"));
        return;
    }

    // The window says which table is under way and stays painted (moved, uncovered) between the
    // tables; keys and clicks wait until the rebuild is done.
    const auto painted = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    Reindex::Observer observer;
    // repaint() draws the label at once; the event pass after it handles what else is pending,
    // such as uncovered areas, without letting clicks start a second run.
    observer.message = [this, painted](const QString &text) {
        PanelMsg->setText(text);
        PanelMsg->repaint();
        painted();
    };
    observer.progress = [this, painted](int done) {
        ProgressBar->setValue(done);
        ProgressBar->repaint();
        painted();
    };
    // The lambda limits the scope of m_running to the run. The events processed between tables can
    // deliver a close request, and closeEvent refuses it while the flag is set.
    const Reindex::Result result = [&] {
        m_running = true;
        // Clears the flag in its destructor, so it is reset even if run() is left by an exception;
        // otherwise the window could no longer be closed.
        const struct Ended {
            bool &running;
            ~Ended() { running = false; }
        } ended{m_running};
        return Reindex::run(DBMobuDb, observer);
    }();
    // Let go of the files: Mobuly may be started on them next.
    DBMobuDb.close();
    busy.restore();
    // Two boxes in turn: first the table that failed, then the engine's own message. The panel
    // keeps the text of the last table started.
    if (!result.ok) {
        m_ui.plain(Reindex::failureMessage(result.failedTable));
        m_ui.error(result.error);
        return;
    }
    PanelMsg->setText(QStringLiteral("インデックスを作成しました。"));
    // The lone "\r" is a line break; QtReindexUi turns it into "\n" before showing the text.
    m_ui.plain(QStringLiteral("インデックスの再作成が\r終わりました。"));
}

void TFormReindex::ButtonCloseClick() { close(); }

void TFormReindex::closeEvent(QCloseEvent *event)
{
    if (m_running)
        event->ignore(); // the window manager's close waits for the rebuild's end
    else
        QWidget::closeEvent(event);
}

void TFormReindex::SBAboutBoxClick()
{
    // Lives on the stack for the length of the modal call; going through m_ui lets another
    // ReindexUi answer without showing it.
    TAboutBox box(this);
    m_ui.exec(box);
}
