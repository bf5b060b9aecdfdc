#pragma once

#include "core/platform/secure_storage.h"

#include <QString>
#include <optional>

namespace orvel {

// Where the sync session text lives: one string per key, protected by the operating system.
class SyncSecureValueStore {
public:
    virtual ~SyncSecureValueStore() = default;
    virtual std::optional<QString> read(const QString &key) = 0;
    virtual void write(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
};

// The session in the system's keyring; a keyring that does not answer throws, it never falls
// back to a file.
class PlatformSecureSyncValueStore : public SyncSecureValueStore {
public:
    explicit PlatformSecureSyncValueStore(SecureStorage &storage) : _storage(storage) {}
    std::optional<QString> read(const QString &key) override { return _storage.read(key); }
    void write(const QString &key, const QString &value) override { _storage.write(key, value); }
    void remove(const QString &key) override { _storage.remove(key); }

private:
    SecureStorage &_storage;
};

} // namespace orvel
