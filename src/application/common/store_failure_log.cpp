/*
 * Hands each recorded error to one process-wide sink, with replacement and delivery serialized by
 * the same mutex.
 */
#include "application/common/store_failure_log.h"

#include <mutex>

namespace orvel {
namespace {

std::mutex &sinkLock()
{
    // Built on first use, so a call made during static initialization still finds a constructed
    // mutex.
    static std::mutex lock;
    return lock;
}

StoreFailureLog::Sink &registeredSink()
{
    static StoreFailureLog::Sink sink;
    return sink;
}

} // namespace

void StoreFailureLog::setSink(Sink sink)
{
    const std::lock_guard guard(sinkLock());
    registeredSink() = std::move(sink);
}

void StoreFailureLog::record(const std::exception_ptr &error)
{
    const std::lock_guard guard(sinkLock());
    if (registeredSink())
        registeredSink()(error);
}

} // namespace orvel
