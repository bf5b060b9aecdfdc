#pragma once

#include "providers/container/provider_subscription.h"
#include "providers/container/watched_value.h"
#include "core/utils/clock.h"
#include "domain/models/category.h"
#include "domain/models/focus/focus_timer_snapshot.h"
#include "domain/models/focus_weekly_plan.h"
#include "features/shared/widgets/dashboard_card.h"

#include <QString>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;

namespace orvel {

class ProviderContainer;

// What the goal card shows: a seventh of the week's target against today's seconds in the
// target's scope, the running session counted live.
struct TodayGoalView {
    enum class Body { loading, progress, noGoal };
    Body body = Body::loading;
    std::optional<QString> percent{}; // «150%», only with a daily goal
    QString line{};                   // «45 dk / 30 dk · Haftalık 3 sa 30 dk ÷ 7»
    int barPermille = 0;              // the bar's fill, 0..1000

    bool operator==(const TodayGoalView &other) const = default;
};

// `plan` null: none loaded (or it failed); `loading`: the plan or the categories wait for their
// first value.
TodayGoalView todayGoalView(const FocusWeeklyPlan *plan, bool loading, const FocusTimerSnapshot &timer,
                            const std::vector<Category> &categories, const Instant &now);

// "today-goal-section": the card "Bugünün hedefi". It watches the weekly plan, the categories and
// the whole timer state itself and follows a running timer second by second, changing only the
// texts and the bar whose values changed.
class TodayGoalCard : public DashboardCard {
public:
    TodayGoalCard(const ProviderContainer &container, Clock clock, QWidget *parent = nullptr);
    ~TodayGoalCard() override;

private:
    // Reads the timer again and shows what changed.
    void _refresh();

    const ProviderContainer &_container;
    Clock _clock;
    WatchedValue<FocusWeeklyPlan> _plan;
    WatchedValue<std::vector<Category>> _categories;
    std::optional<TodayGoalView> _shown;

    QLabel *_percent;
    QProgressBar *_loading;
    QLabel *_line;
    QProgressBar *_bar;
    QLabel *_empty;
    std::vector<ProviderSubscription> _subscriptions;
};

} // namespace orvel
