/*
 * Measures how many tracked seconds of a week fall in a goal's scope, a union of category and
 * platform ids. Target and limit methods settle the ids, look in the per-computation cache, then
 * ask `_secondsForScope`, which clips the range to the week and keeps whole-week totals in a
 * table. `_secondsForTargetDay` skips both caches and goes straight to `_secondsForRange`, where
 * the record tables are read and added up. Each record is clipped by `_overlapSeconds`, and
 * categories are first widened to their descendants. The category map must be built beforehand and
 * passed in.
 */
#include "data/repositories/sqlite_focus_weekly_goal_repository.h"

#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/utils/date_key.h"
#include "core/utils/text.h"
#include "data/repositories/sql_id_chunks.h"
#include "domain/models/creator/creator_time_entry.h"
#include "domain/models/row_codec.h"
#include "domain/services/platform_seconds_allocation.h"

#include <QStringList>
#include <algorithm>
#include <deque>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Keeps the order given and gives an empty string for no ids: {3, 7} becomes "3,7" and {7, 3}
// becomes "7,3". Both caches compare this text, so callers pass ids through
// `normalizedFocusScopeIds` first.
QString joinedIds(const std::vector<qint64> &ids)
{
    QStringList parts;
    for (const qint64 id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

// The week's end is the next Monday's midnight on the calendar: across a clock change a
// week is not 604,800 seconds long.
Instant weekEndOf(const Instant &weekStart)
{
    return localMidnight(weekStart.toLocal().date().addDays(7));
}

// Missing bounds become the words "start" and "week", so a whole-week measurement never shares a
// key with a clipped one. The bars keep the two id lists apart: categories {1} with no platforms
// ends in "|1|", the reverse in "||1".
QString scopeKey(const Instant &weekStart, const std::optional<Instant> &from, const std::optional<Instant> &end,
                 const std::vector<qint64> &categoryIds, const std::vector<qint64> &platformIds)
{
    return dateKey(weekStart) + u"|"_s + (from ? from->toIsoString() : u"start"_s) + u"|"_s
        + (end ? end->toIsoString() : u"week"_s) + u"|"_s + joinedIds(categoryIds) + u"|"_s + joinedIds(platformIds);
}

// The part of `overlap` that `seconds` takes out of `duration`: an overlap of 1800 in a record of
// 3600 seconds, 1200 of them on one platform, gives 1800 * 1200 / 3600 = 600. The product is taken
// in double before dividing, so nothing is truncated on the way. `duration` must not be zero;
// callers check that before they call.
qint64 roundedShare(qint64 overlap, qint64 seconds, qint64 duration)
{
    return roundHalfAwayFromZero(double(overlap) * double(seconds) / double(duration));
}

// A record without an id matches no scope, so null columns can be passed in directly.
bool contains(const std::set<qint64> &ids, const std::optional<qint64> &id)
{
    return id && ids.count(*id) > 0;
}

struct TargetScope {
    std::vector<qint64> categoryIds;
    std::vector<qint64> platformIds;
};

// With creator features off the platform list is emptied here, before any key is built. The
// setting therefore needs no place of its own in the cache keys: it already shows as an empty
// platform list.
TargetScope targetScopeOf(const FocusWeeklyGoal &goal, bool creatorEnabled)
{
    return {normalizedFocusScopeIds(goal.categoryIds()),
            creatorEnabled ? normalizedFocusScopeIds(goal.platformIds()) : std::vector<qint64>{}};
}

} // namespace

// Measures the full calendar week, without a start or end override, so the result may come from
// the stored totals as well as from `cache`. A limit over the same ids and the same whole week
// builds the same key and reuses this number.
qint64 SqliteFocusWeeklyGoalRepository::_secondsForTarget(SqlConnection &db, const FocusWeeklyGoal &goal,
                                                          const CategoryChildren &categories, bool creatorEnabled,
                                                          ScopeCache &cache)
{
    const TargetScope scope = targetScopeOf(goal, creatorEnabled);
    const QString key = scopeKey(goal.weekStart(), std::nullopt, std::nullopt, scope.categoryIds, scope.platformIds);
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    const qint64 seconds = _secondsForScope(db, scope.categoryIds, categories, std::nullopt, scope.platformIds,
                                            goal.weekStart(), std::nullopt);
    cache.emplace(key, seconds);
    return seconds;
}

// `from` moves the start later within the week and `now` cuts the end; either one being set keeps
// the measurement out of the stored totals, though `cache` still holds it for this computation.
qint64 SqliteFocusWeeklyGoalRepository::_secondsForLimit(SqlConnection &db, const FocusWeeklyGoal &goal,
                                                         const CategoryChildren &categories,
                                                         const std::optional<Instant> &from, bool creatorEnabled,
                                                         ScopeCache &cache, const std::optional<Instant> &now)
{
    // A limit without a scope of its own measures the target's scope.
    const bool targetScope =
        goal.limitCategoryIds().empty() && goal.limitPlatformIds().empty() && goal.limitSeconds() > 0;
    // The target's scope is borrowed as a pair or not at all. A limit of 3600 seconds with no ids,
    // on a target of category 5, measures category 5; a limit with only platform ids keeps its
    // category list empty. With no ids and a limit of 0 the scope stays empty and measures 0.
    const std::vector<qint64> categoryIds =
        normalizedFocusScopeIds(targetScope ? goal.categoryIds() : goal.limitCategoryIds());
    const std::vector<qint64> platformIds =
        creatorEnabled ? normalizedFocusScopeIds(targetScope ? goal.platformIds() : goal.limitPlatformIds())
                       : std::vector<qint64>{};
    const QString key = scopeKey(goal.weekStart(), from, now, categoryIds, platformIds);
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    const qint64 seconds = _secondsForScope(db, categoryIds, categories, now, platformIds, goal.weekStart(), from);
    cache.emplace(key, seconds);
    return seconds;
}

// Counts today's part of the goal's week, for example from Wednesday's midnight to 15:00 when
// `now` is Wednesday 15:00. The end moves with `now`, so nothing is cached.
qint64 SqliteFocusWeeklyGoalRepository::_secondsForTargetDay(SqlConnection &db, const FocusWeeklyGoal &goal,
                                                             const CategoryChildren &categories, bool creatorEnabled,
                                                             const Instant &now)
{
    const Instant today = startOfLocalDay(now);
    // Start and end are both held within the week. If `now` lies outside it, the end comes before
    // the start and `_secondsForRange` returns 0.
    const Instant start = today.isAfter(goal.weekStart()) ? today : goal.weekStart();
    const Instant weekEnd = weekEndOf(goal.weekStart());
    const Instant end = earlier(now, weekEnd);
    const TargetScope scope = targetScopeOf(goal, creatorEnabled);
    return _secondsForRange(db, scope.categoryIds, categories, end, scope.platformIds, start);
}

qint64 SqliteFocusWeeklyGoalRepository::_secondsForScope(SqlConnection &db, const std::vector<qint64> &categoryIds,
                                                         const CategoryChildren &categories,
                                                         const std::optional<Instant> &endOverride,
                                                         const std::vector<qint64> &platformIds,
                                                         const Instant &weekStart, const std::optional<Instant> &from)
{
    // Overrides can only narrow the week: a `from` before Monday or an end past the next Monday is
    // replaced by the week's own bound.
    const Instant start = from && from->isAfter(weekStart) ? *from : weekStart;
    const Instant weekEnd = weekEndOf(weekStart);
    const Instant end = endOverride && endOverride->isBefore(weekEnd) ? *endOverride : weekEnd;
    // Decided by whether overrides were passed, not by the bounds they lead to. The table's key
    // has no column for a start or end override, so storing a clipped total would hand it out
    // later as that of the full week.
    const bool wholeWeek = !from && !endOverride;
    // Holds the selected ids, not their descendants. `start` equals the week's start whenever this
    // key is used, since a whole week has no `from`.
    const std::vector<SqlValue> cacheKey = {dateKey(start), joinedIds(categoryIds), joinedIds(platformIds)};
    if (wholeWeek) {
        const std::vector<SqlRow> cached =
            db.query(u"SELECT total_seconds FROM focus_weekly_scope_totals "
                     "WHERE week_start = ? AND category_ids = ? AND platform_ids = ? LIMIT 1"_s,
                     cacheKey);
        if (!cached.empty())
            return cached.front().value(u"total_seconds"_s).isNull()
                ? 0
                : readTruncatedInteger(cached.front(), u"total_seconds"_s);
    }
    const qint64 seconds = _secondsForRange(db, categoryIds, categories, end, platformIds, start);
    // Replaces any row already under the same key, so measuring again leaves one total instead of
    // failing on a duplicate.
    if (wholeWeek)
        db.execute(u"INSERT OR REPLACE INTO focus_weekly_scope_totals (week_start, category_ids, platform_ids, "
                   "total_seconds) VALUES (?, ?, ?, ?)"_s,
                   {cacheKey[0], cacheKey[1], cacheKey[2], seconds});
    return seconds;
}

// Adds up task, category, routine, creator and platform records that overlap the range. Categories
// and platforms are alternatives: a task record matching both is counted once. With both lists
// empty nothing matches and the result is 0.
qint64 SqliteFocusWeeklyGoalRepository::_secondsForRange(SqlConnection &db, const std::vector<qint64> &categoryIds,
                                                         const CategoryChildren &categories, const Instant &rangeEnd,
                                                         const std::vector<qint64> &platformIds,
                                                         const Instant &rangeStart)
{
    // An empty or reversed range is a normal input, such as a `from` later than `now`, and costs
    // no query.
    if (!rangeEnd.isAfter(rangeStart))
        return 0;
    const std::set<qint64> expanded = _expandCategoryIds(categories, categoryIds);
    const std::set<qint64> platforms(platformIds.begin(), platformIds.end());
    // Every read finds its records by their ends, from the range's start on: an index on the
    // start (with or without the category) would walk every record that began before the
    // range's end, the whole history for the current week. The unary plus keeps SQLite off
    // those indexes.
    const std::vector<SqlValue> bounds = {utcInstantValue(rangeStart), utcInstantValue(rangeEnd)};
    // Needs `started_at`, `ended_at` and `duration_seconds` in the row, so every query that feeds
    // it must select all three.
    const auto overlapOf = [&](const SqlRow &row) {
        return _overlapSeconds(readInstant(row, u"started_at"_s), readInstant(row, u"ended_at"_s),
                               readTruncatedInteger(row, u"duration_seconds"_s), rangeStart, rangeEnd);
    };
    qint64 total = 0;

    if (!expanded.empty() || !platforms.empty()) {
        // The record's own category or platform wins, and the task's fills in only where it is
        // null. The left join keeps records whose task is absent.
        for (const SqlRow &row : db.query(u"SELECT te.started_at, te.ended_at, te.duration_seconds, "
                                          "COALESCE(te.category_id, tasks.category_id) AS category_id, "
                                          "COALESCE(te.platform_id, tasks.platform_id) AS platform_id "
                                          "FROM time_entries te LEFT JOIN tasks ON tasks.id = te.task_id "
                                          "WHERE te.ended_at > ? AND +te.started_at < ?"_s,
                                          bounds)) {
            if (contains(expanded, row.optionalInteger(u"category_id"_s))
                || contains(platforms, row.optionalInteger(u"platform_id"_s)))
                total += overlapOf(row);
        }
        if (!expanded.empty()) {
            // The ids come from a set, so no id falls into two chunks and no record is added
            // twice. The bounds go first in the parameters because their placeholders precede the
            // id list.
            forEachIdChunk(std::vector<qint64>(expanded.begin(), expanded.end()),
                           [&](const QString &placeholders, const std::vector<SqlValue> &ids) {
                               std::vector<SqlValue> params = bounds;
                               params.insert(params.end(), ids.begin(), ids.end());
                               for (const SqlRow &row :
                                    db.query(u"SELECT started_at, ended_at, duration_seconds FROM category_time_entries "
                                             "WHERE ended_at > ? AND +started_at < ? AND +category_id IN ("_s
                                                 + placeholders + u")"_s,
                                             params))
                                   total += overlapOf(row);
                           });
        }
    }

    // A routine record in the category scope counts whole; outside it, only the shares of
    // its platforms in the scope count.
    for (const SqlRow &row : db.query(u"SELECT rte.started_at, rte.ended_at, rte.duration_seconds, "
                                      "rte.platform_attributions, "
                                      "COALESCE(rte.category_id, routines.category_id) AS category_id "
                                      "FROM routine_time_entries rte LEFT JOIN routines ON routines.id = rte.routine_id "
                                      "WHERE rte.ended_at > ? AND +rte.started_at < ?"_s,
                                      bounds)) {
        const qint64 overlap = overlapOf(row);
        const qint64 duration = readTruncatedInteger(row, u"duration_seconds"_s);
        // Also guards the division in `roundedShare` below.
        if (overlap < 1 || duration < 1)
            continue;
        if (contains(expanded, row.optionalInteger(u"category_id"_s))) {
            total += overlap;
            continue;
        }
        if (platforms.empty())
            continue;
        for (const CreatorPlatformAttribution &attribution :
             decodeCreatorPlatformAttributions(readTextOr(row, u"platform_attributions"_s, u"[]"_s)))
            if (contains(platforms, attribution.platformId()))
                total += roundedShare(overlap, attribution.seconds(), duration);
    }

    // Creator and platform records are matched by platform only, so a scope of categories alone is
    // complete here.
    if (platforms.empty())
        return total;
    // Read once and walked twice: first to gather the ideas, then to add up time, so that the
    // ideas' platforms are fetched in chunks instead of once per record.
    const std::vector<SqlRow> creatorRows =
        db.query(u"SELECT idea_id, started_at, ended_at, duration_seconds, platform_attributions "
                 "FROM creator_time_entries WHERE ended_at > ? AND +started_at < ?"_s,
                 bounds);
    std::set<qint64> ideaIds;
    for (const SqlRow &row : creatorRows)
        if (const std::optional<qint64> idea = row.optionalInteger(u"idea_id"_s))
            ideaIds.insert(*idea);
    // Records kept without platforms are split over their idea's platforms of now.
    std::map<qint64, std::vector<CreatorPlatformAttribution>> ideaPlatforms;
    forEachIdChunk(std::vector<qint64>(ideaIds.begin(), ideaIds.end()),
                   [&](const QString &placeholders, const std::vector<SqlValue> &ids) {
                       for (const SqlRow &row : db.query(u"SELECT idea_id, platform_id FROM creator_platform_ideas "
                                                         "WHERE idea_id IN ("_s
                                                             + placeholders
                                                             + u") ORDER BY idea_id ASC, platform_id ASC"_s,
                                                         ids))
                           ideaPlatforms[row.integer(u"idea_id"_s)].emplace_back(row.integer(u"platform_id"_s),
                                                                                 QString(), 3, 0);
                   });
    for (const SqlRow &row : creatorRows) {
        const qint64 overlap = overlapOf(row);
        const qint64 duration = readTruncatedInteger(row, u"duration_seconds"_s);
        if (overlap < 1 || duration < 1)
            continue;
        const QString attributions = readTextOr(row, u"platform_attributions"_s, u"[]"_s);
        std::vector<CreatorPlatformAttribution> shares;
        // A stored split takes precedence over the idea's present platforms. A record with neither
        // a split nor an idea that has platforms gets no shares and adds nothing.
        if (!CreatorTimeEntry::hasEmptyPlatformSnapshotText(attributions)) {
            shares = decodeCreatorPlatformAttributions(attributions);
        } else if (const std::optional<qint64> idea = row.optionalInteger(u"idea_id"_s)) {
            if (const auto it = ideaPlatforms.find(*idea); it != ideaPlatforms.end())
                shares = allocateDistinctPlatformSeconds(it->second, duration);
        }
        // Shares refer to the full duration, so each is scaled to the part inside the range: 2400
        // of 3600 seconds with an overlap of 1800 adds 1200.
        for (const CreatorPlatformAttribution &share : shares)
            if (contains(platforms, share.platformId()))
                total += roundedShare(overlap, share.seconds(), duration);
    }
    // Querying a table that does not exist would fail, so a database without this one skips the
    // step.
    if (tableExists(db, u"platform_time_entries"_s)) {
        for (const SqlRow &row : db.query(u"SELECT platform_id, started_at, ended_at, duration_seconds "
                                          "FROM platform_time_entries WHERE ended_at > ? AND started_at < ?"_s,
                                          bounds))
            if (contains(platforms, row.optionalInteger(u"platform_id"_s)))
                total += overlapOf(row);
    }
    return total;
}

// A record spanning 4000 seconds with a stored duration of 3000, of which 1000 seconds of span lie
// in the range, counts 3000 * 1000 / 4000 = 750. One wholly inside counts its full 3000.
qint64 SqliteFocusWeeklyGoalRepository::_overlapSeconds(const Instant &recordStart, const Instant &recordEnd,
                                                        qint64 durationSeconds, const Instant &rangeStart,
                                                        const Instant &rangeEnd)
{
    const Instant clippedStart = later(recordStart, rangeStart);
    const Instant clippedEnd = earlier(recordEnd, rangeEnd);
    if (!clippedEnd.isAfter(clippedStart) || durationSeconds <= 0)
        return 0;
    // Taken from the unclipped record, since it is the divisor for the fraction; a span of 0 must
    // not reach the division.
    const qint64 span = recordStart.secondsUntil(recordEnd);
    if (span <= 0)
        return 0;
    const qint64 part = clippedStart.secondsUntil(clippedEnd);
    // The stored duration is the measure: a partial record counts the same fraction of it
    // as of its span.
    return part < span ? roundedShare(durationSeconds, part, span) : durationSeconds;
}

// Walks the tree breadth first from the selected ids. With 1 selected, children 2 and 3 under 1,
// and 4 under 3, the result is {1, 2, 3, 4}.
std::set<qint64> SqliteFocusWeeklyGoalRepository::_expandCategoryIds(const CategoryChildren &categories,
                                                                      const std::vector<qint64> &selected)
{
    std::set<qint64> expanded(selected.begin(), selected.end());
    std::deque<qint64> pending(selected.begin(), selected.end());
    while (!pending.empty()) {
        const auto it = categories.find(pending.front());
        pending.pop_front();
        if (it == categories.end())
            continue;
        // Only ids not seen before are queued. This ends the walk even if parents form a loop, and
        // keeps a child selected along with its parent from being walked again.
        for (const qint64 child : it->second)
            if (expanded.insert(child).second)
                pending.push_back(child);
    }
    return expanded;
}

// Categories without children get no entry, which `_expandCategoryIds` takes as the end of a
// branch. Rows with a null parent add nothing themselves and appear only as keys, once a child
// names them.
SqliteFocusWeeklyGoalRepository::CategoryChildren SqliteFocusWeeklyGoalRepository::_categoryChildren(SqlConnection &db)
{
    CategoryChildren children;
    for (const SqlRow &row : db.query(u"SELECT id, parent_id FROM categories"_s)) {
        const std::optional<qint64> id = row.optionalInteger(u"id"_s);
        const std::optional<qint64> parent = row.optionalInteger(u"parent_id"_s);
        if (id && parent)
            children[*parent].push_back(*id);
    }
    return children;
}

} // namespace orvel
