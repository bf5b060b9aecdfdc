#pragma once

#include "core/platform/in_memory_secure_storage.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_task_repository.h"
#include "support/sync_server/sync_test_server.h"
#include "sync/apply/sqlite_sync_apply_repository.h"
#include "sync/coordinator/authenticated_sync_coordinator.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/outbox/sqlite_sync_repository.h"
#include "sync/session/secure_sync_session_store.h"
#include "sync/session/sync_session_manager.h"
#include "sync/transport/orvel_sync_transport.h"

#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <mutex>

namespace orvel::testing {

inline const QString kSyncPassword = QStringLiteral("parola-uzun-12");

// One installation signed in to the test server: its own schema-91 file, keyring and session
// lock directory, and the whole sync stack over them as the program builds it. The engine's
// waits are recorded instead of slept.
struct SyncedDevice {
    PlannerTestDatabase db;
    QTemporaryDir sessionDirectory;
    InMemorySecureStorage keyring;
    PlatformSecureSyncValueStore values{keyring};
    SecureSyncSessionStore sessionStore{values, [this] { return sessionDirectory.path(); }};
    std::unique_ptr<OrvelSyncTransport> transport;
    std::unique_ptr<SyncSessionManager> sessions;
    SqliteSyncRepository outbox{db.database(), db.database().restoreGeneration()};
    SqliteSyncApplyRepository apply{db.database(), db.database().restoreGeneration()};
    SqliteTaskRepository tasks{db.database()};
    std::mutex waitsMutex;
    std::vector<std::chrono::microseconds> waits;
    std::unique_ptr<SyncEngine> engine;
    std::atomic<bool> editorsIdle = true;
    std::unique_ptr<AuthenticatedSyncCoordinator> coordinator;
    SyncTokens tokens;

    // Registers the account when `registerAccount`, else signs in to it.
    SyncedDevice(SyncTestServer &server, const QString &email, bool registerAccount, SyncEngineLimits limits = {})
    {
        transport = std::make_unique<OrvelSyncTransport>(QUrl(server.baseUrl()),
                                                         SyncTransportSeam{server.certificatePem()});
        sessions = std::make_unique<SyncSessionManager>(sessionStore, *transport);
        const QString deviceId = outbox.deviceId();
        if (registerAccount) {
            const SyncRegistration registration = transport->startRegistration(
                email, kSyncPassword, deviceId, QStringLiteral("Orvel Windows"), true, true);
            transport->confirmRegistration(registration.registrationId,
                                           server.store().registrationCode(registration.registrationId));
        }
        tokens = transport->login(deviceId, QStringLiteral("Orvel Windows"), email, kSyncPassword);
        sessionStore.write(tokens);
        outbox.activateForAccount(tokens.accountId);
        engine = std::make_unique<SyncEngine>(outbox, apply, *transport, limits, systemClock,
                                              [this](std::chrono::microseconds wait) {
                                                  const std::lock_guard guard(waitsMutex);
                                                  waits.push_back(wait);
                                              });
        coordinator = std::make_unique<AuthenticatedSyncCoordinator>(
            *sessions, *engine, [this] { return editorsIdle.load(); },
            [this](const SyncTokens &session) {
                const SqlRow binding = db.query(QStringLiteral("SELECT device_id, account_id FROM sync_metadata")).front();
                if (binding.text(QStringLiteral("device_id")) != session.deviceId
                    || binding.value(QStringLiteral("account_id")) != SqlValue(session.accountId))
                    throw SyncSessionIdentityException();
            });
    }
    ~SyncedDevice() { coordinator->dispose(); }

    SyncRunResult sync() { return coordinator->syncOnce(); }
    // As if the device had applied the server's history up to `cursor` and recorded the
    // capabilities, so a run neither restores a snapshot nor sees older changes.
    void skipInitialSnapshot(qint64 cursor)
    {
        db.execute(QStringLiteral("UPDATE sync_metadata SET server_cursor = ?"), {QString::number(cursor)});
        apply.acknowledgeCapabilities(OrvelSyncTransport::syncCapabilities());
    }
    Task addTask(const QString &title)
    {
        const Instant now = Instant::now();
        return tasks.create(Task(TaskFields{.title = title, .createdAt = now, .updatedAt = now}));
    }
    // The new task's sync id, which the insert trigger gives it.
    QString addTaskSyncId(const QString &title)
    {
        const Task task = addTask(title);
        return db.value(QStringLiteral("SELECT sync_id FROM tasks WHERE id = ?"), {*task.id()}).toText();
    }
    qint64 count(const QString &sql) { return db.count(sql); }
    QString setting(const QString &key)
    {
        return db.value(QStringLiteral("SELECT value FROM app_settings WHERE key = ?"), {key}).toText();
    }
};

// Two devices of one account on one server, each past its first (empty) restore.
struct TwoSyncedDevices {
    QTemporaryDir serverDirectory;
    SyncTestServer server{serverDirectory.path()};
    QString email;
    SyncedDevice a;
    SyncedDevice b;

    explicit TwoSyncedDevices(const QString &accountEmail)
        : email(accountEmail), a(server, email, true), b(server, email, false)
    {
        a.sync();
        b.sync();
    }

    // A runs once, and B syncs as soon as A's push phase begins: B's change reaches the server
    // between A's pull and A's push. False when A never came to push.
    bool syncAWhileBPushesBetweenItsPullAndPush()
    {
        bool bPushed = false;
        a.engine->syncOnce(a.tokens.accessToken, a.tokens.deviceId, [&](const SyncRunProgress &progress) {
            if (progress.phase == SyncRunPhase::pushing && !bPushed) {
                bPushed = true;
                b.sync();
            }
        });
        return bPushed;
    }
};

// One server and one signed-in device whose history is applied up to cursor 1.
class SyncedDeviceTest : public ::testing::Test {
protected:
    QTemporaryDir serverDirectory;
    SyncTestServer server{serverDirectory.path()};
    SyncedDevice device{server, QStringLiteral("ayse@example.test"), true};

    SyncedDeviceTest()
    {
        device.skipInitialSnapshot(1);
        server.clearRequests();
    }

    std::vector<RecordedRequest> requestsTo(const std::string &method, const std::string &path) const
    {
        std::vector<RecordedRequest> found;
        for (const RecordedRequest &request : server.requests())
            if (request.method == method && request.path == path)
                found.push_back(request);
        return found;
    }
    int syncRequests() const
    {
        int count = 0;
        for (const RecordedRequest &request : server.requests())
            count += request.path.rfind("/v1/sync/", 0) == 0;
        return count;
    }
};

// The Turkish message of what `call` throws, or "<no failure>".
inline QString failureMessage(const std::function<void()> &call)
{
    try {
        call();
    } catch (const OrvelError &error) {
        return error.message();
    }
    return QStringLiteral("<no failure>");
}

} // namespace orvel::testing
