/*
 * Creates the table of deleted creator definitions and fills it from the sync outbox and the
 * deferred deletes in app_settings. It can run repeatedly, because the table is created only if
 * missing and the recording calls merge into existing rows. The sync_outbox table must already
 * exist.
 */
#include "core/database/schema/creator_definition_deletion_schema.h"

#include "core/database/schema/creator_definition_deletion_memory.h"
#include "core/database/sqlite/sql_connection.h"

namespace orvel {

void createCreatorDefinitionDeletionMemory(SqlConnection &database)
{
    database.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS creator_definition_deletions (\n"
        "  account_id TEXT NOT NULL,\n"
        "  entity_type TEXT NOT NULL CHECK (entity_type IN "
        "('creator_device_categories','creator_production_stages','creator_workspace_documents')),\n"
        "  sync_id TEXT NOT NULL,\n"
        "  origin TEXT NOT NULL CHECK(origin IN ('local','remote')),\n"
        "  observed_at TEXT NOT NULL,\n"
        "  PRIMARY KEY(account_id, entity_type, sync_id)\n"
        ")"));
    CreatorDefinitionDeletionMemory::preserveProfileAccount(database);
    const auto deletes = database.query(
        QStringLiteral("SELECT entity_type, entity_key FROM sync_outbox "
                       "WHERE operation='delete' AND entity_type IN (?,?,?)"),
        {QStringLiteral("creator_device_categories"), QStringLiteral("creator_production_stages"),
         QStringLiteral("creator_workspace_documents")});
    // The query returns every deleted workspace document; recordLocal drops those that are not
    // templates. The outbox entity_key serves as the sync id.
    for (const SqlRow &row : deletes)
        CreatorDefinitionDeletionMemory::recordLocal(database, row.text(QStringLiteral("entity_type")),
                                                     row.text(QStringLiteral("entity_key")));
    // A definition found both in the outbox and among the deferred deletes ends up with origin
    // 'remote'.
    CreatorDefinitionDeletionMemory::backfillCapturedDeletes(database);
}

} // namespace orvel
