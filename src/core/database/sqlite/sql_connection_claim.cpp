/*
 * Lets one thread at a time use a connection, with nested calls: enter() claims an empty thread
 * slot by compare-exchange or deepens its own claim, and the leave() reaching depth zero empties
 * it.
 */
#include "core/database/sqlite/sql_connection_claim.h"

#include "core/errors/errors.h"

namespace orvel {

#ifndef NDEBUG
void SqlConnectionClaim::enter()
{
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id inside{};
    if (!_thread.compare_exchange_strong(inside, self, std::memory_order_acquire) && inside != self)
        throw StateError(QStringLiteral("Veritabanı bağlantısı aynı anda iki iş parçacığından kullanılamaz."));
    ++_depth;
}

void SqlConnectionClaim::leave()
{
    if (--_depth == 0)
        _thread.store(std::thread::id{}, std::memory_order_release);
}
#endif

} // namespace orvel
