/*
 * Creates the tables for creator platform goals and their progress events, and converts the older
 * manual progress counter on a goal into events. The backfill gives each event an id built from
 * the goal's sync id and period start, splitting large counters into several events. It reads and
 * writes sync_id columns that the CREATE statements here do not define, so those columns must be
 * added before it runs.
 */
#include "core/database/schema/creator_platform_goal_schema.h"

#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"

#include <QDate>
#include <algorithm>

namespace orvel {
namespace {

// Upper bound for the delta of a single backfilled event; larger counters are split.
constexpr qint64 kMaxChunk = 31536000;
constexpr int kMaxEventSyncIdLength = 256;

} // namespace

void createCreatorPlatformGoalTable(SqlConnection &database)
{
    database.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS creator_platform_goals (\n"
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "  platform_id INTEGER NOT NULL REFERENCES creator_platforms(id) ON DELETE CASCADE,\n"
        "  name TEXT NOT NULL,\n"
        "  period TEXT NOT NULL CHECK (period IN ('weekly', 'monthly')),\n"
        "  target_count INTEGER NOT NULL CHECK (target_count > 0),\n"
        "  manual_progress INTEGER NOT NULL DEFAULT 0 CHECK (manual_progress >= 0),\n"
        "  manual_progress_period_start TEXT,\n"
        "  routine_id INTEGER REFERENCES routines(id) ON DELETE SET NULL,\n"
        "  created_at TEXT NOT NULL,\n"
        "  updated_at TEXT NOT NULL\n"
        ")"));
    // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so a table made without this
    // column gets it here.
    addColumn(database, QStringLiteral("creator_platform_goals"), QStringLiteral("manual_progress_period_start"),
              QStringLiteral("TEXT"), ColumnAddition::UnlessPresentOrNoTable);
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_creator_platform_goals_platform "
                                    "ON creator_platform_goals(platform_id, period, id)"));
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_creator_platform_goals_routine "
                                    "ON creator_platform_goals(routine_id)"));
}

// A delta may be negative but not zero, so progress can be taken back by adding an event. Deleting
// a goal removes its events through the cascade when foreign keys are enabled.
void createCreatorPlatformGoalProgressEventTable(SqlConnection &database)
{
    database.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS creator_platform_goal_progress_events (\n"
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "  goal_id INTEGER NOT NULL REFERENCES creator_platform_goals(id) ON DELETE CASCADE,\n"
        "  period_start TEXT NOT NULL,\n"
        "  delta INTEGER NOT NULL CHECK (delta != 0),\n"
        "  created_at TEXT NOT NULL\n"
        ")"));
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_creator_goal_progress_period "
                                    "ON creator_platform_goal_progress_events(goal_id, period_start, id)"));
}

// Weeks start on Monday, as dayOfWeek() counts from 1 for Monday to 7 for Sunday. On Wednesday the
// 15th, the weekly result is 15 - (3 - 1), the 13th, and the monthly result is the 1st. A missing
// or unknown period counts as weekly.
QString legacyGoalPeriodStart(const std::optional<QString> &period, const Instant &localNow)
{
    const QDate today = localNow.toLocal().date();
    const QDate start = period == QStringLiteral("monthly") ? QDate(today.year(), today.month(), 1)
                                                            : today.addDays(-(today.dayOfWeek() - 1));
    return QStringLiteral("%1-%2-%3")
        .arg(start.year(), 4, 10, QLatin1Char('0'))
        .arg(start.month(), 2, 10, QLatin1Char('0'))
        .arg(start.day(), 2, 10, QLatin1Char('0'));
}

void backfillCreatorPlatformGoalProgressEvents(SqlConnection &database, const Instant &localNow)
{
    if (!schemaHasTables(database, {QStringLiteral("creator_platform_goals"),
                                    QStringLiteral("creator_platform_goal_progress_events")}))
        return;
    const auto goals = database.query(QStringLiteral(
        "SELECT id, sync_id, period, manual_progress, manual_progress_period_start, updated_at "
        "FROM creator_platform_goals WHERE manual_progress > 0"));
    for (const SqlRow &goal : goals) {
        const SqlValue &id = goal.value(QStringLiteral("id"));
        const SqlValue &syncId = goal.value(QStringLiteral("sync_id"));
        const SqlValue &progress = goal.value(QStringLiteral("manual_progress"));
        // The type check on progress is needed despite the SQL filter, because SQLite ranks text
        // above numbers and a text value would pass "> 0". A goal without a sync id is skipped,
        // since its events could not get a stable id.
        if (!id.isInteger() || !syncId.isText() || syncId.toText().trimmed().isEmpty() || !progress.isInteger()
            || progress.toInteger() < 1)
            continue;
        const SqlValue &storedStart = goal.value(QStringLiteral("manual_progress_period_start"));
        const SqlValue &period = goal.value(QStringLiteral("period"));
        // A stored period start wins; the clock is used only when it is missing or empty.
        const QString periodStart = storedStart.isText() && !storedStart.toText().isEmpty()
            ? storedStart.toText()
            : legacyGoalPeriodStart(period.isText() ? std::optional(period.toText()) : std::nullopt, localNow);
        const QString seed = QStringLiteral("goal-progress-seed:") + syncId.toText() + QLatin1Char(':') + periodStart;
        qint64 remaining = progress.toInteger();
        // A counter of 70000000 becomes deltas of 31536000, 31536000 and 6928000, with the ids
        // seed, seed:1 and seed:2. The first chunk has no suffix, so an ordinary goal gets the
        // bare seed.
        for (int chunk = 0; remaining > 0; ++chunk) {
            const qint64 delta = std::min(remaining, kMaxChunk);
            remaining -= delta;
            const QString eventSyncId = chunk == 0 ? seed : seed + QLatin1Char(':') + QString::number(chunk);
            // An overlong id stops the whole backfill instead of being cut, which could make two
            // ids collide. Events inserted before the error remain unless the caller rolls back.
            if (eventSyncId.size() > kMaxEventSyncIdLength)
                throw StateError(QStringLiteral("Legacy Creator hedef ilerleme kimliği canonical sınırı aşıyor."));
            // Repeating the backfill relies on a uniqueness rule for sync_id, since OR IGNORE
            // skips a row only when it violates a constraint.
            database.execute(QStringLiteral("INSERT OR IGNORE INTO creator_platform_goal_progress_events"
                                            "(goal_id, period_start, delta, created_at, sync_id) VALUES (?, ?, ?, ?, ?)"),
                             {id, periodStart, delta, goal[QStringLiteral("updated_at")], eventSyncId});
        }
    }
}

} // namespace orvel
