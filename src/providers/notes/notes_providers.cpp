#include "providers/notes/notes_providers.h"

#include "providers/store_providers.h"
#include "providers/sync/signed_in_sync_account_provider.h"
#include "sync/config/sync_account_config.h"

namespace orvel {

const Provider<std::shared_ptr<NotesStorePort>> notesStoreProvider(
    "notesStoreProvider", [](ProviderRef &ref) { return ref.watch(notesStoreFactoryProvider); });

// The store reads the account from the database as it binds; watching the signed-in id makes a
// sign-in, a sign-out or another account bind it again, and nothing else the account publishes.
const FutureProvider<NotesStoreSession> notesBindingProvider(
    "notesBindingProvider", [](ProviderRef &ref) -> FutureWork<NotesStoreSession> {
        if (SyncAccountConfig::enabled())
            ref.watch(signedInSyncAccountIdProvider);
        const std::shared_ptr<NotesStorePort> store = ref.watch(notesStoreProvider);
        return [store] { return store->bind(); };
    });

const StateProvider<qint64> notesDataRevisionProvider("notesDataRevisionProvider",
                                                      [](ProviderRef &) { return qint64(0); });

} // namespace orvel
