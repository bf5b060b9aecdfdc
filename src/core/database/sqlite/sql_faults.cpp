#include "core/database/sqlite/sql_faults.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace orvel {
namespace {

struct ArmedFault {
    SqlCall call;
    SqlCloseFault closeFault;
    int remaining;
    QString match;
    int skip = 0; // matching calls let through before the fault bites
};

std::mutex gMutex;
std::vector<ArmedFault> gFaults;
// Lets every unarmed call skip the mutex.
std::atomic<bool> gArmed{false};

void arm(ArmedFault fault)
{
    if (fault.remaining <= 0)
        return;
    std::lock_guard lock(gMutex);
    gFaults.push_back(std::move(fault));
    gArmed.store(true);
}

// Consumes one count of the first fault of `call` that matches `subject`.
std::optional<SqlCloseFault> take(SqlCall call, const QString &subject)
{
    if (!gArmed.load())
        return std::nullopt;
    std::lock_guard lock(gMutex);
    for (auto it = gFaults.begin(); it != gFaults.end(); ++it) {
        if (it->call != call || (!it->match.isEmpty() && !subject.contains(it->match)))
            continue;
        if (it->skip > 0) {
            --it->skip;
            return std::nullopt;
        }
        const SqlCloseFault fault = it->closeFault;
        if (--it->remaining == 0)
            gFaults.erase(it);
        gArmed.store(!gFaults.empty());
        return fault;
    }
    return std::nullopt;
}

} // namespace

void SqlFaults::failNext(SqlCall call, int count, const QString &match, int skip)
{
    arm({call, SqlCloseFault::failKeepingHandle, count, match, skip});
}

void SqlFaults::failNextClose(SqlCloseFault fault, int count, const QString &match)
{
    arm({SqlCall::close, fault, count, match});
}

void SqlFaults::clear()
{
    std::lock_guard lock(gMutex);
    gFaults.clear();
    gArmed.store(false);
}

bool SqlFaults::shouldFail(SqlCall call, const QString &subject)
{
    return take(call, subject).has_value();
}

bool SqlFaults::takeCloseFault(const QString &path, SqlCloseFault &fault)
{
    const auto taken = take(SqlCall::close, path);
    if (taken)
        fault = *taken;
    return taken.has_value();
}

} // namespace orvel
