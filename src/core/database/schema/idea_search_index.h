#pragma once

#include <QStringList>
#include <functional>

namespace orvel {

class SqlConnection;

// The compile options of the SQLite library in use ("PRAGMA compile_options" when empty).
// Tests hand in other lists to take the FTS4 path or the path without any index.
using SqliteCompileOptions = std::function<QStringList(SqlConnection &)>;

struct CreatorIdeaSearchIndexOptions {
    bool rebuild = false;
    SqliteCompileOptions compileOptions = {};
};

// The optional full-text index of idea titles with its three sync triggers; FTS5 when the
// library offers it, FTS4 otherwise. Never fails: on any error no index remains.
void createCreatorIdeaSearchIndex(SqlConnection &database, const CreatorIdeaSearchIndexOptions &options = {});

// Drops and rebuilds an index that the library in use cannot read.
void repairCreatorIdeaSearchIndexForRuntime(SqlConnection &database,
                                            const SqliteCompileOptions &compileOptions = {});

} // namespace orvel
