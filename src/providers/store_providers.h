#pragma once

#include "providers/container/provider.h"
#include "data/repositories/sqlite_focus_time_snapshot_repository.h"
#include "domain/repositories/budget_entry_repository.h"
#include "domain/repositories/budget_subscription_repository.h"
#include "domain/repositories/category_repository.h"
#include "domain/repositories/category_time_entry_repository.h"
#include "domain/repositories/creator_collaboration_links_repository.h"
#include "domain/repositories/creator_collaboration_repository.h"
#include "domain/repositories/creator_production_stage_repository.h"
#include "domain/repositories/creator_repository.h"
#include "domain/repositories/creator_workflow_package_store.h"
#include "domain/repositories/daily_record_repository.h"
#include "domain/repositories/focus_weekly_goal_repository.h"
#include "domain/repositories/notes_store_port.h"
#include "domain/repositories/routine_repository.h"
#include "domain/repositories/routine_time_entry_repository.h"
#include "domain/repositories/sync_repository.h"
#include "domain/repositories/task_organization_repository.h"
#include "domain/repositories/task_recurrence_repository.h"
#include "domain/repositories/task_repository.h"
#include "domain/repositories/time_entry_repository.h"
#include "domain/repositories/timer_history_repository.h"

#include <memory>

namespace orvel {

// The stores on the bound database: built on first use, kept while the container lives.
extern const Provider<std::shared_ptr<TaskRepository>> taskRepositoryProvider;
extern const Provider<std::shared_ptr<TaskRecurrenceRepository>> taskRecurrenceRepositoryProvider;
extern const Provider<std::shared_ptr<TaskOrganizationRepository>> taskOrganizationRepositoryProvider;
extern const Provider<std::shared_ptr<DailyRecordRepository>> dailyRecordRepositoryProvider;
extern const Provider<std::shared_ptr<RoutineRepository>> routineRepositoryProvider;
extern const Provider<std::shared_ptr<RoutineTimeEntryRepository>> routineTimeEntryRepositoryProvider;
extern const Provider<std::shared_ptr<CategoryRepository>> categoryRepositoryProvider;
extern const Provider<std::shared_ptr<CategoryTimeEntryRepository>> categoryTimeEntryRepositoryProvider;
extern const Provider<std::shared_ptr<TimeEntryRepository>> timeEntryRepositoryProvider;
extern const Provider<std::shared_ptr<TimerHistoryRepository>> timerHistoryRepositoryProvider;
// The snapshot store has no interface: only the focus snapshot provider uses it.
extern const Provider<std::shared_ptr<SqliteFocusTimeSnapshotRepository>> focusTimeSnapshotRepositoryProvider;
extern const Provider<std::shared_ptr<FocusWeeklyGoalRepository>> focusWeeklyGoalRepositoryProvider;
extern const Provider<std::shared_ptr<BudgetEntryRepository>> budgetEntryRepositoryProvider;
extern const Provider<std::shared_ptr<BudgetSubscriptionRepository>> budgetSubscriptionRepositoryProvider;
extern const Provider<std::shared_ptr<CreatorRepository>> creatorRepositoryProvider;
extern const Provider<std::shared_ptr<CreatorProductionStageRepository>> creatorProductionStageRepositoryProvider;
extern const Provider<std::shared_ptr<CreatorCollaborationRepository>> creatorCollaborationRepositoryProvider;
extern const Provider<std::shared_ptr<CreatorCollaborationLinksRepository>> creatorCollaborationLinksRepositoryProvider;
extern const Provider<std::shared_ptr<CreatorWorkflowPackageStore>> creatorWorkflowPackageStoreProvider;
// The outbox store keeps the restore generation it was built with: after a restore the
// provider is invalidated, and an instance built before refuses work.
extern const Provider<std::shared_ptr<SyncRepository>> syncRepositoryProvider;
// A new database object gets a new notes store, whose bindings the old store's never pass.
extern const Provider<std::shared_ptr<NotesStorePort>> notesStoreFactoryProvider;

} // namespace orvel
