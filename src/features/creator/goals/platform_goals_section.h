#pragma once

#include "providers/container/rebuild_scheduler.h"
#include "providers/container/watched_value.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/creator/creator_platform_goal_progress.h"
#include "domain/models/routine.h"

#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;

namespace orvel {

class ProviderContainer;

// Platform cards stand two to a line only outside the compact layout, with more than one
// platform and at least 920 px; a card's goal rows only outside it, with two goals or more
// and at least 680 px.
int platformGoalCardsPerLine(bool compact, int groups, int width);
int platformGoalRowsPerLine(bool compact, int goals, int width);

// "Hedefler" of the content creation page: the goals grouped by platform (platforms by name),
// each with its progress of the current period, steps of one up and down, editing and
// deleting, and "Hedef ekle", which needs a platform. The container must outlive it.
class PlatformGoalsSection : public QWidget {
public:
    PlatformGoalsSection(const ProviderContainer &container, bool compact, QWidget *parent = nullptr);

    void setCompact(bool compact);

private:
    void _rebuild();
    QWidget *_card(const QString &platformName, const std::vector<CreatorPlatformGoalProgress> &goals,
                   const std::map<qint64, const Routine *> &routines);
    QWidget *_row(const CreatorPlatformGoalProgress &progress, const Routine *routine);

    const ProviderContainer &_container;
    bool _compact;
    WatchedValue<std::vector<CreatorPlatformGoalProgress>> _goals;
    WatchedValue<std::vector<CreatorPlatform>> _platforms;
    WatchedValue<std::vector<Routine>> _routines;
    RebuildScheduler _rebuilds{[this] { _rebuild(); }};
    QPushButton *_add;
    QWidget *_body;
};

} // namespace orvel
