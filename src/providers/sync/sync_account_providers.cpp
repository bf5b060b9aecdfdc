#include "providers/sync/sync_account_providers.h"

#include "core/errors/errors.h"
#include "core/platform/app_runtime.h"
#include "core/utils/uuid.h"
#include "providers/core_providers.h"
#include "providers/shell/editor_transition_providers.h"
#include "providers/store_providers.h"
#include "providers/telemetry/telemetry_providers.h"
#include "providers/telemetry_tracker.h"
#include "services/editor_transition/editor_transition_binding.h"
#include "services/sync_account/coordinator_sync_pause.h"
#include "sync/apply/sqlite_sync_apply_repository.h"
#include "sync/config/sync_account_config.h"
#include "sync/coordinator/authenticated_sync_coordinator.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/session/secure_sync_session_store.h"
#include "sync/session/sync_secure_value_store.h"
#include "sync/session/sync_session_manager.h"
#include "sync/transport/orvel_sync_transport.h"

#include <thread>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// Everything the controller works through; it lives as long as the controller and the work
// that controller still has in flight.
struct SyncStack {
    std::shared_ptr<SyncRepository> outbox;
    std::unique_ptr<OrvelSyncTransport> transport;
    std::unique_ptr<PlatformSecureSyncValueStore> values;
    std::unique_ptr<SecureSyncSessionStore> sessionStore;
    std::unique_ptr<SyncSessionManager> sessions;
    std::unique_ptr<SqliteSyncApplyRepository> apply;
    std::unique_ptr<SyncEngine> engine;
    std::unique_ptr<AuthenticatedSyncCoordinator> coordinator;
};

std::shared_ptr<SyncAccountController> buildSyncStack(ProviderRef &ref)
{
    if (!SyncAccountConfig::enabled())
        throw StateError(u"Orvel Sync providerı yalnız deneysel Sync derlemesinde açılır."_s);
    AppDatabase &database = *ref.watch(appDatabaseProvider);
    auto stack = std::make_shared<SyncStack>();
    stack->outbox = ref.watch(syncRepositoryProvider);
    stack->transport = std::make_unique<OrvelSyncTransport>(SyncAccountConfig::requireBaseUri());
    OrvelSyncTransport *transport = stack->transport.get();
    ref.onDispose([transport] { transport->close(); });
    stack->values = std::make_unique<PlatformSecureSyncValueStore>(*ref.watch(secureStorageProvider));
    stack->sessionStore = std::make_unique<SecureSyncSessionStore>(*stack->values, AppRuntime::supportDirectory);
    stack->sessions =
        std::make_unique<SyncSessionManager>(*stack->sessionStore, *stack->transport, systemClock, [] { return newUuidV4(); });
    stack->apply = std::make_unique<SqliteSyncApplyRepository>(database, database.restoreGeneration());
    stack->engine = std::make_unique<SyncEngine>(*stack->outbox, *stack->apply, *stack->transport, SyncEngineLimits{},
                                                 systemClock, [](std::chrono::microseconds wait) {
                                                     std::this_thread::sleep_for(wait);
                                                 });
    const std::shared_ptr<EditorTransitionCoordinator> editors = ref.watchController(editorTransitionCoordinatorProvider);
    // Read from the engine's thread: the phase is a plain value the UI thread writes.
    std::weak_ptr<EditorTransitionCoordinator> weakEditors = editors;
    stack->coordinator = std::make_unique<AuthenticatedSyncCoordinator>(
        *stack->sessions, *stack->engine,
        [weakEditors] {
            const auto coordinator = weakEditors.lock();
            return coordinator && coordinator->phase() == EditorTransitionPhase::idle;
        },
        [&database](const SyncTokens &tokens) {
            const EditorTransitionBinding binding = readEditorTransitionBinding(database);
            if (binding.deviceId() != tokens.deviceId || binding.accountId() != tokens.accountId)
                throw SyncSessionIdentityException();
        });
    AuthenticatedSyncCoordinator *coordinator = stack->coordinator.get();
    ref.onDispose([coordinator] { coordinator->dispose(); });

    SyncAccountController::Collaborators c{
        .runSync = [stack](const SyncAccountController::ProgressSink &progress) {
            return stack->coordinator->syncOnce(progress);
        },
        .pauseSync = coordinatorSyncPauseStarter(ref.workers()),
        .fallbackDeviceName = u"Orvel Windows"_s,
        .diagnosticRecorder = FileSyncDiagnosticRecorder(AppRuntime::supportDirectory, systemClock),
        .editorTransitions = editors,
        .readBinding = [&database] { return readEditorTransitionBinding(database); },
        .repository = stack->outbox.get(),
        .sessions = stack->sessions.get(),
        .trackEvent = telemetryTrackerFor(),
        .transport = stack->transport.get(),
        .workers = &ref.workers(),
        .resolveDeviceName = SyncAccountConfig::resolveDeviceName,
    };
    auto controller = std::make_shared<SyncAccountController>(std::move(c));
    controller->start();
    return controller;
}

} // namespace

const ControllerProvider<SyncAccountController> syncAccountControllerProvider("syncAccountControllerProvider",
                                                                             buildSyncStack);

} // namespace orvel
