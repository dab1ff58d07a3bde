#pragma once
// Pieces the card and loan lists share: the card choice "口座名を指定する" / "指定しない" with its box, and
// the list navigator.
#include <QString>

class Cursor;
class QBoxLayout;
class QComboBox;
class QRadioButton;
class QWidget;
class TCaptionDBNavi;

struct CardChoice {
    QRadioButton *shitei = nullptr; // "口座名を指定する"
    QRadioButton *nashi = nullptr;  // "指定しない"
    QComboBox *box = nullptr;       // the card
};

// The two radios (one checked as shitei says) and the card box, named as given and added to row.
CardChoice addCardChoice(QWidget *parent, QBoxLayout *row, const QString &shiteiName, const QString &nashiName,
                         const QString &boxName, bool shitei);

// A navigator with first, prior, next, last, delete, post and cancel on the cursor, added to row.
TCaptionDBNavi *addListNavi(QWidget *parent, QBoxLayout *row, const QString &name, Cursor *cursor);
