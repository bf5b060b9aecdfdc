#pragma once

#include "core/platform/secure_storage.h"

#include <condition_variable>
#include <mutex>

namespace orvel::testing {

// A keyring that does not answer until the test lets it: every call waits at the gate, then
// goes to `inner` (which answers, or fails, as the test set it up). The gate opens at the end
// of the test at the latest, so no worker thread is left waiting.
class GatedSecureStorage : public SecureStorage {
public:
    explicit GatedSecureStorage(SecureStorage &inner) : _inner(inner) {}
    ~GatedSecureStorage() override { open(); }

    void open()
    {
        {
            const std::lock_guard lock(_mutex);
            _open = true;
        }
        _opened.notify_all();
    }
    // How many calls are waiting at the gate now.
    int waiting() const
    {
        const std::lock_guard lock(_mutex);
        return _waiting;
    }

    std::optional<QString> read(const QString &key) override
    {
        _pass();
        return _inner.read(key);
    }
    void write(const QString &key, const QString &value) override
    {
        _pass();
        _inner.write(key, value);
    }
    void remove(const QString &key) override
    {
        _pass();
        _inner.remove(key);
    }

private:
    void _pass()
    {
        std::unique_lock lock(_mutex);
        ++_waiting;
        _opened.wait(lock, [this] { return _open; });
        --_waiting;
    }

    SecureStorage &_inner;
    mutable std::mutex _mutex;
    std::condition_variable _opened;
    bool _open = false;
    int _waiting = 0;
};

} // namespace orvel::testing
