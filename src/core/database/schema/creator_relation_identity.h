#pragma once

#include "core/database/sqlite/sql_value.h"

#include <QString>

namespace orvel {

// The identity of a creator link row, derived from the link kind and both parents' sync
// ids: "rel:" code ":" len ":" first ":" len ":" second. Throws ArgumentError (Turkish
// message) for an unsupported link table or parent ids that cannot form one.
QString canonicalCreatorRelationSyncId(const QString &entityType, const QString &firstParentSyncId,
                                       const QString &secondParentSyncId);

// True when `value` is the canonical identity of a platform-device, platform-idea or
// device-idea link; always false for the collaboration links.
bool isCanonicalCreatorRelationSyncId(const QString &entityType, const SqlValue &value);

} // namespace orvel
