#include "app/startup/program_network.h"

#include "providers/telemetry/telemetry_providers.h"
#include "providers/update/update_providers.h"

#include <QApplication>
#include <memory>

namespace orvel {

namespace {

// Closes every window the way a user would, so nothing typed is lost; the installer starts
// once the last one has gone and the application is leaving its event loop. A close the user
// cancels leaves the program running and the installer unstarted.
void closeThenStartInstaller(const UpdateEnvironment::StartInstaller &startInstaller)
{
    auto started = std::make_shared<bool>(false);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [startInstaller, started] {
        if (!std::exchange(*started, true))
            startInstaller();
    });
    QApplication::closeAllWindows();
}

} // namespace

std::vector<ProviderBinding> programNetworkBindings()
{
    UpdateEnvironment updates = UpdateEnvironment::builtIn();
    updates.handOver = closeThenStartInstaller;
    return {telemetryUploadProvider.bind(std::optional(TelemetryUploadSetup::builtIn())),
            updateEnvironmentProvider.bind(std::move(updates))};
}

} // namespace orvel
