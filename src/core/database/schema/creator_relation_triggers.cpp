/*
 * Installs SQLite triggers that give creator link rows their canonical identity and queue link
 * changes in sync_outbox, and migrates links that carry older identities. The table list drives
 * all trigger work: each relation supplies the names from which the SQL text is assembled.
 * Migration drops a table's triggers, rewrites the identities, repairs the outbox and then creates
 * the triggers again. An error midway leaves these steps partly done, so callers need a
 * transaction around them.
 */
#include "core/database/schema/creator_relation_triggers.h"

#include "core/database/schema/creator_relation_identity.h"
#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"

namespace orvel {
namespace {

// Also false when sync_metadata has no row 1, because the subquery then yields NULL. Without an
// account nothing is queued.
const QString kBoundAccount = QStringLiteral("(SELECT account_id FROM sync_metadata WHERE id = 1) IS NOT NULL");
const QString kNow = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%fZ', 'now')");
// Outbox rows in any other state are left alone by the triggers, even when a newer change to the
// same link is queued.
const QString kReplaceableStates = QStringLiteral("state IN ('pending', 'failed', 'dead_letter', 'blocked_local_only')");

// Creation, removal and the up-to-date check all find triggers by this name, so a changed scheme
// would leave the old triggers in place.
QString triggerName(const CreatorRelationTable &relation, const QString &suffix)
{
    return QStringLiteral("sync_") + relation.table + QLatin1Char('_') + suffix;
}

// Produces SQL text that refers to NEW, so it is usable only inside insert and update triggers.
QString parentSyncId(const QString &parentTable, const QString &column)
{
    return QStringLiteral("(SELECT sync_id FROM ") + parentTable + QStringLiteral(" WHERE id = NEW.") + column
        + QLatin1Char(')');
}

// The SQL counterpart of canonicalCreatorRelationSyncId; both must produce the same text and have
// to change together. If either parent's sync id is NULL, the whole expression is NULL, because ||
// passes NULL on.
QString identityExpression(const CreatorRelationTable &relation)
{
    const QString p1 = parentSyncId(relation.firstParentTable, relation.firstColumn);
    const QString p2 = parentSyncId(relation.secondParentTable, relation.secondColumn);
    return QStringLiteral("'rel:") + relation.code + QStringLiteral(":' || length(") + p1 + QStringLiteral(") || ':' || ")
        + p1 + QStringLiteral(" || ':' || length(") + p2 + QStringLiteral(") || ':' || ") + p2;
}

// keyExpression is inserted as SQL, not as a quoted value, so it can be OLD.sync_id or a subquery.
QString deleteReplaceableSql(const QString &table, const QString &keyExpression)
{
    return QStringLiteral("DELETE FROM sync_outbox WHERE entity_type = '") + table
        + QStringLiteral("' AND entity_key = ") + keyExpression + QStringLiteral(" AND ") + kReplaceableStates;
}

// Once a link has an identity, its parents cannot be changed; pointing it elsewhere means deleting
// the row and inserting another. Rows whose old sync_id is NULL pass, which lets the insert
// trigger fill it in. An update that sets the correct canonical value passes too.
QString identityGuardSql(const CreatorRelationTable &r)
{
    return QStringLiteral("CREATE TRIGGER ") + triggerName(r, QStringLiteral("identity_guard"))
        + QStringLiteral("\nBEFORE UPDATE OF ") + r.firstColumn + QStringLiteral(", ") + r.secondColumn
        + QStringLiteral(", sync_id ON ") + r.table
        + QStringLiteral("\nWHEN OLD.sync_id IS NOT NULL AND (NEW.") + r.firstColumn + QStringLiteral(" != OLD.")
        + r.firstColumn + QStringLiteral(" OR NEW.") + r.secondColumn + QStringLiteral(" != OLD.") + r.secondColumn
        + QStringLiteral(" OR NEW.sync_id IS NULL OR trim(NEW.sync_id) = '' OR NEW.sync_id != (")
        + identityExpression(r)
        + QStringLiteral("))\nBEGIN\n  SELECT RAISE(ABORT, '") + r.table
        + QStringLiteral(" canonical relation identity ihlali');\nEND");
}

// The order of the statements matters. Missing parent ids are rejected first, since a NULL
// identity would slip through the length test. Then come the character and length limits, filling
// in the sync_id, comparing the stored value, and finally the outbox. A NULL or empty sync_id is
// filled in, whereas a supplied one that differs from the canonical form aborts the insert.
QString insertTriggerSql(const CreatorRelationTable &r)
{
    const QString p1 = parentSyncId(r.firstParentTable, r.firstColumn);
    const QString p2 = parentSyncId(r.secondParentTable, r.secondColumn);
    const QString id = identityExpression(r);
    // NEW keeps the values as inserted even after the trigger's own UPDATE, so the final sync_id
    // has to be read back from the table.
    const QString stored = QStringLiteral("(SELECT sync_id FROM ") + r.table + QStringLiteral(" WHERE rowid = NEW.rowid)");
    return QStringLiteral("CREATE TRIGGER ") + triggerName(r, QStringLiteral("insert"))
        + QStringLiteral("\nAFTER INSERT ON ") + r.table + QStringLiteral("\nBEGIN\n")
        + QStringLiteral("  SELECT RAISE(ABORT, '") + r.table + QStringLiteral(" parent sync_id eksik') WHERE ") + p1
        + QStringLiteral(" IS NULL OR ") + p2 + QStringLiteral(" IS NULL;\n")
        + QStringLiteral("  SELECT RAISE(ABORT, '") + r.table
        + QStringLiteral(" parent sync_id canonical biçime uygun değil') WHERE ") + p1
        + QStringLiteral(" GLOB '*[^ -~]*' OR ") + p2 + QStringLiteral(" GLOB '*[^ -~]*' OR length(") + id
        + QStringLiteral(") > 256;\n")
        + QStringLiteral("  UPDATE ") + r.table + QStringLiteral(" SET sync_id = COALESCE(NULLIF(NEW.sync_id, ''), ")
        + id + QStringLiteral(") WHERE rowid = NEW.rowid;\n")
        + QStringLiteral("  SELECT RAISE(ABORT, '") + r.table
        + QStringLiteral(" canonical relation identity eşleşmiyor') WHERE ") + stored + QStringLiteral(" IS NOT (") + id
        + QStringLiteral(");\n  ") + deleteReplaceableSql(r.table, stored) + QStringLiteral(";\n")
        + QStringLiteral("  INSERT INTO sync_outbox(entity_type, entity_key, operation, payload_json, changed_at, "
                         "created_at)\n  SELECT '")
        + r.table + QStringLiteral("', sync_id, 'upsert', '{}', ") + kNow + QStringLiteral(", ") + kNow
        + QStringLiteral(" FROM ") + r.table + QStringLiteral(" WHERE rowid = NEW.rowid AND ") + kBoundAccount
        + QStringLiteral(";\nEND");
}

// The WHEN clause covers the whole body, so without an account neither the cleanup nor the queued
// delete happens. With one, a waiting upsert for the link is replaced by the delete.
QString deleteTriggerSql(const CreatorRelationTable &r)
{
    return QStringLiteral("CREATE TRIGGER ") + triggerName(r, QStringLiteral("delete"))
        + QStringLiteral("\nAFTER DELETE ON ") + r.table + QStringLiteral("\nWHEN ") + kBoundAccount
        + QStringLiteral("\nBEGIN\n  ") + deleteReplaceableSql(r.table, QStringLiteral("OLD.sync_id"))
        + QStringLiteral(";\n  INSERT INTO sync_outbox(entity_type, entity_key, operation, payload_json, changed_at, "
                         "created_at)\n  VALUES ('")
        + r.table + QStringLiteral("', OLD.sync_id, 'delete', '{}', ") + kNow + QStringLiteral(", ") + kNow
        + QStringLiteral(");\nEND");
}

// "update" is dropped although no function here creates it; canonicalTriggersCurrent treats its
// presence as a sign of an outdated set.
void dropRelationTriggers(SqlConnection &database, const CreatorRelationTable &relation)
{
    for (const QString &suffix : {QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete"),
                                  QStringLiteral("identity_guard")})
        database.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + triggerName(relation, suffix));
}

bool relationTablesExist(SqlConnection &database, const CreatorRelationTable &relation)
{
    return schemaHasTables(database, {relation.table, relation.firstParentTable, relation.secondParentTable});
}

// Only the insert trigger is judged by its SQL, which must contain the relation's prefix, such as
// "rel:pd:". The guard and delete triggers are checked by name alone, so edits to their SQL reach
// an existing database through ensureCreatorRelationCanonicalTriggers, not through this check.
bool canonicalTriggersCurrent(SqlConnection &database, const CreatorRelationTable &relation)
{
    std::optional<QString> insertSql;
    bool hasGuard = false, hasDelete = false, hasUpdate = false;
    for (const SqlRow &row : database.query(
             QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?"),
             {relation.table})) {
        const SqlValue &name = row.value(QStringLiteral("name"));
        if (!name.isText())
            continue;
        // Non-text SQL becomes an empty string, which fails the prefix test below and so counts as
        // outdated.
        if (name.toText() == triggerName(relation, QStringLiteral("insert")))
            insertSql = row.value(QStringLiteral("sql")).isText() ? row.value(QStringLiteral("sql")).toText() : QString();
        else if (name.toText() == triggerName(relation, QStringLiteral("identity_guard")))
            hasGuard = true;
        else if (name.toText() == triggerName(relation, QStringLiteral("delete")))
            hasDelete = true;
        else if (name.toText() == triggerName(relation, QStringLiteral("update")))
            hasUpdate = true;
    }
    return insertSql && insertSql->contains(QStringLiteral("rel:") + relation.code + QLatin1Char(':')) && hasGuard
        && hasDelete && !hasUpdate;
}

// previous is empty when the link had no text identity before the rewrite.
struct RewrittenLink {
    QString canonical;
    QString previous;
};

// INSERT ... SELECT with a WHERE clause makes the insert conditional: without a bound account it
// adds no row.
void queueUpsert(SqlConnection &database, const QString &table, const QString &key, const QString &now)
{
    database.execute(QStringLiteral("INSERT INTO sync_outbox(entity_type, entity_key, operation, payload_json, "
                                    "changed_at, created_at) SELECT ?, ?, 'upsert', '{}', ?, ? WHERE ")
                         + kBoundAccount,
                     {table, key, now, now});
}

// Keeps what was queued for a link under its old identity, moved to the canonical one.
void preserveOutboxRow(SqlConnection &database, const QString &table, const RewrittenLink &link, const QString &now)
{
    // Trimming only decides whether there was an old identity. The query uses the untrimmed value,
    // since the outbox key may hold it exactly as stored.
    const QString previous = link.previous.trimmed();
    const auto rows = previous.isEmpty()
        ? database.query(QStringLiteral("SELECT id, entity_key, operation FROM sync_outbox "
                                        "WHERE entity_type = ? AND entity_key = ? ORDER BY changed_at DESC, id DESC"),
                         {table, link.canonical})
        : database.query(QStringLiteral("SELECT id, entity_key, operation FROM sync_outbox "
                                        "WHERE entity_type = ? AND entity_key IN (?, ?) "
                                        "ORDER BY changed_at DESC, id DESC"),
                         {table, link.previous, link.canonical});
    // Even with nothing waiting, the link has to be sent again, because its identity has changed.
    if (rows.empty()) {
        queueUpsert(database, table, link.canonical, now);
        return;
    }
    // Rows come newest first, so this finds the latest upsert, even behind a newer delete. With a
    // newer delete 9 and an older upsert 7, row 7 is kept and 9 is removed. The pointer refers
    // into rows, which must not be modified while it is in use.
    const SqlRow *kept = nullptr;
    for (const SqlRow &row : rows) {
        if (row.value(QStringLiteral("operation")) == SqlValue(QStringLiteral("upsert"))) {
            kept = &row;
            break;
        }
    }
    const bool keptUpsert = kept != nullptr;
    if (!keptUpsert)
        kept = &rows.front();
    for (const SqlRow &row : rows) {
        if (&row != kept)
            database.execute(QStringLiteral("DELETE FROM sync_outbox WHERE id = ?"), {row[QStringLiteral("id")]});
    }
    // A kept upsert changes only its key; its state, payload and attempt count stay as they were.
    if (keptUpsert) {
        if (kept->value(QStringLiteral("entity_key")) != SqlValue(link.canonical))
            database.execute(QStringLiteral("UPDATE sync_outbox SET entity_key = ? WHERE id = ?"),
                             {link.canonical, kept->value(QStringLiteral("id"))});
        return;
    }
    // No upsert was queued, yet the link still exists in the table, so the newest row is turned
    // into an upsert. The retry and claim fields are reset so that nothing from the former
    // operation carries over.
    database.execute(QStringLiteral("UPDATE sync_outbox SET entity_key = ?, operation = 'upsert', payload_json = '{}', "
                                    "changed_at = ?, state = 'pending', attempt_count = 0, last_error = NULL, "
                                    "request_id = NULL, claim_token = NULL, lease_until = NULL, "
                                    "next_attempt_at = NULL WHERE id = ?"),
                     {link.canonical, now, kept->value(QStringLiteral("id"))});
}

void migrateRelationTable(SqlConnection &database, const CreatorRelationTable &r, bool preserveCanonicalOutbox,
                          const QString &now)
{
    // With the triggers gone, the updates below cannot queue rows by themselves; the outbox
    // changes only through the explicit statements in this function.
    dropRelationTriggers(database, r);
    // The inner joins leave out links whose parent row is missing, and these keep their old
    // sync_id. A parent that exists without a sync id does come back and raises the error below.
    const auto links = database.query(
        QStringLiteral("SELECT l.rowid AS link_rowid, l.sync_id AS link_sync_id, "
                       "a.sync_id AS first_sync_id, b.sync_id AS second_sync_id FROM ")
        + r.table + QStringLiteral(" AS l JOIN ") + r.firstParentTable + QStringLiteral(" AS a ON a.id = l.")
        + r.firstColumn + QStringLiteral(" JOIN ") + r.secondParentTable + QStringLiteral(" AS b ON b.id = l.")
        + r.secondColumn + QStringLiteral(" ORDER BY l.rowid"));
    std::vector<RewrittenLink> rewritten;
    for (const SqlRow &link : links) {
        const SqlValue &rowid = link.value(QStringLiteral("link_rowid"));
        const SqlValue &first = link.value(QStringLiteral("first_sync_id"));
        const SqlValue &second = link.value(QStringLiteral("second_sync_id"));
        if (!rowid.isInteger() || !first.isText() || !second.isText())
            throw StateError(r.table + QStringLiteral(" relation kimliği için parent sync_id çözülemedi."));
        const QString canonical = canonicalCreatorRelationSyncId(r.table, first.toText(), second.toText());
        const SqlValue &current = link.value(QStringLiteral("link_sync_id"));
        // Links that are already canonical are not recorded as rewritten, so their queued rows are
        // not merged or reset.
        if (current == SqlValue(canonical))
            continue;
        database.execute(QStringLiteral("UPDATE ") + r.table + QStringLiteral(" SET sync_id = ? WHERE rowid = ?"),
                         {canonical, rowid});
        rewritten.push_back({canonical, current.isText() ? current.toText() : QString()});
    }

    // Without preservation, the table's queue is emptied in every state, deletes included, and
    // rebuilt as one upsert per existing link when an account is bound.
    if (!preserveCanonicalOutbox) {
        database.execute(QStringLiteral("DELETE FROM sync_outbox WHERE entity_type = ?"), {r.table});
        database.execute(QStringLiteral("INSERT INTO sync_outbox(entity_type, entity_key, operation, payload_json, "
                                        "changed_at, created_at) SELECT ?, sync_id, 'upsert', '{}', ?, ? FROM ")
                             + r.table + QStringLiteral(" WHERE ") + kBoundAccount + QStringLiteral(" ORDER BY rowid"),
                         {r.table, now, now});
    } else {
        for (const RewrittenLink &link : rewritten)
            preserveOutboxRow(database, r.table, link, now);
        // Runs after the rewritten links have been moved to their new keys, as it would otherwise
        // discard their rows too. What it removes are entries under old identities, such as
        // deletes of links no longer in the table.
        for (const SqlRow &row : database.query(
                 QStringLiteral("SELECT id, entity_key FROM sync_outbox WHERE entity_type = ?"), {r.table})) {
            if (!isCanonicalCreatorRelationSyncId(r.table, row.value(QStringLiteral("entity_key"))))
                database.execute(QStringLiteral("DELETE FROM sync_outbox WHERE id = ?"), {row[QStringLiteral("id")]});
        }
    }
    createCreatorRelationSyncTriggers(database, r);
}

} // namespace

// Each code must equal the one relationCode returns for the same table, or the triggers and the
// C++ builder would disagree on identities.
const std::vector<CreatorRelationTable> &creatorRelationTables()
{
    static const std::vector<CreatorRelationTable> tables = {
        {QStringLiteral("creator_platform_devices"), QStringLiteral("pd"), QStringLiteral("platform_id"),
         QStringLiteral("creator_platforms"), QStringLiteral("device_id"), QStringLiteral("creator_devices")},
        {QStringLiteral("creator_platform_ideas"), QStringLiteral("pi"), QStringLiteral("platform_id"),
         QStringLiteral("creator_platforms"), QStringLiteral("idea_id"), QStringLiteral("creator_content_ideas")},
        {QStringLiteral("creator_device_ideas"), QStringLiteral("di"), QStringLiteral("device_id"),
         QStringLiteral("creator_devices"), QStringLiteral("idea_id"), QStringLiteral("creator_content_ideas")},
        {QStringLiteral("creator_collaboration_ideas"), QStringLiteral("ci"), QStringLiteral("collaboration_id"),
         QStringLiteral("creator_collaborations"), QStringLiteral("idea_id"), QStringLiteral("creator_content_ideas")},
        {QStringLiteral("creator_collaboration_devices"), QStringLiteral("cd"), QStringLiteral("collaboration_id"),
         QStringLiteral("creator_collaborations"), QStringLiteral("device_id"), QStringLiteral("creator_devices")},
    };
    return tables;
}

// CREATE TRIGGER is issued without IF NOT EXISTS, so the drop is what makes this repeatable and
// replaces outdated versions.
void createCreatorRelationSyncTriggers(SqlConnection &database, const CreatorRelationTable &relation)
{
    dropRelationTriggers(database, relation);
    database.execute(identityGuardSql(relation));
    database.execute(insertTriggerSql(relation));
    database.execute(deleteTriggerSql(relation));
}

void ensureCreatorRelationCanonicalTriggers(SqlConnection &database)
{
    for (const CreatorRelationTable &relation : creatorRelationTables()) {
        if (relationTablesExist(database, relation))
            createCreatorRelationSyncTriggers(database, relation);
    }
}

// A single outdated relation causes the triggers of every existing relation to be rebuilt. If all
// are current, the schema is only read.
void ensureCreatorRelationCanonicalTriggersIfNeeded(SqlConnection &database)
{
    for (const CreatorRelationTable &relation : creatorRelationTables()) {
        if (relationTablesExist(database, relation) && !canonicalTriggersCurrent(database, relation)) {
            ensureCreatorRelationCanonicalTriggers(database);
            return;
        }
    }
}

void migrateCreatorRelationCanonicalIdentities(SqlConnection &database, const CreatorRelationMigrationOptions &options)
{
    // One timestamp, taken from SQLite in the format the triggers use, is shared by all rows that
    // the migration queues.
    const QString now =
        database.query(QStringLiteral("SELECT ") + kNow + QStringLiteral(" AS now")).front().text(QStringLiteral("now"));
    // The collaboration links were canonical from the start.
    for (const CreatorRelationTable &relation : creatorRelationTables()) {
        // Skipping these is also necessary with preserveCanonicalOutbox:
        // isCanonicalCreatorRelationSyncId is false for both kinds, so their entire queue would be
        // deleted.
        if (relation.code == u"ci" || relation.code == u"cd")
            continue;
        if (relationTablesExist(database, relation))
            migrateRelationTable(database, relation, options.preserveCanonicalOutbox, now);
    }
}

// The device or idea column comes first in each index, so links can be found from that side
// without knowing the other parent.
void createCreatorRelationIndexes(SqlConnection &database)
{
    struct Index {
        QString name, table, columns;
    };
    const Index indexes[] = {
        {QStringLiteral("idx_creator_platform_devices_device"), QStringLiteral("creator_platform_devices"),
         QStringLiteral("device_id, platform_id")},
        {QStringLiteral("idx_creator_platform_ideas_idea"), QStringLiteral("creator_platform_ideas"),
         QStringLiteral("idea_id, platform_id")},
        {QStringLiteral("idx_creator_device_ideas_idea"), QStringLiteral("creator_device_ideas"),
         QStringLiteral("idea_id, device_id")},
    };
    for (const Index &index : indexes) {
        if (tableExists(database, index.table))
            database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + index.name + QStringLiteral(" ON ")
                             + index.table + QLatin1Char('(') + index.columns + QLatin1Char(')'));
    }
}

} // namespace orvel
