/*
 * Counts the to-do blocks of a document and turns the counts into a completed fraction.
 */
#include "domain/models/creator/creator_task_progress.h"

#include <algorithm>

namespace orvel {

CreatorTaskProgress CreatorTaskProgress::from(std::span<const CreatorIdeaTask> blocks)
{
    CreatorTaskProgress progress;
    for (const CreatorIdeaTask &block : blocks) {
        if (block.blockType() != CreatorIdeaBlockType::todo)
            continue;
        ++progress.todoCount;
        if (block.isCompleted())
            ++progress.completedCount;
    }
    // Stored as doubles so that fraction() divides without truncation: 3 of 4 gives 0.75, not 0.
    progress.completed = double(progress.completedCount);
    progress.total = double(progress.todoCount);
    return progress;
}

double CreatorTaskProgress::fraction() const
{
    // Testing for 0 first avoids 0/0, which clamp would not repair.
    return total == 0.0 ? 0.0 : std::clamp(completed / total, 0.0, 1.0);
}

} // namespace orvel
