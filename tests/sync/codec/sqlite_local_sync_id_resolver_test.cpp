#include "data/planner_test_database.h"
#include "payload_test_support.h"

#include "core/errors/errors.h"
#include "core/utils/instant.h"
#include "sync/codec/sqlite_local_sync_id_resolver.h"
#include "sync/outbox/outbox_relation_columns.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

TEST(SqliteLocalSyncIdResolver, ResolvesStoredRowsForTheEncoder)
{
    PlannerTestDatabase db;
    db.execute(u"INSERT INTO categories (id, name, created_at, sync_id) VALUES (3, 'İş', '2024-01-01T00:00:00.000', "
               u"'cat-3')"_s);
    db.execute(u"INSERT INTO tasks (title, status, created_at, updated_at, category_id, sync_id) "
               u"VALUES ('Plan', 'active', '2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000Z', 3, 't-1')"_s);
    db.database().exclusive([](SqlConnection &connection) {
        SqliteLocalSyncIdResolver resolver(connection);
        EXPECT_EQ(resolver.resolve(u"categories"_s, 3), u"cat-3"_s);
        EXPECT_EQ(resolver.resolve(u"categories"_s, 4), std::nullopt);
        // Only the tables payloads refer to reach SQL text.
        EXPECT_THROW(resolver.resolve(u"sync_outbox"_s, 1), ArgumentError);
        EXPECT_THROW(resolver.resolve(u"tasks WHERE 1 = 1 --"_s, 1), ArgumentError);

        const SqlRow row = connection.query(u"SELECT * FROM tasks WHERE sync_id = 't-1'"_s).front();
        const Json payload = CanonicalPayloadCodec(resolver).encode(u"tasks"_s, row);
        EXPECT_EQ(payload["category_sync_id"], "cat-3");
        // A stored time without zone is the machine's local time.
        EXPECT_EQ(payload["created_at"], Instant::local(2024, 1, 1).toUtc().toIsoString().toStdString());
        EXPECT_EQ(CanonicalPayloadDecoder().decode(u"tasks"_s, payload)->syncId(), u"t-1"_s);
    });
}

// Every table an outbox payload names by local id is one the resolver answers; it once refused
// the inventory categories of a device and the platform goals of a progress event.
TEST(SqliteLocalSyncIdResolver, AnswersEveryTableTheOutboxRelationsName)
{
    PlannerTestDatabase db;
    db.database().exclusive([](SqlConnection &connection) {
        SqliteLocalSyncIdResolver resolver(connection);
        const std::vector<QString> tables = referencedRelationTables();
        EXPECT_EQ(tables.size(), 12u);
        for (const QString &table : tables) {
            SCOPED_TRACE(table.toStdString());
            EXPECT_EQ(resolver.resolve(table, 1), std::nullopt);
        }
    });
}

// The encoder refuses a row with a column it does not know and one without a column it needs:
// every golden row holds the columns of its table as the schema lays it out (routines add
// their derived platform_ids, note documents their content), leaving out only those a row
// may lack.
TEST(SqliteLocalSyncIdResolver, GoldenRowsHoldTheColumnsOfTheirTables)
{
    const QSet<QString> mayLack = {u"id"_s, u"note"_s, u"source"_s, u"due_date"_s, u"recurrence_series_id"_s,
                                   u"recurrence_occurrence_date"_s};
    PlannerTestDatabase db;
    QSet<QString> checked;
    for (const GoldenPayload &golden : goldenPayloads()) {
        if (!golden.row || checked.contains(golden.entityType))
            continue;
        checked.insert(golden.entityType);
        SCOPED_TRACE(golden.entityType.toStdString());
        QSet<QString> tableColumns;
        for (const SqlRow &column : db.query(u"SELECT name FROM pragma_table_info(?)"_s, {golden.entityType}))
            tableColumns.insert(column.text(u"name"_s));
        if (golden.entityType == u"routines")
            tableColumns.insert(u"platform_ids"_s);
        if (golden.entityType == u"note_documents")
            tableColumns.insert(u"content"_s);
        QSet<QString> rowColumns;
        for (const QString &column : golden.row->columns())
            rowColumns.insert(column);
        EXPECT_EQ(rowColumns - tableColumns, QSet<QString>());
        EXPECT_TRUE(mayLack.contains(tableColumns - rowColumns)) << QStringList((tableColumns - rowColumns).values()).join(u", ").toStdString();
    }
}
