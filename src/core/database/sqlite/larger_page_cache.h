#pragma once

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/cleanup_failure.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace orvel {

// Work that writes tens of thousands of rows touches more pages of their indexes than the
// connection's usual cache holds: in one transaction the dirty pages spill into the log before
// the commit and are read back row after row, and over many small ones each is read again
// from the file. A larger cache holds them for that work only. 32 MiB did as well for a first
// sync of 110,000 rows but took half as long again in CPU at 220,000.
constexpr int kLargerPageCacheKibibytes = 65536;

// Gives the connection the larger cache and returns its own size, for restorePageCache.
qint64 enlargePageCache(SqlConnection &db);
void restorePageCache(SqlConnection &db, qint64 usual);

// Runs `work` with the larger cache; the connection's own size comes back after it, whatever
// happened.
template <class Work>
auto withLargerPageCache(SqlConnection &db, Work &&work)
{
    const qint64 usual = enlargePageCache(db);
    const auto restore = [&] { restorePageCache(db, usual); };
    if constexpr (std::is_void_v<decltype(work())>) {
        runWithCleanup(std::forward<Work>(work), restore);
    } else {
        std::optional<decltype(work())> result;
        runWithCleanup([&] { result.emplace(work()); }, restore);
        return *std::move(result);
    }
}

} // namespace orvel
