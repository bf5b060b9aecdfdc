#pragma once

#include "providers/container/provider_subscription.h"
#include "core/utils/clock.h"
#include "domain/models/focus/focus_candidate.h"
#include "domain/models/focus/focus_chain.h"
#include "domain/models/focus/focus_timer_state.h"
#include "domain/models/focus/today_focus_time.h"
#include "domain/models/focus/work_time_section.h"
#include "domain/services/task_index.h"
#include "features/focus/focus_open_target.h"
#include "features/focus/focus_page_values.h"
#include "features/focus/focus_shared_panels_rules.h"
#include "features/shared/planner/workspace_task_index.h"

#include <QWidget>
#include <optional>
#include <vector>

class QLabel;

namespace orvel {

class FocusChainPanel;
class FocusPrioritizationPanel;
class FocusWorkTimeSections;
class ProviderContainer;
class TodayFocusPanel;

// What the block of panels shows of the running timer at `now`: today's tracked time, today's
// focus chains and the work time, each with the live session counted. `tasks` indexes the
// inputs' tasks.
struct FocusLiveBlock {
    std::vector<TodayFocusTime> todayRows;
    std::vector<FocusChain> chains;
    std::vector<WorkTimeSection> workTimeSections;
};
FocusLiveBlock focusLiveBlock(const FocusPageInputs &inputs, const TaskIndex &tasks, const FocusTimerState &timer,
                              const Instant &now);

// The focus page's panels under the weekly goal: today's plan and tracked time, the ranked
// candidates, the work time by category and platform, and today's focus chains. It follows the
// timer's once-a-second display on its own: each second the live overlays and the builders of
// today's rows and chains run again over the values the page last handed it, up to the timer's
// own clock, and only panels whose figures changed are given them; the candidate rows follow
// only their own running state.
// The container must outlive it.
class FocusTodayAndWork : public QWidget {
public:
    FocusTodayAndWork(const ProviderContainer &container, FocusCandidateStart start, FocusOpenTarget onOpenTarget,
                      QWidget *parent = nullptr);
    ~FocusTodayAndWork() override;

    // `today`: at most six candidates of today's plan; `ranked`: at most eight, in rank order.
    void setInputs(FocusPageInputs inputs, std::vector<FocusCandidate> today, std::vector<FocusCandidate> ranked);

    TodayFocusPanel *todayPanel() const { return _today; }
    FocusPrioritizationPanel *prioritizationPanel() const { return _prioritization; }

private:
    void _show(const FocusTimerState &timer);

    const ProviderContainer &_container;
    Clock _clock;
    std::optional<FocusPageInputs> _inputs;
    // So a tick does not walk every task.
    WorkspaceTaskIndex _taskIndex;
    TodayFocusPanel *_today;
    FocusPrioritizationPanel *_prioritization;
    QLabel *_subtitle;
    QLabel *_note;
    FocusWorkTimeSections *_workTime;
    FocusChainPanel *_chains;
    std::optional<std::vector<WorkTimeSection>> _shownSections;
    std::optional<std::vector<FocusChain>> _shownChains;
    ProviderSubscription _display;
};

} // namespace orvel
