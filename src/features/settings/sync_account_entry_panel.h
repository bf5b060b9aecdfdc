#pragma once

#include <QWidget>
#include <functional>

class QBoxLayout;

namespace orvel {

// The signed-out entry of the account card: sign in, register, pair with a code, or reset a
// forgotten password. While `busy` every action is disabled.
class SyncAccountEntryPanel : public QWidget {
public:
    struct Actions {
        std::function<void()> onSignIn;
        std::function<void()> onRegister;
        std::function<void()> onPair;
        std::function<void()> onResetPassword;
    };

    SyncAccountEntryPanel(bool busy, Actions actions, QWidget *parent = nullptr);

    // Whether the three cards share one row at `width`.
    static constexpr bool cardsInOneRow(int width) { return width >= 760; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *_cards;
};

} // namespace orvel
