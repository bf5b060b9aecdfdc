/*
 * Supplies the SELECT arms that bring several kinds of time record into one set of columns, and
 * the conversions from such a row to a history entry, from an entry to JSON, and from a trashed
 * JSON payload back to an entry. The trash path rebuilds a row from the payload's keys and sends
 * it through the same reader as the arms. The column aliases, the JSON keys and the names the
 * reader asks for must therefore change together. The arms set no order of their own.
 */
#include "data/repositories/timer_history_rows.h"

#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Every column is named in every arm, so a condition or an order on a column reads the
// table's own column. CROSS JOIN keeps the record table as the outer loop, read along its
// start index: with table statistics the planner would otherwise start from the few
// tasks, routines or categories and sort every record of them. The task arm labels a record by its own category or platform, not
// by the task's current ones. A creator block record is shown while its block is gone or
// still in its idea; one whose block moved to another idea is hidden.
const std::vector<QString> kArms = {
    u"SELECT te.id AS id, te.sync_id AS sync_id, 'task' AS record_type, te.task_id AS target_id, "
    "NULL AS idea_id, tasks.title AS title, "
    "COALESCE(categories.name, creator_platforms.name, 'Atanmamış') AS context_label, "
    "te.started_at AS started_at, te.ended_at AS ended_at, te.duration_seconds AS duration_seconds, "
    "te.category_id AS category_id, te.platform_id AS platform_id, '[]' AS platform_attributions, "
    "'' AS idea_title_snapshot, '' AS target_title_snapshot, te.note AS note, te.source AS source "
    "FROM time_entries te CROSS JOIN tasks ON tasks.id = te.task_id "
    "LEFT JOIN categories ON categories.id = te.category_id "
    "LEFT JOIN creator_platforms ON creator_platforms.id = te.platform_id"_s,

    u"SELECT rte.id AS id, rte.sync_id AS sync_id, 'routine' AS record_type, rte.routine_id AS target_id, "
    "NULL AS idea_id, routines.title AS title, COALESCE(categories.name, 'Atanmamış') AS context_label, "
    "rte.started_at AS started_at, rte.ended_at AS ended_at, rte.duration_seconds AS duration_seconds, "
    "rte.category_id AS category_id, NULL AS platform_id, rte.platform_attributions AS platform_attributions, "
    "'' AS idea_title_snapshot, '' AS target_title_snapshot, rte.note AS note, rte.source AS source "
    "FROM routine_time_entries rte CROSS JOIN routines ON routines.id = rte.routine_id "
    "LEFT JOIN categories ON categories.id = rte.category_id"_s,

    u"SELECT cte.id AS id, cte.sync_id AS sync_id, 'category' AS record_type, cte.category_id AS target_id, "
    "NULL AS idea_id, categories.name AS title, 'Kategori' AS context_label, "
    "cte.started_at AS started_at, cte.ended_at AS ended_at, cte.duration_seconds AS duration_seconds, "
    "cte.category_id AS category_id, NULL AS platform_id, '[]' AS platform_attributions, "
    "'' AS idea_title_snapshot, '' AS target_title_snapshot, cte.note AS note, cte.source AS source "
    "FROM category_time_entries cte CROSS JOIN categories ON categories.id = cte.category_id"_s,

    u"SELECT pte.id AS id, pte.sync_id AS sync_id, 'creator_platform' AS record_type, "
    "pte.platform_id AS target_id, NULL AS idea_id, "
    "COALESCE(creator_platforms.name, 'Silinmiş platform') AS title, 'Orvel Creator' AS context_label, "
    "pte.started_at AS started_at, pte.ended_at AS ended_at, pte.duration_seconds AS duration_seconds, "
    "NULL AS category_id, pte.platform_id AS platform_id, '[]' AS platform_attributions, "
    "'' AS idea_title_snapshot, '' AS target_title_snapshot, pte.note AS note, pte.source AS source "
    "FROM platform_time_entries pte "
    "LEFT JOIN creator_platforms ON creator_platforms.id = pte.platform_id"_s,

    // "+crte.target_type" keeps the planner on the start index instead of the target index.
    u"SELECT crte.id AS id, crte.sync_id AS sync_id, "
    "CASE WHEN crte.target_type = 'task' THEN 'creator_task' ELSE 'creator_idea' END AS record_type, "
    "crte.target_id AS target_id, crte.idea_id AS idea_id, "
    "CASE WHEN crte.target_type = 'task' THEN COALESCE(block.title, crte.target_title_snapshot) "
    "ELSE COALESCE(ideas.title, crte.target_title_snapshot) END AS title, "
    "COALESCE(ideas.title, crte.idea_title_snapshot, 'Orvel Creator') AS context_label, "
    "crte.started_at AS started_at, crte.ended_at AS ended_at, crte.duration_seconds AS duration_seconds, "
    "crte.category_id AS category_id, NULL AS platform_id, crte.platform_attributions AS platform_attributions, "
    "crte.idea_title_snapshot AS idea_title_snapshot, crte.target_title_snapshot AS target_title_snapshot, "
    "crte.note AS note, crte.source AS source "
    "FROM creator_time_entries crte "
    "LEFT JOIN creator_content_ideas ideas ON ideas.id = crte.idea_id "
    "LEFT JOIN creator_idea_tasks block ON crte.target_type = 'task' AND block.id = crte.target_id "
    "AND block.idea_id = crte.idea_id "
    "LEFT JOIN creator_idea_tasks current_block ON crte.target_type = 'task' AND current_block.id = crte.target_id "
    "WHERE crte.idea_id IS NOT NULL AND ((+crte.target_type = 'idea' AND crte.target_id = crte.idea_id) "
    "OR (+crte.target_type = 'task' AND (current_block.id IS NULL OR current_block.idea_id = crte.idea_id)))"_s,
};

// An absent id is written as an explicit null, so its key stays in the object and columnValueOf
// turns it back into an empty column value.
Json optionalId(const std::optional<qint64> &id)
{
    return id ? Json(*id) : Json(nullptr);
}

// A payload value as the column value it was written from.
SqlValue columnValueOf(const Json &value)
{
    if (value.is_null())
        return SqlValue();
    // This test has to come before the signed one, because is_number_integer is also true for
    // unsigned numbers and would read a value above the qint64 range wrongly. The double on the
    // way holds integers exactly up to 9007199254740992.
    if (value.is_number_unsigned())
        return SqlValue(truncateReal(double(value.get<std::uint64_t>())));
    if (value.is_number_integer())
        return SqlValue(value.get<qint64>());
    if (value.is_number_float())
        return SqlValue(value.get<double>());
    if (value.is_string())
        return SqlValue(jsonText(value.get<std::string>()));
    // Lists, objects and booleans end up here and are kept as their JSON text. A payload that
    // holds platform_attributions as a real list thus still gives the text column the entry reader
    // expects.
    return SqlValue(writeJson(value));
}

} // namespace

// The first four arms end in their joins and the fifth in a WHERE clause, so a condition added
// after an arm starts with WHERE for the former and with AND for the latter. The OR in the fifth
// arm is inside parentheses, so an added AND applies to both of its sides.
const std::vector<QString> &timerHistoryArms()
{
    return kArms;
}

// The indexes follow the order of the list above: a new arm put anywhere but at its end would
// shift them and pair types with the wrong query.
const QString &timerHistoryArmFor(TimerRecordType type)
{
    switch (type) {
    case TimerRecordType::task:
        return kArms[0];
    case TimerRecordType::routine:
        return kArms[1];
    case TimerRecordType::category:
        return kArms[2];
    case TimerRecordType::creatorPlatform:
        return kArms[3];
    // Ideas and their tasks share one arm, whose record_type column tells them apart. Asking for
    // either type gives a query that returns both, so a caller wanting one must filter on
    // target_type.
    case TimerRecordType::creatorIdea:
    case TimerRecordType::creatorTask:
        break;
    }
    return kArms[4];
}

// An unknown record type reads as task and an unknown source as timer, so such a row still gives
// an entry. The start is read twice, as a local instant and as raw text, because formatting the
// instant again need not give back the stored characters.
TimerHistoryEntry timerHistoryEntryFromRow(const SqlRow &row)
{
    return TimerHistoryEntry({
        .id = row.integer(u"id"_s),
        .syncId = row.optionalText(u"sync_id"_s),
        .recordType = fromCode<TimerRecordType>(row.optionalText(u"record_type"_s)).value_or(TimerRecordType::task),
        .targetId = row.integer(u"target_id"_s),
        .ideaId = row.optionalInteger(u"idea_id"_s),
        .title = readTextOr(row, u"title"_s, u"Silinmiş öğe"_s),
        .contextLabel = readTextOr(row, u"context_label"_s, QString()),
        .startedAt = readLocalInstant(row, u"started_at"_s),
        .endedAt = readLocalInstant(row, u"ended_at"_s),
        .durationSeconds = readTruncatedInteger(row, u"duration_seconds"_s),
        .categoryId = row.optionalInteger(u"category_id"_s),
        .platformId = row.optionalInteger(u"platform_id"_s),
        .platformAttributions = readTextOr(row, u"platform_attributions"_s, u"[]"_s),
        .ideaTitleSnapshot = readTextOr(row, u"idea_title_snapshot"_s, QString()),
        .targetTitleSnapshot = readTextOr(row, u"target_title_snapshot"_s, QString()),
        .note = readTextOr(row, u"note"_s, QString()),
        .source = fromCode<TimerRecordSource>(row.optionalText(u"source"_s)).value_or(TimerRecordSource::timer),
        .startedAtText = row.text(u"started_at"_s),
    });
}

// Times are written in UTC although the entry holds them as local: 10:00 at an offset of +03:00
// goes out as 07:00. The raw start text gets no key, so an entry restored from this JSON takes the
// UTC string as its start text.
Json timerHistoryEntryToJson(const TimerHistoryEntry &entry)
{
    Json json = Json::object();
    json["id"] = entry.id();
    json["sync_id"] = entry.syncId() ? Json(jsonString(*entry.syncId())) : Json(nullptr);
    json["record_type"] = jsonString(toCode(entry.recordType()));
    json["target_id"] = entry.targetId();
    json["idea_id"] = optionalId(entry.ideaId());
    json["title"] = jsonString(entry.title());
    json["context_label"] = jsonString(entry.contextLabel());
    json["started_at"] = jsonString(entry.startedAt().toUtc().toIsoString());
    json["ended_at"] = jsonString(entry.endedAt().toUtc().toIsoString());
    json["duration_seconds"] = entry.durationSeconds();
    json["category_id"] = optionalId(entry.categoryId());
    json["platform_id"] = optionalId(entry.platformId());
    json["platform_attributions"] = jsonString(entry.platformAttributions());
    json["idea_title_snapshot"] = jsonString(entry.ideaTitleSnapshot());
    json["target_title_snapshot"] = jsonString(entry.targetTitleSnapshot());
    json["note"] = jsonString(entry.note());
    json["source"] = jsonString(toCode(entry.source()));
    return json;
}

TimerTrashEntry timerTrashEntryFromRow(const SqlRow &row)
{
    const Json payload = parseJson(row.text(u"payload_json"_s));
    SqlRow entryRow;
    // A payload that parses but is not an object adds no columns, and the entry reader then works
    // on an empty row.
    if (payload.is_object()) {
        for (auto it = payload.begin(); it != payload.end(); ++it)
            entryRow.set(jsonText(it.key()), columnValueOf(it.value()));
    }
    const QString deletedAtText = row.text(u"deleted_at"_s);
    // Two ids meet here: the one read from this row belongs to the trash record, while the deleted
    // entry's own id comes from the payload.
    return TimerTrashEntry(row.integer(u"id"_s), Instant::parse(deletedAtText), timerHistoryEntryFromRow(entryRow),
                           deletedAtText);
}

} // namespace orvel
