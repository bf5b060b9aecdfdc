/*
 * Assembles the sync account controller from the database, outbox, editors and sync stack, starts
 * it and ties its shutdown to the provider.
 */
#include "providers/sync/sync_account_providers.h"

#include "core/errors/errors.h"
#include "core/platform/app_runtime.h"
#include "providers/core_providers.h"
#include "providers/shell/editor_transition_providers.h"
#include "providers/store_providers.h"
#include "providers/sync/coordinator_transition_sync_pause.h"
#include "providers/sync/sync_stack.h"
#include "providers/telemetry/telemetry_providers.h"
#include "providers/telemetry_tracker.h"
#include "services/editor_transition/editor_transition_binding.h"
#include "sync/config/sync_account_config.h"

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

std::shared_ptr<SyncAccountController> buildSyncAccountController(ProviderRef &ref)
{
    // Checked before anything is watched, so a run without sync builds no part of the stack.
    if (!SyncAccountConfig::enabled())
        throw StateError(u"Orvel Sync providerı yalnız deneysel Sync derlemesinde açılır."_s);
    AppDatabase &database = *ref.watch(appDatabaseProvider);
    const std::shared_ptr<SyncRepository> outbox = ref.watch(syncRepositoryProvider);
    const std::shared_ptr<EditorTransitionCoordinator> editors = ref.watchController(editorTransitionCoordinatorProvider);
    // Kept alive by the controller's work in flight; ended with the provider's value: the
    // transport closes, then a running sync is waited for.
    const auto stack = std::make_shared<SyncStack>(database, *outbox, editors, *ref.watch(secureStorageProvider));
    // The callback holds its own share of the stack, so both calls have a live object however the
    // controller's lifetime ends.
    ref.onDispose([stack] {
        stack->transport().close();
        stack->coordinator().dispose();
    });

    // The repository, sessions and transport go in as raw pointers. The runSync closure holds
    // shares of the stack and the outbox, which keeps those pointers valid as long as the closure
    // lives; dropping either capture would remove that guarantee. The outbox needs its own share
    // because the stack receives it by reference.
    SyncAccountController::Collaborators c{
        .runSync = [stack, outbox](const SyncAccountController::ProgressSink &progress) {
            return stack->coordinator().syncOnce(progress);
        },
        .pauseSync = CoordinatorTransitionSyncPause::starter(ref.workers()),
        .fallbackDeviceName = u"Orvel Windows"_s,
        .diagnosticRecorder = FileSyncDiagnosticRecorder(AppRuntime::supportDirectory, systemClock),
        .editorTransitions = editors,
        .readBinding = [&database] { return readEditorTransitionBinding(database); },
        .repository = outbox.get(),
        .sessions = &stack->sessions(),
        .trackEvent = telemetryTrackerFor(),
        .transport = &stack->transport(),
        .workers = &ref.workers(),
        .resolveDeviceName = SyncAccountConfig::resolveDeviceName,
    };
    auto controller = std::make_shared<SyncAccountController>(std::move(c));
    // Started before it is returned, so whoever watches the provider gets a running controller.
    controller->start();
    return controller;
}

} // namespace

const ControllerProvider<SyncAccountController> syncAccountControllerProvider("syncAccountControllerProvider",
                                                                             buildSyncAccountController);

} // namespace orvel
