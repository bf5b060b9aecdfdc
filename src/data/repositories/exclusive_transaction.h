#pragma once

#include "core/database/handle/app_database.h"
#include "core/database/sqlite/sql_transaction.h"

#include <type_traits>

namespace orvel {

// Runs `action` on the writer in one immediate transaction that commits when it returns and
// rolls back when it throws, so its checks and writes see one state.
template <class Action>
auto inExclusiveTransaction(AppDatabase &database, Action &&action)
{
    return database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        if constexpr (std::is_void_v<std::invoke_result_t<Action &, SqlConnection &>>) {
            action(db);
            transaction.commit();
        } else {
            auto result = action(db);
            transaction.commit();
            return result;
        }
    });
}

} // namespace orvel
