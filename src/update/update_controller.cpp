/*
 * Runs the update flow as a chain of published states. check() fetches the manifest on a pool
 * worker, and its completion turns decideUpdate()'s answer into updateAvailable or upToDate; only
 * from updateAvailable does downloadAndInstall() go on through downloading, verifying,
 * readyToInstall and installing. Both share _busy, which is taken before the work starts and
 * released when it ends, except that a successful handover keeps it. Errors meet in
 * updateFailureOf(), which reduces them to a code and its text. Workers get copies and shared
 * pointers rather than the state itself.
 */
#include "update/update_controller.h"

#include "core/platform/automated_run.h"
#include "core/platform/build_info.h"
#include "core/platform/curl_http_client.h"
#include "core/utils/worker_pool.h"
#include "update/update_transfer.h"

#include <QCoreApplication>
#include <QFile>
#include <QDebug>
#include <QLoggingCategory>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

Q_LOGGING_CATEGORY(updateLog, "orvel.update")

// A state with no installer path and no progress.
UpdateState stateOf(UpdateStatus status, std::optional<UpdateManifest> manifest = std::nullopt, bool mandatory = false,
                    std::optional<UpdateFailure> failure = std::nullopt)
{
    UpdateState state;
    state.status = status;
    state.manifest = std::move(manifest);
    state.mandatory = mandatory;
    state.failure = std::move(failure);
    return state;
}

} // namespace

// The code comes from an UpdateFailureError; anything else, a StateError from makeClient for
// instance, becomes unknown. The thrown message is dropped, so the user reads the fixed text of
// the code. `error` must hold an exception, since rethrowing a null pointer is undefined.
UpdateFailure updateFailureOf(std::exception_ptr error)
{
    UpdateFailureCode code = UpdateFailureCode::unknown;
    try {
        std::rethrow_exception(error);
    } catch (const UpdateFailureError &failure) {
        code = failure.code();
    } catch (...) {
    }
    return {.code = code, .message = updateFailureText(code)};
}

UpdateEnvironment UpdateEnvironment::builtIn()
{
    return {
        .config = UpdateConfig::builtIn(),
        .makeClient = []() -> std::shared_ptr<HttpClient> {
            if (isAutomatedRun())
                throw StateError(u"Update tests must inject an HttpClient."_s);
            return std::make_shared<CurlHttpClient>(HttpClientOptions{});
        },
        .installed = SemanticVersion::parse(buildVersionNumber()),
        .appDirectory = QCoreApplication::applicationDirPath(),
        .handOver =
            [](const StartInstaller &start) {
                // start() runs first: if it throws, the exit is not scheduled and the program
                // keeps running, with the throw reaching the catch in downloadAndInstall().
                start();
                QTimer::singleShot(350, qApp, [] { QCoreApplication::exit(0); });
            },
    };
}

UpdateController::UpdateController(UpdateEnvironment environment, WorkerPool &workers)
    : StateController(UpdateState{}), _environment(std::move(environment)), _workers(workers)
{
}

void UpdateController::_publish(UpdateStatus status, double progress, std::optional<QString> installerPath,
                                std::optional<UpdateFailure> failure)
{
    // Starts from the current state, so the manifest and the mandatory flag survive each step,
    // unlike stateOf(), which builds a fresh state. The installer path and the failure are
    // replaced each time: a step that passes neither clears both.
    UpdateState next = state();
    next.status = status;
    next.progress = progress;
    next.installerPath = std::move(installerPath);
    next.failure = std::move(failure);
    setState(std::move(next));
}

void UpdateController::check(bool manual)
{
    if (_busy || isDisposed())
        return;
    if (!manual) {
        if (_automaticCheckDone)
            return;
        // Set before the result is known, so an automatic check that fails is not repeated; a
        // manual check neither reads nor sets it.
        _automaticCheckDone = true;
    }
    _busy = true;
    setState(stateOf(UpdateStatus::checking));
    qCDebug(updateLog) << "update check started";
    auto manifest = std::make_shared<std::optional<UpdateManifest>>();
    std::shared_ptr<HttpClient> client;
    try {
        client = _environment.makeClient();
    } catch (...) {
        _busy = false;
        // A failed automatic check ends in idle with the failure attached, a failed manual one in
        // failed.
        setState(stateOf(manual ? UpdateStatus::failed : UpdateStatus::idle, std::nullopt, false,
                         updateFailureOf(std::current_exception())));
        return;
    }
    _workers.run(
        [client, config = _environment.config, manifest] {
            try {
                *manifest = fetchUpdateManifest(*client, config);
            } catch (...) {
                client->close(true);
                throw;
            }
            client->close(true);
        },
        [this, manual, manifest](std::exception_ptr error) {
            _busy = false;
            if (error) {
                const UpdateFailure failure = updateFailureOf(error);
                qCDebug(updateLog) << "update check failed:" << updateFailureCodeName(failure.code);
                setState(stateOf(manual ? UpdateStatus::failed : UpdateStatus::idle, std::nullopt, false, failure));
                return;
            }
            const UpdateDecision decision = decideUpdate(_environment.installed, **manifest);
            setState(stateOf(decision.updateAvailable ? UpdateStatus::updateAvailable : UpdateStatus::upToDate, *manifest,
                             decision.mandatory));
        },
        &_context);
}

void UpdateController::downloadAndInstall()
{
    // After a failure the status is failed, so a retry needs a new check() to bring back
    // updateAvailable.
    if (_busy || isDisposed() || !state().manifest || state().status != UpdateStatus::updateAvailable || !canInstall())
        return;
    _busy = true;
    _publish(UpdateStatus::downloading, 0);
    std::shared_ptr<HttpClient> client;
    try {
        client = _environment.makeClient();
    } catch (...) {
        return _installationFailed(std::current_exception());
    }
    auto path = std::make_shared<QString>();
    auto signature = std::make_shared<QByteArray>();
    QObject *context = &_context;
    // Progress comes on the worker thread; queueing each step on _context keeps _publish() on the
    // thread that owns the controller's state.
    const auto onUiThread = [this, context](std::function<void()> step) {
        QMetaObject::invokeMethod(context, std::move(step), Qt::QueuedConnection);
    };
    const InstallerInfo installer = state().manifest->installer;
    const QByteArray key = _environment.config.publisherKeyPem;
    _workers.run(
        [client, manifest = *state().manifest, key, path, signature, onUiThread, this] {
            try {
                *path = downloadUpdateInstaller(*client, manifest, [&](double fraction) {
                    onUiThread([this, fraction] { _publish(UpdateStatus::downloading, fraction); });
                });
                // Published before the signature is fetched, so verifying covers that request as
                // well as the hashing.
                onUiThread([this] { _publish(UpdateStatus::verifying, 1); });
                try {
                    *signature = fetchInstallerSignature(*client, manifest.installer);
                } catch (...) {
                    QFile::remove(*path); // a file whose signature cannot be checked never stays
                    throw;
                }
                verifyUpdateInstaller(*path, manifest.installer, *signature, key);
            } catch (...) {
                client->close(true);
                throw;
            }
            client->close(true);
        },
        [this, path, signature, installer, key](std::exception_ptr error) {
            if (error)
                return _installationFailed(error);
            _publish(UpdateStatus::readyToInstall, 1, *path);
            _publish(UpdateStatus::installing, 1, *path);
            try {
                // The callable holds its own copies of all it needs, as handOver may run it later.
                // This try catches only what is thrown before handOver returns. On success _busy
                // stays true, so no second operation starts while the program is ending.
                _environment.handOver([path = *path, installer, signature = *signature, key,
                                       directory = _environment.appDirectory] {
                    qCDebug(updateLog) << "installer launched; pid="
                                       << launchUpdateInstaller(path, installer, signature, key, directory);
                });
            } catch (...) {
                _installationFailed(std::current_exception());
            }
        },
        context);
}

void UpdateController::_installationFailed(std::exception_ptr error)
{
    const UpdateFailure failure = updateFailureOf(error);
    qCDebug(updateLog) << "update installation failed:" << updateFailureCodeName(failure.code);
    _publish(UpdateStatus::failed, 0, std::nullopt, failure);
    _busy = false;
}

void UpdateController::dismiss()
{
    if (state().mandatory)
        return;
    // The manifest stays, but under idle downloadAndInstall() refuses it until a check sets
    // updateAvailable again.
    setState(stateOf(UpdateStatus::idle, state().manifest));
}

} // namespace orvel
