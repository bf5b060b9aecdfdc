#pragma once

#include "providers/container/provider_ref.h"

#include <QSet>
#include <QString>

namespace orvel {

// After a sync run that applied remote changes: refreshes exactly the views of the entity types
// the run touched, or every persisted view when the set is empty or names a type without rules
// of its own (notes, documents, custom fields and the other types). Never fails.
void invalidateSyncedViews(const ProviderRef &ref, const QSet<QString> &touchedEntityTypes);

} // namespace orvel
