#pragma once

#include "core/platform/secure_storage.h"

#include <QObject>
#include <QThread>
#include <chrono>
#include <memory>
#include <optional>

namespace orvel {

// The operating system's keyring through QtKeychain, under the service "Orvel", never with a
// plain-text fallback. The keyring answers asynchronously: its jobs run on a thread of this
// store with its own event loop, and the caller blocks on the answer for at most
// `answerBound`, so no nested event loop ever runs on the caller's thread. No answer in
// time, or any failure other than a missing entry, throws SecureStorageUnavailable.
// Safe to call from any thread but the store's own.
class KeychainSecureStorage : public SecureStorage {
public:
    explicit KeychainSecureStorage(std::chrono::milliseconds answerBound = std::chrono::seconds(10));
    // Stops the keyring thread once its jobs in flight let it.
    ~KeychainSecureStorage() override;
    KeychainSecureStorage(const KeychainSecureStorage &) = delete;
    KeychainSecureStorage &operator=(const KeychainSecureStorage &) = delete;

    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    enum class Operation { read, write, remove };
    // The entry's value for a read; none when the keyring holds no such entry.
    std::optional<QString> _ask(Operation operation, const QString &key, const QString &value = {});

    const std::chrono::milliseconds _answerBound;
    QThread _thread;
    std::unique_ptr<QObject> _worker; // lives on _thread; the jobs are started from it
};

} // namespace orvel
