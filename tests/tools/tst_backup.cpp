#include <QtTest>
class TstBackup : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TstBackup)
#include "tst_backup.moc"
