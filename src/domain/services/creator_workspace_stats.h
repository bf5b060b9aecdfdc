#pragma once

#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_stats.h"
#include "domain/models/creator/creator_workspace.h"

#include <map>
#include <vector>

namespace orvel {

// Per idea with an id: linked known platforms, devices, to-do progress, tracked seconds
// (the running entry's included when it is on the idea) and the overtime signal at the
// highest priority of its platforms (3 without any).
std::map<qint64, CreatorIdeaStats> buildCreatorIdeaStats(const CreatorWorkspace &workspace);

// Per platform with an id: its tracked seconds in the workspace and the seconds of the
// planner's tasks on it, taken from `taskSecondsByPlatform`.
std::map<qint64, CreatorPlatformStats> buildCreatorPlatformStats(const CreatorWorkspace &workspace,
                                                                 const std::map<qint64, qint64> &taskSecondsByPlatform);

// The critical section's order: planned ideas first by planned date, then by creation
// time, then by id (a missing id counts as 0).
std::vector<CreatorContentIdea> orderCriticalCreatorIdeas(std::vector<CreatorContentIdea> ideas);

} // namespace orvel
