#pragma once

#include <memory>
#include <mutex>
#include <optional>

namespace orvel {

class SqlConnection;

// Whether a connection's file is no longer the one at its path. The file is looked at only
// when the database directory's watch says an entry may have changed since the last look
// found it there, or when the watch cannot tell. Thread-safe.
class MovedFileCheck {
public:
    bool hasMoved(const std::shared_ptr<SqlConnection> &connection, const std::optional<quint64> &stamp);

private:
    std::mutex _mutex;
    std::weak_ptr<SqlConnection> _connection; // the one last found in place...
    std::optional<quint64> _checkedAt;         // ...and when
};

} // namespace orvel
