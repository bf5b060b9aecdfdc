/*
 * Adds the collaboration tables with their links, the production stages with the triggers that tie
 * them to ideas, and the tables for workflow packages, their applications and workspace documents.
 * Several references go through sync_id instead of the local id, which is why the referenced
 * tables need a unique index on it. Since existing tables, indexes and triggers are left as they
 * are, editing a statement here does not change files that already have the object; that takes a
 * new migration step. Collaborations come before their links, and the ideas table before the
 * production stages.
 */
#include "core/database/schema/creator_workflow_schema.h"

#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"

namespace orvel {
namespace {

// The primary key finds the ideas or devices of a collaboration, and the _parent index finds the
// collaborations of an idea or device. linkColumn goes unquoted into the column, the key and that
// index, so it must be a plain identifier.
void createCollaborationLink(SqlConnection &database, const QString &table, const QString &linkColumn,
                             const QString &parentTable)
{
    database.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table
                     + QStringLiteral(" (\n"
                                      "  collaboration_id INTEGER NOT NULL REFERENCES creator_collaborations(id) "
                                      "ON DELETE CASCADE,\n  ")
                     + linkColumn + QStringLiteral(" INTEGER NOT NULL REFERENCES ") + parentTable
                     + QStringLiteral("(id) ON DELETE CASCADE,\n"
                                      "  sync_id TEXT,\n"
                                      "  PRIMARY KEY (collaboration_id, ")
                     + linkColumn + QStringLiteral(")\n)"));
    // SQLite counts NULLs as different in a unique index, so many links may still lack a sync_id
    // while the assigned ones cannot repeat.
    database.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_sync_") + table
                     + QStringLiteral("_identity ON ") + table + QStringLiteral("(sync_id)"));
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_") + table + QStringLiteral("_parent ON ") + table
                     + QLatin1Char('(') + linkColumn + QStringLiteral(", collaboration_id)"));
}

// The stage guard of ideas: a stage must refine the idea's effective status.
QString ideaStageGuardSql(const QString &name, const QString &event)
{
    // An idea with status 'published' and is_completed = 1 counts as 'completed', so a stage based
    // on 'published' is refused, as is an unknown stage id; a NULL stage passes. The update
    // trigger names no columns, so changing the status alone is checked too: status and stage must
    // change in one statement. ABORT undoes that statement and leaves the transaction open.
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS ") + name + QLatin1Char(' ') + event
        + QStringLiteral(" ON creator_content_ideas\n"
                         "WHEN NEW.production_stage_sync_id IS NOT NULL AND NOT EXISTS (\n"
                         "  SELECT 1 FROM creator_production_stages\n"
                         "  WHERE sync_id = NEW.production_stage_sync_id\n"
                         "    AND base_status = CASE WHEN NEW.is_completed = 1 THEN 'completed' ELSE NEW.status END)\n"
                         "BEGIN\n"
                         "  SELECT RAISE(ABORT, 'İçerik aşaması temel durumla eşleşmiyor.');\n"
                         "END");
}

} // namespace

void createCreatorCollaborationTables(SqlConnection &database)
{
    // The length is taken after trimming, so a name of three spaces counts as 0 and is refused.
    database.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS creator_collaboration_statuses (\n"
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "  name TEXT NOT NULL CHECK (length(trim(name)) BETWEEN 1 AND 500),\n"
        "  sort_order REAL NOT NULL DEFAULT 0,\n"
        "  created_at TEXT NOT NULL,\n"
        "  updated_at TEXT NOT NULL,\n"
        "  sync_id TEXT\n"
        ")"));
    // Collaborations refer to a status by sync id, which needs this unique index.
    database.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_sync_creator_collaboration_statuses_identity "
                                    "ON creator_collaboration_statuses(sync_id)"));
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_creator_collaboration_statuses_order "
                                    "ON creator_collaboration_statuses(sort_order, name, id)"));
    // Deleting a status keeps its collaborations and clears their status_sync_id. A status without
    // a sync_id cannot be referred to.
    database.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS creator_collaborations (\n"
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "  title TEXT NOT NULL CHECK (length(trim(title)) BETWEEN 1 AND 500),\n"
        "  status_sync_id TEXT REFERENCES creator_collaboration_statuses(sync_id) ON DELETE SET NULL,\n"
        "  created_at TEXT NOT NULL,\n"
        "  updated_at TEXT NOT NULL,\n"
        "  sync_id TEXT\n"
        ")"));
    // Lists one status with the latest change first; id settles equal times so the order stays
    // stable.
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_creator_collaborations_status "
                                    "ON creator_collaborations(status_sync_id, updated_at DESC, id DESC)"));
    // The same order across all statuses, which the index above cannot give because it leads with
    // the status.
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_creator_collaborations_updated "
                                    "ON creator_collaborations(updated_at DESC, id DESC)"));
}

void addCreatorCollaborationDetails(SqlConnection &database)
{
    // Existing collaborations get an empty JSON object, so a reader can parse the column without a
    // special case for NULL.
    addColumn(database, QStringLiteral("creator_collaborations"), QStringLiteral("details_json"),
              QStringLiteral("TEXT NOT NULL DEFAULT '{}'"), ColumnAddition::UnlessPresentOrNoTable);
}

void createCreatorCollaborationLinks(SqlConnection &database)
{
    createCollaborationLink(database, QStringLiteral("creator_collaboration_ideas"), QStringLiteral("idea_id"),
                            QStringLiteral("creator_content_ideas"));
    createCollaborationLink(database, QStringLiteral("creator_collaboration_devices"), QStringLiteral("device_id"),
                            QStringLiteral("creator_devices"));
}

// The order matters: the stage table, then the idea column that refers to it, then the index and
// guards that name the column. The column step tolerates a missing ideas table but the index and
// triggers do not, so creator_content_ideas must exist beforehand.
void createCreatorProductionStages(SqlConnection &database)
{
    // base_status has 'completed' in addition to the four idea statuses, matching the value the
    // idea guards derive from is_completed. UNIQUE on sync_id supplies the index that the idea
    // column's foreign key needs.
    database.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS creator_production_stages (\n"
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "  sync_id TEXT UNIQUE,\n"
        "  name TEXT NOT NULL CHECK (length(trim(name)) BETWEEN 1 AND 500),\n"
        "  base_status TEXT NOT NULL CHECK (base_status IN ('idea','planned','production','published','completed')),\n"
        "  sort_order REAL NOT NULL DEFAULT 0,\n"
        "  is_archived INTEGER NOT NULL DEFAULT 0 CHECK (is_archived IN (0,1)),\n"
        "  created_at TEXT NOT NULL,\n"
        "  updated_at TEXT NOT NULL\n"
        ")"));
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_creator_production_stages_order "
                                    "ON creator_production_stages(sort_order, sync_id)"));
    // RESTRICT refuses to delete a stage that an idea still uses. The column has to default to
    // NULL, because SQLite does not add a REFERENCES column with another default while foreign
    // keys are enforced.
    addColumn(database, QStringLiteral("creator_content_ideas"), QStringLiteral("production_stage_sync_id"),
              QStringLiteral("TEXT REFERENCES creator_production_stages(sync_id) ON DELETE RESTRICT"),
              ColumnAddition::UnlessPresentOrNoTable);
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_creator_ideas_stage "
                                    "ON creator_content_ideas(production_stage_sync_id)"));
    // A SQLite trigger answers to one kind of event, so the same guard is installed once for
    // inserts and once for updates.
    database.execute(ideaStageGuardSql(QStringLiteral("creator_idea_stage_guard_insert"), QStringLiteral("BEFORE INSERT")));
    database.execute(ideaStageGuardSql(QStringLiteral("creator_idea_stage_guard_update"), QStringLiteral("BEFORE UPDATE")));
    // The idea guards run when an idea is written, not when a stage is. Moving a stage from
    // 'planned' to 'published' would leave its planned ideas mismatched without any check, so the
    // base is frozen; writing the same value again passes.
    database.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS creator_production_stage_base_guard\n"
                                    "BEFORE UPDATE OF base_status ON creator_production_stages\n"
                                    "WHEN NEW.base_status != OLD.base_status\n"
                                    "BEGIN\n"
                                    "  SELECT RAISE(ABORT, 'Aşamanın temel durumu değiştirilemez.');\n"
                                    "END"));
}

void createCreatorWorkflowPackages(SqlConnection &database)
{
    // Both ends of the range count, so an empty package and one of 100 items are accepted. The
    // database does not compare item_count with package_json; the writer keeps them in step.
    database.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS creator_workflow_packages (\n"
                                    "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                    "  sync_id TEXT UNIQUE,\n"
                                    "  name TEXT NOT NULL,\n"
                                    "  item_count INTEGER NOT NULL CHECK (item_count BETWEEN 0 AND 100),\n"
                                    "  package_json TEXT NOT NULL,\n"
                                    "  created_at TEXT NOT NULL,\n"
                                    "  updated_at TEXT NOT NULL\n"
                                    ")"));
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_creator_workflow_packages_name "
                                    "ON creator_workflow_packages(name COLLATE NOCASE, sync_id)"));
}

void createCreatorWorkflowApplications(SqlConnection &database)
{
    // Package, item and target are plain text without foreign keys, so an application record
    // outlives the deletion of what it names. The pair of package and item is not unique, so one
    // item can be applied several times.
    database.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS creator_workflow_applications (\n"
                                    "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                    "  sync_id TEXT UNIQUE,\n"
                                    "  package_sync_id TEXT NOT NULL,\n"
                                    "  item_id TEXT NOT NULL,\n"
                                    "  target_sync_id TEXT NOT NULL,\n"
                                    "  application_json TEXT NOT NULL,\n"
                                    "  created_at TEXT NOT NULL\n"
                                    ")"));
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_creator_workflow_applications_package "
                                    "ON creator_workflow_applications(package_sync_id, item_id)"));
}

void createCreatorWorkspaceDocuments(SqlConnection &database)
{
    // Unlike in the tables above, sync_id is NOT NULL, so the INSERT itself has to supply it; a
    // later step or an AFTER INSERT trigger would come too late.
    database.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS creator_workspace_documents (\n"
                                    "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                    "  sync_id TEXT NOT NULL UNIQUE,\n"
                                    "  document_json TEXT NOT NULL,\n"
                                    "  created_at TEXT NOT NULL\n"
                                    ")"));
}

void addCreatorPackageSeedSupport(SqlConnection &database)
{
    // Existing rows get 0. A table that is missing is passed over and the loop goes on, so this
    // step belongs after the ones that create the three tables.
    for (const QString &table : {QStringLiteral("creator_device_categories"), QStringLiteral("creator_production_stages"),
                                 QStringLiteral("creator_workspace_documents")})
        addColumn(database, table, QStringLiteral("package_seed"),
                  QStringLiteral("INTEGER NOT NULL DEFAULT 0 CHECK(package_seed IN (0,1))"),
                  ColumnAddition::UnlessPresentOrNoTable);
}

} // namespace orvel
