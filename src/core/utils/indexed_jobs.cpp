#include "core/utils/indexed_jobs.h"

#include "core/utils/worker_pool.h"

#include <atomic>
#include <climits>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace orvel {
namespace {

// Shared with the helpers, which may start after the call returned: past the last job they
// read nothing but the counter.
struct IndexedJobsState {
    explicit IndexedJobsState(int count, const std::function<void(int)> &job)
        : count(count), job(&job), failures(static_cast<std::size_t>(count))
    {
    }

    void lowerFirstFailure(int index)
    {
        int seen = firstFailure.load();
        while (index < seen && !firstFailure.compare_exchange_weak(seen, index)) {
        }
    }

    // Takes jobs until none is left.
    void drain()
    {
        for (int index = next.fetch_add(1); index < count; index = next.fetch_add(1)) {
            // A job after one that failed would not have run in index order.
            if (index < firstFailure.load()) {
                try {
                    (*job)(index);
                } catch (...) {
                    failures[static_cast<std::size_t>(index)] = std::current_exception();
                    lowerFirstFailure(index);
                }
            }
            const std::lock_guard lock(mutex);
            if (++finished == count)
                allFinished.notify_all();
        }
    }

    const int count;
    const std::function<void(int)> *const job;
    std::vector<std::exception_ptr> failures;
    std::atomic<int> next{0};
    std::atomic<int> firstFailure{INT_MAX};
    std::mutex mutex;
    std::condition_variable allFinished;
    int finished = 0;
};

} // namespace

void runIndexedJobs(int count, WorkerPool *pool, int helpers, const std::function<void(int index)> &job)
{
    if (count <= 0)
        return;
    const auto state = std::make_shared<IndexedJobsState>(count, job);
    if (pool != nullptr)
        for (int i = 0; i < helpers && i < count - 1; ++i)
            pool->start([state] { state->drain(); });
    state->drain();
    std::unique_lock lock(state->mutex);
    state->allFinished.wait(lock, [&state] { return state->finished == state->count; });
    const int failed = state->firstFailure.load();
    if (failed < count)
        std::rethrow_exception(state->failures[static_cast<std::size_t>(failed)]);
}

} // namespace orvel
