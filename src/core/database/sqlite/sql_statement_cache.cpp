/*
 * Hands out prepared statements by their SQL text. take() leases a free kept entry, or compiles a
 * statement and keeps it when its kind allows and there is room; otherwise the lease owns it. The
 * end of a lease on a kept entry runs giveBack(), which resets the statement before the entry
 * becomes free. `_mutex` guards the map, its flags and the use counter, and is not held during
 * compiling.
 */
#include "core/database/sqlite/sql_statement_cache.h"

#include "core/database/sqlite/sql_faults.h"
#include "core/database/sqlite/sql_statement_kind.h"
#include "core/database/sqlite/sqlite_error.h"

#include <sqlite3.h>

namespace orvel {

SqlStatementCache::Lease::~Lease()
{
    if (_kept)
        _cache->giveBack(*_kept);
}

SqlStatementCache::Lease SqlStatementCache::take(const QString &sql)
{
    // A kept statement fails where a preparation would, so the tests' faults bite alike.
    if (SqlFaults::shouldFail(SqlCall::prepare, sql))
        throwInjectedSqliteError(SQLITE_ERROR);
    {
        std::lock_guard lock(_mutex);
        const auto found = _kept.find(sql);
        if (found != _kept.end() && !found->second.leased) {
            found->second.leased = true;
            found->second.lastUse = ++_uses;
            return Lease(*this, found->second);
        }
    }
    const SqlStatementKind kind = sqlStatementKind(sql);
    // The kept statements go before this one compiles, so they are gone even when it fails.
    if (kind == SqlStatementKind::changesSchema)
        clear();
    SqlStatement statement = SqlStatement::compile(_connection, sql);
    if (kind != SqlStatementKind::reusable)
        return Lease(std::move(statement));
    std::lock_guard lock(_mutex);
    // Kept already when another caller of the same text prepared it meanwhile, or leased.
    if (_kept.contains(sql) || !makeRoomLocked())
        return Lease(std::move(statement));
    Kept &kept = _kept[sql];
    kept.statement = std::move(statement);
    kept.leased = true;
    kept.lastUse = ++_uses;
    return Lease(*this, kept);
}

void SqlStatementCache::giveBack(Kept &kept)
{
    // Leased to this caller alone, so reset outside the lock.
    kept.statement.reset();
    std::lock_guard lock(_mutex);
    if (kept.dropOnReturn) {
        // A copy, because erase() destroys the entry that owns this text.
        const QString sql = kept.statement.sql();
        _kept.erase(sql);
        return;
    }
    kept.leased = false;
}

void SqlStatementCache::clear()
{
    std::lock_guard lock(_mutex);
    for (auto it = _kept.begin(); it != _kept.end();) {
        if (it->second.leased) {
            // Erasing a leased entry would leave its lease pointing at nothing, so giveBack()
            // erases it later.
            it->second.dropOnReturn = true;
            ++it;
        } else {
            it = _kept.erase(it);
        }
    }
}

bool SqlStatementCache::makeRoomLocked()
{
    if (_kept.size() < _capacity)
        return true;
    auto oldest = _kept.end();
    for (auto it = _kept.begin(); it != _kept.end(); ++it) {
        // With last uses 5 (leased), 7 and 9, the entry of 7 goes.
        if (!it->second.leased && (oldest == _kept.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    }
    if (oldest == _kept.end())
        return false;
    _kept.erase(oldest);
    return true;
}

} // namespace orvel
