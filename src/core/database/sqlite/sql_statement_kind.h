#pragma once

#include <QStringView>

namespace orvel {

// What running a statement means for the statements a connection keeps prepared.
enum class SqlStatementKind {
    reusable,      // reads or writes rows, or begins or ends a transaction: worth keeping
    changesSchema, // CREATE, DROP, ALTER, ATTACH, DETACH: run once, the kept ones are let go
    runOnce,       // PRAGMA, VACUUM, EXPLAIN and anything else: run once, nothing else changes
};

// The kind of the first statement of `sql`, told by its first keyword after any whitespace
// and comments.
SqlStatementKind sqlStatementKind(QStringView sql);

} // namespace orvel
