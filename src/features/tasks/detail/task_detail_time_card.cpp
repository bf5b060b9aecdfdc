/*
 * Shows the tracked time of a task and its subtree and keeps it current while a focus timer runs.
 * Two inputs meet here: the page's data through setInputs and the timer through a provider
 * subscription. The timer state is narrowed to the ids of the tree, and both paths then end in
 * _render, which rebuilds the total, the rows and the visibility of the footer widgets from the
 * stored members. The raw timer state is kept beside the narrowed one, so a new tree can be
 * matched at once without waiting for the next tick.
 */
#include "features/tasks/detail/task_detail_time_card.h"

#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "ui/widgets/orvel_icons.h"
#include "domain/services/live_entry_overlays.h"
#include "domain/services/task_tree.h"
#include "features/shared/widgets/dashboard_card.h"
#include "features/shared/document/text_styles.h"
#include "features/tasks/detail/task_detail_duration.h"
#include "features/tasks/detail/task_detail_row_list.h"
#include "features/tasks/detail/task_detail_time_entry_list.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTaskDetailTotalPixelSize = 22;

// The target type is not compared because both arguments have passed through taskDetailTimerOnTree
// or are empty, so a target id here belongs to a task.
bool taskDetailSameTimer(const FocusTimerState &a, const FocusTimerState &b)
{
    return a.targetId() == b.targetId() && a.startedAt() == b.startedAt() && a.elapsedSeconds() == b.elapsedSeconds();
}

} // namespace

// Defined here so the header needs no provider types; the destructor is defaulted below this point
// because unique_ptr needs the complete type to delete it.
struct TaskDetailTimeCard::Watching {
    ProviderSubscription timer;
};

FocusTimerState taskDetailTimerOnTree(const FocusTimerState &state, const std::set<qint64> &treeIds)
{
    // Ids of different target types may coincide: a timer on a non-task target with id 7 must not
    // count for task 7, so the type is tested as well.
    if (state.targetType() == TimerTargetType::task && state.targetId() && treeIds.contains(*state.targetId()))
        return state;
    return {};
}

TaskDetailTimeCard::TaskDetailTimeCard(const ProviderContainer &container,
                                       std::function<void(const TimeEntry &)> deleteEntry,
                                       std::function<void()> loadMore, QWidget *parent)
    : QWidget(parent), _model(new TaskDetailTimeEntryModel(this)), _total(new QLabel),
      _empty(new QLabel(u"Bu görev veya alt görevlerinde henüz süre kaydı yok."_s)),
      _loadMore(new QPushButton(u"Daha eski %1 kaydı yükle"_s.arg(kTaskDetailTimePageSize))),
      _limitNote(new QLabel(u"Son %1 kayıt gösteriliyor."_s.arg(kTaskDetailTimeMaxLimit))),
      _watching(std::make_unique<Watching>())
{
    setObjectName(u"task-detail-time-card"_s);
    _total->setObjectName(u"task-detail-time-total"_s);
    QFont large = _total->font();
    large.setPixelSize(kTaskDetailTotalPixelSize);
    large.setWeight(QFont::DemiBold);
    _total->setFont(large);
    _empty->setObjectName(u"task-detail-time-empty"_s);
    _empty->setWordWrap(true);
    _empty->setForegroundRole(QPalette::PlaceholderText);
    _list = createTaskDetailTimeEntryList(_model, std::move(deleteEntry));
    _loadMore->setObjectName(u"task-detail-time-load-more"_s);
    _loadMore->setIcon(orvelIcon(OrvelIcon::history, palette().color(QPalette::ButtonText)));
    _loadMore->setFlat(true);
    connect(_loadMore, &QPushButton::clicked, this, [loadMore = std::move(loadMore)] { loadMore(); });
    _limitNote->setObjectName(u"task-detail-time-limit-note"_s);
    _limitNote->setFont(smallBodyFont(_limitNote->font()));
    _limitNote->setForegroundRole(QPalette::PlaceholderText);

    auto *card = new DashboardCard;
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(16, 14, 16, 14);
    inside->setSpacing(10);
    inside->addWidget(_total);
    inside->addWidget(_empty);
    inside->addWidget(_list);
    inside->addWidget(_loadMore, 0, Qt::AlignLeft);
    inside->addWidget(_limitNote);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(card);

    _watching->timer = container.listen(focusTimerDisplayProvider,
                                        [this](const FocusTimerState &state) { _timerChanged(state); });
    // With no tree set yet the narrowed state is empty and equals _timer, so this call just fills
    // _published and returns early. The first drawing therefore needs the explicit _render below.
    _timerChanged(container.read(focusTimerDisplayProvider));
    _render();
}

TaskDetailTimeCard::~TaskDetailTimeCard() = default;

void TaskDetailTimeCard::setInputs(TaskDetailTimeInputs inputs)
{
    // The ids are read from inputs.tree before inputs is moved away, and must be in place before
    // the published timer is narrowed again.
    _treeIds.clear();
    if (inputs.tree)
        _treeIds.insert(inputs.tree->treeIds().begin(), inputs.tree->treeIds().end());
    _inputs = std::move(inputs);
    _timer = taskDetailTimerOnTree(_published, _treeIds);
    _render();
}

// Stores the state first, even when nothing is redrawn, since setInputs relies on it. Ticks of a
// timer outside the tree narrow to the same empty state and stop at the comparison.
void TaskDetailTimeCard::_timerChanged(const FocusTimerState &state)
{
    _published = state;
    const FocusTimerState narrowed = taskDetailTimerOnTree(state, _treeIds);
    if (taskDetailSameTimer(narrowed, _timer))
        return;
    _timer = narrowed;
    _render();
}

void TaskDetailTimeCard::_render()
{
    const std::vector<TimeEntry> stored = _inputs ? _inputs->entries : std::vector<TimeEntry>{};
    const std::vector<TimeEntry> entries = taskEntriesWithLiveTimer(stored, _timer);
    qint64 total = 0;
    // The stored total does not contain the running time, so 3600 stored seconds and a timer at 90
    // show 3690. Without a stored total the listed entries are summed, live one included, and
    // nothing is added on top.
    if (_inputs && _inputs->totalSeconds) {
        total = *_inputs->totalSeconds + (_timer.targetId() && _timer.startedAt() ? _timer.elapsedSeconds() : 0);
    } else {
        for (const TimeEntry &entry : entries)
            total += entry.durationSeconds();
    }
    _total->setText(formatTaskDetailDuration(total));

    std::vector<TaskDetailTimeRow> rows;
    rows.reserve(entries.size());
    for (const TimeEntry &entry : entries) {
        QString title = u"Alt görev"_s;
        if (_inputs && _inputs->tree)
            title = taskTitleForId(entry.taskId(), &_inputs->task, *_inputs->tree->tasks(), _inputs->tree->names());
        rows.push_back({entry, title});
    }
    _model->setRows(std::move(rows));
    _empty->setVisible(entries.empty());
    _list->setVisible(!entries.empty());
    _list->fitToRows();
    // With older entries left, a limit of 450 shows the button and a limit of 500 shows the note
    // instead. Without older entries both stay hidden.
    const bool hasMore = _inputs && _inputs->hasMore;
    const bool atMost = _inputs && _inputs->limit >= kTaskDetailTimeMaxLimit;
    _loadMore->setVisible(hasMore && !atMost);
    _limitNote->setVisible(hasMore && atMost);
}

} // namespace orvel
