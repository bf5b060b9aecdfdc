#pragma once

#include "core/database/sqlite/sql_connection.h"
#include "core/database/sqlite/sql_value.h"

#include <QString>

namespace orvel::testing {

// Binds the installation to a sync account: from then on the triggers queue outbox rows.
inline void bindSyncAccount(SqlConnection &connection, const SqlValue &account = QStringLiteral("account-1"))
{
    connection.execute(QStringLiteral("UPDATE sync_metadata SET account_id = ? WHERE id = 1"), {account});
}

} // namespace orvel::testing
