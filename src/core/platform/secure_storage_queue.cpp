/*
 * Requests join a waiting list, and the completion of the running call starts the next one, so at
 * most one is with the pool at a time.
 */
#include "core/platform/secure_storage_queue.h"

namespace orvel {

void SecureStorageQueue::_enqueue(std::function<void(SecureStorage &)> run, std::function<void()> deliver)
{
    _waiting.push_back({std::move(run), std::move(deliver)});
    _startNext();
}

void SecureStorageQueue::_startNext()
{
    if (_running || _waiting.empty())
        return;
    _running = true;
    Call call = std::move(_waiting.front());
    _waiting.pop_front();
    // The worker's part captures the store, not the queue, so a call still running when the queue
    // goes touches none of its members.
    _workers.run([&storage = _storage, run = std::move(call.run)] { run(storage); },
                 [this, deliver = std::move(call.deliver)](std::exception_ptr failure) {
                     // Cleared first, since _startNext returns at once while it is set and the
                     // waiting calls would stay stuck.
                     _running = false;
                     _startNext();
                     // The calls promise not to throw; one that did has no answer to give.
                     if (!failure)
                         deliver();
                 },
                 &_context);
}

} // namespace orvel
