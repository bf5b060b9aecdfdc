#pragma once

#include "sync/apply/snapshot_dependencies.h"

#include <QHash>
#include <QStringList>
#include <map>
#include <optional>
#include <set>

namespace orvel {

// The staged upserts that wait while the finalize walks the staging in order: each with the
// rows it still waits for. A row is applied at its turn when nothing holds it; a waiting one is
// released once the last row it waits for is taken, and goes before the next staged row, the
// smallest position first. So the finalize holds the waiting rows, never the whole snapshot.
class SnapshotReadyQueue {
public:
    struct Waiting {
        SnapshotUpsert upsert;
        // The staged delete of a parent that is not there: the row is set aside when taken.
        std::optional<QString> deletedParent;
    };

    // `pendingKeys`: staged upserts it refers to that are not taken yet; `neverMet`: references
    // nothing in the snapshot or the database will meet.
    void wait(std::size_t position, Waiting waiting, const std::vector<QString> &pendingKeys, int neverMet);
    bool isWaiting(const QString &key) const { return _positionByKey.contains(key); }
    // The row of `key` was taken: the waiting rows it held last become ready.
    void taken(const QString &key);
    // The ready row of the smallest position, out of the queue.
    std::optional<Waiting> popReady();
    bool hasWaiting() const { return !_waiting.empty(); }
    // The first `count` rows never taken, in staging order, as entity type/sync id.
    QStringList firstWaiting(int count) const;

private:
    struct Entry {
        Waiting waiting;
        int unmet = 0;
    };
    std::map<std::size_t, Entry> _waiting;
    QHash<QString, std::size_t> _positionByKey;
    QHash<QString, std::vector<std::size_t>> _dependents; // by the key they wait for
    std::set<std::size_t> _ready;
};

} // namespace orvel
