#include "core/database/handle/app_database.h"
#include "core/database/schema/database_migrations.h"
#include "core/database/database_test_support.h"
#include "schema_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::DataDirectory;
using testing::writeSchemaFixture;

const QString kCategoryLinkId = u"note-link:"_s + QString(64, u'a');
const QString kIdeaLinkId = u"note-link:"_s + QString(64, u'b');

// An older build could leave the sync id indexes of the link targets partial. SQLite
// does not take a partial index as a foreign key's parent key, so every link write and
// every delete of a category or an idea failed with "foreign key mismatch". A file that
// already had note_links could not even be upgraded: the foreign key check of its
// pre-migration copy failed the same way.
TEST(NoteLinkTargetIndexes, OlderFilesWithPartialSyncIdIndexesGetFullOnes)
{
    for (const int version : {80, 88, 90, DatabaseMigrations::currentVersion}) {
        SCOPED_TRACE(version);
        DataDirectory dir;
        if (version == DatabaseMigrations::currentVersion) {
            AppDatabase current(DatabaseMigrations::schema());
            current.exclusive([](SqlConnection &) {});
            current.close();
        } else {
            writeSchemaFixture(dir.databasePath(), version);
        }
        {
            SqlConnection raw = SqlConnection::open(dir.databasePath());
            for (const QString &table : {u"categories"_s, u"creator_content_ideas"_s}) {
                raw.execute(u"DROP INDEX idx_sync_%1_identity"_s.arg(table));
                raw.execute(u"CREATE UNIQUE INDEX idx_sync_%1_identity ON %1(sync_id) WHERE sync_id IS NOT NULL"_s.arg(table));
            }
            raw.close();
        }

        AppDatabase database(DatabaseMigrations::schema());
        database.exclusive([&](SqlConnection &db) {
            ASSERT_EQ(db.userVersion(), DatabaseMigrations::currentVersion);
            for (const QString &table : {u"categories"_s, u"creator_content_ideas"_s})
                EXPECT_EQ(db.query(u"SELECT partial FROM pragma_index_list(?) WHERE name = ?"_s,
                                   {table, u"idx_sync_%1_identity"_s.arg(table)})
                              .at(0)
                              .integer(u"partial"_s),
                          0)
                    << table.toStdString();
            db.execute(u"INSERT INTO categories (name, created_at, sync_id) VALUES ('İş', '2024-03-01T09:00:00.000', 'cat-x')"_s);
            db.execute(u"INSERT INTO creator_content_ideas (title, created_at, sync_id) "
                       "VALUES ('Video', '2024-03-01T09:00:00.000Z', 'idea-x')"_s);
            db.execute(u"INSERT INTO note_documents (id, sync_id, title, title_search, revision, columns_json, "
                       "created_at, updated_at) VALUES ('n1', 'n1', 'Not', 'not', 1, '[]', "
                       "'2024-03-01T09:00:00.000Z', '2024-03-01T09:00:00.000Z')"_s);
            db.execute(u"INSERT INTO note_links (id, sync_id, note_id, category_sync_id) VALUES (?, ?, 'n1', 'cat-x')"_s,
                       {kCategoryLinkId, kCategoryLinkId});
            db.execute(u"INSERT INTO note_links (id, sync_id, note_id, idea_sync_id) VALUES (?, ?, 'n1', 'idea-x')"_s,
                       {kIdeaLinkId, kIdeaLinkId});
            db.execute(u"DELETE FROM categories WHERE sync_id = 'cat-x'"_s);
            db.execute(u"DELETE FROM creator_content_ideas WHERE sync_id = 'idea-x'"_s);
            EXPECT_TRUE(db.query(u"SELECT id FROM note_links"_s).empty()) << "the links went with their targets";
        });
        database.close();
    }
}

} // namespace
} // namespace orvel
