#pragma once

#include "core/utils/clock.h"
#include "domain/repositories/focus_weekly_goal_repository.h"

#include <QString>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace orvel {

class AppDatabase;
class SqlConnection;

// The weekly focus goals of `focus_weekly_goals`, one per calendar week from Monday, and
// the plan of the current week with the debts carried over from every week since the
// first goal. Whole weeks measured without a start or end override are cached in
// `focus_weekly_scope_totals`, whose rows the schema's triggers drop when a record of the
// week changes. Every operation runs under AppDatabase::exclusive, because computing a
// plan writes that cache. The clock gives the current week, today and the moments stored.
class SqliteFocusWeeklyGoalRepository : public FocusWeeklyGoalRepository {
public:
    explicit SqliteFocusWeeklyGoalRepository(AppDatabase &database, Clock clock = systemClock);

    FocusWeeklyPlan loadCurrent(const std::vector<qint64> &categoryIds, const std::vector<qint64> &platformIds,
                                bool creatorEnabled) override;
    FocusWeeklyPlan saveCurrent(const FocusWeeklyGoal &goal, const FocusWeeklyGoal &opened,
                                bool creatorEnabled) override;
    void clearTargetDebt() override;
    void clearLimitDebt() override;

private:
    // Each category id with the ids of its direct children (deleted categories included).
    using CategoryChildren = std::map<qint64, std::vector<qint64>>;
    // The seconds measured within one plan computation, by scope key.
    using ScopeCache = std::map<QString, qint64>;

    static FocusWeeklyGoal _ensureCurrentGoal(SqlConnection &db, const Instant &week,
                                              const std::vector<qint64> &categoryIds,
                                              const std::vector<qint64> &platformIds, const Instant &now);
    static std::vector<FocusWeeklyGoal> _goalsUpTo(SqlConnection &db, const Instant &week);
    FocusWeeklyPlan _calculatePlan(const Instant &week, const FocusWeeklyGoal &current,
                                   const std::vector<FocusWeeklyGoal> &goals, bool creatorEnabled,
                                   const Instant &now);
    static std::optional<Instant> _clearedAt(SqlConnection &db, const QString &key);
    void _writeClearedAt(const QString &key);

    // Measuring tracked time in a scope (sqlite_focus_weekly_scope_time.cpp).
    static qint64 _secondsForTarget(SqlConnection &db, const FocusWeeklyGoal &goal, const CategoryChildren &categories,
                                    bool creatorEnabled, ScopeCache &cache);
    static qint64 _secondsForLimit(SqlConnection &db, const FocusWeeklyGoal &goal, const CategoryChildren &categories,
                                   const std::optional<Instant> &from, bool creatorEnabled, ScopeCache &cache,
                                   const std::optional<Instant> &now);
    static qint64 _secondsForTargetDay(SqlConnection &db, const FocusWeeklyGoal &goal,
                                       const CategoryChildren &categories, bool creatorEnabled, const Instant &now);
    static qint64 _secondsForScope(SqlConnection &db, const std::vector<qint64> &categoryIds,
                                   const CategoryChildren &categories, const std::optional<Instant> &end,
                                   const std::vector<qint64> &platformIds, const Instant &weekStart,
                                   const std::optional<Instant> &from);
    static qint64 _secondsForRange(SqlConnection &db, const std::vector<qint64> &categoryIds,
                                   const CategoryChildren &categories, const Instant &rangeEnd,
                                   const std::vector<qint64> &platformIds, const Instant &rangeStart);
    static qint64 _overlapSeconds(const Instant &recordStart, const Instant &recordEnd, qint64 durationSeconds,
                                  const Instant &rangeStart, const Instant &rangeEnd);
    static std::set<qint64> _expandCategoryIds(const CategoryChildren &categories, const std::vector<qint64> &selected);
    static CategoryChildren _categoryChildren(SqlConnection &db);

    AppDatabase &_database;
    Clock _clock;
};

} // namespace orvel
