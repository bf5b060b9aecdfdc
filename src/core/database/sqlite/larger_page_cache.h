#pragma once

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/cleanup_failure.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace orvel {

// A transaction that writes tens of thousands of rows touches more pages of their indexes than
// the connection's usual cache holds: the dirty pages spill into the log before the commit and
// are read back row after row. A larger cache holds them for that work only. 32 MiB did as well
// for a first sync of 110,000 rows but took half as long again in CPU at 220,000.
constexpr int kLargerPageCacheKibibytes = 65536;

// Runs `work` with the larger cache; the connection's own size comes back after it, whatever
// happened.
template <class Work>
auto withLargerPageCache(SqlConnection &db, Work &&work)
{
    const qint64 usual = db.query(QStringLiteral("PRAGMA cache_size")).front().integer(QStringLiteral("cache_size"));
    db.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kLargerPageCacheKibibytes));
    const auto restore = [&] { db.execute(QStringLiteral("PRAGMA cache_size = %1").arg(usual)); };
    if constexpr (std::is_void_v<decltype(work())>) {
        runWithCleanup(std::forward<Work>(work), restore);
    } else {
        std::optional<decltype(work())> result;
        runWithCleanup([&] { result.emplace(work()); }, restore);
        return *std::move(result);
    }
}

} // namespace orvel
