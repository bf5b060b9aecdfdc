#pragma once

#include "core/platform/secure_storage.h"
#include "core/utils/worker_pool.h"

#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// Calls into a secure store off the calling thread: a keyring may take seconds to answer, or
// to give up, and nothing on the UI thread waits for it. The calls run one after another on
// the worker pool, in the order they were asked, so a later write never overtakes an earlier
// one; each answer comes back on the thread that asked, through its event loop. Used on one
// thread; the store must outlive the pool.
class SecureStorageQueue {
public:
    SecureStorageQueue(SecureStorage &storage, WorkerPool &workers) : _storage(storage), _workers(workers) {}
    SecureStorageQueue(const SecureStorageQueue &) = delete;
    SecureStorageQueue &operator=(const SecureStorageQueue &) = delete;

    // `call` runs on a worker thread with the store and must not throw; `answer` gets what it
    // returned, never within this call and never once the queue is gone. Calls still waiting
    // when the queue goes are dropped.
    template <class T>
    void ask(std::function<T(SecureStorage &)> call, std::function<void(T)> answer)
    {
        const auto result = std::make_shared<std::optional<T>>();
        _enqueue([call = std::move(call), result](SecureStorage &storage) { result->emplace(call(storage)); },
                 [answer = std::move(answer), result] { answer(std::move(**result)); });
    }
    // A call whose outcome nobody waits for.
    void tell(std::function<void(SecureStorage &)> call) { _enqueue(std::move(call), [] {}); }

    // Whether a call is running or waiting.
    bool isBusy() const { return _running || !_waiting.empty(); }

private:
    struct Call {
        std::function<void(SecureStorage &)> run;
        std::function<void()> deliver;
    };
    void _enqueue(std::function<void(SecureStorage &)> run, std::function<void()> deliver);
    void _startNext();

    SecureStorage &_storage;
    WorkerPool &_workers;
    std::deque<Call> _waiting;
    bool _running = false;
    QObject _context; // answers go with the queue
};

} // namespace orvel
