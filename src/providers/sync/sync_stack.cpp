/*
 * Builds the sync parts bottom up, handing earlier ones to later ones, and ends with the
 * coordinator, which gets two checks: an idle flag fed by the editor listener and a comparison of
 * the session's tokens with the database's binding.
 */
#include "providers/sync/sync_stack.h"

#include "core/database/handle/app_database.h"
#include "core/utils/uuid.h"
#include "domain/repositories/sync_repository.h"
#include "services/editor_transition/editor_transition_binding.h"
#include "services/editor_transition/editor_transition_coordinator.h"
#include "sync/config/sync_account_config.h"
#include "sync/failures/sync_exceptions.h"

namespace orvel {

SyncStack::SyncStack(AppDatabase &database, SyncRepository &outbox,
                     std::shared_ptr<EditorTransitionCoordinator> editors, SecureStorage &secureStorage,
                     SyncTransportSeam seam)
    : _editors(std::move(editors)),
      _editorsIdle(std::make_shared<std::atomic<bool>>(_editors->phase() == EditorTransitionPhase::idle))
{
    // Captures the plain pointer because a shared one stored in the editors' own listener would
    // keep them alive; _editors holds them until the listener is removed.
    _editorListener = _editors->addListener(
        [idle = _editorsIdle, editors = _editors.get()] { *idle = editors->phase() == EditorTransitionPhase::idle; });
    _transport = std::make_unique<OrvelSyncTransport>(SyncAccountConfig::requireBaseUri(), std::move(seam));
    _values = std::make_unique<PlatformSecureSyncValueStore>(secureStorage);
    _sessionStore = std::make_unique<SecureSyncSessionStore>(*_values);
    _sessions = std::make_unique<SyncSessionManager>(*_sessionStore, *_transport, systemClock, newUuidV4);
    _apply = std::make_unique<SqliteSyncApplyRepository>(database, database.restoreGeneration());
    _engine = std::make_unique<SyncEngine>(outbox, *_apply, *_transport);
    _coordinator = std::make_unique<AuthenticatedSyncCoordinator>(
        *_sessions, *_engine, [idle = _editorsIdle] { return idle->load(); },
        [&database](const SyncTokens &tokens) {
            // Read at each check, not once at construction, so a binding changed later is compared
            // in its current form.
            const EditorTransitionBinding binding = readEditorTransitionBinding(database);
            if (binding.deviceId() != tokens.deviceId || binding.accountId() != tokens.accountId)
                throw SyncSessionIdentityException();
        });
}

SyncStack::~SyncStack()
{
    // The destructor body runs before any member is destroyed, so the parts a leaving run still
    // uses exist while dispose waits.
    _transport->close();
    _coordinator->dispose();
    _editors->removeListener(_editorListener);
}

} // namespace orvel
