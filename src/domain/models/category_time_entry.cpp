/*
 * Maps tracked time to and from its database row. Times are local in memory and UTC in storage, so
 * the conversion takes place in these two methods and other code need not repeat it.
 */
#include "domain/models/category_time_entry.h"

#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

CategoryTimeEntry CategoryTimeEntry::fromDatabaseMap(const SqlRow &row)
{
    // A row with no source counts as recorded by the timer, the same default the fields have.
    return CategoryTimeEntry({
        .id = row.optionalInteger(u"id"_s),
        .categoryId = row.integer(u"category_id"_s),
        .startedAt = readLocalInstant(row, u"started_at"_s),
        .endedAt = readLocalInstant(row, u"ended_at"_s),
        .durationSeconds = row.integer(u"duration_seconds"_s),
        .note = readTextOr(row, u"note"_s, QString()),
        .source = readTextOr(row, u"source"_s, u"timer"_s),
    });
}

SqlRow CategoryTimeEntry::toDatabaseMap() const
{
    // The duration is written as held, not worked out again from the two times.
    return SqlRow{
        {u"category_id"_s, _f.categoryId},
        {u"started_at"_s, utcInstantValue(_f.startedAt)},
        {u"ended_at"_s, utcInstantValue(_f.endedAt)},
        {u"duration_seconds"_s, _f.durationSeconds},
        {u"note"_s, _f.note},
        {u"source"_s, _f.source},
    };
}

} // namespace orvel
