/*
 * Converts a routine's tracked time between its database row and its in-memory form. Start and end
 * are local in memory and UTC in the written row, and the platform attributions travel as one
 * encoded text column.
 */
#include "domain/models/routine_time_entry.h"

#include "core/utils/json.h"
#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

RoutineTimeEntry RoutineTimeEntry::fromDatabaseMap(const SqlRow &row)
{
    // The duration is read strictly as an integer here, without the truncating reader that
    // platform entries use.
    return RoutineTimeEntry({
        .id = row.optionalInteger(u"id"_s),
        .routineId = row.integer(u"routine_id"_s),
        .startedAt = readLocalInstant(row, u"started_at"_s),
        .endedAt = readLocalInstant(row, u"ended_at"_s),
        .durationSeconds = row.integer(u"duration_seconds"_s),
        .categoryId = row.optionalInteger(u"category_id"_s),
        .platformAttributions = decodeCreatorPlatformAttributions(readTextOr(row, u"platform_attributions"_s, u"[]"_s)),
        .note = readTextOr(row, u"note"_s, QString()),
        .source = readTextOr(row, u"source"_s, u"timer"_s),
    });
}

// The id is not part of the written row, so the caller has to name the row itself when it updates
// one.
SqlRow RoutineTimeEntry::toDatabaseMap() const
{
    return SqlRow{
        {u"routine_id"_s, _f.routineId},
        {u"started_at"_s, utcInstantValue(_f.startedAt)},
        {u"ended_at"_s, utcInstantValue(_f.endedAt)},
        {u"duration_seconds"_s, _f.durationSeconds},
        {u"category_id"_s, _f.categoryId},
        {u"platform_attributions"_s, encodeCreatorPlatformAttributions(_f.platformAttributions)},
        {u"note"_s, _f.note},
        {u"source"_s, _f.source},
    };
}

} // namespace orvel
