#pragma once

#include "core/errors/errors.h"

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

} // namespace orvel
