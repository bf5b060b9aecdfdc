/*
 * Answers lookups from local id to sync id out of a map and logs them, so a test can check both
 * the ids sent and the order in which they were asked for.
 */
#pragma once

#include "sync/codec/local_sync_id_resolver.h"

#include <QString>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace orvel::testing {

// Sync ids held in memory, keyed by table and local id; remembers every question in order.
class MemorySyncIdResolver final : public LocalSyncIdResolver {
public:
    using Key = std::pair<QString, qint64>;

    MemorySyncIdResolver() = default;
    explicit MemorySyncIdResolver(std::map<Key, QString> syncIds) : _syncIds(std::move(syncIds)) {}

    // Replaces the sync id already held for the same table and local id, if any.
    void set(const QString &table, qint64 localId, const QString &syncId) { _syncIds[{table, localId}] = syncId; }

    std::optional<QString> resolve(const QString &table, qint64 localId) override
    {
        // Logged before the lookup, so unanswered and repeated questions are recorded too.
        _asked.push_back({table, localId});
        const auto found = _syncIds.find({table, localId});
        return found == _syncIds.end() ? std::nullopt : std::optional<QString>(found->second);
    }

    const std::vector<Key> &asked() const { return _asked; }

private:
    std::map<Key, QString> _syncIds;
    std::vector<Key> _asked;
};

} // namespace orvel::testing
