/*
 * Works out the current and the longest streak of qualified days with one SQL statement over
 * `daily_records`.
 */
#include "data/repositories/sqlite_daily_record_repository.h"

#include "core/database/handle/app_database.h"
#include "core/utils/date_key.h"

using namespace Qt::StringLiterals;

namespace orvel {

SqliteDailyRecordRepository::SqliteDailyRecordRepository(AppDatabase &database, Clock clock)
    : _database(database), _clock(std::move(clock))
{
}

// Serials 10, 11, 12 and 15 have row numbers 1 to 4 and so run keys 9, 9, 9 and 11: runs of 3 and
// 1. The current streak may end yesterday, so it is 1 when today is 16 and 0 when today is 17. The
// row numbers rely on one qualified row per date.
StreakStats SqliteDailyRecordRepository::streakStats()
{
    // Days since 1970-01-01 of a day key; runs of consecutive days share serial − row number.
    static const QString sql = uR"sql(
WITH qualified AS (
  SELECT CAST(julianday(date) - julianday('1970-01-01') AS INTEGER) AS date_serial
  FROM daily_records WHERE chain_qualified = 1 AND date <= ?1
),
runs AS (
  SELECT MAX(date_serial) AS last_serial, COUNT(*) AS length
  FROM (SELECT date_serial, date_serial - ROW_NUMBER() OVER (ORDER BY date_serial) AS run_key FROM qualified)
  GROUP BY run_key
)
SELECT
  COALESCE((SELECT MAX(length) FROM runs), 0) AS longest,
  COALESCE((SELECT length FROM runs
            WHERE last_serial = (SELECT MAX(date_serial) FROM qualified)
              AND last_serial >= CAST(julianday(?1) - julianday('1970-01-01') AS INTEGER) - 1), 0) AS current
)sql"_s;
    const QString today = dateKey(_clock().toLocal());
    return _database.read([&](SqlConnection &db) {
        // The outer SELECT has no FROM and so yields one row even for an empty table, with both
        // figures 0.
        const SqlRow row = db.query(sql, {today}).front();
        return StreakStats{.current = row.integer(u"current"_s), .longest = row.integer(u"longest"_s)};
    });
}

} // namespace orvel
