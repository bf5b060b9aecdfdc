#pragma once

#include "sync/codec/category_payload.h"
#include "sync/codec/tag_payload.h"
#include "sync/codec/task_payload.h"
#include "sync/codec/task_saved_filter_payload.h"
#include "sync/codec/task_saved_search_payload.h"
#include "sync/codec/task_tag_link_payload.h"

namespace orvel {

class SqlConnection;

// The writers of the planner's core entities: each resolves the payload's references to local
// ids, checks its rules and inserts or updates the row of its sync id, inside the caller's
// transaction; a refusal is a SyncApplyException.
namespace planner_upserts {

void upsertCategory(SqlConnection &transaction, const CanonicalCategoryFields &payload);
void upsertTask(SqlConnection &transaction, const CanonicalTaskFields &payload, const Json &map);
void upsertTag(SqlConnection &transaction, const CanonicalTagFields &payload);
void upsertTaskTagLink(SqlConnection &transaction, const CanonicalTaskTagLinkFields &payload);
void upsertTaskSavedFilter(SqlConnection &transaction, const CanonicalTaskSavedFilterFields &payload);
void upsertTaskSavedSearch(SqlConnection &transaction, const CanonicalTaskSavedSearchFields &payload);

} // namespace planner_upserts

} // namespace orvel
