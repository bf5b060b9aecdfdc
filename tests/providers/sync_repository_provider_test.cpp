#include "providers/persisted_data_view_invalidator.h"
#include "providers/provider_database.h"
#include "providers/store_providers.h"
#include "core/database/restore/database_restore_observation.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The restore list rebuilds the outbox store on the restored file; the instance someone still
// holds from before refuses work instead of writing into a database it no longer knows.
TEST(SyncRepositoryProvider, ARestoreGivesANewStoreAndTheOldOneRefusesWork)
{
    testing::ProviderDatabase db;
    const std::shared_ptr<SyncRepository> before = db.container.read(syncRepositoryProvider);
    const QString deviceId = before->deviceId();
    EXPECT_EQ(db.container.read(syncRepositoryProvider), before);

    AppDatabase &database = db.files.database();
    const QString backup = QFileInfo(database.databaseFilePath()).dir().filePath(u"backup.sqlite"_s);
    database.createConsistentBackup(backup);
    database.restoreFromBackup(backup, std::make_shared<DatabaseRestoreObservation>());
    invalidateRestoredSyncInstallation(db.container.ref());

    const std::shared_ptr<SyncRepository> after = db.container.read(syncRepositoryProvider);
    ASSERT_NE(after, before);
    EXPECT_FALSE(after->deviceId().isEmpty());
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] { before->diagnostics(); }),
              u"Yerel kurulum değişti; eski Sync oturumu kullanılamaz."_s);
    EXPECT_EQ(after->diagnostics(), SyncOutboxDiagnostics());
    EXPECT_FALSE(deviceId.isEmpty());
}

} // namespace
} // namespace orvel
