/*
 * Maps a daily record to and from its database row, with the date as a date key and the two
 * booleans as flag values.
 */
#include "domain/models/daily_record.h"

#include "core/utils/date_key.h"
#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

DailyRecord DailyRecord::fromDatabaseMap(const SqlRow &row)
{
    // Focus minutes without a value read as 0, and false is the fallback for both flags.
    return DailyRecord(parseDateKey(row.text(u"date"_s)), readFlag(row, u"meaningful_task_completed"_s, false),
                       row.optionalInteger(u"focus_minutes"_s).value_or(0),
                       readFlag(row, u"chain_qualified"_s, false));
}

SqlRow DailyRecord::toDatabaseMap() const
{
    return SqlRow{
        {u"date"_s, dateKey(_date)},
        {u"meaningful_task_completed"_s, flagValue(_meaningfulTaskCompleted)},
        {u"focus_minutes"_s, _focusMinutes},
        {u"chain_qualified"_s, flagValue(_chainQualified)},
    };
}

} // namespace orvel
