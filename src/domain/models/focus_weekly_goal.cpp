/*
 * Converts a weekly focus goal between its database row and its value form, and holds the rules
 * for the values. Reading is lenient: seconds are clamped and id lists are decoded, filtered and
 * normalized, so damaged scope text costs the scope and not the goal. Writing and copying keep the
 * values as held, so callers normalize ids and clamp seconds beforehand.
 */
#include "domain/models/focus_weekly_goal.h"

#include "core/utils/date_key.h"
#include "core/utils/json.h"
#include "core/utils/nullable.h"
#include "domain/models/row_codec.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

qint64 readSeconds(const SqlRow &row, const QString &column)
{
    // NULL is tested first and counts as 0, which for the limit means that there is none.
    return row.value(column).isNull() ? 0 : clampFocusWeekSeconds(readTruncatedInteger(row, column));
}

// The positive whole numbers of a JSON list, distinct and ascending; anything undecodable is empty.
std::vector<qint64> decodeIds(const QString &text)
{
    const std::optional<Json> decoded = parseJsonList(text);
    if (!decoded)
        return {};
    std::vector<qint64> ids;
    for (const Json &element : *decoded) {
        if (!element.is_number())
            continue;
        // A number held as unsigned can exceed the qint64 range, so it goes through double and
        // truncateReal instead of a direct conversion.
        const qint64 id = element.is_number_float() ? truncateReal(element.get<double>())
                          : element.is_number_unsigned() ? truncateReal(double(element.get<std::uint64_t>()))
                                                         : element.get<qint64>();
        // Tested after the conversion, so the id that would be stored is the one that must be
        // positive.
        if (id > 0)
            ids.push_back(id);
    }
    return normalizedFocusScopeIds(std::move(ids));
}

std::vector<qint64> readIds(const SqlRow &row, const QString &column)
{
    // The fallback text is an empty JSON list, so it yields an empty scope.
    return decodeIds(readTextOr(row, column, u"[]"_s));
}

SqlValue idsValue(const std::vector<qint64> &ids)
{
    Json list = Json::array();
    for (qint64 id : ids)
        list.push_back(id);
    return writeJson(list);
}

} // namespace

std::vector<qint64> normalizedFocusScopeIds(std::vector<qint64> ids)
{
    // std::unique removes only neighbouring repeats, so the sort must come first: {7, 3, 7}
    // becomes {3, 7, 7} and then {3, 7}.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

qint64 clampFocusWeekSeconds(qint64 seconds)
{
    // Out-of-range values move to the nearer bound: -5 becomes 0 and 40000000 becomes 31536000.
    return std::clamp<qint64>(seconds, 0, 31536000);
}

QString focusWeeklyGoalSyncId(const Instant &weekStart)
{
    // Built from the week start alone, so changing the goal's seconds or scope leaves the id as it
    // is.
    return u"focus-week:"_s + dateKey(weekStart);
}

FocusWeeklyGoal FocusWeeklyGoal::fromDatabaseMap(const SqlRow &row)
{
    return FocusWeeklyGoal({
        .id = row.optionalInteger(u"id"_s),
        .syncId = row.optionalText(u"sync_id"_s),
        .weekStart = parseDateKey(row.text(u"week_start"_s)),
        .targetSeconds = readSeconds(row, u"target_seconds"_s),
        .limitSeconds = readSeconds(row, u"limit_seconds"_s),
        .categoryIds = readIds(row, u"category_ids"_s),
        .platformIds = readIds(row, u"platform_ids"_s),
        .limitCategoryIds = readIds(row, u"limit_category_ids"_s),
        .limitPlatformIds = readIds(row, u"limit_platform_ids"_s),
        .createdAt = readInstant(row, u"created_at"_s),
        .updatedAt = readInstant(row, u"updated_at"_s),
    });
}

// The local id is left out of the row. An unset sync id leaves its column out too, instead of
// writing NULL.
SqlRow FocusWeeklyGoal::toDatabaseMap() const
{
    SqlRow row;
    if (_f.syncId)
        row.set(u"sync_id"_s, *_f.syncId);
    row.set(u"week_start"_s, dateKey(_f.weekStart));
    row.set(u"target_seconds"_s, _f.targetSeconds);
    row.set(u"limit_seconds"_s, _f.limitSeconds);
    row.set(u"category_ids"_s, idsValue(_f.categoryIds));
    row.set(u"platform_ids"_s, idsValue(_f.platformIds));
    row.set(u"limit_category_ids"_s, idsValue(_f.limitCategoryIds));
    row.set(u"limit_platform_ids"_s, idsValue(_f.limitPlatformIds));
    row.set(u"created_at"_s, _f.createdAt.toIsoString());
    row.set(u"updated_at"_s, _f.updatedAt.toIsoString());
    return row;
}

// Starts from a full copy, so id, sync id, week start and creation time carry over and cannot be
// changed here. updatedAt does not advance by itself; the caller must pass it.
FocusWeeklyGoal FocusWeeklyGoal::copyWith(const FocusWeeklyGoalChanges &c) const
{
    FocusWeeklyGoalFields f = _f;
    f.targetSeconds = changed(c.targetSeconds, f.targetSeconds);
    f.limitSeconds = changed(c.limitSeconds, f.limitSeconds);
    f.categoryIds = changed(c.categoryIds, f.categoryIds);
    f.platformIds = changed(c.platformIds, f.platformIds);
    f.limitCategoryIds = changed(c.limitCategoryIds, f.limitCategoryIds);
    f.limitPlatformIds = changed(c.limitPlatformIds, f.limitPlatformIds);
    f.updatedAt = changed(c.updatedAt, f.updatedAt);
    return FocusWeeklyGoal(std::move(f));
}

} // namespace orvel
