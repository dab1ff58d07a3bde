#pragma once
// The choices above the purchase lists of both credit pages: "年度：", "口座名を指定する" or
// "指定しない", and the card box. Both pages list the one chosen card, CurKouzaCodeCredit.
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QRadioButton;
class TDtmMobu;

class CreditCardChoiceWidget : public QWidget {
    Q_OBJECT
public:
    struct Names {
        QString nendo, shitei, notShitei, card; // object names of the page's controls
    };
    CreditCardChoiceWidget(TDtmMobu &dm, const Names &names, QWidget *parent = nullptr);

    QComboBox *nendo;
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
    // The card shown becomes the chosen card of both pages.
    void takeCard();
    // The card box follows the radios; returns whether a card is named.
    bool takeRadio();

private:
    TDtmMobu &m_dm;
};

// The layout of the purchase and loan views: a row of controls, the registrations, a row of
// controls, their instalments. A nullptr in a row stands for the stretch that parts its controls.
void layOutRegistrationView(QWidget *page, const QList<QWidget *> &top, QWidget *masterGrid, const QList<QWidget *> &lower,
                            QWidget *detailGrid);
