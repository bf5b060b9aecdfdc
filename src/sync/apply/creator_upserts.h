#pragma once

#include "sync/codec/creator_collaboration_payload.h"
#include "sync/codec/creator_content_idea_payload.h"
#include "sync/codec/creator_device_payload.h"
#include "sync/codec/creator_idea_task_payload.h"
#include "sync/codec/creator_ordered_name_payloads.h"
#include "sync/codec/creator_platform_payloads.h"
#include "sync/codec/creator_relation_payload.h"

namespace orvel {

class SqlConnection;

// The writers of the creator workspace's records: links between records, the blocks of an
// idea's document, ideas, the inventory, platforms with their goals and progress events,
// production stages and collaborations. A link or a progress event that another row already
// holds under other ends is refused for good (SyncChangeRefusedException).
namespace creator_upserts {

void upsertCreatorRelation(SqlConnection &transaction, const CanonicalCreatorRelationFields &payload);
void upsertCreatorIdeaTask(SqlConnection &transaction, const CanonicalCreatorIdeaTaskFields &payload);
void upsertCreatorContentIdea(SqlConnection &transaction, const CanonicalCreatorContentIdeaFields &payload);
void upsertCreatorDevice(SqlConnection &transaction, const CanonicalCreatorDeviceFields &payload);
void upsertCreatorDeviceCategory(SqlConnection &transaction, const CanonicalCreatorDeviceCategoryFields &payload);
void upsertCreatorPlatform(SqlConnection &transaction, const CanonicalCreatorPlatformFields &payload);
void upsertCreatorPlatformGoal(SqlConnection &transaction, const CanonicalCreatorPlatformGoalFields &payload);
void upsertCreatorPlatformGoalProgressEvent(SqlConnection &transaction,
                                            const CanonicalCreatorPlatformGoalProgressEventFields &payload);
void upsertCreatorProductionStage(SqlConnection &transaction, const CanonicalCreatorProductionStageFields &payload);
void upsertCreatorCollaborationStatus(SqlConnection &transaction,
                                      const CanonicalCreatorCollaborationStatusFields &payload);
void upsertCreatorCollaboration(SqlConnection &transaction, const CanonicalCreatorCollaborationFields &payload);

} // namespace creator_upserts

} // namespace orvel
