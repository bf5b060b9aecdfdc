#pragma once

#include "core/utils/state_controller.h"
#include "update/update_config.h"
#include "update/update_failure.h"
#include "update/update_manifest.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class HttpClient;
class WorkerPool;

enum class UpdateStatus { idle, checking, upToDate, updateAvailable, downloading, verifying, readyToInstall, installing, failed };

struct UpdateFailure {
    UpdateFailureCode code = UpdateFailureCode::unknown;
    QString message; // the user's text for the code
    bool operator==(const UpdateFailure &) const = default;
};

struct UpdateState {
    UpdateStatus status = UpdateStatus::idle;
    std::optional<UpdateManifest> manifest;
    std::optional<QString> installerPath;
    double progress = 0;
    bool mandatory = false;
    std::optional<UpdateFailure> failure;
    bool operator==(const UpdateState &) const = default;
};

// What the updater works with: where updates come from, a new HTTP client for each request,
// the running version and installation, and how the program hands over to the installer.
struct UpdateEnvironment {
    using StartInstaller = std::function<void()>;

    UpdateConfig config;
    std::function<std::shared_ptr<HttpClient>()> makeClient;
    SemanticVersion installed;
    QString appDirectory;
    // Called once the installer is verified with what starts it: the program first goes
    // through its close lifecycle, then starts it and ends. A throw fails the installation.
    std::function<void(StartInstaller)> handOver;

    // The build's own: its manifest address and key, libcurl (refused in an automated run),
    // this version and directory; the handover starts the installer and ends the process 350 ms
    // later.
    static UpdateEnvironment builtIn();
};

// Checks for a newer release and installs it: download, size and digest, the publisher's
// signature, then the handover to the installer. One operation at a time; a second request
// while one runs is dropped. Nothing throws to the caller: every end is a published state.
// Used on the UI thread; the network and the disk are used on the worker pool.
class UpdateController : public StateController<UpdateState> {
public:
    UpdateController(UpdateEnvironment environment, WorkerPool &workers);

    void check(bool manual = false);
    // Only from updateAvailable, and only in a build that has the publisher's key.
    void downloadAndInstall();
    // Hides an update that is not mandatory until the next check.
    void dismiss();

    // Whether this build can install an update at all (it carries the publisher's key).
    bool canInstall() const { return _environment.config.canInstall(); }
    bool isBusy() const { return _busy; }

private:
    void _publish(UpdateStatus status, double progress, std::optional<QString> installerPath = std::nullopt,
                  std::optional<UpdateFailure> failure = std::nullopt);
    void _installationFailed(std::exception_ptr failure);

    UpdateEnvironment _environment;
    WorkerPool &_workers;
    bool _automaticCheckDone = false;
    bool _busy = false;
    QObject _context; // answers from the pool go with the controller
};

// The failure a thrown error stands for, with its user text.
UpdateFailure updateFailureOf(std::exception_ptr error);

} // namespace orvel
