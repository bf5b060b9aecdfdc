/*
 * Splits the registry's entity types into released and held back by asking the gate once for each,
 * at construction. Every SQL fragment is then built from those two lists, so the fragments of one
 * object agree with each other even if the gate's answer changes later.
 */
#include "sync/released_sync_entities.h"

#include "sync/sync_entity_registry.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Names are quoted without escaping, so none may contain a single quote. An empty list gives an
// empty string.
QString quotedList(const std::vector<QString> &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << u'\'' + name + u'\'';
    return quoted.join(u", "_s);
}

} // namespace

ReleasedSyncEntities::ReleasedSyncEntities(const SyncReleaseGate &gate)
{
    const auto &capabilities = SyncPersistentTableRegistry::requiredCapabilityByEntityType();
    for (const QString &name : SyncPersistentTableRegistry::canonicalEntityTypesInDependencyOrder()) {
        const auto capability = capabilities.constFind(name);
        // A type with no required capability is still put to the gate, as nullopt; the gate
        // decides, not this loop. Both lists keep the registry's dependency order.
        const bool released = gate.isCapabilityReleased(capability == capabilities.constEnd()
                                                            ? std::nullopt
                                                            : std::optional<QString>(*capability));
        (released ? _tables : _held).push_back(name);
    }
    _released = QSet<QString>(_tables.begin(), _tables.end());
}

QString ReleasedSyncEntities::where() const
{
    // One placeholder per released name, to match whereArgs(). With none released the list is
    // empty, which SQLite accepts and which matches no row.
    QStringList placeholders;
    for (std::size_t i = 0; i < _tables.size(); ++i)
        placeholders << u"?"_s;
    return u"entity_type IN ("_s + placeholders.join(u", "_s) + u')';
}

std::vector<SqlValue> ReleasedSyncEntities::whereArgs() const
{
    return {_tables.begin(), _tables.end()};
}

QString ReleasedSyncEntities::sqlList() const
{
    return quotedList(_tables);
}

QString ReleasedSyncEntities::releaseGatedSqlList() const
{
    return _held.empty() ? u"''"_s : quotedList(_held);
}

QString ReleasedSyncEntities::dependencyRankSql() const
{
    // The rank is the index in the released list, so held-back types leave no gaps. With nothing
    // released the result is empty, and a CASE needs at least one WHEN.
    QStringList clauses;
    for (std::size_t i = 0; i < _tables.size(); ++i)
        clauses << u"WHEN '"_s + _tables[i] + u"' THEN "_s + QString::number(i);
    return clauses.join(u' ');
}

} // namespace orvel
