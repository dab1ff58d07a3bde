#include "AboutBox.h"
#include "FormReindex.h"
#include "ReindexUi.h"
#include "data/QtJapanese.h"
#include <QApplication>
#include <QFont>
#include <QIcon>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Reindexer"));
    QApplication::setApplicationDisplayName(QStringLiteral("ｲﾝﾃﾞｯｸｽ再作成"));
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("IPAPGothic"));
    QApplication::setFont(font);
    QtJapanese::install(app);
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(programIcon(size));
    QApplication::setWindowIcon(icon);

    QtReindexUi ui;
    TFormReindex form(ui);
    ui.setParent(&form);
    form.show();
    return app.exec();
}
