/*
 * Wires the telemetry controller from the database, the secure store, the workers and an optional
 * upload setup, with defaults that need no keyring or endpoint.
 */
#include "providers/telemetry/telemetry_providers.h"

#include "providers/core_providers.h"
#include "core/platform/in_memory_secure_storage.h"

namespace orvel {

const Provider<SecureStorage *> secureStorageProvider("secureStorageProvider", [](ProviderRef &) -> SecureStorage * {
    // Static, so the returned pointer stays valid after the builder returns and every build of
    // this default shares one store.
    static InMemorySecureStorage forgottenWithTheProcess;
    return &forgottenWithTheProcess;
});

const Provider<std::optional<TelemetryUploadSetup>> telemetryUploadProvider(
    "telemetryUploadProvider", [](ProviderRef &) -> std::optional<TelemetryUploadSetup> { return std::nullopt; });

const ControllerProvider<TelemetryController> telemetryControllerProvider(
    "telemetryControllerProvider", [](ProviderRef &ref) {
        // The clock is passed as a function, so the controller can read the time when needed.
        return std::make_shared<TelemetryController>(*ref.watch(appDatabaseProvider),
                                                     *ref.watch(secureStorageProvider), ref.workers(),
                                                     &QDateTime::currentDateTime, ref.watch(telemetryUploadProvider));
    });

} // namespace orvel
