/*
 * Maps a time entry from and to its database row. Both directions spell out the column names, so a
 * renamed column must change in both.
 */
#include "domain/models/time_entry.h"

#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

TimeEntry TimeEntry::fromDatabaseMap(const SqlRow &row)
{
    // Designated initialisers must follow the declaration order of TimeEntryFields.
    return TimeEntry({
        .id = row.optionalInteger(u"id"_s),
        .taskId = row.integer(u"task_id"_s),
        .startedAt = readLocalInstant(row, u"started_at"_s),
        .endedAt = readLocalInstant(row, u"ended_at"_s),
        .durationSeconds = row.integer(u"duration_seconds"_s),
        .categoryId = row.optionalInteger(u"category_id"_s),
        .platformId = row.optionalInteger(u"platform_id"_s),
        .note = readTextOr(row, u"note"_s, QString()),
        .source = readTextOr(row, u"source"_s, u"timer"_s),
    });
}

// The id is left out, so the caller has to address the row itself; the local times are written
// through the UTC conversion.
SqlRow TimeEntry::toDatabaseMap() const
{
    return SqlRow{
        {u"task_id"_s, _f.taskId},
        {u"started_at"_s, utcInstantValue(_f.startedAt)},
        {u"ended_at"_s, utcInstantValue(_f.endedAt)},
        {u"duration_seconds"_s, _f.durationSeconds},
        {u"category_id"_s, _f.categoryId},
        {u"platform_id"_s, _f.platformId},
        {u"note"_s, _f.note},
        {u"source"_s, _f.source},
    };
}

} // namespace orvel
