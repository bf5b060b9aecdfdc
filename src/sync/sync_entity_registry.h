#pragma once

#include "core/utils/enum_table.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// How synchronisation treats one persistent table.
enum class SyncEntityClassification {
    canonicalCapability, // synchronised: an entity type of its own, or rows inside a parent's payload
    blockedLocalOnly,    // local data without a version-1 payload, never transported
    derived,             // a projection or index every device rebuilds from canonical data
    deviceLocal,         // state of this installation only
};

template <>
struct EnumTable<SyncEntityClassification> {
    static constexpr EnumEntry<SyncEntityClassification> entries[] = {
        {SyncEntityClassification::canonicalCapability, u"canonicalCapability"},
        {SyncEntityClassification::blockedLocalOnly, u"blockedLocalOnly"},
        {SyncEntityClassification::derived, u"derived"},
        {SyncEntityClassification::deviceLocal, u"deviceLocal"},
    };
};

// "SyncEntityClassification." and the value's name.
QString describe(SyncEntityClassification classification);

// What the registry says of one table. Only the name, the rank and the capability drive
// behaviour; the classification and the description document the table.
struct SyncPersistentTableDescriptor {
    QString tableName;
    SyncEntityClassification classification;
    QString description;
    std::optional<int> dependencyRank;        // set exactly for the entity types of their own
    std::optional<QString> requiredCapability; // released before the type is pushed or claimed

    bool operator==(const SyncPersistentTableDescriptor &other) const = default;
};

// The one constant table of every persistent table of the local database. Its names are the
// only table and entity type names the sync stores build into SQL text. The views are built
// once, on first use, and shared.
class SyncPersistentTableRegistry {
public:
    static const std::vector<SyncPersistentTableDescriptor> &descriptors();
    static const QHash<QString, SyncPersistentTableDescriptor> &byTableName();
    // Only the tables that need a capability.
    static const QHash<QString, QString> &requiredCapabilityByEntityType();
    // The synchronised entity types by ascending rank: parents before the rows naming them.
    static const std::vector<QString> &canonicalEntityTypesInDependencyOrder();
    static bool isCanonicalEntityType(const QString &entityType);
};

} // namespace orvel
