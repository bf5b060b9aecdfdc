/*
 * Defines the database provider, whose own body throws, so a container needs the binding from
 * appDatabaseBinding before anything reads it, and a revision counter that starts at 0.
 */
#include "providers/core_providers.h"

#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {

const Provider<AppDatabase *> appDatabaseProvider("appDatabaseProvider", [](ProviderRef &) -> AppDatabase * {
    throw StateError(u"OrvelProviderScope must provide an AppDatabase."_s);
});

ProviderBinding appDatabaseBinding(AppDatabase &database) { return appDatabaseProvider.bind(&database); }

const StateProvider<qint64> focusTimeSnapshotRevisionProvider("focusTimeSnapshotRevisionProvider",
                                                              [](ProviderRef &) { return qint64(0); });

} // namespace orvel
