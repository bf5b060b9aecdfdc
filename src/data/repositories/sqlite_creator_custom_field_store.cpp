/*
 * Loads custom field definitions and a record's values, and writes edited values back with a
 * conflict check per field. An edit holds the new values and the ones they replace, and a write
 * goes through only if the stored value still equals the replaced one. Definitions are shared by
 * scope, while values hang on one record through a column that depends on the scope. Writing
 * happens inside the transaction of the record's own save, so a conflict thrown here can stop that
 * save too.
 */
#include "data/repositories/sqlite_creator_custom_field_store.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "core/utils/json.h"
#include "data/repositories/stored_row_json.h"
#include "domain/models/creator/custom_fields/creator_custom_field_rules.h"
#include "domain/models/creator/custom_fields/creator_custom_field_value.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The record table and the value column of each kind of record.
struct ScopeTables {
    QString recordTable;
    QString valueColumn;
};

// These names are spliced into SQL text because identifiers cannot be bound as parameters; they
// come from the literals here and not from input.
ScopeTables tablesOf(CreatorCustomFieldScope scope)
{
    switch (scope) {
    case CreatorCustomFieldScope::inventory:
        return {u"creator_devices"_s, u"device_id"_s};
    case CreatorCustomFieldScope::idea:
        return {u"creator_content_ideas"_s, u"idea_id"_s};
    case CreatorCustomFieldScope::collaboration:
        return {u"creator_collaborations"_s, u"collaboration_id"_s};
    }
    return {u"creator_devices"_s, u"device_id"_s};
}

} // namespace

SqliteCreatorCustomFieldStore::SqliteCreatorCustomFieldStore(AppDatabase &database) : _database(database) {}

std::vector<CreatorCustomFieldDefinition> SqliteCreatorCustomFieldStore::loadDefinitions(CreatorCustomFieldScope scope)
{
    return _database.read([&](SqlConnection &db) { return _loadDefinitions(db, scope); });
}

// Without a record id the snapshot holds the definitions alone, for a record not saved yet. With
// one, a missing record or a soft-deleted idea throws.
CreatorCustomFieldSnapshot SqliteCreatorCustomFieldStore::loadRecordSnapshot(CreatorCustomFieldScope scope,
                                                                             std::optional<qint64> recordId)
{
    return _database.read([&](SqlConnection &db) {
        // One transaction makes the definitions, the parent's sync id and the values come from the
        // same state of the database.
        SqlTransaction transaction(db);
        std::vector<CreatorCustomFieldDefinition> definitions = _loadDefinitions(db, scope);
        if (!recordId)
            return CreatorCustomFieldSnapshot(std::move(definitions), scope, std::nullopt, std::nullopt, {});
        const QString parentSyncId = _parentSyncId(db, scope, *recordId);
        CreatorCustomFieldValueList values;
        const QString sql = u"SELECT field_sync_id, value_text FROM creator_custom_field_values WHERE "_s
            + tablesOf(scope).valueColumn + u" = ? ORDER BY id"_s;
        for (const SqlRow &row : db.query(sql, {*recordId}))
            values.emplace_back(row.text(u"field_sync_id"_s), row.optionalText(u"value_text"_s));
        transaction.commit();
        return CreatorCustomFieldSnapshot(std::move(definitions), scope, *recordId, parentSyncId, std::move(values));
    });
}

// Must run inside the caller's transaction, after the record row exists, because it looks up that
// row's sync id. Absent edits mean there is nothing to do. Fields are checked and written one by
// one, so a later field can throw after earlier ones were written; the caller must then not
// commit.
void SqliteCreatorCustomFieldStore::writeValuesInTransaction(SqlConnection &transaction,
                                                             const std::optional<CreatorCustomFieldEdits> &edits,
                                                             CreatorCustomFieldScope scope, qint64 recordId,
                                                             bool isNewRecord, const Clock &clock)
{
    if (!edits)
        return;
    // Edits for a new record cannot know its id, which was assigned just before this call, so they
    // must carry none. Edits for an existing record must name exactly this one.
    const bool belongsHere =
        edits->scope == scope && (isNewRecord ? !edits->recordId.has_value() : edits->recordId == recordId);
    if (!belongsHere)
        throw StateError(u"Özel alan taslağı bu kayda ait değil."_s);
    const QString parentSyncId = _parentSyncId(transaction, scope, recordId);
    // Row ids are local, so the sync id is compared too, in case the same number now belongs to
    // another record.
    if (!isNewRecord && edits->recordSyncId != parentSyncId)
        throw StateError(u"Kayıt kimliği değişti. Güncel kaydı yeniden açın."_s);
    const QString valueColumn = tablesOf(scope).valueColumn;
    const QString currentSql = u"SELECT id, value_text, updated_at FROM creator_custom_field_values "
                               "WHERE field_sync_id = ? AND "_s
        + valueColumn + u" = ? LIMIT 1"_s;
    for (const auto &[fieldSyncId, newValue] : edits->newValues) {
        const auto definitionRows = transaction.query(
            u"SELECT * FROM creator_custom_field_definitions WHERE sync_id = ? LIMIT 1"_s, {fieldSyncId});
        std::optional<CreatorCustomFieldDefinition> definition;
        if (!definitionRows.empty())
            definition = definitionFromRow(definitionRows.front());
        // The definition is read again for each field, since it may have been removed after the
        // editor loaded it. One from another scope counts as removed.
        if (!definition || definition->scope() != scope)
            throw StateError(u"Alan tanımı kaldırıldı. Güncel kaydı yeniden açın."_s);
        validateCreatorCustomFieldValue(*definition, newValue);
        const auto current = transaction.query(currentSql, {fieldSyncId, recordId});
        // A missing row and a row holding NULL both read as no value, so clearing a field that was
        // never filled in writes nothing.
        const std::optional<QString> stored =
            current.empty() ? std::nullopt : current.front().optionalText(u"value_text"_s);
        // Comes before the conflict check on purpose of order: if another change already stored
        // the same new value, there is nothing to write and nothing to report.
        if (stored == newValue)
            continue;
        const std::optional<QString> *replaced = findCreatorCustomFieldValue(edits->replacedValues, fieldSyncId);
        // A field without an entry in replacedValues is taken to have been empty. If the draft
        // replaced A with B but the table now holds C, this throws instead of overwriting C.
        if (stored != (replaced ? *replaced : std::nullopt))
            throw StateError(u"“"_s + definition->name() + u"” başka yerde değişti. Güncel kaydı yeniden açın."_s);
        // A value's time never goes back, even when this device's clock is behind.
        Instant stamp = clock().toUtc();
        if (!current.empty()) {
            const Instant storedStamp = Instant::parse(current.front().text(u"updated_at"_s));
            if (storedStamp.isAfter(stamp))
                stamp = storedStamp.toUtc();
        }
        const QString stampText = stamp.toIsoString();
        if (!current.empty()) {
            transaction.execute(u"UPDATE creator_custom_field_values SET value_text = ?, updated_at = ? WHERE id = ?"_s,
                                {newValue, stampText, current.front().integer(u"id"_s)});
            continue;
        }
        // The value's sync id is derived from the field, the scope and the record's sync id, not
        // from the local row id. Creation and update time start out equal.
        transaction.execute(u"INSERT INTO creator_custom_field_values (sync_id, field_sync_id, scope, "_s + valueColumn
                                + u", value_text, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                            {creatorCustomFieldValueSyncId(fieldSyncId, scope, parentSyncId), fieldSyncId,
                             toCode(scope), recordId, newValue, stampText, stampText});
    }
}

// Turns the row into the JSON form that the model's own parser reads, so stored definitions pass
// through the same parsing. Options that are not text become null, and only the integer 1 counts
// as archived. The local row id is not part of that JSON, so it is added afterwards.
CreatorCustomFieldDefinition SqliteCreatorCustomFieldStore::definitionFromRow(const SqlRow &row)
{
    const SqlValue &options = row.value(u"options_json"_s);
    const SqlValue &archived = row.value(u"is_archived"_s);
    const Json json{
        {"sync_id", storedValueJson(row.value(u"sync_id"_s))},
        {"scope", storedValueJson(row.value(u"scope"_s))},
        {"field_type", storedValueJson(row.value(u"field_type"_s))},
        {"name", storedValueJson(row.value(u"name"_s))},
        {"options", options.isText() ? parseJson(options.toText()) : Json(nullptr)},
        {"sort_order", storedValueJson(row.value(u"sort_order"_s))},
        {"is_archived", archived.isInteger() && archived.toInteger() == 1},
        {"created_at", storedValueJson(row.value(u"created_at"_s))},
        {"updated_at", storedValueJson(row.value(u"updated_at"_s))},
    };
    return CreatorCustomFieldDefinition::fromJson(json).copyWith({.id = row.optionalInteger(u"id"_s)});
}

std::vector<CreatorCustomFieldDefinition> SqliteCreatorCustomFieldStore::_loadDefinitions(SqlConnection &executor,
                                                                                         CreatorCustomFieldScope scope)
{
    std::vector<CreatorCustomFieldDefinition> definitions;
    // Active fields come first, then archived ones; the sync id settles equal sort orders, so the
    // sequence is stable.
    for (const SqlRow &row : executor.query(u"SELECT * FROM creator_custom_field_definitions WHERE scope = ? "
                                            "ORDER BY is_archived ASC, sort_order ASC, sync_id ASC"_s,
                                            {toCode(scope)}))
        definitions.push_back(definitionFromRow(row));
    return definitions;
}

QString SqliteCreatorCustomFieldStore::_parentSyncId(SqlConnection &executor, CreatorCustomFieldScope scope,
                                                     qint64 recordId)
{
    const bool isIdea = scope == CreatorCustomFieldScope::idea;
    const QString sql = (isIdea ? u"SELECT sync_id, is_deleted FROM "_s : u"SELECT sync_id FROM "_s)
        + tablesOf(scope).recordTable + u" WHERE id = ? LIMIT 1"_s;
    const auto rows = executor.query(sql, {recordId});
    // The order of the tests matters: front() needs a row, and is_deleted is selected only for
    // ideas, so it may be read only after the isIdea test.
    const bool gone = rows.empty() || !rows.front().value(u"sync_id"_s).isText()
        || (isIdea && rows.front().value(u"is_deleted"_s) == SqlValue(qint64(1)));
    if (gone)
        throw StateError(u"Kayıt silindi veya artık mevcut değil."_s);
    return rows.front().text(u"sync_id"_s);
}

} // namespace orvel
