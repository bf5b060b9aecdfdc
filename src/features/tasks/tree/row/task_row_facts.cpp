/*
 * Decides what a task row shows from the task, the shared build and the row context, without
 * measuring or painting. The flags come from the build and its reorder index, then the overtime
 * signal is chosen, and last comes either a chip for a top-level task or a plain name for a
 * subtask. The facts keep a pointer to the task, so the task must outlive them.
 */
#include "features/tasks/tree/row/task_row_facts.h"

#include "domain/services/overtime_penalty.h"
#include "features/shared/planner/overtime_warning.h"
#include "features/shared/texts/task_texts.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// An unset key and a key the map lacks give the same empty result, so callers can chain fallbacks
// with `value_or`.
template <typename Value>
std::optional<Value> taskRowEntryOf(const std::map<qint64, Value> &map, const std::optional<qint64> &key)
{
    if (!key)
        return std::nullopt;
    const auto found = map.find(*key);
    return found == map.end() ? std::nullopt : std::optional<Value>(found->second);
}

// The category's priority, where the context has one, replaces the task's own. A subtask keeps its
// own signal; a top-level task takes its category's signal only when that scores strictly higher,
// so a tie keeps the task's.
OvertimeSignal taskRowOvertimeOf(const Task &task, const TaskRowBuildIndex &index, const TaskTreeRowContext &context)
{
    const qint64 priority = taskRowEntryOf(context.categoryPriorities, task.categoryId()).value_or(task.priority());
    const qint64 seconds = index.build().totalSecondsOf(task);
    const OvertimeSignal own = OvertimePenalty::forTask(task.estimatedMinutes(), priority, seconds);
    if (task.parentId())
        return own;
    const std::optional<OvertimeSignal> category = taskRowEntryOf(context.categoryOvertimeSignals, task.categoryId());
    return category && category->score() > own.score() ? *category : own;
}

} // namespace

TaskRowBuildIndex::TaskRowBuildIndex(const TaskTreeBuild &build) : _build(build), _reorder(build) {}

// The limit is inclusive: a score equal to it already warns, and the layout then makes room for
// the badge.
bool TaskRowFacts::warns() const { return overtime.score() >= overtime::kWarningScore; }

// The category wins when both are found. An id the lists do not know counts as no assignment, so
// the chip falls back to "Atanmamış".
TaskRowChip taskRowChip(const Task &task, const std::vector<Category> &categories,
                        const std::vector<CreatorPlatform> &platforms)
{
    TaskRowChip chip;
    const Category *category = nullptr;
    if (task.categoryId())
        for (const Category &candidate : categories)
            if (candidate.id() == task.categoryId()) {
                category = &candidate;
                break;
            }
    const CreatorPlatform *platform = nullptr;
    if (task.platformId())
        for (const CreatorPlatform &candidate : platforms)
            if (candidate.id() == task.platformId()) {
                platform = &candidate;
                break;
            }
    chip.assigned = category || platform;
    chip.label = category ? category->name() : platform ? platform->name() : u"Atanmamış"_s;
    chip.icon = category ? TaskRowChip::Icon::folder : platform ? TaskRowChip::Icon::globe : TaskRowChip::Icon::assignment;
    return chip;
}

TaskRowFacts taskRowFacts(const Task &task, int depth, int sectionIndex, bool dense, const TaskRowBuildIndex &index,
                          const TaskTreeRowContext &context)
{
    const TaskTreeBuild &build = index.build();
    TaskRowFacts facts;
    facts.task = &task;
    facts.sectionIndex = sectionIndex;
    facts.depth = depth;
    facts.dense = dense;
    // The highlighted row may carry no task, so that is tested before its id is read.
    facts.highlighted = build.highlightedRow && build.rows[*build.highlightedRow].task &&
                        build.rows[*build.highlightedRow].task->id() == task.id();
    facts.reorderable = index.reorder().isReorderable(task, sectionIndex);
    facts.canDefer = build.manualOrderingAllowed;
    facts.inlineBar = task.id() && context.inlineSubtaskTaskId == task.id();
    facts.overtime = taskRowOvertimeOf(task, index, context);
    if (!task.parentId())
        facts.chip = taskRowChip(task, context.categories, context.platforms);
    else
        facts.assignmentName = taskRowEntryOf(context.categoryNames, task.categoryId())
                                   .value_or(taskRowEntryOf(context.platformNames, task.platformId()).value_or(QString()));
    // Left empty without a shown child, and the layout then reserves no room for the progress bar.
    if (build.hasShownChild(task))
        facts.progress = build.progressOf(task);
    return facts;
}

QString taskRowDayText(TaskRowDay day, const Instant &instant)
{
    const QString label = day == TaskRowDay::created   ? u"Eklendi: "_s
                          : day == TaskRowDay::routine ? u"Rutin günü: "_s
                                                       : u"Planlanan: "_s;
    return label + formatTaskDueDate(instant);
}

QString taskSubtaskProgressToolTip(double progress)
{
    // A share of 0.125 gives 12.5 and is shown as 13%.
    return QString::number(std::llround(progress * 100)) + u"% alt görev tamamlandı"_s;
}

} // namespace orvel
