#pragma once

#include "ui/widgets/orvel_icons.h"
#include "features/shared/widgets/dashboard_card.h"

#include <QString>
#include <functional>

class QPushButton;

namespace orvel {

// What a creator section shows while it has nothing: a large icon, the title, the message and
// an outlined button; without an action the button shows disabled. Named by `key`, its button
// `key` followed by "-action".
class CreatorEmptyCard : public DashboardCard {
public:
    struct Content {
        QString key;
        OrvelIcon icon = OrvelIcon::info;
        QString title;
        QString message;
        QString buttonLabel;
        std::function<void()> action; // none: the button is disabled
    };
    explicit CreatorEmptyCard(Content content, QWidget *parent = nullptr);

    QPushButton *button() const { return _button; }

private:
    QPushButton *_button;
};

} // namespace orvel
