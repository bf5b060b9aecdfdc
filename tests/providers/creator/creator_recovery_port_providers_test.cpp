#include "providers/creator/creator_recovery_port_providers.h"
#include "providers/provider_database.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::ProviderDatabase;

// The workspace's bundle hands out the very ports the container provides, all over the bound
// database: nothing the store, the restore and the conflicts see can come from another file.
TEST(CreatorRecoveryPortProviders, TheBundleHoldsTheContainersPortsOverTheBoundDatabase)
{
    ProviderDatabase db;
    const CreatorRecoveryWorkspacePorts ports = db.container.read(creatorRecoveryWorkspacePortsProvider);
    EXPECT_EQ(ports.store, db.container.read(creatorRecoveryPortProvider));
    EXPECT_EQ(ports.documentRecovery, db.container.read(creatorDocumentRecoveryPortProvider));
    EXPECT_EQ(ports.syncConflicts, db.container.read(creatorSyncConflictsPortProvider));

    EXPECT_EQ(ports.store->restoreGeneration(), db.files.database().restoreGeneration());
    EXPECT_TRUE(ports.syncConflicts->page().items.empty());
    EXPECT_TRUE(db.container.read(creatorOrphanRecoveryPortProvider)->page().items.empty());
    db.files.execute(u"INSERT INTO creator_content_ideas (title, status, created_at, is_deleted) "
                     "VALUES ('Arşiv', 'idea', '2024-02-01T09:00:00.000Z', 1)"_s);
    const SqlRow row = db.files.query(u"SELECT * FROM creator_content_ideas"_s).front();
    const CreatorArchivedDocumentPreview preview =
        db.container.read(creatorArchiveRecoveryPortProvider)->preview(CreatorContentIdea::fromDatabaseMap(row));
    EXPECT_EQ(preview.snapshot.title(), u"Arşiv"_s);
}

} // namespace
} // namespace orvel
