/*
 * Carries one block of an idea's document between its `creator_idea_tasks` row, its JSON payload
 * and a typed record. Encoding reads the row through PayloadRowReader, decoding reads JSON through
 * PayloadMapReader, and canonicalPayloadMap writes a decoded record out as JSON again. Both
 * readers go through the same type, shape, priority and table checks, so a block meets the same
 * limits in either direction. The title must be read before the text format, which is built
 * against it.
 */
#include "sync/codec/creator_idea_task_payload.h"

#include "core/errors/errors.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_format_errors.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kBlockColumns = {
    u"id"_s,         u"sync_id"_s,    u"idea_id"_s,    u"parent_id"_s,  u"title"_s,
    u"text_format"_s, u"text_style"_s, u"table_data"_s, u"is_completed"_s, u"block_type"_s,
    u"priority"_s,   u"planned_date"_s, u"sort_order"_s, u"created_at"_s};
// The encoder never reads id. It asks for the other three through columnOrNull, so a row without
// them is handled like one that holds no value there.
const std::vector<QString> kBlockOptionalColumns = {u"id"_s, u"text_format"_s, u"text_style"_s, u"table_data"_s};
const std::vector<const char *> kBlockKeys = {
    "payload_version", "sync_id",    "idea_sync_id", "parent_task_sync_id", "title",
    "text_format",     "text_style", "table_data",   "is_completed",        "block_type",
    "priority",        "planned_date", "sort_order", "created_at"};
// Decoding records for each of these whether it arrived. A key such as parent_task_sync_id is
// different: it may be null but is not listed as optional.
const std::vector<const char *> kBlockOptionalKeys = {"priority", "planned_date", "text_format", "text_style",
                                                      "table_data"};

const QString kTextFormatPrefix = u"creator_idea_tasks.text_format: "_s;
const QString kTableFault = u"creator_idea_tasks.table_data geçersiz."_s;
const QString kBlockTypeFault = u"creator_idea_tasks.block_type geçersiz."_s;
const QString kCompletedParagraphFault = u"creator_idea_tasks paragraph bloğu tamamlanmış olamaz."_s;
const QString kPriorityFault = u"creator_idea_tasks.priority 1..5 aralığında olmalı."_s;
const QString kOwnParentFault = u"creator_idea_tasks kendi parent kaydı olamaz."_s;

bool isBlockType(const QString &type)
{
    return type == u"paragraph"_s || type == u"todo"_s;
}

// The rules a block holds on both sides: a table only on an open paragraph, and no
// completed paragraph at all.
template <class Reader>
void checkBlockShape(const Reader &reader, const QString &blockType, bool isCompleted, bool hasTable)
{
    const bool isParagraph = blockType == u"paragraph"_s;
    if (hasTable && (!isParagraph || isCompleted))
        reader.fail(kTableFault);
    if (isParagraph && isCompleted)
        reader.fail(kCompletedParagraphFault);
}

// Works with either reader, as it needs only fail(). 1 and 5 pass, 0 and 6 do not.
template <class Reader>
void checkPriority(const Reader &reader, qint64 priority)
{
    if (priority < 1 || priority > 5)
        reader.fail(kPriorityFault);
}

// Runs the given read and turns a FormatError into the reader's own fault, so callers meet the
// codec's exception and not the table parser's. The catch branch has no return value and relies on
// fail() throwing.
template <class Reader, class Read>
std::optional<DocumentTable> readTable(const Reader &reader, Read read)
{
    try {
        return read();
    } catch (const FormatError &) {
        reader.fail(kTableFault);
    }
}

SqlValue columnOrNull(const PayloadRowReader &r, const QString &column)
{
    return r.has(column) ? r.required(column) : SqlValue();
}

} // namespace

// The payload is returned only at the end, so a fault in a late read such as sort_order leaves no
// half-built result behind.
Json encodeCreatorIdeaTaskPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"creator_idea_tasks"_s, row, resolver, kBlockColumns, kBlockOptionalColumns);
    const QString title = r.requiredString(u"title"_s);
    // size() counts UTF-16 units, so an emoji outside the basic plane counts as two. 10000 passes
    // and 10001 fails, the same limit the decoder gives.
    if (title.size() > 10000)
        r.fail(u"creator_idea_tasks.title en fazla 10000 karakter olabilir."_s);
    const DocumentTextFormat format = refusingFormatErrors(r, [&] {
        return DocumentTextFormat::fromDatabaseValue(columnOrNull(r, u"text_format"_s), title,
                                                     columnOrNull(r, u"text_style"_s));
    }, kTextFormatPrefix);
    const QString blockType = r.requiredString(u"block_type"_s);
    if (!isBlockType(blockType))
        r.fail(kBlockTypeFault);
    const bool isCompleted = r.sqliteBoolean(u"is_completed"_s);
    const std::optional<DocumentTable> table =
        readTable(r, [&] { return DocumentTable::fromDatabaseValue(columnOrNull(r, u"table_data"_s)); });
    checkBlockShape(r, blockType, isCompleted, table.has_value());
    const qint64 priority = r.requiredInteger(u"priority"_s);
    checkPriority(r, priority);
    // The resolved idea is dereferenced below, so a null has to be turned away first. parent_id
    // gets no such test because a block may have no parent.
    if (r.required(u"idea_id"_s).isNull())
        r.fail(u"creator_idea_tasks.idea_id zorunlu bir ilişkidir."_s);
    const QString idea = *r.resolveRelation(u"idea_id"_s, u"creator_content_ideas"_s);
    const std::optional<QString> parent = r.resolveRelation(u"parent_id"_s, u"creator_idea_tasks"_s);
    const QString syncId = r.syncId();
    // An empty optional never equals a string, so a block without a parent passes.
    if (parent == syncId)
        r.fail(kOwnParentFault);
    Json payload = payloadHeader(syncId);
    payload["idea_sync_id"] = textValue(idea);
    payload["parent_task_sync_id"] = nullableTextValue(parent);
    payload["title"] = textValue(title);
    payload["text_format"] = format.toLegacyNullableJson();
    payload["text_style"] = format.style().toNullableJson();
    // The key follows the column: a row without table_data omits it, while a row that has the
    // column but no table sends an explicit null.
    if (r.has(u"table_data"_s))
        payload["table_data"] = table ? table->toJson() : Json();
    payload["is_completed"] = isCompleted;
    payload["block_type"] = textValue(blockType);
    payload["priority"] = priority;
    payload["planned_date"] = nullableTextValue(r.nullableCalendarDate(u"planned_date"_s));
    payload["sort_order"] = r.requiredNumber(u"sort_order"_s);
    payload["created_at"] = encoderUtcValue(r.timestamp(u"created_at"_s));
    return payload;
}

// A fault ends the decode at once, so the order of the reads decides which one is reported when a
// payload has several.
CanonicalCreatorIdeaTaskPayload decodeCreatorIdeaTaskPayload(const Json &payload)
{
    const PayloadMapReader map(u"creator_idea_tasks"_s, payload, kBlockKeys, kBlockOptionalKeys);
    CanonicalCreatorIdeaTaskFields f;
    f.syncId = map.syncId();
    f.parentTaskSyncId = map.nullableSyncId("parent_task_sync_id");
    if (f.parentTaskSyncId == f.syncId)
        map.fail(kOwnParentFault);
    f.blockType = map.text("block_type", 32);
    if (!isBlockType(f.blockType))
        map.fail(kBlockTypeFault);
    f.isCompleted = map.boolean("is_completed");
    // The flag keeps an explicit null apart from a missing key, because f.table stays empty for a
    // null too.
    f.hasTableData = map.has("table_data");
    const Json &tableData = map.value("table_data");
    if (!tableData.is_null())
        f.table = readTable(map, [&] { return DocumentTable::fromJson(tableData); });
    checkBlockShape(map, f.blockType, f.isCompleted, f.table.has_value());
    f.hasPriority = map.has("priority");
    // A missing priority stays empty and skips the range check, which would have no number to
    // test.
    if (f.hasPriority) {
        f.priority = map.integer("priority");
        checkPriority(map, *f.priority);
    }
    // A blank title is accepted here, so an empty block can travel.
    f.title = map.text("title", 10000, BlankText::allowed);
    f.hasTextFormat = map.has("text_format");
    f.hasTextStyle = map.has("text_style");
    // Format and style arrive under two keys and are joined into one object here, both parsed
    // against f.title. canonicalPayloadMap takes them apart again.
    f.textFormat = refusingFormatErrors(map, [&] {
        const DocumentTextFormat format = DocumentTextFormat::fromJson(map.value("text_format"), f.title, false);
        return format.withStyle(DocumentTextStyle::fromJson(map.value("text_style"), f.title));
    }, kTextFormatPrefix);
    map.payloadVersion();
    f.ideaSyncId = map.syncId("idea_sync_id");
    f.hasPlannedDate = map.has("planned_date");
    f.plannedDate = map.nullableDate("planned_date");
    f.sortOrder = map.finiteNumber("sort_order");
    f.createdAt = map.timestamp("created_at");
    return CanonicalCreatorIdeaTaskPayload(std::move(f));
}

// Optional keys follow the flags and not the values. A payload without "planned_date" gives a map
// without it, while one with "planned_date": null gives the null back. A missing parent is always
// written as null.
Json canonicalPayloadMap(const CanonicalCreatorIdeaTaskFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["idea_sync_id"] = textValue(f.ideaSyncId);
    map["parent_task_sync_id"] = nullableTextValue(f.parentTaskSyncId);
    map["title"] = textValue(f.title);
    if (f.hasTextFormat)
        map["text_format"] = f.textFormat.toLegacyNullableJson();
    if (f.hasTextStyle)
        map["text_style"] = f.textFormat.style().toNullableJson();
    if (f.hasTableData)
        map["table_data"] = f.table ? f.table->toJson() : Json();
    map["is_completed"] = f.isCompleted;
    map["block_type"] = textValue(f.blockType);
    if (f.hasPriority)
        map["priority"] = nullableIntegerValue(f.priority);
    if (f.hasPlannedDate)
        map["planned_date"] = nullableTextValue(f.plannedDate);
    map["sort_order"] = f.sortOrder;
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    return map;
}

} // namespace orvel
