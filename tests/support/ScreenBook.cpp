// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenBook.h"
#include "app/AppStyle.h"
#include "app/FormMobuly.h"
#include "data/Tables.h"
#include "engine/Database.h"
#include "widgets/Dialogs.h"
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <cstdio>

// Runs the program on a sample book and saves pictures of its widgets. start() makes the folder,
// fills it and launches the program; save() then draws into the output folder.
ScreenBook::ScreenBook(int &argc, char **argv)
    : m_app(argc, argv), m_out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath())
{
    AppStyle::apply(m_app);
}

// The window and the data modules go before the application does.
ScreenBook::~ScreenBook() { tearDown(); }

bool ScreenBook::start(const std::function<void(Database &)> &fill, QSize size)
{
    folder = std::make_unique<TempDataFolder>();
    if (fill) {
        Database db;
        db.registerTables(Tables::all());
        db.open(folder->path());
        fill(db);
        // Closed before launch(), so the program opens the finished book by itself.
        db.close();
    }
    if (launch(QString(), size) != TDtmMobu::StartResult::Ok)
        return false;
    (void)QTest::qWaitForWindowExposed(form.get());
    return true;
}

void ScreenBook::save(QWidget *w, const QString &name)
{
    QCoreApplication::processEvents();
    save(w->grab(), name);
}

void ScreenBook::save(const QPixmap &picture, const QString &name)
{
    const QString file = QDir(m_out).filePath(name);
    picture.save(file);
    std::printf("%s\n", file.toUtf8().constData());
}

void ScreenBook::quiet(bool on)
{
    if (on)
        Dialogs::setResponder(&rec);
    else
        Dialogs::resetResponder();
}
