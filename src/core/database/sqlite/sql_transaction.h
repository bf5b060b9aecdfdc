#pragma once

namespace orvel {

class SqlConnection;

enum class SqlTransactionMode { deferred, immediate, exclusive };

// Opens a transaction on construction and rolls it back on destruction unless
// commit() was called. Transactions do not nest.
class SqlTransaction {
public:
    explicit SqlTransaction(SqlConnection &connection,
                            SqlTransactionMode mode = SqlTransactionMode::deferred);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    void commit();
    // Rolls back now; the destructor then does nothing.
    void rollback();
    bool isActive() const { return _active; }

private:
    SqlConnection &_connection;
    bool _active = true;
};

} // namespace orvel
