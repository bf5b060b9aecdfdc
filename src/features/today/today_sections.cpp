/*
 * Fills the today page's list cards for routines, tasks and content ideas. Each `setItems` first
 * stores its data in the section's fields, then gives the list card callbacks that read those
 * fields by index: one makes a row widget, the other a look key from what that row shows. Busy
 * keys and the running id are stored too and written straight into the standing rows, which is
 * also the last step of `setItems`. A row's action looks its item up by id when it fires, then
 * passes it to the callback the section was built with.
 */
#include "features/today/today_sections.h"

#include "features/shared/planner/task_planning_rules.h"
#include "features/today/today_routine_progress.h"
#include "features/today/today_rows.h"
#include "features/today/today_texts.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A missing id and an id without an entry both give 0, so the maps need to hold only items that
// have something counted.
qint64 todayCountOf(const std::map<qint64, qint64> &counts, const std::optional<qint64> &id)
{
    if (!id)
        return 0;
    const auto found = counts.find(*id);
    return found == counts.end() ? 0 : found->second;
}

// Two missing ids do not match: while no timer runs, an item without an id is not shown as
// running. The tasks section uses the same test to mark the focus task.
bool todayRuns(const std::optional<qint64> &running, const std::optional<qint64> &id)
{
    return running && id && *running == *id;
}

// The item of `items` with the id `id`, as the list holds it now: a row's action acts on the
// item as it was last loaded, not as it was when the row was made.
template <class Item>
const Item *todayItemById(const std::vector<Item> &items, qint64 id)
{
    // The result points into `items`, so it lasts only until that vector is changed or replaced.
    // An item without an id compares unequal to any number, so a row made with the fallback id 0
    // does not find it.
    for (const Item &item : items) {
        if (item.id() == id)
            return &item;
    }
    return nullptr;
}

// A row's look key from what it shows.
QString todayLookOf(std::initializer_list<QString> parts) { return QStringList(parts).join(QChar(u'\x1f')); }

// Every row of `card` of type `Row`, with its index in the list.
template <class Row, class Visit>
void todayEachRow(const TodayListCard &card, Visit visit)
{
    // The index counts all widgets of the card, including those the cast skips. Callers use it to
    // index their own item list, so row n of the card must show item n of that list.
    const std::vector<QWidget *> &rows = card.rows();
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (auto *row = dynamic_cast<Row *>(rows[index]))
            visit(*row, index);
    }
}

} // namespace

// Task 7 gives "task:7" and idea 7 gives "idea:7", so equal ids of different kinds do not block
// each other. A missing id is written as 0, which makes items without an id share one key per
// kind.
QString todayBusyKey(TodayBusyKind kind, const std::optional<qint64> &id)
{
    QString prefix;
    switch (kind) {
    case TodayBusyKind::task:
        prefix = u"task:"_s;
        break;
    case TodayBusyKind::skipOverdueTask:
        prefix = u"skip-overdue-task:"_s;
        break;
    case TodayBusyKind::routine:
        prefix = u"routine:"_s;
        break;
    case TodayBusyKind::idea:
        prefix = u"idea:"_s;
        break;
    }
    return prefix + QString::number(id.value_or(0));
}

// Routines.

TodayRoutinesSection::TodayRoutinesSection(Actions actions, QWidget *parent)
    : TodayListCard(u"today-routines-section"_s, OrvelIcon::flame, u"Bugün yapılması gereken rutinler"_s,
                    u"Bugün için tamamlanmamış rutin yok."_s, parent),
      _actions(std::move(actions))
{
}

// The fields are filled before `setContent`, because its callbacks read them and not the
// parameters, which have been moved from. `_running` is not an argument here: the last id given to
// `setRunningId` stays in force for the new list.
void TodayRoutinesSection::setItems(std::vector<Routine> routines, std::map<qint64, qint64> completions,
                                    std::map<qint64, qint64> seconds, const Instant &now, bool loading,
                                    const TodayBusyKeys &busy)
{
    _routines = std::move(routines);
    _completions = std::move(completions);
    _seconds = std::move(seconds);
    _now = now;
    _busyKeys = busy;
    // Captures only `this`, so each call reads the fields as they are at that moment. The index
    // must be within `_routines`.
    const auto inputs = [this](int index) {
        const Routine &routine = _routines[std::size_t(index)];
        return TodayRoutineRowInputs{
            .routine = routine,
            .now = _now,
            .completions = todayCountOf(_completions, routine.id()),
            .seconds = todayCountOf(_seconds, routine.id()),
            .busy = _busyKeys.contains(todayBusyKey(TodayBusyKind::routine, routine.id())),
            .running = todayRuns(_running, routine.id()),
        };
    };
    setContent(
        int(_routines.size()), loading,
        [this, inputs](int index) -> QWidget * {
            // The row keeps the id instead of the index or a reference, since a later `setItems`
            // replaces `_routines` and can move or drop the routine. If the id is gone by the time
            // of a click, nothing happens.
            const qint64 id = _routines[std::size_t(index)].id().value_or(0);
            const auto act = [this, id](const std::function<void(const Routine &)> &action) {
                if (const Routine *routine = todayItemById(_routines, id))
                    action(*routine);
            };
            return new TodayRoutineRow(inputs(index), {
                                                          .increment = [act, this] { act(_actions.increment); },
                                                          .toggleTimer = [act, this] { act(_actions.toggleTimer); },
                                                      });
        },
        [this, inputs](int index) {
            // Completions and seconds enter the key through the progress label, ratio and
            // completeness, so a change in them that alters none of these leaves the key the same.
            // Busy and running are left out because they are set in place.
            const TodayRoutineRowInputs row = inputs(index);
            const TodayRoutineProgressFacts facts =
                todayRoutineProgress(row.routine, row.now, row.completions, row.seconds);
            return todayLookOf({QString::number(row.routine.id().value_or(0)), row.routine.title(), facts.label,
                                QString::number(facts.ratio), QString::number(facts.complete),
                                QString::number(int(row.routine.completionTargetFor(row.now).mode()))});
        });
    // The look key says nothing about busy or running, so both are written to the rows once the
    // card has its content.
    setBusyKeys(busy);
    setRunningId(_running);
}

// The set replaces the old one as a whole: a row whose key is no longer in it becomes free again.
void TodayRoutinesSection::setBusyKeys(const TodayBusyKeys &busy)
{
    _busyKeys = busy;
    todayEachRow<TodayRoutineRow>(*this, [this](TodayRoutineRow &row, std::size_t index) {
        row.setBusy(_busyKeys.contains(todayBusyKey(TodayBusyKind::routine, _routines[index].id())));
    });
}

// The id is stored as well as shown, so that rows made by a later `setItems` start with the right
// timer state. An empty id turns the running state off in each row.
void TodayRoutinesSection::setRunningId(std::optional<qint64> routineId)
{
    _running = routineId;
    todayEachRow<TodayRoutineRow>(*this, [this](TodayRoutineRow &row, std::size_t index) {
        row.setRunning(todayRuns(_running, _routines[index].id()));
    });
}

// Tasks.

TodayTasksSection::TodayTasksSection(bool overdue, Actions actions, QWidget *parent)
    : TodayListCard(overdue ? u"today-overdue-tasks-section"_s : u"today-tasks-section"_s,
                    overdue ? OrvelIcon::warning : OrvelIcon::checklist,
                    overdue ? u"Gecikmiş görevler"_s : u"Bugün yapılması gereken görevler"_s,
                    overdue ? u"Gecikmiş görev yok."_s : u"Bugün için planlanmış görev yok."_s, parent),
      _overdue(overdue), _actions(std::move(actions))
{
}

// Either action blocks the whole row: task 5 is busy with "task:5" or with "skip-overdue-task:5"
// in the set.
bool TodayTasksSection::_isBusy(const Task &task) const
{
    return _busyKeys.contains(todayBusyKey(TodayBusyKind::task, task.id()))
           || _busyKeys.contains(todayBusyKey(TodayBusyKind::skipOverdueTask, task.id()));
}

// Serves both the overdue card and the card for today. `_overdue`, fixed at construction, decides
// whether rows get a detail line and the reschedule and skip buttons.
void TodayTasksSection::setItems(std::vector<Task> tasks, std::optional<qint64> focusTaskId, const Instant &now,
                                 bool loading, const TodayBusyKeys &busy)
{
    _tasks = std::move(tasks);
    _focusTaskId = focusTaskId;
    _now = now;
    _busyKeys = busy;
    const auto inputs = [this](int index) {
        const Task &task = _tasks[std::size_t(index)];
        std::optional<QString> detail;
        // The planned moment is turned into local time before its date is taken, so the delay is
        // counted between calendar days and not in spans of 24 hours. A task without a planned
        // date gets no detail.
        if (_overdue && task.plannedDate())
            detail = todayOverdueDetail(task.plannedDate()->toLocal().date(), _now.date());
        // Skipping needs three things at once: the overdue card, a skip callback, and a recurring
        // task that is overdue at `_now`. The callback test also keeps the row from offering a
        // button that would call an empty function.
        return TodayTaskRowInputs{
            .task = task,
            .isFocus = todayRuns(_focusTaskId, task.id()),
            .busy = _isBusy(task),
            .running = todayRuns(_running, task.id()),
            .detail = detail,
            .canReschedule = _overdue,
            .canSkip = _overdue && bool(_actions.skip) && isOverdueRecurringTask(task, _now),
        };
    };
    setContent(
        int(_tasks.size()), loading,
        [this, inputs](int index) -> QWidget * {
            // As with routines, the row holds the id and finds the task again when clicked.
            const qint64 id = _tasks[std::size_t(index)].id().value_or(0);
            const auto act = [this, id](const std::function<void(const Task &)> &action) {
                if (const Task *task = todayItemById(_tasks, id))
                    action(*task);
            };
            return new TodayTaskRow(inputs(index), {
                                                       .complete = [act, this] { act(_actions.complete); },
                                                       .toggleTimer = [act, this] { act(_actions.toggleTimer); },
                                                       .reschedule = [act, this] { act(_actions.reschedule); },
                                                       .skip = [act, this] { act(_actions.skip); },
                                                   });
        },
        [inputs](int index) {
            // The detail contains the number of days late, so an overdue row's key changes from
            // one day to the next even when the task itself has not changed. The key also covers
            // which buttons the row offers.
            const TodayTaskRowInputs row = inputs(index);
            return todayLookOf({QString::number(row.task.id().value_or(0)), row.task.title(), row.detail.value_or(QString()),
                                todayEstimateText(row.task).value_or(QString()), QString::number(row.isFocus),
                                QString::number(row.canReschedule), QString::number(row.canSkip)});
        });
    setBusyKeys(busy);
    setRunningId(_running);
}

void TodayTasksSection::setBusyKeys(const TodayBusyKeys &busy)
{
    _busyKeys = busy;
    todayEachRow<TodayTaskRow>(*this,
                               [this](TodayTaskRow &row, std::size_t index) { row.setBusy(_isBusy(_tasks[index])); });
}

void TodayTasksSection::setRunningId(std::optional<qint64> taskId)
{
    _running = taskId;
    todayEachRow<TodayTaskRow>(*this, [this](TodayTaskRow &row, std::size_t index) {
        row.setRunning(todayRuns(_running, _tasks[index].id()));
    });
}

// Content ideas.

TodayIdeasSection::TodayIdeasSection(const QString &key, const QString &rowKeyPrefix, const QString &title,
                                     const QString &emptyText, Actions actions, QWidget *parent)
    : TodayListCard(key, OrvelIcon::lightBulb, title, emptyText, parent), _rowKeyPrefix(rowKeyPrefix),
      _actions(std::move(actions))
{
}

// `detail` is kept and called again each time a row's inputs are built, for the widget as well as
// for its look key. It must hold a function if there are ideas, and whatever it captures must live
// as long as the section may use it.
void TodayIdeasSection::setItems(std::vector<CreatorContentIdea> ideas, Detail detail, bool loading,
                                 const TodayBusyKeys &busy)
{
    _ideas = std::move(ideas);
    _detail = std::move(detail);
    _busyKeys = busy;
    const auto inputs = [this](int index) {
        const CreatorContentIdea &idea = _ideas[std::size_t(index)];
        return TodayIdeaRowInputs{
            .idea = idea,
            .keyPrefix = _rowKeyPrefix,
            .detail = _detail(idea) + u" · "_s + idea.productionLabel(),
            .busy = _busyKeys.contains(todayBusyKey(TodayBusyKind::idea, idea.id())),
            .running = todayRuns(_running, idea.id()),
        };
    };
    setContent(
        int(_ideas.size()), loading,
        [this, inputs](int index) -> QWidget * {
            // The id outlives a replaced `_ideas`, where an index could point at another idea.
            const qint64 id = _ideas[std::size_t(index)].id().value_or(0);
            const auto act = [this, id](const std::function<void(const CreatorContentIdea &)> &action) {
                if (const CreatorContentIdea *idea = todayItemById(_ideas, id))
                    action(*idea);
            };
            // `open` stays empty when the section has no such callback, so the row can tell that a
            // click has nothing to open. Wrapping it regardless would hide that and end in a call
            // of an empty function.
            return new TodayIdeaRow(inputs(index), {
                                                       .toggleTimer = [act, this] { act(_actions.toggleTimer); },
                                                       .reschedule = [act, this] { act(_actions.reschedule); },
                                                       .open = _actions.open ? std::function<void()>([act, this] {
                                                           act(_actions.open);
                                                       })
                                                                             : std::function<void()>(),
                                                   });
        },
        [inputs](int index) {
            // The production label is part of `detail`, so a change of production state changes
            // the key too.
            const TodayIdeaRowInputs row = inputs(index);
            return todayLookOf({QString::number(row.idea.id().value_or(0)), row.idea.title(), row.detail,
                                QString::number(row.idea.isCritical())});
        });
    setBusyKeys(busy);
    setRunningId(_running);
}

void TodayIdeasSection::setBusyKeys(const TodayBusyKeys &busy)
{
    _busyKeys = busy;
    todayEachRow<TodayIdeaRow>(*this, [this](TodayIdeaRow &row, std::size_t index) {
        row.setBusy(_busyKeys.contains(todayBusyKey(TodayBusyKind::idea, _ideas[index].id())));
    });
}

// Only the timer state of the rows changes here; `_ideas` and the row widgets stay as they are,
// which keeps the indexes of both in step.
void TodayIdeasSection::setRunningId(std::optional<qint64> ideaId)
{
    _running = ideaId;
    todayEachRow<TodayIdeaRow>(*this, [this](TodayIdeaRow &row, std::size_t index) {
        row.setRunning(todayRuns(_running, _ideas[index].id()));
    });
}

} // namespace orvel
