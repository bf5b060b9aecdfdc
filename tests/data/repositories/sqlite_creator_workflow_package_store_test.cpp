/*
 * These tests hand workflow packages to the store as JSON and check what reaches the
 * creator_workflow_packages table. Two builders give JSON the store accepts, and a test then bends
 * one part of it. Writing goes through the fixture's install, which supplies the connection and
 * the transaction; reading goes through the store's summaries or plain SQL. An install returns
 * true when it changed something and false when the same package was already there, and it throws
 * on a malformed part.
 */
#include "data/repositories/creator_test_data.h"
#include "data/repositories/sqlite_creator_workflow_package_store.h"

#include "core/database/sqlite/sql_transaction.h"
#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

// Both timestamps are fixed, so equal arguments build equal JSON and the summary test can expect
// 10:00 UTC on 2 May.
Json package(const char *syncId, const char *name, Json items = Json::array())
{
    return Json{{"version", 1},         {"sync_id", syncId},
                {"name", name},         {"items", std::move(items)},
                {"created_at", "2024-05-01T10:00:00.000Z"}, {"updated_at", "2024-05-02T10:00:00.000Z"}};
}

Json stage(const char *id, Json baseStatus)
{
    return Json{{"id", id},        {"kind", "productionStage"}, {"name", "Kurgu"},
                {"base_status", std::move(baseStatus)}, {"template", nullptr}, {"source_sync_id", nullptr}};
}

class CreatorWorkflowPackageStoreTest : public ::testing::Test {
protected:
    // installPackageInTransaction leaves the commit to its caller. If it throws, the commit is
    // never reached, which is why a refused package must leave no row.
    bool install(const Json &json)
    {
        return db.database().exclusive([&](SqlConnection &connection) {
            SqlTransaction transaction(connection);
            const bool written = SqliteCreatorWorkflowPackageStore::installPackageInTransaction(connection, json);
            transaction.commit();
            return written;
        });
    }

    testing::PlannerTestDatabase db;
    testing::CreatorTestData data{db};
    SqliteCreatorWorkflowPackageStore store{db.database()};
};

TEST_F(CreatorWorkflowPackageStoreTest, InstallingTwiceChangesNothingTheSecondTime)
{
    const Json received = package("pkg-1", "Başlangıç", Json::array({stage("a", "production")}));
    EXPECT_TRUE(install(received));
    const QStringList stored = data.dump(u"creator_workflow_packages"_s);
    const qint64 changes = db.rowsWrittenBy([&] { EXPECT_FALSE(install(received)); });
    // Zero written rows rules out a rewrite with the same values, which comparing the two dumps
    // alone would not reveal.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(data.dump(u"creator_workflow_packages"_s), stored);

    Json renamed = received;
    renamed["name"] = "Yeni başlangıç";
    // The sync_id is still pkg-1, so the new name has to land in the existing row; a second insert
    // would make the count below 2.
    EXPECT_TRUE(install(renamed));
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_workflow_packages"_s), 1);
    EXPECT_EQ(db.value(u"SELECT name FROM creator_workflow_packages"_s), SqlValue(u"Yeni başlangıç"_s));
}

TEST_F(CreatorWorkflowPackageStoreTest, APackageWithAnUnknownOrMalformedPartIsRefusedWhole)
{
    // The first item is valid and only the second has an unknown kind, so the refusal has to cover
    // the good item too.
    Json unknownKind = package("pkg-2", "B", Json::array({stage("a", "production")}));
    unknownKind["items"].push_back(Json{{"id", "b"},        {"kind", "macro"},        {"name", "X"},
                                        {"base_status", nullptr}, {"template", nullptr}, {"source_sync_id", nullptr}});
    Json extraKey = package("pkg-2", "B");
    extraKey["signature"] = "x";
    Json badStatus = package("pkg-2", "B", Json::array({stage("a", "archived")}));
    struct Case {
        const char *name;
        Json json;
        const char *message;
    };
    const Case cases[] = {
        {"unknown item kind", unknownKind, "Paket öğesi türü geçersiz."},
        {"unknown member", extraKey, "Paket alanları eksik veya desteklenmiyor."},
        {"malformed status", badStatus, "Temel üretim durumu geçersiz."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorMessageOf<FormatError>([&] { install(c.json); }), QString::fromUtf8(c.message));
        EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_workflow_packages"_s), 0);
    }
}

TEST_F(CreatorWorkflowPackageStoreTest, SummariesSortByNameIgnoringAsciiCaseThenSyncId)
{
    install(package("pkg-c", "beta"));
    install(package("pkg-b", "Alpha"));
    // "alpha" and "Alpha" tie once ASCII case is ignored, so the sync id puts pkg-a first; a
    // case-sensitive sort would start with "Alpha".
    install(package("pkg-a", "alpha", Json::array({stage("a", "idea"), stage("b", "planned")})));
    const QList<CreatorWorkflowPackageSummary> summaries = store.loadSummaries();
    ASSERT_EQ(summaries.size(), 3);
    EXPECT_EQ(summaries[0], (CreatorWorkflowPackageSummary{u"pkg-a"_s, u"alpha"_s, 2, Instant::utc(2024, 5, 2, 10)}));
    EXPECT_EQ(summaries[1].syncId, u"pkg-b"_s);
    EXPECT_EQ(summaries[2].syncId, u"pkg-c"_s);

    // One unreadable timestamp fails the whole load instead of dropping pkg-c from the list.
    db.execute(u"UPDATE creator_workflow_packages SET updated_at = 'dün' WHERE sync_id = 'pkg-c'"_s);
    EXPECT_THROW(store.loadSummaries(), FormatError);
}

} // namespace
} // namespace orvel
