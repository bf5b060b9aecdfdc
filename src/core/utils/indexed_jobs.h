#pragma once

#include <functional>

namespace orvel {

class WorkerPool;

// Runs job(0) … job(count - 1), each once, on the calling thread and on up to `helpers`
// threads of `pool` beside it, and returns when every one has run. The calling thread takes
// jobs too, so the call finishes even when the pool has no free thread: a helper that starts
// only after the last job was taken does nothing. Once a job throws, the jobs after it are
// left out; the failure of the lowest job that threw is rethrown, as a loop in index order
// would have thrown it. Without a pool, or with no helpers, the jobs run here in order.
void runIndexedJobs(int count, WorkerPool *pool, int helpers, const std::function<void(int index)> &job);

} // namespace orvel
