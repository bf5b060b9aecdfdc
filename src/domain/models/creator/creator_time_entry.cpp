/*
 * Converts a tracked time entry to and from its database row. Times are held as local time in
 * memory and as UTC text in the row, so both directions convert. The platform list is JSON text
 * that is read twice, once for its attributions and once to learn whether it was really empty.
 */
#include "domain/models/creator/creator_time_entry.h"

#include "core/errors/errors.h"
#include "core/utils/json.h"
#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

CreatorTimeEntry CreatorTimeEntry::fromDatabaseMap(const SqlRow &row)
{
    // A null column is treated as "[]", so such an entry has no attributions and its
    // empty-snapshot flag is true.
    const QString attributions = row.optionalText(u"platform_attributions"_s).value_or(u"[]"_s);
    return CreatorTimeEntry({
        .id = row.optionalInteger(u"id"_s),
        .targetKind = fromCode<CreatorTimeTarget>(row.optionalText(u"target_type"_s)).value_or(CreatorTimeTarget::idea),
        .targetId = row.integer(u"target_id"_s),
        .ideaId = row.integer(u"idea_id"_s),
        .startedAt = readInstant(row, u"started_at"_s).toLocal(),
        .endedAt = readInstant(row, u"ended_at"_s).toLocal(),
        .durationSeconds = row.integer(u"duration_seconds"_s),
        .platformAttributions = decodePlatformAttributions(attributions),
        .hasEmptyPlatformSnapshot = hasEmptyPlatformSnapshotText(attributions),
        .ideaTitleSnapshot = row.optionalText(u"idea_title_snapshot"_s).value_or(QString()),
        .targetTitleSnapshot = row.optionalText(u"target_title_snapshot"_s).value_or(QString()),
        .note = row.optionalText(u"note"_s).value_or(QString()),
        .source = row.optionalText(u"source"_s).value_or(u"timer"_s),
    });
}

SqlRow CreatorTimeEntry::toDatabaseMap() const
{
    // The id and the empty-snapshot flag are not written; the flag is worked out again from the
    // list text at the next read.
    return SqlRow{
        {u"target_type"_s, toCode(_f.targetKind)},
        {u"target_id"_s, _f.targetId},
        {u"idea_id"_s, _f.ideaId},
        {u"started_at"_s, _f.startedAt.toUtc().toIsoString()},
        {u"ended_at"_s, _f.endedAt.toUtc().toIsoString()},
        {u"duration_seconds"_s, _f.durationSeconds},
        {u"platform_attributions"_s, encodeCreatorPlatformAttributions(_f.platformAttributions)},
        {u"idea_title_snapshot"_s, _f.ideaTitleSnapshot},
        {u"target_title_snapshot"_s, _f.targetTitleSnapshot},
        {u"note"_s, _f.note},
        {u"source"_s, _f.source},
    };
}

std::vector<CreatorPlatformAttribution> CreatorTimeEntry::decodePlatformAttributions(const QString &text)
{
    return decodeCreatorPlatformAttributions(text);
}

// Tells a list that was stored empty from a damaged one, since decoding gives no attributions for
// either. "[]" gives true, while "{}", a filled list and broken text give false.
bool CreatorTimeEntry::hasEmptyPlatformSnapshotText(const QString &text)
{
    // A parse error is an answer here, not a failure, so one damaged list does not stop the entry
    // from loading.
    try {
        const Json value = parseJson(text);
        return value.is_array() && value.empty();
    } catch (const FormatError &) {
        return false;
    }
}

} // namespace orvel
