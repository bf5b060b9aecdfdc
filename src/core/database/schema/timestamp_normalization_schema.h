#pragma once

#include <QString>

namespace orvel {

class SqlConnection;

// An SQL expression giving the UTC text ("…T…:…:….fffZ") of the text timestamp in
// `column`: a value with its own zone keeps its instant, a value without one is read
// as local time of the migrating machine, and a value SQLite cannot read stays as it is.
QString utcTimestampSql(const QString &column);

// Rewrites every time record, the running timer and the focus sessions to UTC
// without queueing outbox rows or touching the daily totals, then rebuilds the
// daily rollup and the record tables' outbox triggers.
void normalizeTimerTimestampsToUtc(SqlConnection &database);

} // namespace orvel
