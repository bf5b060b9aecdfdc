#pragma once

#include "sync/codec/budget_category_payload.h"
#include "sync/codec/budget_entry_payload.h"
#include "sync/codec/budget_subscription_payload.h"
#include "sync/codec/focus_weekly_goal_payload.h"
#include "sync/codec/routine_completion_token_payload.h"
#include "sync/codec/routine_payload.h"

namespace orvel {

class SqlConnection;

// The writers of routines, their completion tokens, weekly focus goals and the budget. Three
// reach past their own row: a routine rewrites its platform links and its tasks' category, a
// completion token rebuilds the day's completion summary, and a renamed budget category
// carries its new name into the entries and subscriptions that used the old one.
namespace routine_goal_budget_upserts {

void upsertRoutine(SqlConnection &transaction, const CanonicalRoutineFields &payload, const Json &map);
void upsertRoutineCompletionToken(SqlConnection &transaction, const CanonicalRoutineCompletionTokenFields &payload);
void upsertFocusWeeklyGoal(SqlConnection &transaction, const CanonicalFocusWeeklyGoalFields &payload);
void upsertBudgetCategory(SqlConnection &transaction, const CanonicalBudgetCategoryFields &payload);
void upsertBudgetEntry(SqlConnection &transaction, const CanonicalBudgetEntryFields &payload);
void upsertBudgetSubscription(SqlConnection &transaction, const CanonicalBudgetSubscriptionFields &payload);

} // namespace routine_goal_budget_upserts

} // namespace orvel
