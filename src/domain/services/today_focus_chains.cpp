/*
 * Turns time records of tasks, routines, categories and creator work into entries of one shape and
 * hands them to a FocusChainBuilder, which makes the chains. Task, routine and category records
 * get their titles and labels from lookups prepared before the loops, creator records from the
 * snapshots they carry. Where a title or category is not found, a fixed label takes its place, so
 * the record still counts. Entries are appended kind by kind, not sorted by time across the kinds.
 */
#include "domain/services/today_focus_chains.h"

#include "core/utils/text.h"
#include "domain/services/category_index.h"
#include "domain/services/focus_chain_builder.h"
#include "domain/services/records_by_id.h"

#include <unordered_map>

using namespace Qt::StringLiterals;

namespace orvel {

std::vector<FocusChain> buildTodayFocusChains(const TodayFocusChainsInput &input)
{
    // Made at the first call and shared by later ones; 300 seconds is the five-minute gap.
    static const FocusChainBuilder builder(std::chrono::seconds(300));
    // The window starts at midnight of this value's date, so the date has to be the local one:
    // 22:30 UTC is already 01:30 of the next day at UTC+3.
    const Instant now = input.now ? input.now->toLocal() : Instant::now();
    const Instant windowStart = localMidnight(now.date());

    const CategoryIndex categories(input.categories);
    // Holds an index only when the caller gave none. `tasks` below may refer to it, so it has to
    // stay in scope until the loops are done.
    const std::optional<TaskIndex> ownTasks =
        input.taskIndex ? std::nullopt : std::optional<TaskIndex>(std::in_place, input.tasks);
    const TaskIndex &tasks = input.taskIndex ? *input.taskIndex : *ownTasks;
    const auto routines = recordsById(input.routines);
    // A record without a category and one whose path comes back empty get the same label.
    const auto categoryPath = [&](const std::optional<qint64> &id) {
        const QString path = id ? categories.path(*id) : QString();
        return path.isEmpty() ? u"Kategorisiz"_s : path;
    };

    std::vector<FocusChainEntry> entries;
    for (const TimeEntry &record : input.taskEntries) {
        const Task *task = tasks.find(record.taskId());
        const bool known = task != nullptr;
        // The category stored on the record wins over the one the task has now; a deleted task's
        // record without its own category ends up with the fallback label.
        const std::optional<qint64> category =
            record.categoryId() ? record.categoryId() : (known ? task->categoryId() : std::nullopt);
        entries.emplace_back(FocusChainEntryFields{
            .kind = FocusChainTargetKind::task,
            .targetId = record.taskId(),
            .title = known ? task->title() : u"Silinmiş görev"_s,
            .contextLabel = categoryPath(category),
            .startedAt = record.startedAt(),
            .endedAt = record.endedAt(),
            .durationSeconds = record.durationSeconds(),
        });
    }
    for (const RoutineTimeEntry &record : input.routineEntries) {
        const auto routine = routines.find(record.routineId());
        const bool known = routine != routines.end();
        // The same precedence as for tasks: the record's category, then the routine's.
        const std::optional<qint64> category =
            record.categoryId() ? record.categoryId() : (known ? routine->second->categoryId() : std::nullopt);
        entries.emplace_back(FocusChainEntryFields{
            .kind = FocusChainTargetKind::routine,
            .targetId = record.routineId(),
            .title = known ? routine->second->title() : u"Silinmiş rutin"_s,
            .contextLabel = categoryPath(category),
            .startedAt = record.startedAt(),
            .endedAt = record.endedAt(),
            .durationSeconds = record.durationSeconds(),
        });
    }
    for (const CategoryTimeEntry &record : input.categoryEntries) {
        const QString path = categoryPath(record.categoryId());
        entries.emplace_back(FocusChainEntryFields{
            .kind = FocusChainTargetKind::category,
            .targetId = record.categoryId(),
            .title = path,
            .contextLabel = path,
            .startedAt = record.startedAt(),
            .endedAt = record.endedAt(),
            .durationSeconds = record.durationSeconds(),
        });
    }
    for (const CreatorTimeEntry &record : input.creatorEntries) {
        // The kind, target and title are filled in below, since they depend on what was timed.
        FocusChainEntryFields fields{
            .contextLabel = u"İçerik üretimi"_s,
            .startedAt = record.startedAt(),
            .endedAt = record.endedAt(),
            .durationSeconds = record.durationSeconds(),
        };
        // A timed item keeps its idea as the parent, while time on the idea itself makes the idea
        // the target.
        if (record.targetKind() == CreatorTimeTarget::task) {
            fields.kind = FocusChainTargetKind::creatorTask;
            fields.targetId = record.targetId();
            fields.title = isBlank(record.targetTitleSnapshot()) ? u"Silinmiş madde"_s : record.targetTitleSnapshot();
            fields.parentIdeaId = record.ideaId();
        } else {
            fields.kind = FocusChainTargetKind::contentIdea;
            fields.targetId = record.ideaId();
            // The idea's title comes first, then the target's, then the fixed text; a title of
            // blanks only counts as missing.
            fields.title = !isBlank(record.ideaTitleSnapshot())     ? record.ideaTitleSnapshot()
                           : !isBlank(record.targetTitleSnapshot()) ? record.targetTitleSnapshot()
                                                                    : u"İçerik fikri"_s;
        }
        entries.emplace_back(std::move(fields));
    }
    return builder.build(entries, now, windowStart);
}

} // namespace orvel
