#include "core/database/guards/active_timer_guard.h"

#include "core/database/sqlite/sql_connection.h"

namespace orvel {

void ensureActiveTimerDoesNotMatch(SqlConnection &executor, const QString &condition,
                                   const std::vector<SqlValue> &arguments)
{
    const auto rows = executor.query(
        QStringLiteral("SELECT target_type, target_id FROM active_timer WHERE id = 1 AND (")
            + condition + QStringLiteral(") LIMIT 1"),
        arguments);
    if (!rows.empty())
        throw StateError(QStringLiteral(
            "Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."));
}

} // namespace orvel
