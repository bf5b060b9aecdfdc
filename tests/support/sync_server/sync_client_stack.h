#pragma once

#include "core/database/handle/app_database.h"
#include "core/database/schema/database_migrations.h"
#include "core/platform/in_memory_secure_storage.h"
#include "sync/apply/sqlite_sync_apply_repository.h"
#include "sync/coordinator/authenticated_sync_coordinator.h"
#include "sync/outbox/sqlite_sync_repository.h"
#include "sync/session/secure_sync_session_store.h"
#include "sync/session/sync_session_manager.h"
#include "sync/transport/orvel_sync_transport.h"

#include <QUrl>
#include <memory>

namespace orvel::testing {

// One installation outside a test's own process or fixture (a helper process, a benchmark): the
// database of ORVEL_DATA_DIR, signed in to the test server as this installation's device, with
// the whole sync stack over it as the program builds it and a clock `laterSeconds` ahead.
struct SyncClientStack {
    Clock clock;
    AppDatabase database{DatabaseMigrations::schema()};
    InMemorySecureStorage keyring;
    PlatformSecureSyncValueStore values{keyring};
    std::unique_ptr<SecureSyncSessionStore> sessionStore;
    std::unique_ptr<OrvelSyncTransport> transport;
    std::unique_ptr<SyncSessionManager> sessions;
    SqliteSyncRepository outbox{database, database.restoreGeneration(), clock};
    SqliteSyncApplyRepository apply{database, database.restoreGeneration(), clock};
    std::unique_ptr<SyncEngine> engine;
    std::unique_ptr<AuthenticatedSyncCoordinator> coordinator;

    SyncClientStack(const QString &directory, const QString &url, const QByteArray &certificate, const QString &email,
                    const QString &password, qint64 laterSeconds = 0)
        : SyncClientStack(directory, url, certificate, laterSeconds)
    {
        signIn(email, password);
    }
    // The installation opened but not signed in yet: a benchmark times the sign-in and what
    // follows, not the opening of the file.
    SyncClientStack(const QString &directory, const QString &url, const QByteArray &certificate, qint64 laterSeconds)
        : clock([laterSeconds] { return Instant::now().addSeconds(laterSeconds); })
    {
        sessionStore = std::make_unique<SecureSyncSessionStore>(values, [directory] { return directory; });
        transport = std::make_unique<OrvelSyncTransport>(QUrl(url), SyncTransportSeam{certificate});
        sessions = std::make_unique<SyncSessionManager>(*sessionStore, *transport);
    }
    // Signs in as this installation's device, which activates its outbox for the account.
    void signIn(const QString &email, const QString &password)
    {
        const SyncTokens tokens =
            transport->login(outbox.deviceId(), QStringLiteral("Orvel Windows"), email, password);
        sessionStore->write(tokens);
        outbox.activateForAccount(tokens.accountId);
        engine = std::make_unique<SyncEngine>(outbox, apply, *transport, SyncEngineLimits{}, clock);
        coordinator = std::make_unique<AuthenticatedSyncCoordinator>(*sessions, *engine, [] { return true; },
                                                                     [](const SyncTokens &) {});
    }
    ~SyncClientStack()
    {
        if (coordinator)
            coordinator->dispose();
        database.close();
    }
};

} // namespace orvel::testing
