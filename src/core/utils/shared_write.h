#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace orvel {

// One write handed to a worker that the UI thread may need finished before the worker comes
// to it (a flush, a pause, a close): whoever comes first runs it, the other waits for its end,
// so the document is never written twice. `work` must not throw. Safe from any thread.
class SharedWrite {
public:
    explicit SharedWrite(std::function<void()> work) : _work(std::move(work)) {}
    SharedWrite(const SharedWrite &) = delete;
    SharedWrite &operator=(const SharedWrite &) = delete;

    // Runs the write unless someone else began it.
    void run();
    // Runs the write here when no one began it, else waits until it ended.
    void complete();

private:
    enum class State { waiting, running, ended };

    std::mutex _mutex;
    std::condition_variable _ended;
    State _state = State::waiting;
    std::function<void()> _work;
};

} // namespace orvel
