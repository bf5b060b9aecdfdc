/*
 * Keeps the armed faults in a list under a mutex, with an atomic flag that mirrors whether the
 * list holds anything. Each method that changes the list's size refreshes the flag before it
 * releases the lock.
 */
#include "core/utils/fault_registry.h"

#include <algorithm>

namespace orvel {

void FaultRegistry::arm(Fault fault)
{
    if (fault.count <= 0)
        return;
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
    updateArmedLocked();
}

void FaultRegistry::disarm(const QString &point)
{
    std::lock_guard lock(mutex_);
    std::erase_if(faults_, [&](const Fault &fault) { return fault.point == point; });
    updateArmedLocked();
}

void FaultRegistry::clear()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
    updateArmedLocked();
}

std::optional<int> FaultRegistry::take(const QString &point, const QString &subject)
{
    if (!armed())
        return std::nullopt;
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->point != point || (!it->match.isEmpty() && !subject.contains(it->match)))
            continue;
        // A skipped hit ends the search, so later faults of the point don't count it. With skip 1
        // and count 2, the first hit passes and the next two bite.
        if (it->skip > 0) {
            --it->skip;
            return std::nullopt;
        }
        // Copied out because the erase below invalidates the iterator.
        const int payload = it->payload;
        if (--it->count == 0)
            faults_.erase(it);
        updateArmedLocked();
        return payload;
    }
    return std::nullopt;
}

} // namespace orvel
