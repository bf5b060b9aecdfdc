#pragma once

#include "domain/models/creator/creator_platform.h"
#include "domain/models/creator/creator_stats.h"
#include "features/shared/widgets/dashboard_card.h"

#include <functional>

class QLabel;

namespace orvel {

class OrvelIconButton;

// A platform's card ("creator-platform-" and its id): its name with the timer, priority and
// delete buttons, how many records and ideas are linked and the time tracked on it (content
// and ordinary tasks), the overtime badge when it runs over, and the buttons that link records
// and ideas and add time by hand.
class CreatorPlatformCard : public DashboardCard {
public:
    struct Content {
        CreatorPlatform platform;
        CreatorPlatformStats stats{};
        int linkedDevices = 0;
        int linkedIdeas = 0;
        bool running = false; // the focus timer runs on this platform
    };
    struct Actions {
        std::function<void(int priority)> setPriority;
        std::function<void()> linkDevices;
        std::function<void()> linkIdeas;
        std::function<void()> manualTime; // none: the button shows disabled
        std::function<void()> remove;
        std::function<void()> toggleTimer;
    };
    CreatorPlatformCard(Content content, Actions actions, QWidget *parent = nullptr);

    // The text of the summary line under the name.
    static QString summaryLine(const Content &content);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Content _content;
    Actions _actions;
    int _score = 0;
};

} // namespace orvel
