/*
 * Adds the running timer's seconds to the tracked seconds, has OvertimePenalty score the sum and
 * shows a badge from the warning score on. New inputs and timer states both end in _render, which
 * replaces the badge only when the score to show has changed.
 */
#include "features/tasks/detail/task_detail_overtime.h"

#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "domain/services/overtime_penalty.h"
#include "features/shared/planner/overtime_warning.h"
#include "features/tasks/detail/task_detail_time_card.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

struct TaskDetailOvertimeWarning::Watching {
    ProviderSubscription timer;
};

TaskDetailOvertimeWarning::TaskDetailOvertimeWarning(const ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _watching(std::make_unique<Watching>())
{
    setObjectName(u"task-detail-overtime"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    _watching->timer = container.listen(focusTimerDisplayProvider,
                                        [this](const FocusTimerState &state) { _timerChanged(state); });
    _timerChanged(container.read(focusTimerDisplayProvider));
    // The call above renders only if the live seconds differ from 0; this one hides the widget
    // when no timer runs.
    _render();
}

TaskDetailOvertimeWarning::~TaskDetailOvertimeWarning() = default;

void TaskDetailOvertimeWarning::setInputs(TaskDetailOvertimeInputs inputs)
{
    _inputs = std::move(inputs);
    // The same timer state may count for the new tree though it did not for the old one, so the
    // live seconds are worked out again here.
    _liveSeconds = taskDetailTimerOnTree(_timer, _inputs.treeIds).elapsedSeconds();
    _render();
}

void TaskDetailOvertimeWarning::_timerChanged(const FocusTimerState &state)
{
    _timer = state;
    const qint64 live = taskDetailTimerOnTree(state, _inputs.treeIds).elapsedSeconds();
    if (live == _liveSeconds)
        return;
    _liveSeconds = live;
    _render();
}

void TaskDetailOvertimeWarning::_render()
{
    const OvertimeSignal signal = OvertimePenalty::forTask(_inputs.estimatedMinutes, _inputs.categoryPriority,
                                                           _inputs.trackedSeconds + _liveSeconds);
    // Scores below the threshold all become 0, so moving among them rebuilds nothing.
    // `_shownScore` starts at -1, which lets the first render through.
    const int score = signal.score() >= overtime::kWarningScore ? signal.score() : 0;
    if (score == _shownScore)
        return;
    _shownScore = score;
    delete _badge;
    _badge = nullptr;
    if (score > 0) {
        _badge = new OvertimeWarning(signal, false);
        static_cast<QHBoxLayout *>(layout())->insertWidget(0, _badge);
    }
    setVisible(score > 0);
}

} // namespace orvel
