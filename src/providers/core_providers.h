#pragma once

#include "providers/container/provider.h"
#include "providers/container/provider_binding.h"
#include "providers/container/state_provider.h"

#include <QtGlobal>

namespace orvel {

class AppDatabase;

// The process's database, already open; the one binding every container starts with.
extern const Provider<AppDatabase *> appDatabaseProvider;
ProviderBinding appDatabaseBinding(AppDatabase &database);

// Raised by one whenever timer records change, so the views of recorded time reload.
extern const StateProvider<qint64> focusTimeSnapshotRevisionProvider;

} // namespace orvel
