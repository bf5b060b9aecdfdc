/*
 * Provides the statement that silences the outbox triggers during an apply, and a savepoint guard
 * that undoes one change unless it was released.
 */
#include "sync/apply/sync_apply_context.h"

#include "core/database/sqlite/sql_connection.h"

using namespace Qt::StringLiterals;

namespace orvel {

void suspendOutboxTriggers(SqlConnection &transaction, const Instant &now)
{
    transaction.execute(u"UPDATE sync_metadata SET account_id = NULL, updated_at = ? WHERE id = 1"_s,
                        {now.toIsoString()});
}

ApplySavepoint::ApplySavepoint(SqlConnection &transaction) : _transaction(transaction)
{
    _transaction.execute(u"SAVEPOINT sync_apply_change"_s);
}

ApplySavepoint::~ApplySavepoint()
{
    if (!_open)
        return;
    try {
        rollback();
    } catch (...) {
        // The enclosing transaction is rolled back by the error already on its way.
    }
}

void ApplySavepoint::release()
{
    _open = false;
    _transaction.execute(u"RELEASE SAVEPOINT sync_apply_change"_s);
}

void ApplySavepoint::rollback()
{
    // Cleared before the SQL runs, so a throwing statement does not make the destructor try again.
    _open = false;
    _transaction.execute(u"ROLLBACK TO SAVEPOINT sync_apply_change"_s);
    // In SQLite, ROLLBACK TO keeps the savepoint on the stack; RELEASE removes it.
    _transaction.execute(u"RELEASE SAVEPOINT sync_apply_change"_s);
}

} // namespace orvel
