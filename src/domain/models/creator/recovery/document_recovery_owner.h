#pragma once

#include "core/database/sqlite/sql_value.h"

#include <QString>
#include <vector>

namespace orvel {

// A creator document's identity in the recovery tables: the idea's sync id, its creation
// instant as normalised UTC text, the account and the database it was seen under.
struct DocumentRecoveryOwner {
    QString syncId;
    QString createdAt;
    QString accountScope;
    QString databaseScope;

    // The condition every owner query uses; the account is left out, so a document keeps one
    // history across account changes.
    // `alias` names the table ("r." in "r.owner_kind") when the query joins another.
    static QString filter(const QString &alias = {})
    {
        return alias + QStringLiteral("owner_kind = ? AND ") + alias + QStringLiteral("owner_sync_id = ? AND ") + alias
            + QStringLiteral("owner_created_at = ? AND ") + alias + QStringLiteral("database_scope = ?");
    }

    // The owner columns of an inserted row.
    SqlRow values() const
    {
        return {{QStringLiteral("owner_kind"), QStringLiteral("creator")},
                {QStringLiteral("owner_sync_id"), syncId},
                {QStringLiteral("owner_created_at"), createdAt},
                {QStringLiteral("account_scope"), accountScope},
                {QStringLiteral("database_scope"), databaseScope}};
    }
    // The arguments of filter().
    std::vector<SqlValue> args() const { return {QStringLiteral("creator"), syncId, createdAt, databaseScope}; }

    bool operator==(const DocumentRecoveryOwner &other) const = default;
};

} // namespace orvel
