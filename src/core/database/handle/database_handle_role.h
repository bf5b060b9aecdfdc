#pragma once

#include <QString>

namespace orvel {

// What a connection of AppDatabase is for; it only labels failures.
enum class DatabaseHandleRole { primary, read, incoming, verifier, migration, candidate, previous, recovery };

inline QString databaseHandleRoleName(DatabaseHandleRole role)
{
    switch (role) {
    case DatabaseHandleRole::primary: return QStringLiteral("primary");
    case DatabaseHandleRole::read: return QStringLiteral("read");
    case DatabaseHandleRole::incoming: return QStringLiteral("incoming");
    case DatabaseHandleRole::verifier: return QStringLiteral("verifier");
    case DatabaseHandleRole::migration: return QStringLiteral("migration");
    case DatabaseHandleRole::candidate: return QStringLiteral("candidate");
    case DatabaseHandleRole::previous: return QStringLiteral("previous");
    case DatabaseHandleRole::recovery: break;
    }
    return QStringLiteral("recovery");
}

} // namespace orvel
