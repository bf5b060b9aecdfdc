#pragma once

#include "providers/container/controller_provider.h"
#include "providers/container/provider.h"
#include "telemetry/telemetry_controller.h"

namespace orvel {

class SecureStorage;

// The keyring the program's secrets go to. The program binds the operating system's; by
// default (tests, the self-check) an in-memory store that forgets everything with the process.
extern const Provider<SecureStorage *> secureStorageProvider;

// Where the usage figures are uploaded. The program binds the build's endpoint; by default
// (tests, the self-check) nothing leaves the device.
extern const Provider<std::optional<TelemetryUploadSetup>> telemetryUploadProvider;
// The one telemetry controller of the database.
extern const ControllerProvider<TelemetryController> telemetryControllerProvider;

} // namespace orvel
