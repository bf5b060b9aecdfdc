#pragma once

#include <QString>

namespace orvel {

// The SQLite calls that tests can make fail.
enum class SqlCall {
    open,    // opening a connection; fails as SQLITE_CANTOPEN
    prepare, // preparing a statement; fails as SQLITE_ERROR
    step,    // stepping a statement; fails as SQLITE_IOERR
    close,   // closing a connection; see SqlCloseFault
};

// How an injected close fails.
enum class SqlCloseFault {
    failKeepingHandle, // close throws, the connection stays open (like SQLITE_BUSY)
    failAfterRelease,  // close throws after the native handle was let go
    returnStillOpen,   // close returns without error but the connection stays open
};

// A process-wide seam for tests: makes the next `count` calls of one kind fail.
// `match`, when not empty, restricts the fault to calls whose SQL text (prepare,
// step) or file path (open, close) contains it. Inert unless armed; thread-safe.
class SqlFaults {
public:
    // `skip` matching calls pass before the first one fails.
    static void failNext(SqlCall call, int count = 1, const QString &match = {}, int skip = 0);
    static void failNextClose(SqlCloseFault fault, int count = 1, const QString &match = {});
    // Disarms every fault.
    static void clear();

    // Used by the layer: true when this call must fail (and consumes one count).
    static bool shouldFail(SqlCall call, const QString &subject);
    // Used by the layer's close: the fault to apply, if one is armed for `path`.
    static bool takeCloseFault(const QString &path, SqlCloseFault &fault);
};

} // namespace orvel
