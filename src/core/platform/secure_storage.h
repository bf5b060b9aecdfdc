#pragma once

#include "core/errors/errors.h"

#include <QString>
#include <optional>
#include <utility>

namespace orvel {

// The keyring did not answer (no keyring, locked, refused or timed out).
class SecureStorageUnavailable : public OrvelError {
public:
    explicit SecureStorageUnavailable(QString message = QStringLiteral("Güvenli anahtar deposu yanıt vermiyor."))
        : OrvelError(std::move(message))
    {
    }
};

// The operating system's secure key-value store (the keyring): where secrets live, never in
// a file of ours. Every call may block while the keyring answers; a store that does not
// answer throws SecureStorageUnavailable, it never falls back to plain text.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;

    // Nothing when the key holds no value.
    virtual std::optional<QString> read(const QString &key) = 0;
    virtual void write(const QString &key, const QString &value) = 0;
    // Removing a key that holds nothing is not an error.
    virtual void remove(const QString &key) = 0;
};

} // namespace orvel
