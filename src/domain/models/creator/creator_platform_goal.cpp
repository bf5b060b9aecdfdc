/*
 * Converts a platform goal to and from its database row and builds changed copies of it. Reading
 * is lenient for the period and for the start day of the manual progress, which fall back to
 * weekly and to no date. Writing stores that start day as a date key, while the two timestamps go
 * out as ISO text.
 */
#include "domain/models/creator/creator_platform_goal.h"

#include "core/utils/date_key.h"
#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Goal dates read leniently: what does not parse is no date.
std::optional<QDate> readGoalDate(const SqlValue &value)
{
    if (!value.isText() || value.toText().isEmpty())
        return std::nullopt;
    const std::optional<Instant> parsed = Instant::tryParse(value.toText());
    if (!parsed)
        return std::nullopt;
    // Drops the time of day, so the result can be compared for equality with the first day of a
    // period.
    return parsed->date();
}

} // namespace

CreatorPlatformGoal CreatorPlatformGoal::fromDatabaseMap(const SqlRow &row)
{
    // Fetched ahead of the record because a null here counts as 0 progress and is not passed to
    // the integer reader.
    const SqlValue &manualProgress = row.value(u"manual_progress"_s);
    return CreatorPlatformGoal({
        .id = row.optionalInteger(u"id"_s),
        .platformId = row.integer(u"platform_id"_s),
        .name = row.text(u"name"_s),
        .period = fromCode<CreatorPlatformGoalPeriod>(row.optionalText(u"period"_s))
                      .value_or(CreatorPlatformGoalPeriod::weekly),
        .targetCount = readTruncatedInteger(row, u"target_count"_s),
        .manualProgress = manualProgress.isNull() ? 0 : readTruncatedInteger(row, u"manual_progress"_s),
        .manualProgressPeriodStart = readGoalDate(row.value(u"manual_progress_period_start"_s)),
        .routineId = row.optionalInteger(u"routine_id"_s),
        .createdAt = readInstant(row, u"created_at"_s),
        .updatedAt = readInstant(row, u"updated_at"_s),
    });
}

SqlRow CreatorPlatformGoal::toDatabaseMap() const
{
    // The id is left out, so the row alone does not tell which goal it belongs to.
    return SqlRow{
        {u"platform_id"_s, _f.platformId},
        {u"name"_s, _f.name},
        {u"period"_s, toCode(_f.period)},
        {u"target_count"_s, _f.targetCount},
        {u"manual_progress"_s, _f.manualProgress},
        {u"manual_progress_period_start"_s,
         _f.manualProgressPeriodStart ? SqlValue(dateKey(*_f.manualProgressPeriodStart)) : SqlValue()},
        {u"routine_id"_s, _f.routineId},
        {u"created_at"_s, _f.createdAt.toIsoString()},
        {u"updated_at"_s, _f.updatedAt.toIsoString()},
    };
}

// Works on a full copy, so whatever the changes do not name is carried over, `updatedAt` included.
CreatorPlatformGoal CreatorPlatformGoal::copyWith(const CreatorPlatformGoalChanges &changes) const
{
    CreatorPlatformGoalFields f = _f;
    f.name = changed(changes.name, f.name);
    f.manualProgress = changed(changes.manualProgress, f.manualProgress);
    // Goes through Nullable because an unset change must keep the day while a null must clear it,
    // two cases a plain optional cannot tell apart.
    f.manualProgressPeriodStart = changes.manualProgressPeriodStart.applyTo(f.manualProgressPeriodStart);
    return CreatorPlatformGoal(std::move(f));
}

} // namespace orvel
