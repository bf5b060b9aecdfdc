#pragma once

#include <QThreadPool>
#include <atomic>

class QObject;
#include <exception>
#include <functional>

namespace orvel {

// The one way work leaves the UI thread. The provider container owns the program's pool: its
// future values, the opening of the database at start-up, the close checkpoint and the release
// of large views run on it. A job's outcome comes back on the application's thread through its
// event loop. Safe to use from any thread.
class WorkerPool {
public:
    WorkerPool();
    // Waits for the jobs still running.
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Runs `job` on a worker thread; nothing reports back, so it must not throw.
    void start(std::function<void()> job);
    // Runs `job` on a worker thread and hands its outcome to `done` on the application's
    // thread: null when it returned, else what it threw; never within this call. Nobody is told
    // once the application object is gone, nor once `context` is, when one is given. Called on
    // the application's thread.
    void run(std::function<void()> job, std::function<void(std::exception_ptr)> done, QObject *context = nullptr);
    void waitForDone();
    // Whether a thread is waiting in waitForDone (or the destructor) for the jobs to end: a
    // job that needs that thread must give up rather than wait for it.
    bool isWaitedFor() const { return _waiters.load() > 0; }

private:
    QThreadPool _threads;
    std::atomic<int> _waiters{0};
};

} // namespace orvel
