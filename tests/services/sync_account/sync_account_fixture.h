/*
 * Builds the surroundings for account tests: a loopback server with a registered account, and
 * installations that talk to it. An AccountDevice wires storage, transport, session manager, sync
 * engine and coordinator together in its constructor, and start() then puts the controller on top.
 * Tests pass each returned future to await(), which runs the event loop until it is done, and then
 * read state, session or database values. The server belongs to the test fixture and is held by
 * reference, so it must outlive each device.
 */
#pragma once

#include "core/platform/in_memory_secure_storage.h"
#include "core/utils/uuid.h"
#include "core/utils/worker_pool.h"
#include "data/planner_test_database.h"
#include "process_events_until.h"
#include "services/editor_transition/editor_transition_binding.h"
#include "services/sync_account/coordinator_sync_pause.h"
#include "services/sync_account/sync_account_controller.h"
#include "support/sync_server/sync_test_server.h"
#include "sync/apply/sqlite_sync_apply_repository.h"
#include "sync/config/sync_account_config.h"
#include "sync/coordinator/authenticated_sync_coordinator.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/outbox/sqlite_sync_repository.h"
#include "sync/session/secure_sync_session_store.h"
#include "sync/session/sync_session_manager.h"
#include "sync/transport/orvel_sync_transport.h"

#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace orvel::testing {

// Used both to register the account and to log in, so the two always match.
inline const QString kAccountPassword = QStringLiteral("parola-uzun-12");

// One installation with the whole account stack over a real schema-91 file, an in-memory
// keyring, the loopback sync server and the real coordinator, engine and editor gate.
struct AccountDevice {
    // Not owned; a device has to be destroyed before its server.
    SyncTestServer &server;
    // Declared ahead of the two repositories, whose initializers already use the database. Members
    // are built in declaration order, so moving this below them would break construction.
    PlannerTestDatabase db;
    // Serves both the session store and the diagnostic recorder.
    QTemporaryDir sessionDirectory;
    InMemorySecureStorage keyring;
    PlatformSecureSyncValueStore values{keyring};
    SecureSyncSessionStore sessionStore{values, [this] { return sessionDirectory.path(); }};
    std::unique_ptr<OrvelSyncTransport> transport;
    std::unique_ptr<SyncSessionManager> sessions;
    // Both repositories take the restore generation as it stands at construction, before the
    // constructor body runs.
    SqliteSyncRepository outbox{db.database(), db.database().restoreGeneration()};
    SqliteSyncApplyRepository apply{db.database(), db.database().restoreGeneration()};
    std::unique_ptr<SyncEngine> engine;
    // Shared by the controller and by the coordinator's idle check, so a transition held by the
    // controller also holds back syncing.
    std::shared_ptr<EditorTransitionCoordinator> editors = std::make_shared<EditorTransitionCoordinator>();
    std::unique_ptr<AuthenticatedSyncCoordinator> coordinator;
    WorkerPool workers;
    QStringList tracked;
    // The controller reads this member through a lambda at each call, so a test can replace the
    // clock even after start().
    Clock clock = systemClock;
    std::shared_ptr<SyncAccountController> controller;

    explicit AccountDevice(SyncTestServer &server, std::chrono::milliseconds requestTimeout = std::chrono::seconds(15))
        : server(server)
    {
        // Every test file is a copy of one template; an installation of its own gets its own
        // device id, since an unresolved device action is remembered for the whole process.
        db.execute(QStringLiteral("UPDATE sync_metadata SET device_id = ?"), {newUuidV4()});
        // Built in dependency order: the session manager and the engine keep using the transport,
        // and the coordinator uses both of them.
        transport = std::make_unique<OrvelSyncTransport>(QUrl(server.baseUrl()),
                                                         SyncTransportSeam{server.certificatePem(), requestTimeout});
        sessions = std::make_unique<SyncSessionManager>(sessionStore, *transport);
        engine = std::make_unique<SyncEngine>(outbox, apply, *transport);
        // The first callback reports whether the editors are idle. The second reads the binding
        // from the database afresh and throws if its device or account differs from the session's.
        coordinator = std::make_unique<AuthenticatedSyncCoordinator>(
            *sessions, *engine, [this] { return editors->phase() == EditorTransitionPhase::idle; },
            [this](const SyncTokens &session) {
                const EditorTransitionBinding binding = readEditorTransitionBinding(db.database());
                if (binding.deviceId() != session.deviceId || binding.accountId() != session.accountId)
                    throw SyncSessionIdentityException();
            });
    }
    ~AccountDevice()
    {
        // The controller exists only after start(). Both users of the pool are disposed first,
        // then running work is awaited, because it may still use members that are about to be
        // destroyed.
        if (controller)
            controller->dispose();
        coordinator->dispose();
        workers.waitForDone();
    }

    template <class T>
    auto await(const UiFuture<T> &future)
    {
        // The limit of 30 seconds is twice the default request timeout of 15, so a single request
        // can time out by itself first. A miss is recorded without ending the test.
        EXPECT_TRUE(processEventsUntil([&] { return future.isDone(); }, 30000)) << "the operation did not end";
        return future.get();
    }

    // The controller as the program builds it; its first metadata refresh has ended.
    SyncAccountController &start()
    {
        // The callbacks capture this and the plain pointers refer to members, so the device must
        // stay at its address and outlive the controller's work.
        SyncAccountController::Collaborators c{
            .runSync = [this](const SyncAccountController::ProgressSink &progress) {
                return coordinator->syncOnce(progress);
            },
            .pauseSync = coordinatorSyncPauseStarter(workers),
            .fallbackDeviceName = QStringLiteral("Orvel Windows"),
            .diagnosticRecorder = FileSyncDiagnosticRecorder([this] { return sessionDirectory.path(); }),
            .editorTransitions = editors,
            .readBinding = [this] { return readEditorTransitionBinding(db.database()); },
            .repository = &outbox,
            .sessions = sessions.get(),
            .trackEvent = [this](const QString &event) { tracked << event; },
            .transport = transport.get(),
            .workers = &workers,
            .resolveDeviceName = SyncAccountConfig::resolveDeviceName,
            .clock = [this] { return clock(); },
        };
        controller = std::make_shared<SyncAccountController>(std::move(c));
        controller->start();
        await(controller->initialized());
        return *controller;
    }

    // Valid only after start(), which creates the controller.
    const SyncAccountState &state() const { return controller->state(); }
    SyncSessionSnapshot session() { return sessions->readSnapshot(); }
    QString deviceId() { return outbox.deviceId(); }
    SqlValue metadata(const QString &column)
    {
        // A column name cannot be a bound parameter, so it is joined into the statement; setting()
        // binds its key instead.
        return db.value(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM sync_metadata"));
    }
    SqlValue setting(const QString &key)
    {
        return db.value(QStringLiteral("SELECT value FROM app_settings WHERE key = ?"), {key});
    }
};

class SyncAccountTest : public ::testing::Test {
protected:
    // Declared before the server, which is built from its path, and therefore removed only after
    // the server is gone.
    QTemporaryDir serverDirectory;
    SyncTestServer server{serverDirectory.path()};

    // A confirmed account on the server that no device is signed in to yet.
    void registerAccount(const QString &email)
    {
        // Registers through a bare transport, without a controller or session store, so no
        // installation ends up holding a session.
        OrvelSyncTransport transport(QUrl(server.baseUrl()), SyncTransportSeam{server.certificatePem()});
        const SyncRegistration registration =
            transport.startRegistration(email, kAccountPassword, QStringLiteral("registering-device"),
                                        QStringLiteral("Orvel Windows"), true, true);
        transport.confirmRegistration(registration.registrationId,
                                      server.store().registrationCode(registration.registrationId));
        // Tests start counting requests after the registration.
        server.clearRequests();
    }

    std::vector<RecordedRequest> requestsTo(const std::string &method, const std::string &path) const
    {
        return server.requestsTo(method, path);
    }
    // "METHOD path" of every request, in arrival order.
    QStringList requestLines() const
    {
        QStringList lines;
        for (const RecordedRequest &request : server.requests())
            lines << QString::fromStdString(request.method + ' ' + request.path);
        return lines;
    }
};

} // namespace orvel::testing
