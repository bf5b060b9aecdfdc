#pragma once

#include "core/platform/secure_storage.h"

#include <QString>
#include <map>
#include <mutex>
#include <optional>

namespace orvel {

// A keyring that lives and dies with the process: the default where no operating-system
// keyring is bound, and the tests' keyring. It can be told to stop answering, as a locked
// or missing keyring does. Safe to call from any thread.
class InMemorySecureStorage : public SecureStorage {
public:
    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    // While set, reads (respectively writes and removals) throw SecureStorageUnavailable and
    // change nothing.
    void setAnswering(bool reads, bool writes);
    // How many calls reached the store, answered or not.
    int calls() const;

private:
    mutable std::mutex _mutex;
    std::map<QString, QString> _values;
    bool _answersReads = true;
    bool _answersWrites = true;
    int _calls = 0;
};

} // namespace orvel
