/*
 * Stores the goals set for creator platforms and keeps manual progress apart from the goal row, as
 * signed delta events. Creating and adjusting both go through _insertPlatformGoalProgressEvent,
 * and the progress of a period is the sum of the deltas saved under that goal and period start.
 * Updating rewrites the descriptive columns and leaves progress alone. The work runs on the
 * connection handed out by _database.exclusive, and writes that touch both tables share one
 * transaction, so a goal and its events change together.
 */
#include "data/repositories/sqlite_creator_repository.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "core/utils/text.h"
#include "data/repositories/database_value_equality.h"
#include "data/repositories/sql_row_update.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

StateError goalNotFound(qint64 goalId)
{
    return StateError(QString::number(goalId) + u" kimlikli hedef bulunamadı."_s);
}

} // namespace

CreatorPlatformGoal SqliteCreatorRepository::createPlatformGoal(const CreatorPlatformGoal &goal)
{
    return _database.exclusive([&](SqlConnection &db) {
        // Normalizing comes first because it fills in the period start that is dereferenced below
        // whenever progress is positive.
        const CreatorPlatformGoal normalized = _normalizeGoalManualProgress(goal);
        _validatePlatformGoal(db, normalized);
        SqlTransaction transaction(db);
        // The row goes in with zero progress because the amount is written as an event right
        // after; storing it in both places would record it twice.
        const qint64 id = db.insert(u"creator_platform_goals"_s,
                                    normalized.copyWith({.manualProgress = 0, .manualProgressPeriodStart = nullptr})
                                        .toDatabaseMap());
        if (normalized.manualProgress() > 0)
            _insertPlatformGoalProgressEvent(db, normalized.updatedAt(), normalized.manualProgress(), id,
                                             *normalized.manualProgressPeriodStart());
        transaction.commit();
        // The caller gets the normalized goal with its progress and the new id, built in memory
        // rather than read back from the row.
        CreatorPlatformGoalFields fields = normalized.fields();
        fields.id = id;
        return CreatorPlatformGoal(std::move(fields));
    });
}

void SqliteCreatorRepository::updatePlatformGoal(const CreatorPlatformGoal &goal)
{
    if (!goal.id())
        throw ArgumentError(u"Kimlik bilgisi olmayan hedef güncellenemez."_s);
    const qint64 id = *goal.id();
    _database.exclusive([&](SqlConnection &db) {
        _validatePlatformGoal(db, goal);
        const auto rows = db.query(u"SELECT * FROM creator_platform_goals WHERE id = ? LIMIT 1"_s, {id});
        if (rows.empty())
            throw goalNotFound(id);
        // The name is trimmed before the comparison, so adding spaces around a stored name does
        // not count as a change.
        SqlRow values{
            {u"platform_id"_s, goal.platformId()},
            {u"name"_s, trimUnicode(goal.name())},
            {u"period"_s, toCode(goal.period())},
            {u"target_count"_s, goal.targetCount()},
            {u"routine_id"_s, goal.routineId()},
        };
        // Leaving before updated_at is set means that saving an unchanged goal does not move its
        // timestamp.
        if (databaseValuesEqual(rows.front(), values))
            return;
        // The goal tables keep UTC instants, like the progress events they sum.
        values.set(u"updated_at"_s, _now().toUtc().toIsoString());
        updateRow(db, u"creator_platform_goals"_s, values, u"id = ?"_s, {id});
        if (db.changes() == 0)
            throw goalNotFound(id);
    });
}

void SqliteCreatorRepository::deletePlatformGoal(qint64 goalId)
{
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // The events go first, while the goal they refer to still exists. An unknown id deletes
        // nothing and raises no error.
        db.execute(u"DELETE FROM creator_platform_goal_progress_events WHERE goal_id = ?"_s, {goalId});
        db.execute(u"DELETE FROM creator_platform_goals WHERE id = ?"_s, {goalId});
        transaction.commit();
    });
}

void SqliteCreatorRepository::adjustPlatformGoalManualProgress(qint64 delta, qint64 goalId)
{
    const Instant now = _now();
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const auto rows = db.query(u"SELECT period FROM creator_platform_goals WHERE id = ? LIMIT 1"_s, {goalId});
        if (rows.empty())
            throw goalNotFound(goalId);
        // A period code that cannot be mapped is treated as weekly, which also decides the period
        // start the event is booked under.
        const auto period = fromCode<CreatorPlatformGoalPeriod>(rows.front().optionalText(u"period"_s))
                                .value_or(CreatorPlatformGoalPeriod::weekly);
        const QDate periodStart = creatorGoalPeriodStart(period, now);
        const qint64 current = db.query(u"SELECT COALESCE(SUM(delta), 0) AS total FROM "
                                        "creator_platform_goal_progress_events WHERE goal_id = ? AND period_start = ?"_s,
                                        {goalId, dateKey(periodStart)})
                                   .front()
                                   .integer(u"total"_s);
        // The stored sum can lie outside the allowed range, so the new target starts from the
        // clamped sum while the event carries the distance from the raw one. With a sum of 3 and a
        // delta of -5 the target is 0 and the event -3; with a sum of -2 and a delta of 1 the
        // target is 1 and the event 3.
        const qint64 clamped = std::clamp(current, qint64(0), kCreatorGoalCountLimit);
        // The delta is within the bound by then, so the sum cannot overflow.
        const qint64 target = std::clamp(clamped + std::clamp(delta, -kCreatorGoalCountLimit, kCreatorGoalCountLimit), qint64(0),
                                         kCreatorGoalCountLimit);
        // At a bound there may be nothing to record: a sum of 0 with a delta of -1 stays 0 and
        // adds no event.
        if (target != current)
            _insertPlatformGoalProgressEvent(db, now, target - current, goalId, periodStart);
        transaction.commit();
    });
}

// Throws at the first broken rule, with the in-memory checks ahead of the two lookups.
// ArgumentError marks a bad value in the goal itself, StateError a platform or routine that is not
// in the database.
void SqliteCreatorRepository::_validatePlatformGoal(SqlConnection &executor, const CreatorPlatformGoal &goal)
{
    if (goal.platformId() < 1)
        throw ArgumentError(u"Hedef platformu geçersiz."_s);
    if (isBlank(goal.name()))
        throw ArgumentError(u"Hedef adı boş olamaz."_s);
    if (goal.targetCount() < 1 || goal.targetCount() > kCreatorGoalCountLimit)
        throw ArgumentError(u"Hedef sayısı pozitif ve güvenli sınırda olmalıdır."_s);
    if (goal.manualProgress() < 0 || goal.manualProgress() > kCreatorGoalCountLimit)
        throw ArgumentError(u"Manuel ilerleme güvenli sınırda olmalıdır."_s);
    if (executor.query(u"SELECT id FROM creator_platforms WHERE id = ? LIMIT 1"_s, {goal.platformId()}).empty())
        throw StateError(QString::number(goal.platformId()) + u" kimlikli platform bulunamadı."_s);
    if (goal.routineId()
        && executor.query(u"SELECT id FROM routines WHERE id = ? LIMIT 1"_s, {*goal.routineId()}).empty())
        throw StateError(QString::number(*goal.routineId()) + u" kimlikli rutin bulunamadı."_s);
}

void SqliteCreatorRepository::_insertPlatformGoalProgressEvent(SqlConnection &transaction, const Instant &createdAt,
                                                               qint64 delta, qint64 goalId, const QDate &periodStart)
{
    const QString periodKey = dateKey(periodStart);
    const QString created = createdAt.toUtc().toIsoString();
    // Splits a delta so that no single event exceeds the limit in either direction. If the raw sum
    // is three times the limit and the target is the limit, the delta is minus twice the limit and
    // becomes two events. A delta of zero writes nothing.
    for (qint64 remaining = delta; remaining != 0;) {
        const qint64 part = std::clamp(remaining, -kCreatorGoalCountLimit, kCreatorGoalCountLimit);
        transaction.execute(u"INSERT INTO creator_platform_goal_progress_events (goal_id, period_start, delta, "
                            "created_at) VALUES (?, ?, ?, ?)"_s,
                            {goalId, periodKey, part, created});
        remaining -= part;
    }
}

CreatorPlatformGoal SqliteCreatorRepository::_normalizeGoalManualProgress(const CreatorPlatformGoal &goal) const
{
    // Without positive progress there is no period to fill in. A negative amount passes through
    // unchanged and is rejected by _validatePlatformGoal.
    if (goal.manualProgress() < 1 || goal.manualProgressPeriodStart())
        return goal;
    return goal.copyWith({.manualProgressPeriodStart = creatorGoalPeriodStart(goal.period(), _now())});
}

} // namespace orvel
