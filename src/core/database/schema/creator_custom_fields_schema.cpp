/*
 * Creates the tables for user-defined fields and their values, and lets the database itself
 * enforce how the two fit together. A definition belongs to one scope, and a value points to its
 * definition by sync_id and to exactly one owning record of that scope. CHECK and UNIQUE cover
 * what a single table can decide, while triggers compare a value with its definition and freeze
 * identity columns. The order of statements matters: a table must exist before its indexes and
 * triggers.
 */
#include "core/database/schema/creator_custom_fields_schema.h"

#include "core/database/sqlite/sql_connection.h"

namespace orvel {
namespace {

// The foreign key proves only that the field exists, so the matching scope needs a trigger. A
// value of scope 'inventory' for a field of scope 'idea' finds no row and is aborted, as is one
// naming an unknown field. Name and event are joined into the SQL unescaped, so pass fixed text
// only.
QString valueScopeTriggerSql(const QString &name, const QString &event)
{
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS ") + name + QLatin1Char(' ') + event
        + QStringLiteral(" ON creator_custom_field_values\n"
                         "WHEN NOT EXISTS (SELECT 1 FROM creator_custom_field_definitions\n"
                         "                 WHERE sync_id = NEW.field_sync_id AND scope = NEW.scope)\n"
                         "BEGIN\n"
                         "  SELECT RAISE(ABORT, 'Özel alan bu kayıt türüne ait değil.');\n"
                         "END");
}

} // namespace

void createCreatorCustomFieldsTables(SqlConnection &database)
{
    // UNIQUE on sync_id is also what lets the values table refer to it, as SQLite requires a
    // unique parent key. A name of blanks alone trims to length 0 and is refused.
    database.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS creator_custom_field_definitions (\n"
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "  sync_id TEXT NOT NULL UNIQUE,\n"
        "  scope TEXT NOT NULL CHECK (scope IN ('inventory','idea','collaboration')),\n"
        "  field_type TEXT NOT NULL CHECK (field_type IN ('text','number','date','singleSelect')),\n"
        "  name TEXT NOT NULL CHECK (length(trim(name)) BETWEEN 1 AND 200),\n"
        "  options_json TEXT NOT NULL DEFAULT '[]',\n"
        "  sort_order REAL NOT NULL DEFAULT 0,\n"
        "  is_archived INTEGER NOT NULL DEFAULT 0 CHECK (is_archived IN (0,1)),\n"
        "  created_at TEXT NOT NULL,\n"
        "  updated_at TEXT NOT NULL\n"
        ")"));
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_creator_custom_fields_scope_order "
                                    "ON creator_custom_field_definitions(scope, is_archived, sort_order, sync_id)"));
    // UPDATE OF fires when a listed column is merely named in SET, so WHEN lets through a write
    // that repeats the old values. IS NOT also compares NULL as a value, where <> would yield NULL
    // and skip the guard. Name, options, order and archive flag stay editable.
    database.execute(QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS creator_custom_field_definition_identity_guard\n"
        "BEFORE UPDATE OF sync_id, scope, field_type, created_at ON creator_custom_field_definitions\n"
        "WHEN NEW.sync_id IS NOT OLD.sync_id OR NEW.scope IS NOT OLD.scope\n"
        "  OR NEW.field_type IS NOT OLD.field_type OR NEW.created_at IS NOT OLD.created_at\n"
        "BEGIN\n"
        "  SELECT RAISE(ABORT, 'Özel alanın kimliği, kayıt türü ve alan türü değiştirilemez.');\n"
        "END"));
    // Each row fills one of the three owner columns. SQLite treats NULLs as distinct in UNIQUE, so
    // for an idea's value only (field_sync_id, idea_id) takes effect, giving one value per field
    // and record. Deleting the owner removes its values, but a definition still in use cannot be
    // deleted; both need foreign key enforcement switched on. An empty value must be NULL, since
    // '' has length 0.
    database.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS creator_custom_field_values (\n"
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "  sync_id TEXT NOT NULL UNIQUE,\n"
        "  field_sync_id TEXT NOT NULL REFERENCES creator_custom_field_definitions(sync_id) ON DELETE RESTRICT,\n"
        "  scope TEXT NOT NULL CHECK (scope IN ('inventory','idea','collaboration')),\n"
        "  device_id INTEGER REFERENCES creator_devices(id) ON DELETE CASCADE,\n"
        "  idea_id INTEGER REFERENCES creator_content_ideas(id) ON DELETE CASCADE,\n"
        "  collaboration_id INTEGER REFERENCES creator_collaborations(id) ON DELETE CASCADE,\n"
        "  value_text TEXT CHECK (value_text IS NULL OR length(value_text) BETWEEN 1 AND 4000),\n"
        "  created_at TEXT NOT NULL,\n"
        "  updated_at TEXT NOT NULL,\n"
        "  CHECK ((scope = 'inventory' AND device_id IS NOT NULL AND idea_id IS NULL AND collaboration_id IS NULL)\n"
        "      OR (scope = 'idea' AND idea_id IS NOT NULL AND device_id IS NULL AND collaboration_id IS NULL)\n"
        "      OR (scope = 'collaboration' AND collaboration_id IS NOT NULL AND device_id IS NULL AND idea_id IS NULL)),\n"
        "  UNIQUE (field_sync_id, device_id),\n"
        "  UNIQUE (field_sync_id, idea_id),\n"
        "  UNIQUE (field_sync_id, collaboration_id)\n"
        ")"));
    // The UNIQUE constraints start with the field, so these indexes start with the owner to serve
    // lookups by record and the cascade when one is deleted.
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_creator_custom_values_device "
                                    "ON creator_custom_field_values(device_id, field_sync_id)"));
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_creator_custom_values_idea "
                                    "ON creator_custom_field_values(idea_id, field_sync_id)"));
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_creator_custom_values_collaboration "
                                    "ON creator_custom_field_values(collaboration_id, field_sync_id)"));
    // An SQLite trigger takes a single event, so insert and update each get their own with the
    // same body.
    database.execute(valueScopeTriggerSql(QStringLiteral("creator_custom_field_value_scope_insert"),
                                          QStringLiteral("BEFORE INSERT")));
    database.execute(valueScopeTriggerSql(QStringLiteral("creator_custom_field_value_scope_update"),
                                          QStringLiteral("BEFORE UPDATE")));
    // Moving a value to another field or record is refused; that takes a delete and a new insert.
    // value_text and the timestamps are not listed and can still change.
    database.execute(QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS creator_custom_field_value_identity_guard\n"
        "BEFORE UPDATE OF sync_id, field_sync_id, scope, device_id, idea_id, collaboration_id\n"
        "ON creator_custom_field_values\n"
        "WHEN NEW.sync_id IS NOT OLD.sync_id OR NEW.field_sync_id IS NOT OLD.field_sync_id\n"
        "  OR NEW.scope IS NOT OLD.scope OR NEW.device_id IS NOT OLD.device_id\n"
        "  OR NEW.idea_id IS NOT OLD.idea_id OR NEW.collaboration_id IS NOT OLD.collaboration_id\n"
        "BEGIN\n"
        "  SELECT RAISE(ABORT, 'Özel alan değerinin kimliği ve bağlı kaydı değiştirilemez.');\n"
        "END"));
}

} // namespace orvel
