#pragma once

#include "core/database/sqlite/sql_value.h"
#include "sync/config/sync_release_gate.h"

#include <QSet>
#include <QString>
#include <vector>

namespace orvel {

// The entity types the gate releases, in dependency order, and the SQL fragments the outbox
// filters and orders its rows by. Made anew for each operation, so a capability released
// later counts at the next call. The fragments hold registry names only.
class ReleasedSyncEntities {
public:
    explicit ReleasedSyncEntities(const SyncReleaseGate &gate = {});

    const std::vector<QString> &tables() const { return _tables; }
    bool contains(const QString &entityType) const { return _released.contains(entityType); }

    // "entity_type IN (?, ?, …)", bound to whereArgs(): the same names in the same order.
    QString where() const;
    std::vector<SqlValue> whereArgs() const;
    // 'a', 'b', …: the released names as SQL text literals.
    QString sqlList() const;
    // The held-back names the same way, or '' when none is held back, so that
    // "entity_type NOT IN (…)" stays valid.
    QString releaseGatedSqlList() const;
    // "WHEN 'a' THEN 0 WHEN 'b' THEN 1 …": the position in tables(), the body of the CASE
    // expressions of the outbox order.
    QString dependencyRankSql() const;

private:
    std::vector<QString> _tables;
    std::vector<QString> _held;
    QSet<QString> _released;
};

} // namespace orvel
