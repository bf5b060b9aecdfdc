#pragma once

#include "core/utils/clock.h"
#include "domain/repositories/creator_custom_field_store.h"

#include <optional>
#include <vector>

namespace orvel {

class AppDatabase;
class SqlConnection;
class SqlRow;

// Custom field definitions (written only by synchronisation) and the values of records.
// Values are written by the record stores, inside their own transaction, so a record and
// its custom fields are stored together or not at all.
class SqliteCreatorCustomFieldStore : public CreatorCustomFieldStore {
public:
    explicit SqliteCreatorCustomFieldStore(AppDatabase &database);

    std::vector<CreatorCustomFieldDefinition> loadDefinitions(CreatorCustomFieldScope scope) override;
    CreatorCustomFieldSnapshot loadRecordSnapshot(CreatorCustomFieldScope scope,
                                                  std::optional<qint64> recordId) override;

    // Writes the edits' new values of record `recordId`, refusing a value that changed
    // elsewhere since the form was loaded. No edits write nothing. `isNewRecord` is true
    // right after the record was inserted (the edits then carry no record id).
    static void writeValuesInTransaction(SqlConnection &transaction, const std::optional<CreatorCustomFieldEdits> &edits,
                                         CreatorCustomFieldScope scope, qint64 recordId, bool isNewRecord = false,
                                         const Clock &clock = systemClock);
    // A row of creator_custom_field_definitions, read as strictly as its JSON form.
    static CreatorCustomFieldDefinition definitionFromRow(const SqlRow &row);

private:
    static std::vector<CreatorCustomFieldDefinition> _loadDefinitions(SqlConnection &executor,
                                                                      CreatorCustomFieldScope scope);
    // The record's sync id; the record must exist (an idea also not be archived).
    static QString _parentSyncId(SqlConnection &executor, CreatorCustomFieldScope scope, qint64 recordId);

    AppDatabase &_database;
};

} // namespace orvel
