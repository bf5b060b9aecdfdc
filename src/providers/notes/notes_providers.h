#pragma once

#include "domain/models/notes/notes_store_session.h"
#include "domain/repositories/notes_store_port.h"
#include "providers/container/future_provider.h"
#include "providers/container/provider.h"
#include "providers/container/state_provider.h"

#include <memory>

namespace orvel {

// The notes store every notes screen works with.
extern const Provider<std::shared_ptr<NotesStorePort>> notesStoreProvider;
// That store bound to the current database and sync account; bound again when the signed-in
// account changes (with sync switched on) and after a restore.
extern const FutureProvider<NotesStoreSession> notesBindingProvider;
// Rises by one to make the note lists read again.
extern const StateProvider<qint64> notesDataRevisionProvider;

} // namespace orvel
