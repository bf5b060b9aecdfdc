#include "core/database/handle/moved_file_check.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/platform/directory_change_watch.h"

namespace orvel {

bool MovedFileCheck::hasMoved(const std::shared_ptr<SqlConnection> &connection,
                              const std::optional<quint64> &stamp)
{
    std::lock_guard lock(_mutex);
    // Compared by ownership, not address: a new connection may live where an old one did.
    const bool known = !_connection.owner_before(connection) && !connection.owner_before(_connection);
    if (known && unchangedSince(_checkedAt, stamp))
        return false;
    const bool moved = connection->fileHasMoved();
    _connection = connection;
    _checkedAt = moved ? std::nullopt : stamp;
    return moved;
}

} // namespace orvel
