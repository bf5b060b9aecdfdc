#pragma once

#include "core/errors/errors.h"

struct sqlite3;

namespace orvel {

// A failure reported by SQLite; the message is SQLite's own text.
class SqliteError : public StateError {
public:
    SqliteError(QString message, int code, int extendedCode)
        : StateError(std::move(message)), _code(code), _extendedCode(extendedCode)
    {
    }
    // The primary result code (SQLITE_BUSY, SQLITE_CONSTRAINT, ...).
    int code() const noexcept { return _code; }
    int extendedCode() const noexcept { return _extendedCode; }

private:
    int _code;
    int _extendedCode;
};

// Throws the connection's last error (or the generic text of `code` without one).
[[noreturn]] void throwSqliteError(sqlite3 *connection, int code);
// Throws the generic text of `code`, for faults injected by tests.
[[noreturn]] void throwInjectedSqliteError(int code);

} // namespace orvel
