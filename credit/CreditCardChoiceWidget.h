// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The card choice of the credit pages: "口座名を指定する" or "指定しない" and the card box, after
// "年度：" and its box on the purchase and edit views (both list the one card CurKouzaCodeCredit),
// alone on the card check list and with the page's own year on the list of booked withdrawals.
#include <QWidget>
#include <functional>
#include <optional>

class Cursor;
class QComboBox;
class QRadioButton;
class TCaptionDBNavi;
class TDtmMobu;

class CreditCardChoiceWidget : public QWidget {
    Q_OBJECT
public:
    struct Names {
        // Object names of the page's controls; without a name for the year there is no year box.
        QString nendo, shitei, notShitei, card;
    };
    // shiteiChecked: which radio is on at first.
    CreditCardChoiceWidget(TDtmMobu &dm, const Names &names, QWidget *parent = nullptr, bool shiteiChecked = true);

    QComboBox *nendo = nullptr;
    QRadioButton *shitei, *notShitei;
    QComboBox *card;

    // The page's handlers, run guarded when the year or card is chosen or a radio clicked.
    std::function<void()> onNendo, onCard, onRadio;

    std::optional<int> chosenNendo() const;
    int chosenCard() const; // 0 when none
    // The cards read anew: the first one chosen, or with keepChoice the one chosen before.
    void fillCards(bool keepChoice);
    void showCard(int kouzaCode);
    // The fiscal-year choice for the year shown; the focus moves on to the radio in use.
    void chooseNendo();
    // The editors committed; the code of the card shown (found by its name), 0 when none.
    int takeCard();
    // The card box follows the radios; returns whether a card is named.
    bool takeRadio();
    // The year box names the year of the days the lists are filtered by (the schedule page moves
    // them without a choice here).
    void showListedYear();
    // The cards and years read anew (the settings page may have added some); the card shown stays
    // chosen and the year box names the year listed.
    void refreshLists();

private:
    TDtmMobu &m_dm;
};

// The layout of the purchase and loan views: a row of controls, the registrations, a row of
// controls, their instalments. A nullptr in a row stands for the stretch that parts its controls.
void layOutRegistrationView(QWidget *page, const QList<QWidget *> &top, QWidget *masterGrid, const QList<QWidget *> &lower,
                            QWidget *detailGrid);

// Shows in box the fiscal year of the days the lists are filtered by (CurNendoKaisibi to
// CurNendoShuuryoubi, which need not be CurNendo's); none when no fiscal year has them.
void showListedYear(QComboBox *box, TDtmMobu &dm);

// A credit list's navigator on cursor: first to last, delete, post and cancel.
TCaptionDBNavi *makeListNavi(QWidget *parent, const QString &name, Cursor *cursor);
