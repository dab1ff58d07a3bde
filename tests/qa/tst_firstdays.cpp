// SPDX-License-Identifier: GPL-3.0-or-later
// A household's first days through the real window, keys as a user presses them: the password
// prompt in front of the splash, accounts added on the settings page in every list at once, Qt's
// own texts in Japanese, the default buttons on Enter, the amount dialog and the grid's list cells
// by keyboard, the fixed bands of the comparison, readable navigators at the smallest window, one
// message at a time, and progress for long work.
#include "MainWindowFixture.h"
#include "GuiKeys.h"
#include "app/AppStyle.h"
#include "app/FormMobuly.h"
#include "app/Splash.h"
#include "credit/CreditPurchasePage.h"
#include "credit/Holidays.h"
#include "credit/LoanEntryPage.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "ledger/InputCurrencyDialog.h"
#include "ledger/LedgerPage.h"
#include "master/KouzaListPage.h"
#include "master/NameCheckListWidget.h"
#include "master/ShokiSetteiPage.h"
#include "reports/KakuninForm.h"
#include "reports/ZeroRowDialog.h"
#include "summary/DtmShuukei.h"
#include "summary/YosanJissekiTaihiPage.h"
#include "tax/DtmZeiHoken.h"
#include "tax/ZeiHokenPage.h"
#include "tools/DataCopyDialog.h"
#include "tools/PasswordGroupWidget.h"
#include "tools/PasswordRules.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "widgets/NameLists.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <optional>

using GuiKeys::key;
using GuiKeys::typeText;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

// Answers the real boxes and prompts as they come up, the way a user would after a moment, and
// notes for each what was in front of the user: its text, whether the cover (the splash) was in
// sight, and how many boxes were open at once.
class BoxWatcher : public QObject {
public:
    struct Seen {
        QString kind; // "box" or "prompt"
        QString title, text;
        bool coverVisible = false;
        bool ownedByCover = false;
        int open = 0;
        bool progressOpen = false; // a progress window was in sight with it
    };
    QList<Seen> seen;
    QList<std::optional<QString>> passwords; // answers of the prompts; none left: cancelled
    QWidget *cover = nullptr;
    QString screenName; // the screen is saved under this name when the first box shows

    BoxWatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxWatcher::poll);
        m_timer.start(15);
    }
    int mostOpen() const
    {
        int n = 0;
        for (const Seen &s : seen)
            n = qMax(n, s.open);
        return n;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const Seen &s : seen)
            out << s.text;
        return out;
    }

private:
    static bool isBox(QWidget *w) { return qobject_cast<QMessageBox *>(w) || qobject_cast<QInputDialog *>(w); }
    void poll()
    {
        int open = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && isBox(w))
                ++open;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !isBox(w) || m_seen.contains(w))
                continue;
            m_seen << w;
            Seen s;
            s.title = w->windowTitle();
            s.coverVisible = cover && cover->isVisible();
            s.ownedByCover = cover && cover->isAncestorOf(w);
            s.open = open;
            for (QWidget *p : QApplication::topLevelWidgets())
                s.progressOpen = s.progressOpen || (p->isVisible() && qobject_cast<QProgressDialog *>(p));
            if (auto *b = qobject_cast<QMessageBox *>(w)) {
                s.kind = QStringLiteral("box");
                s.text = b->text();
            } else if (auto *p = qobject_cast<QInputDialog *>(w)) {
                s.kind = QStringLiteral("prompt");
                s.text = p->labelText();
            }
            seen << s;
            // The screen as the user sees it when the first one comes up.
            if (const QString dir = qEnvironmentVariable("MOBULY_SCREENSHOTS"); !dir.isEmpty() && !screenName.isEmpty() && seen.size() == 1)
                QTimer::singleShot(80, w, [this, dir] {
                    if (QScreen *screen = QGuiApplication::primaryScreen())
                        screen->grabWindow(0).save(QDir(dir).filePath(screenName));
                });
            // Answered a moment later, once the box has the keyboard.
            QTimer::singleShot(120, w, [this, w] { answer(w); });
        }
    }
    void answer(QWidget *w)
    {
        if (auto *p = qobject_cast<QInputDialog *>(w)) {
            const std::optional<QString> a = passwords.isEmpty() ? std::nullopt : passwords.takeFirst();
            if (a) {
                p->setTextValue(*a);
                p->accept();
            } else {
                p->reject();
            }
        } else if (auto *b = qobject_cast<QMessageBox *>(w)) {
            b->accept();
        }
    }
    QTimer m_timer;
    QList<QPointer<QWidget>> m_seen;
};

// The program's name lists, one distinct name per kind.
void writeNameLists(const QString &dir)
{
    const QStringList files = NameLists::fileNames();
    const char *names[] = {"テストマネー", "テスト銀行", "テストカード", "テストローン", "テスト店"};
    for (int i = 0; i < files.size(); ++i) {
        QFile f(QDir(dir).filePath(files[i]));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(names[qMin(i, 4)]) + "\n");
    }
}

QStringList itemsOf(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}
} // namespace

class TstFirstDays : public QObject, protected MainWindowFixture {
    Q_OBJECT

    void screenshot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("MOBULY_SCREENSHOTS");
        if (!dir.isEmpty())
            w->grab().save(QDir(dir).filePath(name));
    }
    // The main window with the list popped up over it.
    void screenGrab(const QString &name)
    {
        const QString dir = qEnvironmentVariable("MOBULY_SCREENSHOTS");
        QCoreApplication::processEvents();
        if (dir.isEmpty())
            return;
        QPixmap shot = form->grab();
        QPainter p(&shot);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != form.get() && w->windowType() == Qt::Popup)
                p.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - form->mapToGlobal(QPoint(0, 0)), w->grab());
        p.end();
        shot.save(QDir(dir).filePath(name));
    }
    void startWithLists(QSize size = {})
    {
        programDir = std::make_unique<QTemporaryDir>();
        writeNameLists(programDir->path());
        if (size.isValid()) {
            QCOMPARE(launch(programDir->path(), size), TDtmMobu::StartResult::Ok);
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            rec.clear();
        } else {
            startProgram();
        }
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void showSetteiTab(MobuPage p)
    {
        form->BtnSetteiClick();
        form->PageControlSettei->setCurrentIndex(form->PageControlSettei->indexOf(form->host(p)));
        QCoreApplication::processEvents();
    }
    TKouzaListPage *accounts() { return form->page<TKouzaListPage>(MobuPage::SetteiKouzaList); }
    // Checks the first name of the kind's list and presses "登録".
    void registerFromList(int kind)
    {
        TKouzaListPage *page = accounts();
        if (!page->registrationButton(kind)->isChecked())
            QTest::mouseClick(page->registrationButton(kind), Qt::LeftButton);
        page->nameList(kind)->setChecked(0, true);
        QTest::mouseClick(page->registerButton(), Qt::LeftButton);
    }
    // The grid cell of the current row in the field's column, with the focus.
    void goToCell(CursorGridView *v, const QString &field)
    {
        v->setFocus();
        QTRY_VERIFY(v->hasFocus());
        v->setCurrentIndex(v->model()->index(v->currentIndex().row(), v->cursorModel()->columnOf(field)));
    }
    void setPassword(const QString &pw)
    {
        Database db;
        db.registerTables(Tables::all());
        db.open(folder->path());
        PasswordRules::change(db, pw);
    }

private slots:
    void initTestCase() { AppStyle::apply(*qApp); }
    void init() { setUpFolder(); }
    void cleanup() { tearDown(); }

    // Set a password, start: the prompt comes up in front of the splash, which steps aside while a
    // prompt or box is up and comes back after; the prompt speaks of the household book, never of a
    // table. A wrong password asks again; a cancelled prompt ends with the warning, also in front.
    void promptBeforeTheWindowInFront()
    {
        setPassword(QStringLiteral("Kagi2026"));
        Dialogs::resetResponder(); // the real boxes
        TFormSplash splash{QString()};
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        BoxWatcher watch;
        watch.cover = &splash;
        watch.screenName = QStringLiteral("firstdays-password-prompt-at-start.png");
        watch.passwords = {QString("wrong1"), std::nullopt};
        {
            TDtmMobu dm(Dialogs::instance());
            QCOMPARE(dm.start({QStringLiteral("Mobuly"), folder->path()}), TDtmMobu::StartResult::Terminate);
        }
        QCOMPARE(watch.seen.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const BoxWatcher::Seen &s = watch.seen[i];
            QCOMPARE(s.kind, i < 2 ? QStringLiteral("prompt") : QStringLiteral("box"));
            QVERIFY2(!s.coverVisible, qPrintable(s.text));
            QVERIFY(!s.ownedByCover);
            QVERIFY2(!s.progressOpen, qPrintable(s.text)); // the opening's window is down while asking
        }
        // The wrong password was tried under the opening's progress window.
        QCOMPARE(Dialogs::progressTexts(), QStringList{TDtmMobu::OpeningText});
        QCOMPARE(watch.seen[0].title, QStringLiteral("Enter password"));
        QCOMPARE(watch.seen[0].text, Dialogs::PasswordPromptText);
        QVERIFY(!watch.seen[0].text.contains(QStringLiteral("NyuuryokuData")));
        QVERIFY(watch.seen[2].text.contains(S("起動を中止します")));
        QVERIFY(splash.isVisible());

        // The right password: the start goes on behind the splash, which is back.
        watch.passwords = {QString("Kagi2026")};
        {
            TDtmMobu dm(Dialogs::instance());
            QCOMPARE(dm.start({QStringLiteral("Mobuly"), folder->path()}), TDtmMobu::StartResult::Ok);
        }
        QCOMPARE(watch.seen.size(), 4);
        QVERIFY(!watch.seen[3].coverVisible);
        QCOMPARE(Dialogs::progressTexts(), (QStringList{TDtmMobu::OpeningText, TDtmMobu::OpeningText}));
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!(w->isVisible() && qobject_cast<QProgressDialog *>(w))); // gone with the start
        QVERIFY(splash.isVisible());
    }

    // Qt's own texts (standard buttons, file dialogs, print preview) are Japanese.
    void qtTextsInJapanese()
    {
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), S("キャンセル"));
        QVERIFY(!box.button(QDialogButtonBox::Save)->text().contains(QStringLiteral("Save")));
        for (const char *english : {"Look in:", "File &name:", "Files of type:"})
            QVERIFY2(QCoreApplication::translate("QFileDialog", english) != QLatin1String(english), english);
        QVERIFY(QCoreApplication::translate("QPrintPreviewDialog", "Print") != QLatin1String("Print"));
        // The PDF export's file dialog as it comes up.
        QFileDialog fd(nullptr, S("PDFファイルとして保存"), QDir::tempPath(), S("PDFファイル (*.pdf)"));
        fd.setOption(QFileDialog::DontUseNativeDialog);
        fd.setAcceptMode(QFileDialog::AcceptSave);
        fd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fd));
        for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            auto *label = fd.findChild<QLabel *>(QString::fromLatin1(name));
            QVERIFY2(label, name);
            QVERIFY2(!label->text().contains(QRegularExpression(QStringLiteral("^[A-Za-z &:]+$"))), qPrintable(label->text()));
        }
        screenshot(&fd, QStringLiteral("firstdays-pdf-file-dialog.png"));
    }

    // A bank added on the accounts tab is offered at once by the list of the card added next, in
    // the same visit; the card's attributes are typed into the list cells, Enter between them.
    void cardTakesTheBankJustAdded()
    {
        startWithLists();
        showSetteiTab(MobuPage::SetteiKouzaList);
        registerFromList(1);
        registerFromList(2);
        QVERIFY(rec.has(QStringLiteral("warning"), S("締め日が必要です。")));
        Cursor &k = *mobu->TableKouzaList;
        QCOMPARE(k.state(), Cursor::State::Insert);
        CursorGridView *v = accounts()->grid()->view();
        goToCell(v, QStringLiteral("Simebi"));
        // A list cell opens on the first key typed and chooses by what is typed.
        typeText(S("月"));
        key(Qt::Key_Return);
        typeText(S("翌"));
        key(Qt::Key_Return);
        typeText(QStringLiteral("27"));
        key(Qt::Key_Return);
        QCOMPARE(v->currentIndex().column(), v->cursorModel()->columnOf(QStringLiteral("HikiotosiKouzaCode")));
        typeText(QStringLiteral("3010"));
        auto *combo = qobject_cast<QComboBox *>(v->openEditor());
        QVERIFY(combo);
        // The code with its bank's name; typing the code chooses it.
        QVERIFY(itemsOf(combo).contains(S("3010 テスト銀行")));
        QCOMPARE(combo->currentText(), S("3010 テスト銀行"));
        combo->showPopup();
        screenGrab(QStringLiteral("firstdays-card-takes-new-bank.png"));
        combo->hidePopup();
        key(Qt::Key_Return);
        typeText(S("次"));
        accounts()->editNavigator()->clickButton(TCaptionDBNavi::Post); // "保存"; Enter would start a new row
        QCOMPARE(k.state(), Cursor::State::Browse);
        const QueryResult r = mobu->DatabaseMobu.select(
            QStringLiteral("SELECT Simebi, Siharaigetu, Siharaibi, HikiotosiKouzaCode, KyuujituTaiouHouhou FROM KouzaList WHERE Kouzamei = :n"),
            {{QStringLiteral("n"), S("テストカード")}});
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.toString(0, QStringLiteral("Simebi")), S("月末"));
        QCOMPARE(r.toString(0, QStringLiteral("Siharaigetu")), S("翌月"));
        QCOMPARE(r.toString(0, QStringLiteral("Siharaibi")), S("27日"));
        QCOMPARE(r.toInt(0, QStringLiteral("HikiotosiKouzaCode")), 3010);
        QCOMPARE(r.toString(0, QStringLiteral("KyuujituTaiouHouhou")), S("次営業日"));
    }

    // Accounts of every kind added on the settings page reach every list that offers their kind as
    // soon as the page is left, the tax page's lists included.
    void newAccountsInEveryList()
    {
        startWithLists();
        showSetteiTab(MobuPage::SetteiKouzaList);
        for (int kind : {0, 1, 2, 3})
            registerFromList(kind);
        // The card waits for its attributes in the grid.
        Cursor &k = *mobu->TableKouzaList;
        if (k.state() == Cursor::State::Insert) {
            k.setString(QStringLiteral("Simebi"), S("月末"));
            k.setString(QStringLiteral("Siharaigetu"), S("翌月"));
            k.setString(QStringLiteral("Siharaibi"), S("27日"));
            k.setInt(QStringLiteral("HikiotosiKouzaCode"), 3010);
            k.setString(QStringLiteral("KyuujituTaiouHouhou"), S("次営業日"));
            accounts()->editNavigator()->clickButton(TCaptionDBNavi::Post);
            registerFromList(3); // the loan after the card
        }
        QCOMPARE(k.state(), Cursor::State::Browse);
        QCOMPARE(int(mobu->DatabaseMobu.select(QStringLiteral("SELECT COUNT(*) AS n FROM KouzaList")).toInt(0, QStringLiteral("n"))), 5);

        struct ListCase {
            const char *account;
            const char *list;
            std::function<QComboBox *()> open;
        };
        auto input = [this](std::function<void()> go) {
            form->BtnInputSheetClick();
            go();
            QCoreApplication::processEvents();
        };
        auto credit3 = [this] { return form->page<LoanEntryPage>(MobuPage::CreditInput3); };
        auto loan = [this] { return form->page<LoanEntryPage>(MobuPage::LoanToroku); };
        auto zeiInput = [this] { return form->page<TZeiHokenInputPage>(MobuPage::ZeiHokenInput); };
        const QList<ListCase> cases{
            {"テストマネー", "現金・電子ﾏﾈｰ: 口座名", [&] { input([&] { form->ButtonGenkinClick(); }); return form->page<LedgerPage>(MobuPage::Genkin)->ComboKouza; }},
            {"テスト銀行", "銀行口座: 口座名", [&] { input([&] { form->ButtonBankClick(); }); return form->page<LedgerPage>(MobuPage::Bank)->ComboKouza; }},
            {"テストカード", "クレジット: カード", [&] { input([&] { form->ButtonCreditClick(); }); return form->page<CreditPurchasePage>(MobuPage::CreditInput12)->ComboBoxCredit; }},
            {"テストカード", "３回以上: カード", [&] { input([&] { form->ButtonCreditClick(); }); return credit3()->LookupLoanKouzamei; }},
            {"テスト銀行", "３回以上: 引落し口座", [&] { input([&] { form->ButtonCreditClick(); }); return credit3()->LookupHikiotosiKouza; }},
            {"テストローン", "ローン: ローン", [&] { input([&] { form->ButtonLoanClick(); }); return loan()->LookupLoanKouzamei; }},
            {"テスト銀行", "ローン: 引落し口座", [&] { input([&] { form->ButtonLoanClick(); }); return loan()->LookupHikiotosiKouza; }},
            {"テスト銀行", "給与・収入・税金等: 行き先", [&] { input([&] { form->ButtonZeiHokenClick(); }); return zeiInput()->ComboBoxTenbikiIkisaki; }},
            {"テスト銀行", "給与・収入・税金等: 預け先", [&] { input([&] { form->ButtonZeiHokenClick(); }); return zeiInput()->ComboBoxTenbikiAzukesaki[0]; }},
        };
        for (const ListCase &c : cases) {
            QComboBox *box = c.open();
            QVERIFY2(box, c.list);
            QVERIFY2(itemsOf(box).contains(S(c.account)), qPrintable(S(c.list) + QStringLiteral(": ") + itemsOf(box).join(u',')));
        }
        form->BtnInputSheetClick();
        form->ButtonZeiHokenClick();
        QComboBox *ikisaki = zeiInput()->ComboBoxTenbikiIkisaki;
        ikisaki->showPopup();
        screenGrab(QStringLiteral("firstdays-slip-lists-new-bank.png"));
        ikisaki->hidePopup();
    }

    // Every dialog with a default button presses it on Enter from where the focus starts (the
    // withdrawal check starts on its OK button itself).
    void enterPressesTheDefaultButton()
    {
        startWithLists();
        struct DialogCase {
            const char *name;
            std::function<QDialog *()> make;
        };
        const QList<DialogCase> cases{
            {"給与明細・収入等のコピー", [&] { return new TFormZeiHokenDataCopy(*zei, form.get()); }},
            {"確認 (月ごと／まとめて)", [&] { return new TFormKakunin(form.get()); }},
            {"確認 (金額０の行)", [&] { return new ZeroRowDialog(form.get()); }},
        };
        for (const DialogCase &c : cases) {
            std::unique_ptr<QDialog> d(c.make());
            d->show();
            d->activateWindow();
            QVERIFY2(QTest::qWaitForWindowExposed(d.get()), c.name);
            // The first control has the focus, as the window manager gives it; Enter there.
            QWidget *first = nullptr;
            for (QWidget *w = d->nextInFocusChain(); w && w != d.get() && !first; w = w->nextInFocusChain())
                if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
                    first = w;
            QVERIFY2(first, c.name);
            first->setFocus(Qt::TabFocusReason);
            QTest::keyClick(first, Qt::Key_Return);
            QCoreApplication::processEvents();
            QVERIFY2(!d->isVisible(), c.name);
            QVERIFY2(d->result() == QDialog::Accepted, c.name);
        }
    }

    // The amount dialog of a card purchase: from every payment method Enter and Tab reach OK, the
    // focus always shows where it is, and OK takes the method chosen.
    void amountDialogPaymentMethods_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("byTab");
        for (const QString &m : {InputTexts::Ikkatu, InputTexts::NikaiBarai, InputTexts::BonusIkkatu}) {
            QTest::newRow(qPrintable(m + QStringLiteral(" Enter"))) << m << false;
            QTest::newRow(qPrintable(m + QStringLiteral(" Tab"))) << m << true;
        }
    }
    void amountDialogPaymentMethods()
    {
        QFETCH(QString, method);
        QFETCH(bool, byTab);
        startProgram();
        TFormInputCurrency dlg(*mobu, form.get());
        InputCurrencyValues v;
        v.caption = QStringLiteral("支出額");
        v.labelQuery = QStringLiteral("支出額");
        v.showSiharaiHouhou = true;
        v.hizuke = QDate(2026, 5, 1);
        v.himokuCode = 110;
        v.siharaiHouhou = method;
        dlg.setValues(v);
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.CalcEditInput->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dlg.CalcEditInput));
        typeText(QStringLiteral("3000"));
        key(Qt::Key_Return); // to the payment method checked
        auto *radio = qobject_cast<QRadioButton *>(QApplication::focusWidget());
        QVERIFY(radio);
        QCOMPARE(radio->text(), method);
        QVERIFY(radio->isChecked());
        // The focus shows: the radio with the focus is drawn otherwise than without it.
        const QImage focused = radio->grab().toImage();
        dlg.BitBtnCancel->setFocus();
        const QImage unfocused = radio->grab().toImage();
        QVERIFY(focused != unfocused);
        radio->setFocus();
        key(byTab ? Qt::Key_Tab : Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dlg.BitBtnOK));
        QVERIFY(dlg.testAttribute(Qt::WA_KeyboardFocusChange)); // the style draws the button's focus frame
        key(Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.values().siharaiHouhou, method);
        QCOMPARE(dlg.values().kingaku, Money::yen(3000));
    }

    // The comparison keeps the category on the left and the year's totals on the right in sight
    // while the months scroll.
    void comparisonKeepsItsFixedBands()
    {
        startProgram();
        form->resize(1024, 768);
        form->BtnNenkanShuukeiClick(); // the year's summary, which the comparison reads
        form->BtnYosanClick();
        form->PageControlYosan->setCurrentIndex(form->PageControlYosan->indexOf(form->host(MobuPage::YosanTaihi)));
        auto *taihi = form->page<TYosanJissekiTaihiPage>(MobuPage::YosanTaihi);
        QVERIFY(taihi);
        if (taihi->ComboYosanNendoTaihi->count() > 0) {
            taihi->ComboYosanNendoTaihi->setCurrentIndex(0);
            taihi->YosanNendoTaihiChange();
        }
        QCoreApplication::processEvents();
        CursorGrid *grid = taihi->cxGridTaihihyou;
        QVERIFY(grid->model()->rowCount() > 0);
        CursorGridView *v = grid->view();
        for (int end : {0, 1}) {
            v->horizontalScrollBar()->setValue(end ? v->horizontalScrollBar()->maximum() : 0);
            QCoreApplication::processEvents();
            for (const char *field : {"Himokumei", "K1Jisseki", "K12Jisseki", "NenkanJissekiGoukei"}) {
                const int col = grid->model()->columnOf(QString::fromLatin1(field));
                const bool fixed = QByteArray(field) == "Himokumei" || QByteArray(field) == "NenkanJissekiGoukei";
                bool seen = false;
                for (QTableView *t : grid->findChildren<QTableView *>()) {
                    if (!t->isVisible() || t->isColumnHidden(col))
                        continue;
                    const QRect r = t->visualRect(t->model()->index(0, col));
                    seen = seen || (r.isValid() && t->viewport()->rect().contains(r));
                }
                if (fixed)
                    QVERIFY2(seen, field);
                else if ((QByteArray(field) == "K1Jisseki") == bool(end))
                    QVERIFY2(!seen, field); // scrolled away
            }
        }
        screenshot(form.get(), QStringLiteral("firstdays-comparison-fixed-bands.png"));
    }

    // At the smallest window (1024×768) every navigator shows its captions whole, side by side.
    void navigatorsReadableAtTheSmallestWindow()
    {
        startWithLists(QSize(1024, 768));
        form->resize(1024, 768); // the test screen is smaller than the window the start rule gives
        QCoreApplication::processEvents();
        QCOMPARE(form->size(), QSize(1024, 768));
        struct PageCase {
            const char *name;
            std::function<void()> show;
        };
        const QList<PageCase> cases{
            {"現金", [&] { form->BtnInputSheetClick(); form->ButtonGenkinClick(); }},
            {"銀行口座", [&] { form->BtnInputSheetClick(); form->ButtonBankClick(); }},
            {"クレジット", [&] { form->BtnInputSheetClick(); form->ButtonCreditClick(); }},
            {"ローン", [&] { form->BtnInputSheetClick(); form->ButtonLoanClick(); }},
            {"給与・収入・税金等", [&] { form->BtnInputSheetClick(); form->ButtonZeiHokenClick(); }},
            {"支払い予定表", [&] { form->BtnSiharaiYoteiClick(); }},
            {"設定", [&] { form->BtnSetteiClick(); }},
        };
        for (const PageCase &c : cases) {
            c.show();
            QCoreApplication::processEvents();
            QCOMPARE(form->size(), QSize(1024, 768)); // no page asks for more
            // No page in front is squeezed below what it needs.
            for (QTabWidget *tabs : form->findChildren<QTabWidget *>())
                if (QWidget *w = tabs->currentWidget(); w && w->isVisible())
                    QVERIFY2(w->width() >= w->minimumSizeHint().width(),
                             qPrintable(S(c.name) + QStringLiteral(" ") + tabs->objectName() + QStringLiteral(" ") + w->objectName()));
            if (QByteArray(c.name) == "現金")
                screenshot(form.get(), QStringLiteral("firstdays-cash-1024x768.png"));
            for (TCaptionDBNavi *navi : form->findChildren<TCaptionDBNavi *>()) {
                if (!navi->isVisible())
                    continue;
                QList<QRect> taken;
                for (int b = 0; b < TCaptionDBNavi::ButtonCount; ++b) {
                    QAbstractButton *btn = navi->button(TCaptionDBNavi::Button(b));
                    if (!btn->isVisible())
                        continue;
                    const QRect r(btn->mapTo(form.get(), QPoint(0, 0)), btn->size());
                    const QString where = S(c.name) + QStringLiteral(" ") + navi->objectName() + QStringLiteral(" ") + navi->caption(TCaptionDBNavi::Button(b));
                    QVERIFY2(btn->width() >= btn->sizeHint().width(), qPrintable(where));
                    QVERIFY2(form->rect().contains(r), qPrintable(where));
                    for (const QRect &o : taken)
                        QVERIFY2(!o.intersects(r), qPrintable(where));
                    taken << r;
                }
                // Nothing else of the page lies over the navigator.
                QWidget *bar = navi->parentWidget();
                const QRect nr(navi->mapTo(bar, QPoint(0, 0)), navi->size());
                for (QWidget *w : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                    if (w == navi || !w->isVisible() || w->isWindow())
                        continue;
                    QVERIFY2(!w->geometry().intersects(nr) || w->isAncestorOf(navi),
                             qPrintable(S(c.name) + QStringLiteral(" ") + navi->objectName() + QStringLiteral(" / ") + w->objectName()
                                        + QStringLiteral(" ") + QString::fromLatin1(w->metaObject()->className())));
                }
            }
        }
    }

    // A refused character in a new password gives its warning alone: the focus going to the box is
    // no leaving of the edit. Leaving it for another control then gives the length message, alone.
    void oneMessageAtATime()
    {
        startWithLists();
        showSetteiTab(MobuPage::SetteiShokiSettei);
        auto *pw = form->findChild<TPasswordGroupWidget *>();
        QVERIFY(pw);
        Dialogs::resetResponder(); // the real boxes
        BoxWatcher watch;
        pw->EditPassword1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(pw->EditPassword1));
        typeText(QStringLiteral("ab"));
        typeText(QStringLiteral("-"));
        QTRY_VERIFY(!watch.seen.isEmpty());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTest::qWait(300);
        QCOMPARE(watch.texts(), QStringList{PasswordTexts::OnlyAlphaNum});
        QCOMPARE(pw->EditPassword1->text(), QStringLiteral("ab"));
        form->activateWindow(); // back from the box
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(pw->EditPassword1));
        key(Qt::Key_Tab);
        QTRY_COMPARE(watch.seen.size(), 2);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(watch.texts().last(), PasswordTexts::TooShort);
        QCOMPARE(watch.mostOpen(), 1);
    }

    // The hint beside a repayment start date tells which days the withdrawal dates move off, as the
    // switch on the settings page stands.
    void holidayHintFollowsTheSwitch()
    {
        startProgram();
        auto *shoki = form->page<TShokiSetteiPage>(MobuPage::SetteiShokiSettei);
        QVERIFY(shoki);
        const QString without = S("(土、日、祝日を考慮せずに\n 返済開始日を指定してください)");
        for (bool on : {true, false}) {
            showSetteiTab(MobuPage::SetteiShokiSettei);
            if (shoki->holidayCheckBox()->isChecked() != on)
                QTest::mouseClick(shoki->holidayCheckBox(), Qt::LeftButton, {}, QPoint(4, shoki->holidayCheckBox()->height() / 2));
            QCOMPARE(holidaysAreDaysOff(), on);
            for (MobuPage p : {MobuPage::CreditInput3, MobuPage::LoanToroku}) {
                form->BtnInputSheetClick();
                p == MobuPage::LoanToroku ? form->ButtonLoanClick() : form->ButtonCreditClick();
                const QString hint = form->page<LoanEntryPage>(p)->LabelStartDateHint->text();
                if (on) {
                    QVERIFY(hint.contains(S("祝日")) && !hint.contains(S("考慮せずに")));
                } else {
                    QCOMPARE(hint, without);
                }
            }
        }
    }

    // Setting, changing and removing the password shows what is being done.
    void passwordWorkShowsProgress()
    {
        startWithLists();
        showSetteiTab(MobuPage::SetteiShokiSettei);
        auto *pw = form->findChild<TPasswordGroupWidget *>();
        QVERIFY(pw);
        auto setTo = [&](const QString &p) {
            form->activateWindow(); // back from the window of the last change (offscreen gives it back to nobody)
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
            for (QLineEdit *e : {pw->EditPassword1, pw->EditPassword2}) {
                e->setFocus();
                e->clear();
                typeText(p);
            }
            QTest::mouseClick(pw->BtnPasswordAdd, Qt::LeftButton);
        };
        setTo(QStringLiteral("Abcd1234"));
        setTo(QStringLiteral("Efgh5678"));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        pw->EditCurrentPassword->setFocus();
        typeText(QStringLiteral("Efgh5678"));
        QTest::mouseClick(pw->BtnPasswordDelete, Qt::LeftButton);
        QCOMPARE(Dialogs::progressTexts(), (QStringList{PasswordTexts::Setting, PasswordTexts::Changing, PasswordTexts::Removing}));
        QVERIFY(rec.has(QStringLiteral("information"), PasswordTexts::Deleted));
        QVERIFY(!form->findChild<QProgressDialog *>(QStringLiteral("PasswordProgress"))); // gone with the work
    }
};

QTEST_MAIN(TstFirstDays)
#include "tst_firstdays.moc"
