/*
 * Builds the sync account controller twice, with the network switched off and then on. The first
 * build must throw StateError; the second must go from loading to signedOut while events are
 * processed.
 */
#include "process_events_until.h"
#include "providers/provider_database.h"
#include "providers/sync/sync_account_providers.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::ProviderDatabase;

TEST(SyncAccountProviders, TheStackIsBuiltOnlyWithSyncSwitchedOn)
{
    QTemporaryDir support;
    qputenv("ORVEL_DATA_DIR", support.path().toUtf8());
    {
        // Spaces around the 1 still count as switched off.
        qputenv("ORVEL_DISABLE_NETWORK", " 1 ");
        ProviderDatabase db;
        try {
            db.container.controller(syncAccountControllerProvider);
            ADD_FAILURE() << "built with sync switched off";
        } catch (const StateError &error) {
            EXPECT_EQ(error.message(), u"Orvel Sync providerı yalnız deneysel Sync derlemesinde açılır."_s);
        }
    }
    // Environment variables hold for the whole process, so this one must go before the second
    // container is built.
    qunsetenv("ORVEL_DISABLE_NETWORK");
    ProviderDatabase db;
    const auto controller = db.container.controller(syncAccountControllerProvider);
    EXPECT_EQ(controller->state().phase, SyncAccountPhase::loading);
    EXPECT_TRUE(testing::processEventsUntil([&] { return controller->state().phase != SyncAccountPhase::loading; }));
    EXPECT_EQ(db.container.read(syncAccountControllerProvider).phase, SyncAccountPhase::signedOut)
        << "no stored session: signed out without asking the server";
    qunsetenv("ORVEL_DATA_DIR");
}

} // namespace
} // namespace orvel
