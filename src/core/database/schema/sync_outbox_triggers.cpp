/*
 * Builds the per-table triggers that turn local writes into sync_outbox rows. While an account is
 * bound in sync_metadata, a write to a synchronised table removes the entity's superseded queue
 * rows and adds a new one; the insert trigger also gives rows without an identity their sync_id.
 * createSyncTriggers rebuilds a table's whole set, while refreshSyncInsertTriggers and the repair
 * functions judge existing triggers by their SQL text in sqlite_master. Column comparisons are
 * fixed into that text at creation, so columns must be added before the triggers are rebuilt.
 */
#include "core/database/schema/sync_outbox_triggers.h"

#include "core/database/schema/creator_relation_triggers.h"
#include "core/database/schema/schema_support.h"
#include "core/database/schema/sync_outbox_tree_depth.h"
#include "core/database/schema/sync_support_schema.h"
#include "core/database/schema/timer_history_schema.h"
#include "core/database/sqlite/sql_connection.h"

#include <QRegularExpression>

namespace orvel {

namespace {

// OLD."c" IS NOT NEW."c" for every column but sync_id; "0" when there is none.
QString changeTest(SqlConnection &database, const QString &table)
{
    QStringList comparisons;
    for (const QString &column : tableColumnNames(database, table)) {
        // The update trigger already requires an unchanged sync_id, so comparing it here would add
        // nothing.
        if (column == QStringLiteral("sync_id"))
            continue;
        const QString quoted = quoteSqlIdentifier(column);
        // IS NOT treats NULL as an ordinary value, so a change from NULL to 'x' counts, where <>
        // would yield NULL and miss it. Columns id, sync_id and name give OLD."id" IS NOT NEW."id"
        // OR OLD."name" IS NOT NEW."name".
        comparisons.append(QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(quoted));
    }
    return comparisons.isEmpty() ? QStringLiteral("0") : comparisons.join(QStringLiteral(" OR "));
}

const QString &boundAccount()
{
    // The subquery is NULL both when row 1 is missing and when its account_id is NULL, so either
    // case counts as unbound.
    static const QString condition =
        QStringLiteral("(SELECT account_id FROM sync_metadata WHERE id = 1) IS NOT NULL");
    return condition;
}

void dropTriggerNamed(SqlConnection &database, const QString &name)
{
    database.execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoteSqlIdentifier(name)));
}

// The rows an entity's change supersedes: everything queued but what is in flight.
QString replaceableOutboxRows()
{
    // The two placeholders are left for the caller to fill. Deleting before queueing lets the
    // latest change win: a pending upsert followed by a delete leaves just the delete, while a row
    // in any other state stays beside the new one.
    return QStringLiteral("DELETE FROM sync_outbox WHERE entity_type = %1 AND entity_key = %2 "
                          "AND state IN ('pending', 'failed', 'dead_letter', 'blocked_local_only');");
}

QString currentUtcText()
{
    // %f writes seconds with three decimals, as in 2024-01-05T09:07:03.250Z, so the fixed width
    // makes text order equal time order.
    return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%fZ', 'now')");
}

QString insertTriggerName(const QString &table)
{
    // refreshSyncInsertTriggers spells the same pattern in SQL to find these triggers; change both
    // together.
    return QStringLiteral("sync_%1_insert").arg(table);
}

// A row that arrives with its identity while no account is bound, as every restored or pulled
// row does, has nothing for the trigger to do: its identity stays, nothing is queued, and no
// queued row of the entity is there to replace. The WHEN clause says so before the trigger's
// program starts, which is most of what the trigger cost per row of a restore. It asks for any
// outbox row of the entity rather than the replaceable states: a list of states would build a
// temporary table at every insert, and the body leaves a row in flight alone anyway.
QString syncInsertTriggerStatement(const QString &table)
{
    const QString quotedTable = quoteSqlIdentifier(table);
    const QString entityType = quoteSqlText(table);
    const QString now = currentUtcText();
    // The identity is written first because the later statements read sync_id back from the table;
    // NEW still holds the value as inserted. A missing or empty one becomes the device id, a colon
    // and 32 hex digits. That UPDATE does not queue a second row through the update trigger, which
    // needs an unchanged, non-NULL sync_id and some other changed column. The account test is
    // repeated in the last statement because WHEN also lets unbound rows through for their
    // identity.
    return QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2\n"
                          "WHEN NULLIF(NEW.sync_id, '') IS NULL OR %6 OR EXISTS (SELECT 1 FROM sync_outbox "
                          "WHERE entity_type = %4 AND entity_key = NEW.sync_id)\n"
                          "BEGIN\n"
                          "  UPDATE %2 SET sync_id = COALESCE(NULLIF(sync_id, ''), "
                          "(SELECT device_id FROM sync_metadata WHERE id = 1) || ':' || lower(hex(randomblob(16)))) "
                          "WHERE rowid = NEW.rowid;\n"
                          "  %3\n"
                          "  INSERT INTO sync_outbox (entity_type, entity_key, operation, payload_json, changed_at, created_at) "
                          "SELECT %4, sync_id, 'upsert', '{}', %5, %5 FROM %2 WHERE rowid = NEW.rowid AND %6;\n"
                          "END")
        .arg(quoteSqlIdentifier(insertTriggerName(table)), quotedTable,
             replaceableOutboxRows().arg(entityType,
                                         QStringLiteral("(SELECT sync_id FROM %1 WHERE rowid = NEW.rowid)").arg(quotedTable)),
             entityType, now, boundAccount());
}

} // namespace

void dropSyncTriggers(SqlConnection &database, const QString &table)
{
    for (const char *operation : {"insert", "update", "delete"})
        dropTriggerNamed(database, QStringLiteral("sync_%1_%2").arg(table, QString::fromLatin1(operation)));
    // The depth triggers go as well, so whoever drops a tree table's set in order to rebuild it
    // must recreate them too.
    if (syncTreeTables().contains(table))
        dropSyncTreeDepthTriggers(database, table);
}

void stopSyncingTable(SqlConnection &database, const QString &table)
{
    dropSyncTriggers(database, table);
    // The delete has no state filter, so it also removes rows in flight.
    if (tableExists(database, QStringLiteral("sync_outbox")))
        database.execute(QStringLiteral("DELETE FROM sync_outbox WHERE entity_type = ?"), {table});
}

void createSyncTriggers(SqlConnection &database, const QString &table)
{
    // The column list is read now and becomes part of the update trigger. A column added to the
    // table later goes unnoticed by sync until this function runs again.
    const QString test = changeTest(database, table);
    const QString updateName = QStringLiteral("sync_%1_update").arg(table);
    const QString deleteName = QStringLiteral("sync_%1_delete").arg(table);
    dropSyncTriggers(database, table);

    const QString quotedTable = quoteSqlIdentifier(table);
    const QString entityType = quoteSqlText(table);
    const QString now = currentUtcText();
    database.execute(syncInsertTriggerStatement(table));
    // An update that leaves the compared columns equal queues nothing, and neither does one that
    // changes sync_id itself.
    database.execute(
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2\n"
                       "WHEN OLD.sync_id IS NOT NULL AND OLD.sync_id = NEW.sync_id AND (%3) AND %4\n"
                       "BEGIN\n"
                       "  %5\n"
                       "  INSERT INTO sync_outbox (entity_type, entity_key, operation, payload_json, changed_at, created_at) "
                       "VALUES (%6, NEW.sync_id, 'upsert', '{}', %7, %7);\n"
                       "END")
            .arg(quoteSqlIdentifier(updateName), quotedTable, test, boundAccount(),
                 replaceableOutboxRows().arg(entityType, QStringLiteral("NEW.sync_id")), entityType, now));
    database.execute(
        QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2\n"
                       "WHEN %3\n"
                       "BEGIN\n"
                       "  %4\n"
                       "  INSERT INTO sync_outbox (entity_type, entity_key, operation, payload_json, changed_at, created_at) "
                       "VALUES (%5, OLD.sync_id, 'delete', '{}', %6, %6);\n"
                       "END")
            .arg(quoteSqlIdentifier(deleteName), quotedTable, boundAccount(),
                 replaceableOutboxRows().arg(entityType, QStringLiteral("OLD.sync_id")), entityType, now));
    if (syncTreeTables().contains(table))
        createSyncTreeDepthTriggers(database, table);
}

void refreshSyncTriggers(SqlConnection &database)
{
    const QSet<QString> existing = tableNames(database);
    for (const QString &table : synchronisedTables()) {
        if (existing.contains(table))
            createSyncTriggers(database, table);
    }
}

// Rewrites just the insert triggers whose stored text differs from what would be generated today,
// so a repeated call changes nothing. The comparison is exact: even a changed space in the
// statement counts as a difference.
void refreshSyncInsertTriggers(SqlConnection &database)
{
    QHash<QString, QString> stored;
    for (const SqlRow &row : database.query(QStringLiteral(
             "SELECT tbl_name, sql FROM sqlite_master WHERE type = 'trigger' AND name = 'sync_' || tbl_name || '_insert'"))) {
        const SqlValue &table = row.value(QStringLiteral("tbl_name"));
        const SqlValue &sql = row.value(QStringLiteral("sql"));
        if (table.isText() && sql.isText())
            stored.insert(table.toText(), sql.toText());
    }
    QSet<QString> relationTables;
    for (const CreatorRelationTable &relation : creatorRelationTables())
        relationTables.insert(relation.table);
    for (const QString &table : synchronisedTables()) {
        // A creator relation's insert trigger is its own, with the checks of its canonical identity.
        if (relationTables.contains(table))
            continue;
        const auto current = stored.constFind(table);
        // A table without a stored insert trigger is not given one here.
        if (current == stored.constEnd())
            continue;
        const QString statement = syncInsertTriggerStatement(table);
        if (*current == statement)
            continue;
        // Dropping and creating together keeps a failure in between from leaving the table without
        // its insert trigger.
        runAtomically(database, [&] {
            dropTriggerNamed(database, insertTriggerName(table));
            database.execute(statement);
        });
    }
}

void dropSyncOutboxTriggers(SqlConnection &database)
{
    // Matching on the SQL text rather than the name also catches the depth triggers and others
    // that mention the outbox.
    const std::vector<SqlRow> triggers = database.query(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND sql LIKE '%sync_outbox%'"));
    for (const SqlRow &row : triggers) {
        const SqlValue &name = row.value(QStringLiteral("name"));
        if (name.isText())
            dropTriggerNamed(database, name.toText());
    }
}

void repairStaleSyncOutboxTriggers(SqlConnection &database)
{
    // Matches names such as sync_outbox_v12 but not sync_outbox itself. Triggers can end up with
    // such a name because SQLite's ALTER TABLE RENAME can rewrite the references inside them.
    static const QRegularExpression formerOutbox(QStringLiteral("\\bsync_outbox_v\\d+\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const std::vector<SqlRow> triggers = database.query(QStringLiteral(
        "SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'sync_%'"));
    QStringList tablesToRepair;
    for (const SqlRow &row : triggers) {
        const SqlValue &name = row.value(QStringLiteral("name"));
        const SqlValue &sql = row.value(QStringLiteral("sql"));
        if (!name.isText() || !sql.isText() || !formerOutbox.match(sql.toText()).hasMatch())
            continue;
        dropTriggerNamed(database, name.toText());
        const SqlValue &table = row.value(QStringLiteral("tbl_name"));
        // Tables are only collected here and rebuilt after the loop. Rebuilding at once would let
        // a later stale row, say the delete trigger after the update trigger, drop the fresh
        // trigger of the same name. A stale trigger on a table that is not synchronised is dropped
        // for good.
        if (table.isText() && synchronisedTables().contains(table.toText()) && !tablesToRepair.contains(table.toText()))
            tablesToRepair.append(table.toText());
    }
    for (const QString &table : tablesToRepair) {
        if (tableExists(database, table))
            createSyncTriggers(database, table);
    }
}

void repairTimerHistorySyncTriggers(SqlConnection &database)
{
    // Runs before the loop so that the column lists and triggers are read after its changes.
    addTimerHistoryManagement(database);
    static const QStringList tables = {
        QStringLiteral("time_entries"),
        QStringLiteral("routine_time_entries"),
        QStringLiteral("category_time_entries"),
        QStringLiteral("creator_time_entries"),
    };
    for (const QString &table : tables) {
        if (tableColumnNames(database, table).isEmpty())
            continue;
        const std::vector<SqlRow> trigger = database.query(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ? AND tbl_name = ? LIMIT 1"),
            {QStringLiteral("sync_%1_update").arg(table), table});
        const QString sql = trigger.empty() ? QString() : trigger.front().optionalText(QStringLiteral("sql")).value_or(QString());
        // These strings must match the output of changeTest exactly, quotes included. An update
        // trigger that does not compare both columns, or no trigger at all, has the table's whole
        // set rebuilt.
        const bool current = !trigger.empty() && sql.contains(QStringLiteral("OLD.\"note\" IS NOT NEW.\"note\""))
            && sql.contains(QStringLiteral("OLD.\"source\" IS NOT NEW.\"source\""));
        if (!current)
            createSyncTriggers(database, table);
    }
}

} // namespace orvel
