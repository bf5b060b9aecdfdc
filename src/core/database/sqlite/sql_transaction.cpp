#include "core/database/sqlite/sql_transaction.h"

#include "core/database/sqlite/sql_connection.h"

namespace orvel {
namespace {

QString beginStatement(SqlTransactionMode mode)
{
    switch (mode) {
    case SqlTransactionMode::immediate:
        return QStringLiteral("BEGIN IMMEDIATE");
    case SqlTransactionMode::exclusive:
        return QStringLiteral("BEGIN EXCLUSIVE");
    case SqlTransactionMode::deferred:
        break;
    }
    return QStringLiteral("BEGIN DEFERRED");
}

} // namespace

SqlTransaction::SqlTransaction(SqlConnection &connection, SqlTransactionMode mode)
    : _connection(connection)
{
    _connection.execute(beginStatement(mode));
}

SqlTransaction::~SqlTransaction()
{
    if (!_active)
        return;
    try {
        rollback();
    } catch (...) {
        // A destructor must not throw; the connection reports the state to its next user.
    }
}

void SqlTransaction::commit()
{
    // A failed COMMIT (busy, disk full) leaves the transaction open; the guard rolls it back.
    _connection.execute(QStringLiteral("COMMIT"));
    _active = false;
}

void SqlTransaction::rollback()
{
    _active = false;
    // Some errors end the transaction inside SQLite already.
    if (_connection.isOpen() && _connection.inTransaction())
        _connection.execute(QStringLiteral("ROLLBACK"));
}

} // namespace orvel
