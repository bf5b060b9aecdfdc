/*
 * Tracks how many references each waiting upsert still lacks, and marks its position ready when
 * the count falls to zero.
 */
#include "sync/apply/snapshot_ready_queue.h"

namespace orvel {

// Only `taken` marks rows ready, so a row with no pending key would never be released.
void SnapshotReadyQueue::wait(std::size_t position, Waiting waiting, const std::vector<QString> &pendingKeys,
                              int neverMet)
{
    for (const QString &key : pendingKeys)
        _dependents[key].push_back(position);
    _positionByKey.insert(waiting.upsert.key, position);
    // Two pending keys and one never met give 3; two takes leave 1, so the row stays for
    // `firstWaiting`. The key is indexed above, before `waiting` is moved from.
    _waiting.emplace(position, Entry{std::move(waiting), int(pendingKeys.size()) + neverMet});
}

void SnapshotReadyQueue::taken(const QString &key)
{
    const auto dependents = _dependents.find(key);
    if (dependents == _dependents.end())
        return;
    for (const std::size_t position : *dependents)
        if (--_waiting.at(position).unmet == 0)
            _ready.insert(position);
    // Dropping the list keeps a second call for the same key from counting down twice.
    _dependents.erase(dependents);
}

std::optional<SnapshotReadyQueue::Waiting> SnapshotReadyQueue::popReady()
{
    if (_ready.empty())
        return std::nullopt;
    const auto entry = _waiting.find(*_ready.begin());
    _ready.erase(_ready.begin());
    Waiting waiting = std::move(entry->second.waiting);
    _waiting.erase(entry);
    _positionByKey.remove(waiting.upsert.key);
    return waiting;
}

QStringList SnapshotReadyQueue::firstWaiting(int count) const
{
    QStringList first;
    for (auto it = _waiting.begin(); it != _waiting.end() && first.size() < count; ++it)
        first << it->second.waiting.upsert.entityType + u'/' + it->second.waiting.upsert.syncId;
    return first;
}

} // namespace orvel
