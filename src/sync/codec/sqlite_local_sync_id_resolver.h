#pragma once

#include "sync/codec/local_sync_id_resolver.h"

namespace orvel {

class SqlConnection;

// Reads the sync id of a referenced row from the local tables on an open connection (the
// caller holds the write path while it encodes). Only the tables a payload refers to are
// asked; another name is an ArgumentError, never SQL text.
class SqliteLocalSyncIdResolver final : public LocalSyncIdResolver {
public:
    explicit SqliteLocalSyncIdResolver(SqlConnection &connection) : _connection(connection) {}

    // The sync id as stored, or nothing when the row is missing or its sync id is not text.
    std::optional<QString> resolve(const QString &table, qint64 localId) override;

private:
    SqlConnection &_connection;
};

} // namespace orvel
