#include "data/repositories/daily_record_upkeep.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/utils/date_key.h"
#include "domain/models/daily_record.h"
#include "domain/models/task_status.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The day a stored completion text counts for. Local text is its own day; UTC or offset
// text is first moved to local time, so 22:30Z in a zone three hours east counts for the
// next day.
QString storedCompletionDay(const QString &completedAt)
{
    const std::optional<Instant> instant = Instant::tryParse(completedAt);
    return instant ? completionDayKey(*instant) : completedAt.left(10);
}

void writeFlags(SqlConnection &transaction, const QString &day, bool meaningful, bool chainQualified)
{
    transaction.execute(u"UPDATE daily_records SET meaningful_task_completed = ?, chain_qualified = ? WHERE date = ?"_s,
                        {meaningful, chainQualified, day});
}

} // namespace

QString completionDayKey(const Instant &completedAt)
{
    return dateKey(completedAt.toLocal());
}

void markCompletionDay(SqlConnection &transaction, const Instant &completedAt, bool meaningful)
{
    const QString day = completionDayKey(completedAt);
    const auto rows = transaction.query(u"SELECT * FROM daily_records WHERE date = ? LIMIT 1"_s, {day});
    if (rows.empty()) {
        transaction.insert(u"daily_records"_s, DailyRecord(parseDateKey(day), meaningful, 0, meaningful).toDatabaseMap());
        return;
    }
    const DailyRecord stored = DailyRecord::fromDatabaseMap(rows.front());
    writeFlags(transaction, day, stored.meaningfulTaskCompleted() || meaningful, stored.chainQualified() || meaningful);
}

void recomputeDailyRecord(SqlConnection &transaction, const Instant &instant)
{
    const QString day = completionDayKey(instant);
    // No zone is more than a day away from UTC, so the stored text of a completion on this
    // local day starts with the day before, the day itself or the day after: a text range
    // from the day before up to (not including) two days later, which the completion time's
    // index serves. The status takes no index (the unary +): one of the few days in the
    // range is far fewer rows than every completed task.
    const QDate local = instant.toLocal().date();
    const auto rows = transaction.query(
        u"SELECT completed_at FROM tasks WHERE +status = ? AND is_meaningful = 1 AND completed_at IS NOT NULL "
        "AND completed_at >= ? AND completed_at < ?"_s,
        {toCode(TaskStatus::completed), dateKey(local.addDays(-1)), dateKey(local.addDays(2))});
    bool meaningful = false;
    for (const SqlRow &row : rows) {
        if (storedCompletionDay(row.text(u"completed_at"_s)) == day) {
            meaningful = true;
            break;
        }
    }
    writeFlags(transaction, day, meaningful, meaningful);
}

} // namespace orvel
