#include "providers/update/update_providers.h"

namespace orvel {

const Provider<UpdateEnvironment> updateEnvironmentProvider("updateEnvironmentProvider",
                                                            [](ProviderRef &) { return UpdateEnvironment::builtIn(); });

const ControllerProvider<UpdateController> updateControllerProvider(
    "updateControllerProvider", [](ProviderRef &ref) {
        return std::make_shared<UpdateController>(ref.watch(updateEnvironmentProvider), ref.workers());
    });

} // namespace orvel
