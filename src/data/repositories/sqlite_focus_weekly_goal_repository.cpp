/*
 * Stores the goal of a week and works out the current week's plan, including the debts carried
 * over from past weeks. loadCurrent and saveCurrent first settle the current row and read the
 * goals up to it in one transaction, then hand both to _calculatePlan, which opens a second one
 * and replays the past weeks in order. The debts themselves are not stored but computed again on
 * each call. Clearing one therefore only writes a moment to app_settings, and the replay starts
 * that debt afresh from the week of that moment.
 */
#include "data/repositories/sqlite_focus_weekly_goal_repository.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "core/utils/text.h"
#include "data/repositories/record_edit_merge.h"
#include "data/repositories/sql_row_update.h"
#include "domain/models/focus/focus_time_snapshot.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// These keys name rows in app_settings. Changing one would hide the moment stored under the old
// key, and the cleared debt would come back.
const QString kTargetDebtClearedAt = u"focus_weekly_target_debt_cleared_at"_s;
const QString kLimitDebtClearedAt = u"focus_weekly_limit_debt_cleared_at"_s;

// Weeks start on Monday at local midnight, found on the calendar.
Instant weekOf(const Instant &instant)
{
    return FocusTimeSnapshot::weekStart(instant);
}

// A goal with a limit stores its effective limit scope: its own lists, or the target's
// when it has none; a goal without a limit stores none.
std::vector<qint64> normalizedLimitIds(const FocusWeeklyGoal &goal, const std::vector<qint64> &limitIds,
                                       const std::vector<qint64> &targetIds)
{
    if (goal.limitSeconds() <= 0)
        return {};
    // Both lists are tested together, though the method returns only one of them. With target
    // categories 1 and 2, no limit categories and limit platform 5, the limit's category list
    // stays empty instead of taking 1 and 2. Only when both limit lists are empty are the target's
    // used, for categories and platforms alike.
    if (goal.limitCategoryIds().empty() && goal.limitPlatformIds().empty())
        return normalizedFocusScopeIds(targetIds);
    return normalizedFocusScopeIds(limitIds);
}

// The target and limit debts carried from week to week.
struct HistoricalCarry {
    qint64 targetDebt = 0;
    qint64 limitDebt = 0;

    struct Week {
        // Held by reference, so the goal must outlive the apply call.
        const FocusWeeklyGoal &goal;
        qint64 targetSeconds;
        qint64 limitSeconds;
        bool beforeLimitReset;
        bool beforeTargetReset;
        bool isLimitResetWeek;
        bool isTargetResetWeek;
    };

    // A week short of its target adds the shortfall to the target debt, a week above it
    // repays the surplus (a week with target 0 repays with all its time); a week over its
    // limit adds the excess to the limit debt, and a week without a limit forgives it.
    HistoricalCarry apply(const Week &week) const
    {
        // Both debts start at 0 and are set only by the branches below. A week before its reset
        // week skips its branch, which is how older debt disappears.
        HistoricalCarry next;
        if (!week.beforeTargetReset) {
            // In the reset week the earlier debt is dropped, but the week's own shortfall still
            // counts. With a debt of 3600 and a target of 36000, a week of 34000 seconds leaves
            // 5600 and one of 38000 leaves 1600. A week of 40000 leaves 0: the surplus beyond the
            // debt is not kept for later weeks.
            const qint64 previous = week.isTargetResetWeek ? 0 : targetDebt;
            const qint64 target = week.goal.targetSeconds();
            next.targetDebt = week.targetSeconds < target ? previous + (target - week.targetSeconds)
                                                          : std::max<qint64>(0, previous - (week.targetSeconds - target));
        }
        if (!week.beforeLimitReset && week.goal.limitSeconds() > 0) {
            const qint64 previous = week.isLimitResetWeek ? 0 : limitDebt;
            // Unused room under the limit pays off earlier excess. With a limit of 10000 and a
            // debt of 2000, a week of 9000 seconds leaves 1000 and a week of 7000 leaves 0, never
            // a negative debt.
            next.limitDebt = std::max<qint64>(0, week.limitSeconds + previous - week.goal.limitSeconds());
        }
        return next;
    }
};

// Column names are joined into the statement while values are bound, so both lists must be built
// in the same order, with one question mark per column. REPLACE deletes a row that clashes on a
// unique key before inserting, and columns absent from `row` then fall back to their defaults.
void insertOrReplace(SqlConnection &db, const QString &table, const SqlRow &row)
{
    QStringList columns;
    std::vector<SqlValue> values;
    for (const auto &[column, value] : row.entries()) {
        columns << column;
        values.push_back(value);
    }
    db.execute(u"INSERT OR REPLACE INTO "_s + table + u" ("_s + columns.join(u", "_s) + u") VALUES ("_s
                   + QStringList(columns.size(), u"?"_s).join(u", "_s) + u")"_s,
               values);
}

} // namespace

SqliteFocusWeeklyGoalRepository::SqliteFocusWeeklyGoalRepository(AppDatabase &database, Clock clock)
    : _database(database), _clock(std::move(clock))
{
}

FocusWeeklyPlan SqliteFocusWeeklyGoalRepository::loadCurrent(const std::vector<qint64> &categoryIds,
                                                             const std::vector<qint64> &platformIds,
                                                             bool creatorEnabled)
{
    // The same `now` and `week` serve both transactions, so a call that crosses Monday midnight
    // does not create one week's goal and then plan another.
    const Instant now = _clock().toLocal();
    const Instant week = weekOf(now);
    const auto [current, goals] = _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        FocusWeeklyGoal goal = _ensureCurrentGoal(db, week, categoryIds, platformIds, now);
        std::vector<FocusWeeklyGoal> stored = _goalsUpTo(db, week);
        transaction.commit();
        return std::pair{std::move(goal), std::move(stored)};
    });
    // Called after the first exclusive section has ended, because _calculatePlan enters one of its
    // own.
    return _calculatePlan(week, current, goals, creatorEnabled, now);
}

FocusWeeklyPlan SqliteFocusWeeklyGoalRepository::saveCurrent(const FocusWeeklyGoal &goal, const FocusWeeklyGoal &opened,
                                                             bool creatorEnabled)
{
    const Instant now = _clock().toLocal();
    const Instant week = weekOf(now);
    const auto [current, goals] = _database.exclusive([&](SqlConnection &db) {
        // An editor left open past Monday midnight still holds last week's goal. It is refused
        // here, before its settings could be written to the new week.
        if (!goal.weekStart().isAtSameMomentAs(week))
            throw ArgumentError(u"Yalnızca mevcut haftanın hedefi düzenlenebilir."_s);
        SqlTransaction transaction(db);
        // Another window may have saved the week since the editor opened; a week without a row
        // yet takes the edit whole.
        const std::vector<SqlRow> rows =
            db.query(u"SELECT * FROM focus_weekly_goals WHERE week_start = ? LIMIT 1"_s, {dateKey(week)});
        const FocusWeeklyGoal edited =
            rows.empty() ? goal
                         : withEditApplied(rows.front(), opened, goal,
                                           u"Haftalık hedef başka yerde değişti. Güncel kaydı yeniden açın."_s,
                                           {u"updated_at"_s});
        // Normalising follows the merge, so a limit without lists of its own takes the merged
        // target lists and not the ones the editor was opened with.
        const FocusWeeklyGoal normalized = edited.copyWith({
            .targetSeconds = clampFocusWeekSeconds(edited.targetSeconds()),
            .limitSeconds = clampFocusWeekSeconds(edited.limitSeconds()),
            .categoryIds = normalizedFocusScopeIds(edited.categoryIds()),
            .platformIds = normalizedFocusScopeIds(edited.platformIds()),
            .limitCategoryIds = normalizedLimitIds(edited, edited.limitCategoryIds(), edited.categoryIds()),
            .limitPlatformIds = normalizedLimitIds(edited, edited.limitPlatformIds(), edited.platformIds()),
            .updatedAt = now.toUtc(),
        });
        updateRow(db, u"focus_weekly_goals"_s, normalized.toDatabaseMap(), u"week_start = ?"_s, {dateKey(week)});
        FocusWeeklyGoal saved = normalized;
        // SQLite counts a matched row as changed even when its values stay the same, so 0 means
        // that the week has no row. The count belongs to the latest statement; another write
        // placed before this test would replace it.
        if (db.changes() == 0) {
            // The week has no row yet (its plan was never loaded): the save makes it.
            SqlRow row = normalized.toDatabaseMap();
            // The fallback sync id is derived from the week just as in _ensureCurrentGoal, so
            // whichever path creates the row uses the same derivation.
            row.set(u"sync_id"_s, normalized.syncId().value_or(focusWeeklyGoalSyncId(week)));
            row.set(u"created_at"_s, now.toUtc().toIsoString());
            const qint64 id = db.insert(u"focus_weekly_goals"_s, row);
            // Read back so that the returned goal carries its new row id.
            saved = FocusWeeklyGoal::fromDatabaseMap(
                db.query(u"SELECT * FROM focus_weekly_goals WHERE id = ?"_s, {id}).front());
        }
        // Read after the write, so the list already contains the saved goal.
        std::vector<FocusWeeklyGoal> stored = _goalsUpTo(db, week);
        transaction.commit();
        return std::pair{std::move(saved), std::move(stored)};
    });
    return _calculatePlan(week, current, goals, creatorEnabled, now);
}

void SqliteFocusWeeklyGoalRepository::clearTargetDebt()
{
    _writeClearedAt(kTargetDebtClearedAt);
}

void SqliteFocusWeeklyGoalRepository::clearLimitDebt()
{
    _writeClearedAt(kLimitDebtClearedAt);
}

void SqliteFocusWeeklyGoalRepository::_writeClearedAt(const QString &key)
{
    // Overwrites the moment of an earlier clearing. No goal or time record changes; the next plan
    // finds the moment through _clearedAt.
    const QString moment = _clock().toLocal().toIsoString();
    _database.exclusive([&](SqlConnection &db) {
        db.execute(u"INSERT OR REPLACE INTO app_settings (key, value) VALUES (?, ?)"_s, {key, moment});
    });
}

FocusWeeklyGoal SqliteFocusWeeklyGoalRepository::_ensureCurrentGoal(SqlConnection &db, const Instant &week,
                                                                    const std::vector<qint64> &categoryIds,
                                                                    const std::vector<qint64> &platformIds,
                                                                    const Instant &now)
{
    const QString weekKey = dateKey(week);
    const std::vector<SqlRow> existing =
        db.query(u"SELECT * FROM focus_weekly_goals WHERE week_start = ? LIMIT 1"_s, {weekKey});
    // An existing row is returned as it is, and the caller's category and platform lists are
    // ignored.
    if (!existing.empty())
        return FocusWeeklyGoal::fromDatabaseMap(existing.front());

    const std::vector<SqlRow> earlier = db.query(
        u"SELECT * FROM focus_weekly_goals WHERE week_start < ? ORDER BY week_start DESC LIMIT 1"_s, {weekKey});
    const Instant createdAt = now.toUtc();
    // The caller's lists matter only for the first goal. As soon as any earlier goal exists, the
    // block below replaces them with that goal's lists, even if it is several weeks old.
    FocusWeeklyGoalFields fields{
        .syncId = focusWeeklyGoalSyncId(week),
        .weekStart = week,
        .categoryIds = normalizedFocusScopeIds(categoryIds),
        .platformIds = normalizedFocusScopeIds(platformIds),
        .createdAt = createdAt,
        .updatedAt = createdAt,
    };
    if (!earlier.empty()) {
        // A new week inherits the latest earlier goal's settings.
        const FocusWeeklyGoal previous = FocusWeeklyGoal::fromDatabaseMap(earlier.front());
        fields.targetSeconds = previous.targetSeconds();
        fields.limitSeconds = previous.limitSeconds();
        fields.categoryIds = previous.categoryIds();
        fields.platformIds = previous.platformIds();
        fields.limitCategoryIds = previous.limitCategoryIds();
        fields.limitPlatformIds = previous.limitPlatformIds();
    }
    insertOrReplace(db, u"focus_weekly_goals"_s, FocusWeeklyGoal(fields).toDatabaseMap());
    // lastInsertRowId refers to the latest insert on the connection, so no other insert may come
    // between the two statements.
    return FocusWeeklyGoal::fromDatabaseMap(
        db.query(u"SELECT * FROM focus_weekly_goals WHERE id = ?"_s, {db.lastInsertRowId()}).front());
}

std::vector<FocusWeeklyGoal> SqliteFocusWeeklyGoalRepository::_goalsUpTo(SqlConnection &db, const Instant &week)
{
    std::vector<FocusWeeklyGoal> goals;
    // The ascending order is needed because _calculatePlan takes the first element as the start of
    // its replay. The current week is included.
    for (const SqlRow &row : db.query(u"SELECT * FROM focus_weekly_goals WHERE week_start <= ? ORDER BY week_start ASC"_s,
                                      {dateKey(week)}))
        goals.push_back(FocusWeeklyGoal::fromDatabaseMap(row));
    return goals;
}

// A missing row, a NULL or blank value and a text that does not parse all read as nullopt. The
// caller treats that as a debt that was never cleared and replays it from the first goal.
std::optional<Instant> SqliteFocusWeeklyGoalRepository::_clearedAt(SqlConnection &db, const QString &key)
{
    const std::vector<SqlRow> rows = db.query(u"SELECT value FROM app_settings WHERE key = ?"_s, {key});
    if (rows.empty())
        return std::nullopt;
    const std::optional<QString> value = rows.front().optionalText(u"value"_s);
    if (!value || isBlank(*value))
        return std::nullopt;
    return Instant::tryParse(*value);
}

FocusWeeklyPlan SqliteFocusWeeklyGoalRepository::_calculatePlan(const Instant &week, const FocusWeeklyGoal &current,
                                                                const std::vector<FocusWeeklyGoal> &goals,
                                                                bool creatorEnabled, const Instant &now)
{
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const CategoryChildren categories = _categoryChildren(db);
        // The cache lives for one calculation and is shared by its weekly sums. Keeping it longer
        // could hide time recorded between two calls.
        ScopeCache cache;
        const std::optional<Instant> targetClearedAt = _clearedAt(db, kTargetDebtClearedAt);
        const std::optional<Instant> limitClearedAt = _clearedAt(db, kLimitDebtClearedAt);
        const std::optional<Instant> targetResetWeek =
            targetClearedAt ? std::optional<Instant>(weekOf(*targetClearedAt)) : std::nullopt;
        const std::optional<Instant> limitResetWeek =
            limitClearedAt ? std::optional<Instant>(weekOf(*limitClearedAt)) : std::nullopt;
        // With no reset week both this test and the next are false, so each past week counts in
        // full.
        const auto sameWeek = [](const std::optional<Instant> &resetWeek, const Instant &weekStart) {
            return resetWeek && dateKey(*resetWeek) == dateKey(weekStart);
        };
        const auto before = [](const std::optional<Instant> &resetWeek, const Instant &weekStart) {
            return resetWeek && weekStart.isBefore(*resetWeek);
        };

        std::map<QString, FocusWeeklyGoal> byWeek;
        for (const FocusWeeklyGoal &goal : goals)
            byWeek.insert_or_assign(dateKey(goal.weekStart()), goal);

        // Every past week since the first goal; a week without a row (the program was not
        // opened) is measured with the settings of the week before it, and not stored.
        HistoricalCarry carry;
        if (!goals.empty()) {
            Instant w = goals.front().weekStart();
            FocusWeeklyGoal previous = goals.front();
            // Stops before the current week, whose seconds are added separately at the end. With a
            // first goal in week 1 and week 4 now, weeks 1 to 3 are replayed.
            while (w.isBefore(week)) {
                const QString key = dateKey(w);
                auto it = byWeek.find(key);
                if (it == byWeek.end()) {
                    FocusWeeklyGoalFields filled{
                        .syncId = focusWeeklyGoalSyncId(w),
                        .weekStart = w,
                        .targetSeconds = previous.targetSeconds(),
                        .limitSeconds = previous.limitSeconds(),
                        .categoryIds = previous.categoryIds(),
                        .platformIds = previous.platformIds(),
                        .limitCategoryIds = previous.limitCategoryIds(),
                        .limitPlatformIds = previous.limitPlatformIds(),
                        .createdAt = previous.updatedAt(),
                        .updatedAt = previous.updatedAt(),
                    };
                    it = byWeek.emplace(key, FocusWeeklyGoal(std::move(filled))).first;
                }
                // The reference stays valid because std::map does not move its elements when
                // others are added.
                const FocusWeeklyGoal &goal = it->second;
                const bool beforeLimitReset = before(limitResetWeek, goal.weekStart());
                const bool isLimitResetWeek = sameWeek(limitResetWeek, goal.weekStart());
                // The target is measured over the whole week even when its debt was cleared
                // partway through, unlike the limit below.
                const qint64 targetSeconds = _secondsForTarget(db, goal, categories, creatorEnabled, cache);
                // Weeks before the limit reset need no measuring, since apply ignores their value.
                // The reset week itself counts only from the moment of clearing; without that
                // bound, time spent before it would return as debt.
                const qint64 limitSeconds =
                    beforeLimitReset ? 0
                                     : _secondsForLimit(db, goal, categories,
                                                        isLimitResetWeek ? limitClearedAt : std::nullopt,
                                                        creatorEnabled, cache, std::nullopt);
                carry = carry.apply({.goal = goal,
                                     .targetSeconds = targetSeconds,
                                     .limitSeconds = limitSeconds,
                                     .beforeLimitReset = beforeLimitReset,
                                     .beforeTargetReset = before(targetResetWeek, goal.weekStart()),
                                     .isLimitResetWeek = isLimitResetWeek,
                                     .isTargetResetWeek = sameWeek(targetResetWeek, goal.weekStart())});
                // The filled-in goal becomes the model for the next week, so a run of several
                // weeks without rows keeps the last stored settings.
                previous = goal;
                // Steps by calendar days, because a week with a clock change lasts 167 or 169
                // hours where the clock moves by one. Adding a fixed number of seconds would drift
                // off local midnight, and the keys could then miss stored weeks.
                w = localMidnight(w.toLocal().date().addDays(7));
            }
        }

        const bool limitResetThisWeek = sameWeek(limitResetWeek, week);
        const qint64 weekTargetSeconds = _secondsForTarget(db, current, categories, creatorEnabled, cache);
        const qint64 todaySeconds = _secondsForTargetDay(db, current, categories, creatorEnabled, now);
        // After a clearing this week, the limit is measured from that moment up to `now`;
        // otherwise no narrower range is passed and the sum is the ordinary weekly one.
        const qint64 weekLimitSeconds =
            _secondsForLimit(db, current, categories, limitResetThisWeek ? limitClearedAt : std::nullopt,
                             creatorEnabled, cache, limitResetThisWeek ? std::optional<Instant>(now) : std::nullopt);
        transaction.commit();

        // A target debt cleared this week needs no case of its own: all past weeks then lie before
        // the reset week, and apply has already left the debt at 0.
        const FocusWeeklyPlan carried({
            .goal = current,
            .todaySeconds = todaySeconds,
            .limitRangeStart = limitResetThisWeek ? limitClearedAt : std::nullopt,
            .carriedLimitDebtSeconds = limitResetThisWeek ? 0 : carry.limitDebt,
            .carriedTargetDebtSeconds = carry.targetDebt,
        });
        return carried.withCurrentWeekSeconds(weekTargetSeconds, weekLimitSeconds);
    });
}

} // namespace orvel
