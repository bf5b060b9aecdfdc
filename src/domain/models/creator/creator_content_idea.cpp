/*
 * Maps a content idea between its row and its fields and makes changed copies. A completed idea is
 * written as the status text "published" plus a set flag, and the flag decides when the row is
 * read back. The written row has no id, sync id or stage name.
 */
#include "domain/models/creator/creator_content_idea.h"

#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// A numeric flag column: true exactly when it holds the number 1.
bool readNumericFlag(const SqlRow &row, const QString &column)
{
    const std::optional<double> value = row.optionalReal(column);
    return value && *value == 1.0;
}

// Completion lives in the flag, so the status column never reads as completed: that text, any
// other unknown one and none are an idea.
CreatorContentStatus readStatus(const SqlRow &row)
{
    // The flag outranks the text: a row with status "planned" and the flag set reads as completed,
    // and would be written back as "published".
    if (readNumericFlag(row, u"is_completed"_s))
        return CreatorContentStatus::completed;
    const std::optional<CreatorContentStatus> status = fromCode<CreatorContentStatus>(row.optionalText(u"status"_s));
    return status && status != CreatorContentStatus::completed ? *status : CreatorContentStatus::idea;
}

// Maps completed to published so that the status column does not receive a text readStatus would
// turn into an idea; the flag written beside it keeps the difference.
QString statusCode(CreatorContentStatus status)
{
    return toCode(status == CreatorContentStatus::completed ? CreatorContentStatus::published : status);
}

} // namespace

CreatorContentIdea CreatorContentIdea::fromDatabaseMap(const SqlRow &row)
{
    // A null markdown body becomes empty text, so the two cannot be told apart after reading.
    return CreatorContentIdea({
        .id = row.optionalInteger(u"id"_s),
        .syncId = row.optionalText(u"sync_id"_s),
        .title = row.text(u"title"_s),
        .status = readStatus(row),
        .plannedDate = readOptionalInstant(row, u"planned_date"_s),
        .isCritical = readNumericFlag(row, u"is_critical"_s),
        .markdownBody = row.optionalText(u"markdown_body"_s).value_or(QString()),
        .productionStageSyncId = row.optionalText(u"production_stage_sync_id"_s),
        .productionStageName = row.optionalText(u"production_stage_name"_s),
        .createdAt = readInstant(row, u"created_at"_s),
    });
}

SqlRow CreatorContentIdea::toDatabaseMap() const
{
    return SqlRow{
        {u"title"_s, _f.title},
        {u"status"_s, statusCode(_f.status)},
        {u"is_completed"_s, flagValue(_f.status == CreatorContentStatus::completed)},
        {u"planned_date"_s, instantValue(_f.plannedDate)},
        {u"is_critical"_s, flagValue(_f.isCritical)},
        {u"markdown_body"_s, _f.markdownBody},
        {u"production_stage_sync_id"_s, _f.productionStageSyncId},
        {u"created_at"_s, _f.createdAt.toIsoString()},
    };
}

CreatorContentIdea CreatorContentIdea::copyWith(const CreatorContentIdeaChanges &changes) const
{
    CreatorContentIdeaFields f = _f;
    f.title = changed(changes.title, f.title);
    f.status = changed(changes.status, f.status);
    // An unset date means keep, so a planned date can be replaced here but not cleared.
    if (changes.plannedDate)
        f.plannedDate = changes.plannedDate;
    f.isCritical = changed(changes.isCritical, f.isCritical);
    f.markdownBody = changed(changes.markdownBody, f.markdownBody);
    // The stage's sync id and name are changed independently. A caller that changes one should
    // pass the other too, or productionLabel goes on showing the old name.
    f.productionStageSyncId = changes.productionStageSyncId.applyTo(f.productionStageSyncId);
    f.productionStageName = changes.productionStageName.applyTo(f.productionStageName);
    return CreatorContentIdea(std::move(f));
}

QString CreatorContentIdea::productionLabel() const
{
    // Only an absent name falls back to the status label; an empty one is returned as it is.
    if (_f.productionStageName)
        return *_f.productionStageName;
    return label(_f.status);
}

} // namespace orvel
