/*
 * Lists stored workflow packages as summaries and writes packages and applications keyed by sync
 * id. Both installs take one path: the JSON is parsed into a domain object, that object's column
 * map becomes the row, and a shared upsert inserts it, updates it or leaves it alone. The installs
 * run on the caller's connection and leave the commit to the caller, while the summaries open
 * their own read.
 */
#include "data/repositories/sqlite_creator_workflow_package_store.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "data/repositories/database_value_equality.h"
#include "data/repositories/sql_row_update.h"
#include "domain/models/creator/workflow/creator_workflow_application.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Inserts `columns` into `table`, or updates the row with the same sync id when it differs.
bool upsertBySyncId(SqlConnection &transaction, const QString &table, const QString &selectBySyncId,
                    const SqlRow &columns)
{
    const SqlValue &syncId = columns.value(u"sync_id"_s);
    const auto stored = transaction.query(selectBySyncId, {syncId});
    if (stored.empty()) {
        transaction.insert(table, columns);
        return true;
    }
    // The two rows are compared as wholes, so a column added to a toDatabaseMap belongs in the
    // matching select list as well. An equal row returns false without a write.
    if (databaseValuesEqual(stored.front(), columns))
        return false;
    updateRow(transaction, table, columns, u"sync_id = ?"_s, {syncId});
    return true;
}

} // namespace

QList<CreatorWorkflowPackageSummary> SqliteCreatorWorkflowPackageStore::loadSummaries()
{
    return _database.read([](SqlConnection &db) {
        QList<CreatorWorkflowPackageSummary> summaries;
        // NOCASE treats "Reels" and "reels" as equal, so the sync id settles their order and keeps
        // it the same between loads.
        for (const SqlRow &row : db.query(u"SELECT sync_id, name, item_count, updated_at FROM creator_workflow_packages "
                                          u"ORDER BY name COLLATE NOCASE, sync_id"_s)) {
            const SqlValue &syncId = row.value(u"sync_id"_s);
            const SqlValue &name = row.value(u"name"_s);
            const SqlValue &itemCount = row.value(u"item_count"_s);
            const SqlValue &updatedAt = row.value(u"updated_at"_s);
            // A value that is not text and text that does not parse both end as nullopt, which the
            // check below rejects.
            const std::optional<Instant> updated =
                updatedAt.isText() ? Instant::tryParse(updatedAt.toText()) : std::nullopt;
            // One bad row fails the whole load; it is not skipped.
            if (!syncId.isText() || !name.isText() || !itemCount.isInteger() || !updated)
                throw FormatError(u"A stored workflow package row has invalid summary columns."_s);
            summaries.append({syncId.toText(), name.toText(), itemCount.toInteger(), *updated});
        }
        return summaries;
    });
}

bool SqliteCreatorWorkflowPackageStore::installPackageInTransaction(SqlConnection &transaction, const Json &packageJson)
{
    // The row is built from the parsed package, not from the incoming JSON, so comparison and
    // storage both work on the package's own column form.
    const CreatorWorkflowPackage package = CreatorWorkflowPackage::fromJson(packageJson);
    return upsertBySyncId(transaction, u"creator_workflow_packages"_s,
                          u"SELECT sync_id, name, item_count, package_json, created_at, updated_at "
                          u"FROM creator_workflow_packages WHERE sync_id = ?"_s,
                          package.toDatabaseMap());
}

bool SqliteCreatorWorkflowPackageStore::installApplicationInTransaction(SqlConnection &transaction,
                                                                        const Json &applicationJson)
{
    const CreatorWorkflowApplication application = CreatorWorkflowApplication::fromJson(applicationJson);
    return upsertBySyncId(transaction, u"creator_workflow_applications"_s,
                          u"SELECT sync_id, package_sync_id, item_id, target_sync_id, application_json, created_at "
                          u"FROM creator_workflow_applications WHERE sync_id = ?"_s,
                          application.toDatabaseMap());
}

} // namespace orvel
