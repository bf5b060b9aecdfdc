#pragma once

#include "core/platform/app_runtime.h"
#include "sync/session/sync_secure_value_store.h"
#include "sync/transport/sync_wire_records.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvel {

// The one sync session of this installation, as one JSON text under "orvel.sync.session.v1" in
// the secure store, and the lock under which every read-modify-write of it runs: first in this
// process (first come, first served per lock file), then across processes with an exclusive lock
// on "orvel.sync.session.v1.lock" in the support directory, both within one deadline. The store
// itself takes no lock; its caller wraps each use in withExclusiveLock. Every failure is a
// SyncSessionStorageException. Blocks; callers off the UI thread.
class SecureSyncSessionStore {
public:
    static constexpr std::chrono::milliseconds kLockTimeout{5000};

    explicit SecureSyncSessionStore(SyncSecureValueStore &values,
                                    std::function<QString()> supportDirectory = AppRuntime::supportDirectory,
                                    std::chrono::milliseconds lockTimeout = kLockTimeout);

    template <class Action>
    auto withExclusiveLock(Action &&action) -> decltype(action())
    {
        if constexpr (std::is_void_v<decltype(action())>) {
            _withExclusiveLock(std::function<void()>(std::forward<Action>(action)));
        } else {
            std::optional<decltype(action())> result;
            _withExclusiveLock([&] { result.emplace(action()); });
            return std::move(*result);
        }
    }

    std::optional<SyncTokens> read();
    void write(const SyncTokens &tokens);
    void clear();
    // Compare-and-set: changes nothing and answers false unless the stored tokens equal `expected`.
    bool writeIfCurrent(const SyncTokens &expected, const SyncTokens &next);
    bool clearIfCurrent(const SyncTokens &expected);
    std::optional<QString> readRefreshRequestId();
    void writeRefreshRequestId(const QString &id);

    QString lockPath() const;

private:
    void _withExclusiveLock(const std::function<void()> &action);
    std::optional<Json> _readValue();
    void _writeValue(const Json &value);

    SyncSecureValueStore &_values;
    std::function<QString()> _supportDirectory;
    std::chrono::milliseconds _lockTimeout;
};

} // namespace orvel
