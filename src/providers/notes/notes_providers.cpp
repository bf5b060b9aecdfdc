#include "providers/notes/notes_providers.h"

#include "providers/store_providers.h"

namespace orvel {

const Provider<std::shared_ptr<NotesStorePort>> notesStoreProvider(
    "notesStoreProvider", [](ProviderRef &ref) { return ref.watch(notesStoreFactoryProvider); });

// The store reads the sync account from the database as it binds; the account controller's
// signed-in id is watched here once the account screens exist.
const FutureProvider<NotesStoreSession> notesBindingProvider(
    "notesBindingProvider", [](ProviderRef &ref) -> FutureWork<NotesStoreSession> {
        const std::shared_ptr<NotesStorePort> store = ref.watch(notesStoreProvider);
        return [store] { return store->bind(); };
    });

const StateProvider<qint64> notesDataRevisionProvider("notesDataRevisionProvider",
                                                      [](ProviderRef &) { return qint64(0); });

} // namespace orvel
