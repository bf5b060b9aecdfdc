#include "core/utils/worker_pool.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <algorithm>

namespace orvel {
namespace {

// A job that never returns (a checkpoint stuck on a locked file) keeps only its own thread:
// with fewer threads than this, a few of them would starve every later value of the program.
constexpr int kMinimumThreads = 4;

} // namespace

WorkerPool::WorkerPool() { _threads.setMaxThreadCount(std::max(kMinimumThreads, QThread::idealThreadCount())); }

WorkerPool::~WorkerPool() { waitForDone(); }

void WorkerPool::start(std::function<void()> job) { _threads.start(std::move(job)); }

void WorkerPool::run(std::function<void()> job, std::function<void(std::exception_ptr)> done, QObject *context)
{
    // Made here and read back on this thread, in the answer: only the job runs elsewhere.
    const QPointer<QObject> receiver(context);
    const bool guarded = context != nullptr;
    done = [done = std::move(done), receiver, guarded](std::exception_ptr failure) {
        if (!guarded || receiver)
            done(failure);
    };
    _threads.start([job = std::move(job), done = std::move(done)]() mutable {
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        if (QObject *const application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application, [done = std::move(done), failure] { done(failure); }, Qt::QueuedConnection);
    });
}

void WorkerPool::waitForDone()
{
    ++_waiters;
    _threads.waitForDone();
    --_waiters;
}

} // namespace orvel
