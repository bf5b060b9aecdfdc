#pragma once

#include "core/database/sqlite/sql_statement.h"

#include <QHashFunctions> // std::hash<QString>
#include <QString>
#include <cstddef>
#include <mutex>
#include <unordered_map>

struct sqlite3;

namespace orvel {

// The statements one connection keeps prepared between runs, by their SQL text: a run of a
// statement seen before binds and steps without compiling it again. Up to `capacity` are
// kept, the one unused longest let go first; statements that change the schema or are run
// once (SqlStatementKind) are never kept, and one that changes the schema lets every kept
// one go. A statement is reset and its bindings cleared when its lease ends, also when the
// lease ends by an exception, so a kept statement never holds a read transaction open.
// Thread-safe: a kept statement is leased to one caller at a time; a caller of the same
// text meanwhile gets one of its own, used once.
class SqlStatementCache {
    struct Kept;

public:
    static constexpr std::size_t kDefaultCapacity = 64;

    explicit SqlStatementCache(sqlite3 *connection, std::size_t capacity = kDefaultCapacity)
        : _connection(connection), _capacity(capacity)
    {
    }
    // Finalises every kept statement; no lease may outlive the cache.
    ~SqlStatementCache() = default;
    SqlStatementCache(const SqlStatementCache &) = delete;
    SqlStatementCache &operator=(const SqlStatementCache &) = delete;

    // One statement, from take() until the lease ends.
    class Lease {
    public:
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;

        SqlStatement &operator*() { return _kept ? _kept->statement : _own; }
        SqlStatement *operator->() { return &**this; }

    private:
        friend class SqlStatementCache;
        Lease(SqlStatementCache &cache, Kept &kept) : _cache(&cache), _kept(&kept) {}
        explicit Lease(SqlStatement own) : _own(std::move(own)) {}

        SqlStatementCache *_cache = nullptr;
        Kept *_kept = nullptr; // none: `_own`, finalised when the lease ends
        SqlStatement _own;
    };

    // A statement of `sql` ready to bind and step: a kept one when one is free, otherwise
    // one prepared now. Throws SqliteError when `sql` does not compile.
    Lease take(const QString &sql);
    // Lets every kept statement go: the free ones at once, the leased ones when they return.
    void clear();

private:
    struct Kept {
        SqlStatement statement;
        quint64 lastUse = 0;
        bool leased = false;
        bool dropOnReturn = false;
    };

    void giveBack(Kept &kept);
    // Makes room for one more statement; false when every kept one is leased.
    bool makeRoomLocked();

    sqlite3 *const _connection;
    const std::size_t _capacity;
    std::mutex _mutex;
    // Entries stay where they are while others come and go, so a lease holds on to its own.
    std::unordered_map<QString, Kept> _kept;
    quint64 _uses = 0;
};

} // namespace orvel
