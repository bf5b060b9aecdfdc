/*
 * Defines the providers that build the SQLite stores and hand nearly all of them out through their
 * interfaces. A provider runs its builder on first use; the builder watches the database provider,
 * makes the store on that database and returns it as a shared pointer. Most go through one
 * template, while the sync store has its own builder because it needs more than the database. The
 * header declares each provider extern, and without that a const at namespace scope would be
 * private to this file, so a new provider needs both a declaration there and a definition here.
 */
#include "providers/store_providers.h"

#include "providers/core_providers.h"
#include "data/repositories/sqlite_budget_entry_repository.h"
#include "data/repositories/sqlite_budget_subscription_repository.h"
#include "data/repositories/sqlite_category_repository.h"
#include "data/repositories/sqlite_category_time_entry_repository.h"
#include "data/repositories/sqlite_creator_collaboration_links_repository.h"
#include "data/repositories/sqlite_creator_collaboration_repository.h"
#include "data/repositories/sqlite_creator_production_stage_repository.h"
#include "data/repositories/sqlite_creator_repository.h"
#include "data/repositories/sqlite_creator_workflow_package_store.h"
#include "data/repositories/sqlite_daily_record_repository.h"
#include "data/repositories/sqlite_focus_weekly_goal_repository.h"
#include "data/repositories/sqlite_notes_store.h"
#include "data/repositories/sqlite_routine_repository.h"
#include "data/repositories/sqlite_routine_time_entry_repository.h"
#include "data/repositories/sqlite_task_organization_repository.h"
#include "data/repositories/sqlite_task_recurrence_repository.h"
#include "data/repositories/sqlite_task_repository.h"
#include "data/repositories/sqlite_time_entry_repository.h"
#include "data/repositories/sqlite_timer_history_repository.h"
#include "services/diagnostics/local_diagnostics.h"
#include "sync/outbox/sqlite_sync_repository.h"

namespace orvel {
namespace {

// A new store on the database; it watches the binding, which never changes, so it is
// rebuilt only when its own provider is invalidated.
template <class Store, class Interface>
std::shared_ptr<Interface> storeOnDatabase(ProviderRef &ref)
{
    // The database provider is read when a store is built and not while the globals are being set
    // up, so the order in which source files initialise their globals does not matter. The
    // dereference needs a bound database. The shared pointer made for Store converts to one for
    // Interface and still destroys the object as a Store.
    return std::make_shared<Store>(*ref.watch(appDatabaseProvider));
}

} // namespace

// The template arguments pair the concrete store with the interface callers see; a Store that does
// not derive from its Interface fails to compile. Swapping in another implementation changes this
// pair and the include, while the callers stay as they are.
const Provider<std::shared_ptr<TaskRepository>> taskRepositoryProvider(
    "taskRepositoryProvider", storeOnDatabase<SqliteTaskRepository, TaskRepository>);
const Provider<std::shared_ptr<TaskRecurrenceRepository>> taskRecurrenceRepositoryProvider(
    "taskRecurrenceRepositoryProvider", storeOnDatabase<SqliteTaskRecurrenceRepository, TaskRecurrenceRepository>);
const Provider<std::shared_ptr<TaskOrganizationRepository>> taskOrganizationRepositoryProvider(
    "taskOrganizationRepositoryProvider", storeOnDatabase<SqliteTaskOrganizationRepository, TaskOrganizationRepository>);
const Provider<std::shared_ptr<DailyRecordRepository>> dailyRecordRepositoryProvider(
    "dailyRecordRepositoryProvider", storeOnDatabase<SqliteDailyRecordRepository, DailyRecordRepository>);
const Provider<std::shared_ptr<RoutineRepository>> routineRepositoryProvider(
    "routineRepositoryProvider", storeOnDatabase<SqliteRoutineRepository, RoutineRepository>);
const Provider<std::shared_ptr<RoutineTimeEntryRepository>> routineTimeEntryRepositoryProvider(
    "routineTimeEntryRepositoryProvider", storeOnDatabase<SqliteRoutineTimeEntryRepository, RoutineTimeEntryRepository>);
const Provider<std::shared_ptr<CategoryRepository>> categoryRepositoryProvider(
    "categoryRepositoryProvider", storeOnDatabase<SqliteCategoryRepository, CategoryRepository>);
const Provider<std::shared_ptr<CategoryTimeEntryRepository>> categoryTimeEntryRepositoryProvider(
    "categoryTimeEntryRepositoryProvider",
    storeOnDatabase<SqliteCategoryTimeEntryRepository, CategoryTimeEntryRepository>);
const Provider<std::shared_ptr<TimeEntryRepository>> timeEntryRepositoryProvider(
    "timeEntryRepositoryProvider", storeOnDatabase<SqliteTimeEntryRepository, TimeEntryRepository>);
const Provider<std::shared_ptr<TimerHistoryRepository>> timerHistoryRepositoryProvider(
    "timerHistoryRepositoryProvider", storeOnDatabase<SqliteTimerHistoryRepository, TimerHistoryRepository>);
// Both template arguments are the concrete class here, so callers depend on the SQLite type
// itself, and the header has to include its definition rather than an interface.
const Provider<std::shared_ptr<SqliteFocusTimeSnapshotRepository>> focusTimeSnapshotRepositoryProvider(
    "focusTimeSnapshotRepositoryProvider",
    storeOnDatabase<SqliteFocusTimeSnapshotRepository, SqliteFocusTimeSnapshotRepository>);
const Provider<std::shared_ptr<FocusWeeklyGoalRepository>> focusWeeklyGoalRepositoryProvider(
    "focusWeeklyGoalRepositoryProvider", storeOnDatabase<SqliteFocusWeeklyGoalRepository, FocusWeeklyGoalRepository>);
const Provider<std::shared_ptr<BudgetEntryRepository>> budgetEntryRepositoryProvider(
    "budgetEntryRepositoryProvider", storeOnDatabase<SqliteBudgetEntryRepository, BudgetEntryRepository>);
const Provider<std::shared_ptr<BudgetSubscriptionRepository>> budgetSubscriptionRepositoryProvider(
    "budgetSubscriptionRepositoryProvider",
    storeOnDatabase<SqliteBudgetSubscriptionRepository, BudgetSubscriptionRepository>);
const Provider<std::shared_ptr<CreatorRepository>> creatorRepositoryProvider(
    "creatorRepositoryProvider", storeOnDatabase<SqliteCreatorRepository, CreatorRepository>);
const Provider<std::shared_ptr<CreatorProductionStageRepository>> creatorProductionStageRepositoryProvider(
    "creatorProductionStageRepositoryProvider",
    storeOnDatabase<SqliteCreatorProductionStageRepository, CreatorProductionStageRepository>);
const Provider<std::shared_ptr<CreatorCollaborationRepository>> creatorCollaborationRepositoryProvider(
    "creatorCollaborationRepositoryProvider",
    storeOnDatabase<SqliteCreatorCollaborationRepository, CreatorCollaborationRepository>);
const Provider<std::shared_ptr<CreatorCollaborationLinksRepository>> creatorCollaborationLinksRepositoryProvider(
    "creatorCollaborationLinksRepositoryProvider",
    storeOnDatabase<SqliteCreatorCollaborationLinksRepository, CreatorCollaborationLinksRepository>);
const Provider<std::shared_ptr<CreatorWorkflowPackageStore>> creatorWorkflowPackageStoreProvider(
    "creatorWorkflowPackageStoreProvider",
    storeOnDatabase<SqliteCreatorWorkflowPackageStore, CreatorWorkflowPackageStore>);
// Written out because the shared template passes the database alone, while this store also takes a
// restore generation, a clock, a random source, a release gate and a log callback.
const Provider<std::shared_ptr<SyncRepository>> syncRepositoryProvider(
    "syncRepositoryProvider", [](ProviderRef &ref) -> std::shared_ptr<SyncRepository> {
        // One reference serves both the store and its generation, so the two come from the same
        // database object.
        AppDatabase &database = *ref.watch(appDatabaseProvider);
        // The generation is read at this moment, so a rebuild after a restore picks up the number
        // then current. The log callback captures nothing and looks up the diagnostics instance on
        // each call, so it adds no lifetime tie to this provider.
        return std::make_shared<SqliteSyncRepository>(
            database, database.restoreGeneration(), systemClock, secureRandom, SyncReleaseGate(),
            [](const QString &tag, const QString &message) { LocalDiagnostics::instance().record(tag, message); });
    });
// Callers receive the port type, so the SQLite notes store can change without touching them.
const Provider<std::shared_ptr<NotesStorePort>> notesStoreFactoryProvider(
    "notesStoreFactoryProvider", storeOnDatabase<SqliteNotesStore, NotesStorePort>);

} // namespace orvel
