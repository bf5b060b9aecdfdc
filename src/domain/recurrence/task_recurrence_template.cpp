/*
 * Checks and holds the values that each task of a series starts from, and converts them to and
 * from dated forms. `fromTask` turns a task's due date into a distance from the series start, and
 * `dueDateFor` adds that distance to any occurrence day. Both ways of building a template pass
 * through the constructor, so the snapshot is written from values that have met its rules.
 */
#include "domain/recurrence/task_recurrence_template.h"

#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "core/utils/text.h"

#include <cmath>

namespace orvel {
namespace {

// The text form a rejected real takes in an error.
QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return QString::number(value);
}

Json optionalJson(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json optionalJson(const std::optional<QString> &value)
{
    return value ? Json(jsonString(*value)) : Json(nullptr);
}

} // namespace

TaskRecurrenceTemplate::TaskRecurrenceTemplate(TaskRecurrenceTemplateFields fields) : _f(std::move(fields))
{
    // Lengths are measured on the trimmed text, so a title of blanks alone counts as empty and
    // outer blanks do not use up the limit.
    const QString title = trimUnicode(_f.title);
    const QString description = trimUnicode(_f.description);
    if (title.isEmpty() || title.size() > kMaxTitleLength)
        throw ArgumentError(QStringLiteral("must be 1..500 characters"), QStringLiteral("title"), _f.title);
    if (description.size() > kMaxDescriptionLength)
        throw ArgumentError(QStringLiteral("must be at most 100000 characters"), QStringLiteral("description"),
                            _f.description);
    if (_f.status != TaskStatus::active && _f.status != TaskStatus::planned)
        throw ArgumentError(QStringLiteral("must be active or planned"), QStringLiteral("status"),
                            toCode(_f.status));
    if (_f.priority < 1 || _f.priority > 5)
        throw ArgumentError(QStringLiteral("must be 1..5"), QStringLiteral("priority"), QString::number(_f.priority));
    if (_f.estimatedMinutes && *_f.estimatedMinutes < 0)
        throw ArgumentError(QStringLiteral("must be non-negative"), QStringLiteral("estimatedMinutes"),
                            QString::number(*_f.estimatedMinutes));
    if (_f.dueOffsetDays && *_f.dueOffsetDays < 0)
        throw ArgumentError(QStringLiteral("must be non-negative"), QStringLiteral("dueOffsetDays"),
                            QString::number(*_f.dueOffsetDays));
    // JSON has no number for NaN or infinity, and `toOverrideSnapshot` writes the sort order as a
    // number.
    if (!std::isfinite(_f.sortOrder))
        throw ArgumentError(QStringLiteral("must be finite"), QStringLiteral("sortOrder"), realText(_f.sortOrder));
    if (_f.categoryId && _f.platformId)
        throw ArgumentError(QStringLiteral("A recurrence template cannot use category and platform together"));
    // Stored only after the checks, so the errors above quote the text as it was given.
    _f.title = title;
    _f.description = description;
}

TaskRecurrenceTemplate TaskRecurrenceTemplate::fromTask(const Task &task, const Instant &startDate)
{
    const QDate start = normalizeDate(startDate).date();
    std::optional<qint64> offset;
    if (task.dueDate()) {
        // Counts whole calendar days, without the time of day: a start on 1 March and a due date
        // on 4 March give 3, and the same day gives 0.
        offset = start.daysTo(normalizeDate(*task.dueDate()).date());
        // Caught before the constructor, which would also reject a negative offset but with an
        // error about the field instead of the task's dates.
        if (*offset < 0)
            throw ArgumentError(QStringLiteral("Görevin son tarihi tekrar başlangıcından önce olamaz."));
    }
    // The constructor can still refuse the task, for example when its status is neither active nor
    // planned.
    return TaskRecurrenceTemplate({
        .title = task.title(),
        .description = task.description(),
        .status = task.status(),
        .priority = task.priority(),
        .estimatedMinutes = task.estimatedMinutes(),
        .dueOffsetDays = offset,
        .isMeaningful = task.isMeaningful(),
        .sortOrder = task.sortOrder(),
        .categoryId = task.categoryId(),
        .platformId = task.platformId(),
    });
}

std::optional<Instant> TaskRecurrenceTemplate::dueDateFor(const Instant &occurrenceDate) const
{
    // Tests whether an offset is present, not its value: offset 0 makes the task due on the
    // occurrence day itself.
    if (!_f.dueOffsetDays)
        return std::nullopt;
    // Calendar addition crosses month ends: offset 3 from 30 January gives 2 February.
    const QDate due = normalizeDate(occurrenceDate).date().addDays(*_f.dueOffsetDays);
    return Instant::utc(due.year(), due.month(), due.day());
}

// The category and platform are named by the sync ids the caller passes; the template's own
// `categoryId` and `platformId` are not written.
Json TaskRecurrenceTemplate::toOverrideSnapshot(const std::optional<QString> &categorySyncId,
                                                const std::optional<QString> &platformSyncId,
                                                const std::optional<RecurrenceSchedule> &schedule) const
{
    Json snapshot = Json::object();
    snapshot["title"] = jsonString(_f.title);
    snapshot["description"] = jsonString(_f.description);
    snapshot["task_status"] = jsonString(toCode(_f.status));
    snapshot["priority"] = _f.priority;
    snapshot["estimated_minutes"] = optionalJson(_f.estimatedMinutes);
    snapshot["due_offset_days"] = optionalJson(_f.dueOffsetDays);
    snapshot["is_meaningful"] = _f.isMeaningful;
    snapshot["sort_order"] = _f.sortOrder;
    snapshot["category_sync_id"] = optionalJson(categorySyncId);
    snapshot["platform_sync_id"] = optionalJson(platformSyncId);
    // The schedule's start day is not among the keys, so a reader cannot rebuild the whole rule
    // from the snapshot alone.
    if (schedule) {
        snapshot["frequency"] = jsonString(toCode(schedule->frequency()));
        snapshot["interval"] = schedule->interval();
        snapshot["weekdays"] = Json(schedule->weekdays());
        const std::optional<Instant> end = schedule->endDate();
        // A null here means a schedule without an end day, while a missing key means that no
        // schedule was given.
        snapshot["end_date"] = end ? Json(jsonString(dateKey(*end))) : Json(nullptr);
    }
    return snapshot;
}

} // namespace orvel
