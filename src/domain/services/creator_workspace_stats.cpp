/*
 * Turns a loaded creator workspace into figures per idea and per platform, and puts critical ideas
 * in order. Each builder makes one pass over its records and looks up their links and seconds by
 * id, where a missing entry counts as 0 or as an empty list. Records without an id are left out of
 * both results, since the maps are keyed by it. The ordering needs no workspace and sorts its own
 * copy of the list.
 */
#include "domain/services/creator_workspace_stats.h"

#include "domain/models/creator/creator_task_progress.h"
#include "domain/services/overtime_penalty.h"

#include <algorithm>

namespace orvel {

std::map<qint64, CreatorIdeaStats> buildCreatorIdeaStats(const CreatorWorkspace &workspace)
{
    std::map<qint64, qint64> priorityByPlatform;
    for (const CreatorPlatform &platform : workspace.platforms())
        if (platform.id())
            priorityByPlatform.emplace(*platform.id(), platform.priority());
    // An empty list that outlives the loop lets the conditional below yield a reference, so an
    // idea's blocks are not copied just to be counted.
    static const std::vector<CreatorIdeaTask> noBlocks;
    std::map<qint64, CreatorIdeaStats> stats;
    for (const CreatorContentIdea &idea : workspace.ideas()) {
        if (!idea.id())
            continue;
        const qint64 id = *idea.id();
        const auto blocks = workspace.tasksByIdea().find(id);
        const CreatorTaskProgress progress =
            CreatorTaskProgress::from(blocks == workspace.tasksByIdea().end() ? noBlocks : blocks->second);
        qint64 platformCount = 0;
        std::optional<qint64> priority;
        if (const auto linked = workspace.platformIdsByIdea().find(id); linked != workspace.platformIdsByIdea().end()) {
            for (qint64 platformId : linked->second) {
                // A link to a platform that is not in the workspace, or has no id there, neither
                // counts nor affects the priority.
                const auto known = priorityByPlatform.find(platformId);
                if (known == priorityByPlatform.end())
                    continue;
                ++platformCount;
                // The first known platform sets the priority and later ones can only raise it: 2
                // and then 4 gives 4.
                priority = std::max(priority.value_or(known->second), known->second);
            }
        }
        const auto seconds = workspace.ideaSeconds().find(id);
        qint64 tracked = seconds == workspace.ideaSeconds().end() ? 0 : seconds->second;
        // The running entry is added before the overtime signal is built, so it weighs in the
        // score: 3000 stored and 600 running seconds are scored as 3600.
        if (workspace.liveEntry() && workspace.liveEntry()->ideaId() == id)
            tracked += workspace.liveEntry()->durationSeconds();
        const auto devices = workspace.deviceIdsByIdea().find(id);
        stats.emplace(id, CreatorIdeaStats{
                              .platformCount = platformCount,
                              .deviceCount = devices == workspace.deviceIdsByIdea().end() ? 0 : qint64(devices->second.size()),
                              .completedTodos = progress.completed,
                              .todoCount = progress.todoCount,
                              .trackedSeconds = tracked,
                              .overtime = OvertimePenalty::forDuration(priority.value_or(3), OvertimeScope::contentIdea,
                                                                       tracked),
                          });
    }
    return stats;
}

std::map<qint64, CreatorPlatformStats> buildCreatorPlatformStats(const CreatorWorkspace &workspace,
                                                                 const std::map<qint64, qint64> &taskSecondsByPlatform)
{
    std::map<qint64, CreatorPlatformStats> stats;
    for (const CreatorPlatform &platform : workspace.platforms()) {
        if (!platform.id())
            continue;
        const auto taskSeconds = taskSecondsByPlatform.find(*platform.id());
        stats.emplace(*platform.id(),
                      CreatorPlatformStats{.trackedSeconds = workspace.platformSeconds(*platform.id()),
                                           .taskSeconds = taskSeconds == taskSecondsByPlatform.end() ? 0
                                                                                                     : taskSeconds->second});
    }
    return stats;
}

std::vector<CreatorContentIdea> orderCriticalCreatorIdeas(std::vector<CreatorContentIdea> ideas)
{
    std::stable_sort(ideas.begin(), ideas.end(), [](const CreatorContentIdea &a, const CreatorContentIdea &b) {
        // When only one idea has a planned date, that one goes first. Past this test both have a
        // date or neither has, which is why the next test checks just `a` before it dereferences
        // both.
        if (a.plannedDate().has_value() != b.plannedDate().has_value())
            return a.plannedDate().has_value();
        if (a.plannedDate() && a.plannedDate()->compareTo(*b.plannedDate()) != 0)
            return a.plannedDate()->isBefore(*b.plannedDate());
        if (const int byCreation = a.createdAt().compareTo(b.createdAt()))
            return byCreation < 0;
        return a.id().value_or(0) < b.id().value_or(0);
    });
    return ideas;
}

} // namespace orvel
