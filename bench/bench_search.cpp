// SPDX-License-Identifier: GPL-3.0-or-later
// The search of the whole book in the window (Ctrl+F): a word typed key by key, how long the window
// is held at most by a key or a piece of the search, how long until the first rows are on screen,
// and the whole search against the raw SQL that reads the rows holding the word.
#include "BenchUtil.h"
#include "app/FormMobuly.h"
#include "data/DtmMobu.h"
#include "engine/Database.h"
#include "search/BookSearch.h"
#include "search/SearchDialog.h"
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <time.h>

namespace {
// The processor time of this thread: what the window's own work costs, whatever else runs on the machine.
double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
} // namespace

void searchBench(TDtmMobu &dm, TFormMobuly &form, const QString &book, const std::function<void(const QString &, double, double)> &row)
{
    Database &db = dm.DatabaseMobu;
    // A shop of the book typed as a user might: the first half-width, the rest as stored.
    const QString typed = QStringLiteral("ｵ店17"), stored = QStringLiteral("お店17");
    QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
    auto *dlg = form.findChild<TSearchDialog *>();
    if (!dlg || !dlg->isVisible()) {
        std::printf("  (Ctrl+F did not open the search)\n");
        return;
    }
    QCoreApplication::processEvents();

    // The raw read of the rows: every table searched, the word in any of the fields, as LIKE finds it.
    const QString like = QStringLiteral("%") + stored + QStringLiteral("%");
    const auto raw = [&] {
        int n = 0;
        for (const char *sql :
             {"SELECT RecordID, Hizuke, KouzaCode, HimokuCode, Tenmei, Utiwake, Bikou, Shuunyuu, Sishutu FROM \"NyuuryokuData\".\"NyuuryokuData\" "
              "WHERE Tenmei LIKE :w OR Utiwake LIKE :w OR Bikou LIKE :w",
              "SELECT RecordID, Hizuke, KouzaCode, HimokuCode, Tenmei, Utiwake, Bikou, Azukeire, Hikidasi FROM \"NyuuryokuDataBank\".\"NyuuryokuDataBank\" "
              "WHERE Tenmei LIKE :w OR Utiwake LIKE :w OR Bikou LIKE :w",
              "SELECT RecordID, RiyouNengappi, KouzaCode, HimokuCode, LoanTitle, Bikou, CreditKingaku FROM \"CreditMaster\".\"CreditMaster\" "
              "WHERE LoanTitle LIKE :w OR Bikou LIKE :w",
              "SELECT RecordID, Hizuke, HimokuCode, Utiwake, Sishutu FROM \"NyuuryokuDataZeiHoken\".\"NyuuryokuDataZeiHoken\" WHERE Utiwake LIKE :w"})
            n += db.select(QString::fromLatin1(sql), {{QStringLiteral("w"), like}}).size();
        return n;
    };
    BookSearch::Criteria c;
    c.text = typed;
    int rawRows = 0, found = 0;
    const auto [whole, bound] = [&] {
        double a = 1e300, b = 1e300;
        for (int i = 0; i < 5; ++i) {
            a = std::min(a, bench::bestOf(1, [&] { found = int(BookSearch::find(db, c).size()); }));
            b = std::min(b, bench::bestOf(1, [&] { rawRows = raw(); }));
        }
        return std::pair{a, b};
    }();
    if (found != rawRows)
        std::printf("  (the search found %d rows, the raw read %d)\n", found, rawRows);

    // Typed key by key into the words: the longest the window waits on one event (the key itself,
    // with the first piece of the search it starts, or a later piece).
    double longest = 0, longestCpu = 0, shown = 0, done = 0;
    for (int run = 0; run < 3; ++run) {
        dlg->EditKensaku->clear();
        QCoreApplication::processEvents();
        while (dlg->searching())
            QCoreApplication::processEvents();
        dlg->EditKensaku->setFocus();
        QElapsedTimer fromLastKey;
        for (const QChar ch : typed) {
            QElapsedTimer t;
            t.start();
            double cpu = threadMs();
            fromLastKey.start();
            QTest::sendKeyEvent(QTest::Press, dlg->EditKensaku, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, dlg->EditKensaku, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            longest = std::max(longest, t.nsecsElapsed() / 1e6);
            longestCpu = std::max(longestCpu, threadMs() - cpu);
            // The pieces the key started run one an event.
            while (dlg->searching() && ch != typed.back()) {
                t.start();
                cpu = threadMs();
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                longest = std::max(longest, t.nsecsElapsed() / 1e6);
                longestCpu = std::max(longestCpu, threadMs() - cpu);
            }
        }
        // After the last key: the first rows painted, then the rest.
        double first = -1;
        QElapsedTimer t;
        while (true) {
            if (first < 0 && dlg->GridKekka->model()->rowCount() > 0) {
                dlg->GridKekka->viewport()->repaint();
                first = fromLastKey.nsecsElapsed() / 1e6;
            }
            if (!dlg->searching())
                break;
            t.start();
            const double cpu = threadMs();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longest = std::max(longest, t.nsecsElapsed() / 1e6);
            longestCpu = std::max(longestCpu, threadMs() - cpu);
        }
        dlg->GridKekka->viewport()->repaint();
        const double all = fromLastKey.nsecsElapsed() / 1e6;
        shown = run == 0 ? first : std::min(shown, first);
        done = run == 0 ? all : std::min(done, all);
    }
    row(QStringLiteral("search: a word, first rows shown, %1 (bound: 150 ms)").arg(book), shown, 150);
    row(QStringLiteral("search: a word, %1 rows, %2 (bound: raw SQL x 1.5)").arg(found).arg(book), whole, bound * 1.5);
    std::printf("  (raw SQL reading the %d rows: %.2f ms; the window's search to its last row shown: %.2f ms)\n", rawRows, bound, done);
    row(QStringLiteral("search: typing, longest wait of the window, %1 (bound: 16 ms)").arg(book), longest, 16);
    std::printf("  (the same in the window thread's processor time: %.2f ms)\n", longestCpu);
    dlg->close();
}
