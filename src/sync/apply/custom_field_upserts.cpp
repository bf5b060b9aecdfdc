/*
 * Writes custom field definitions, their values, and workflow packages and their applications. A
 * value is checked against the stored definition of its field, so the definition has to be written
 * first. In the other direction, a changed definition is checked against the values already stored
 * for it before it replaces the old one. Format errors met while reading rows, merging options or
 * validating values leave as SyncApplyException.
 */
#include "sync/apply/custom_field_upserts.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "data/repositories/sqlite_creator_custom_field_store.h"
#include "domain/models/creator/custom_fields/creator_custom_field_rules.h"
#include "sync/apply/sync_row_lookup.h"
#include "sync/failures/sync_store_exceptions.h"

using namespace Qt::StringLiterals;

namespace orvel::custom_field_upserts {
namespace {

// A format error of the creator records, told in the apply store's words.
template <class Action>
auto asApplyRefusal(Action &&action)
{
    // Only FormatError is translated; other exceptions pass through unchanged. The action's return
    // value is handed on, so the wrapper fits around an expression.
    try {
        return action();
    } catch (const FormatError &error) {
        throw SyncApplyException(error.message());
    }
}

// Empty when the field is unknown. The full row is fetched because customFieldDefinitionFromRow
// builds a whole definition from it.
std::optional<SqlRow> storedDefinition(SqlConnection &transaction, const QString &syncId)
{
    const std::vector<SqlRow> rows =
        transaction.query(u"SELECT * FROM creator_custom_field_definitions WHERE sync_id = ? LIMIT 1"_s, {syncId});
    return rows.empty() ? std::nullopt : std::optional(rows.front());
}

QString targetTable(CreatorCustomFieldScope scope)
{
    switch (scope) {
    case CreatorCustomFieldScope::inventory:
        return u"creator_devices"_s;
    case CreatorCustomFieldScope::idea:
        return u"creator_content_ideas"_s;
    case CreatorCustomFieldScope::collaboration:
        break;
    }
    return u"creator_collaborations"_s;
}

} // namespace

// Works on a copy of the row whose two timestamps are rewritten by utcText before the store's own
// reader sees them. A timestamp that can't be parsed is refused, and one that isn't text is passed
// on as it is.
CreatorCustomFieldDefinition customFieldDefinitionFromRow(const SqlRow &row)
{
    SqlRow utc = row;
    for (const QString &column : {u"created_at"_s, u"updated_at"_s})
        if (row.value(column).isText())
            utc.set(column, asApplyRefusal([&] { return sync_rows::utcText(Instant::parse(row.text(column))); }));
    return asApplyRefusal([&] { return SqliteCreatorCustomFieldStore::definitionFromRow(utc); });
}

QString customFieldOptionsJson(const CreatorCustomFieldDefinition &definition)
{
    Json options = Json::array();
    for (const CreatorCustomFieldOption &option : definition.options())
        options.push_back(option.toJson());
    return writeJson(options);
}

// Inserts a definition or merges it into the stored one. Scope, field type and creation moment are
// fixed once stored; the options are merged and the stored values must still fit the result.
void upsertCreatorCustomFieldDefinition(SqlConnection &transaction,
                                        const CanonicalCreatorCustomFieldDefinitionPayload &payload)
{
    const CreatorCustomFieldDefinition &incoming = payload.definition();
    const std::optional<SqlRow> stored = storedDefinition(transaction, incoming.syncId());
    CreatorCustomFieldDefinition merged = incoming;
    QString createdAt = sync_rows::utcText(incoming.createdAt());
    if (stored) {
        // An unreadable stored time becomes empty here and then counts as a mismatch, so the
        // change is refused and not guessed at.
        const std::optional<Instant> storedCreated =
            stored->value(u"created_at"_s).isText() ? Instant::tryParse(stored->text(u"created_at"_s)) : std::nullopt;
        if (stored->value(u"scope"_s) != SqlValue(toCode(incoming.scope()))
            || stored->value(u"field_type"_s) != SqlValue(toCode(incoming.fieldType())) || !storedCreated
            || !storedCreated->isAtSameMomentAs(incoming.createdAt()))
            throw SyncApplyException(u"Özel alanın kimliği, kayıt türü veya alan türü değiştirilemez."_s);
        const CreatorCustomFieldDefinition local = customFieldDefinitionFromRow(*stored);
        // The merge starts from the incoming definition and takes the local options into account,
        // so the checks and the write below use the merged options and not the incoming ones.
        merged = asApplyRefusal([&] { return mergeCreatorCustomFieldOptions(incoming, local); });
        // One stored value that doesn't fit the merged definition stops the whole change, since
        // the exception leaves before the upsert.
        for (const SqlRow &value : transaction.query(
                 u"SELECT value_text FROM creator_custom_field_values WHERE field_sync_id = ?"_s, {incoming.syncId()}))
            asApplyRefusal([&] { validateCreatorCustomFieldValue(merged, value.optionalText(u"value_text"_s)); });
        // The moment is already known to be equal, so the stored text is kept as written and not
        // rendered anew.
        createdAt = stored->text(u"created_at"_s);
    }
    sync_rows::upsertBySyncId(transaction, u"creator_custom_field_definitions"_s, incoming.syncId(),
                              {{u"scope"_s, toCode(merged.scope())},
                               {u"field_type"_s, toCode(merged.fieldType())},
                               {u"name"_s, merged.name()},
                               {u"options_json"_s, customFieldOptionsJson(merged)},
                               {u"sort_order"_s, merged.sortOrder()},
                               {u"is_archived"_s, merged.isArchived()},
                               {u"created_at"_s, createdAt},
                               {u"updated_at"_s, sync_rows::utcText(incoming.updatedAt())}});
}

// Needs a stored definition of the same scope, validates the value against it, and only then
// resolves the record the value belongs to.
void upsertCreatorCustomFieldValue(SqlConnection &transaction, const CanonicalCreatorCustomFieldValuePayload &payload)
{
    const CreatorCustomFieldValue &value = payload.value();
    const std::optional<SqlRow> stored = storedDefinition(transaction, value.fieldSyncId());
    if (!stored || stored->value(u"scope"_s) != SqlValue(toCode(value.scope())))
        throw SyncApplyException(u"Özel alan bu kayıt türüne ait değil."_s);
    const CreatorCustomFieldDefinition definition = customFieldDefinitionFromRow(*stored);
    asApplyRefusal([&] { validateCreatorCustomFieldValue(definition, value.value()); });
    const QString syncId = value.syncId();
    // The scope selects the table in which the target's sync id is looked up; the last argument
    // names the field as "<sync id>.target_sync_id".
    const SqlValue target = sync_rows::requiredRelationId(transaction, targetTable(value.scope()), value.targetSyncId(),
                                                          syncId + u".target_sync_id"_s);
    // Puts the target in the column of the value's own scope and null in the other two. For an
    // idea value, idea_id gets the target while device_id and collaboration_id stay null.
    const auto owner = [&](CreatorCustomFieldScope scope) { return value.scope() == scope ? target : SqlValue(); };
    sync_rows::upsertBySyncId(transaction, u"creator_custom_field_values"_s, syncId,
                              {{u"field_sync_id"_s, value.fieldSyncId()},
                               {u"scope"_s, toCode(value.scope())},
                               {u"device_id"_s, owner(CreatorCustomFieldScope::inventory)},
                               {u"idea_id"_s, owner(CreatorCustomFieldScope::idea)},
                               {u"collaboration_id"_s, owner(CreatorCustomFieldScope::collaboration)},
                               {u"value_text"_s, value.value()},
                               {u"created_at"_s, sync_rows::utcText(value.createdAt())},
                               {u"updated_at"_s, sync_rows::utcText(value.updatedAt())}});
}

// The package is stored whole as JSON, with its name and item count repeated in columns: a package
// of 4 items gets item_count 4. They come from the same object in one write, so they agree with
// the JSON.
void upsertCreatorWorkflowPackage(SqlConnection &transaction, const CanonicalCreatorWorkflowPackagePayload &payload)
{
    const CreatorWorkflowPackage &package = payload.package();
    sync_rows::upsertBySyncId(transaction, u"creator_workflow_packages"_s, package.syncId(),
                              {{u"package_json"_s, writeJson(package.toJson())},
                               {u"name"_s, package.name()},
                               {u"item_count"_s, qint64(package.items().size())},
                               {u"created_at"_s, sync_rows::utcText(package.createdAt())},
                               {u"updated_at"_s, sync_rows::utcText(package.updatedAt())}});
}

// Package and target are stored by sync id and no relation is resolved here. The time of
// application fills created_at, and no updated_at is written.
void upsertCreatorWorkflowApplication(SqlConnection &transaction,
                                      const CanonicalCreatorWorkflowApplicationPayload &payload)
{
    const CreatorWorkflowApplication &application = payload.application();
    sync_rows::upsertBySyncId(transaction, u"creator_workflow_applications"_s, application.syncId(),
                              {{u"package_sync_id"_s, application.packageSyncId()},
                               {u"item_id"_s, application.itemId()},
                               {u"target_sync_id"_s, application.targetSyncId()},
                               {u"application_json"_s, writeJson(application.toJson())},
                               {u"created_at"_s, sync_rows::utcText(application.appliedAt())}});
}

} // namespace orvel::custom_field_upserts
