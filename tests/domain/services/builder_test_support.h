/*
 * Builds small domain records for the service tests, filling in fixed ids, titles and dates so
 * that a case states only what it is about. The dates are local times in early 2024 and never the
 * current clock, which keeps results repeatable.
 */
#pragma once

#include "core/utils/instant.h"
#include "domain/models/category.h"
#include "domain/models/focus/focus_timer_state.h"
#include "domain/models/task.h"

#include <chrono>

#include <QString>
#include <vector>

namespace orvel::test {

// A stored task: the id, a title "T<id>" unless one is given, created on 1 March 2024
// unless a time is given.
inline Task task(qint64 id, TaskFields fields = {})
{
    // The id argument replaces any id already set in the fields.
    fields.id = id;
    if (fields.title.isEmpty())
        fields.title = QStringLiteral("T") + QString::number(id);
    // A default-constructed Instant serves as the mark for "not given", so a test cannot ask for
    // that exact value here.
    static const Instant defaultCreatedAt = Instant::local(2024, 3, 1, 9);
    if (fields.createdAt == Instant())
        fields.createdAt = defaultCreatedAt;
    if (!fields.sortOrder)
        fields.sortOrder = 0.0;
    return Task(std::move(fields));
}

inline Category category(qint64 id, const QString &name, std::optional<qint64> parentId = std::nullopt,
                         qint64 priority = 3, double sortOrder = 0.0)
{
    return Category(CategoryFields{.id = id,
                                   .name = name,
                                   .parentId = parentId,
                                   .createdAt = Instant::local(2024, 1, 1),
                                   .sortOrder = sortOrder,
                                   .priority = priority});
}

// The timer running on a target since 10:00 on 4 March 2024 for `elapsed`.
inline FocusTimerState timerOn(TimerTargetType type, qint64 targetId, std::chrono::microseconds elapsed,
                               FocusTimerSnapshotFields fields = {})
{
    // Target and elapsed time are overwritten from the arguments; a start already given in the
    // fields is kept.
    fields.targetType = type;
    fields.targetId = targetId;
    if (!fields.startedAt)
        fields.startedAt = Instant::local(2024, 3, 4, 10);
    fields.elapsed = elapsed;
    return FocusTimerState(std::move(fields));
}

// A record without an id appears as -1, so it still takes its place in the list.
template <class Record>
std::vector<qint64> idsOf(const std::vector<Record> &records)
{
    std::vector<qint64> ids;
    for (const Record &record : records)
        ids.push_back(record.id().value_or(-1));
    return ids;
}

} // namespace orvel::test
