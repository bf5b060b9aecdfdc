#include "providers/update/update_providers.h"

#include "core/errors/errors.h"

namespace orvel {

const Provider<UpdateEnvironment> updateEnvironmentProvider("updateEnvironmentProvider", [](ProviderRef &) {
    // The program binds its update source at start-up; without one nothing is fetched.
    UpdateEnvironment unconnected = UpdateEnvironment::builtIn();
    unconnected.makeClient = []() -> std::shared_ptr<HttpClient> {
        throw StateError(QStringLiteral("Bu çalıştırmada güncelleme kaynağı yok."));
    };
    return unconnected;
});

const ControllerProvider<UpdateController> updateControllerProvider(
    "updateControllerProvider", [](ProviderRef &ref) {
        return std::make_shared<UpdateController>(ref.watch(updateEnvironmentProvider), ref.workers());
    });

} // namespace orvel
