#include "providers/telemetry/telemetry_providers.h"

#include "providers/core_providers.h"
#include "core/platform/in_memory_secure_storage.h"

namespace orvel {

const Provider<SecureStorage *> secureStorageProvider("secureStorageProvider", [](ProviderRef &) -> SecureStorage * {
    static InMemorySecureStorage forgottenWithTheProcess;
    return &forgottenWithTheProcess;
});

const ControllerProvider<TelemetryController> telemetryControllerProvider(
    "telemetryControllerProvider", [](ProviderRef &ref) {
        return std::make_shared<TelemetryController>(*ref.watch(appDatabaseProvider),
                                                     *ref.watch(secureStorageProvider), ref.workers());
    });

} // namespace orvel
