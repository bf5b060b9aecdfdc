#pragma once

#include "core/platform/secure_storage.h"

#include <chrono>
#include <optional>

namespace orvel {

// The operating system's keyring through QtKeychain, under the service "Orvel", never with a
// plain-text fallback. The keyring answers asynchronously: its jobs run on the process's one
// keyring thread with its own event loop, and the caller blocks on the answer for at most
// `answerBound`, so no nested event loop ever runs on the caller's thread. No answer in
// time, or any failure other than a missing entry, throws SecureStorageUnavailable.
// Safe to call from any thread but the keyring thread.
class KeychainSecureStorage : public SecureStorage {
public:
    explicit KeychainSecureStorage(std::chrono::milliseconds answerBound = std::chrono::seconds(10))
        : _answerBound(answerBound)
    {
    }

    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    enum class Operation { read, write, remove };
    // The entry's value for a read; none when the keyring holds no such entry.
    std::optional<QString> _ask(Operation operation, const QString &key, const QString &value = {});

    const std::chrono::milliseconds _answerBound;
};

} // namespace orvel
