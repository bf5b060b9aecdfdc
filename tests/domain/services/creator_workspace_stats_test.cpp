/*
 * Checks three calculations of the creator workspace: progress over an idea's to-dos, the order of
 * critical ideas, and the per-idea figures with their overtime signal. Each test builds its
 * records in memory through the helpers and compares plain values.
 */
#include "domain/services/creator_workspace_stats.h"

#include "domain/models/creator/creator_task_progress.h"
#include "domain/services/overtime_penalty.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

CreatorIdeaTask statsBlock(CreatorIdeaBlockType type, bool completed)
{
    return CreatorIdeaTask({.ideaId = 1, .title = u"x"_s, .isCompleted = completed, .blockType = type});
}

CreatorContentIdea statsIdea(std::optional<qint64> id, std::optional<Instant> planned, const Instant &created)
{
    return CreatorContentIdea({.id = id, .title = u"Fikir"_s, .plannedDate = planned, .createdAt = created});
}

CreatorPlatform statsPlatform(qint64 id, qint64 priority)
{
    return CreatorPlatform({.id = id, .name = u"P"_s, .priority = priority});
}

} // namespace

// Of five blocks two are to-dos and one of those is done, so the fraction is 1 / 2; counting the
// paragraphs would give 1 / 5. An empty list must give 0.0 without dividing by zero.
TEST(CreatorTaskProgress, CountsOnlyToDos)
{
    const CreatorTaskProgress progress = CreatorTaskProgress::from(std::vector<CreatorIdeaTask>{
        statsBlock(CreatorIdeaBlockType::todo, true),
        statsBlock(CreatorIdeaBlockType::todo, false),
        statsBlock(CreatorIdeaBlockType::paragraph, false),
        statsBlock(CreatorIdeaBlockType::paragraph, false),
        statsBlock(CreatorIdeaBlockType::paragraph, false),
    });
    EXPECT_EQ(progress.completedCount, 1);
    EXPECT_EQ(progress.todoCount, 2);
    EXPECT_EQ(progress.fraction(), 0.5);
    EXPECT_EQ(CreatorTaskProgress::from({}).fraction(), 0.0);
}

// Ideas 1 and 3 share both dates, so the id decides; 4 is planned a day later. Of the unplanned
// pair, 2 was created in February and precedes 5.
TEST(CreatorCriticalIdeas, PlannedFirstThenByCreationThenById)
{
    const Instant created = Instant::utc(2024, 3, 1);
    const auto ordered = orderCriticalCreatorIdeas({
        statsIdea(5, std::nullopt, created),
        statsIdea(4, Instant::utc(2024, 4, 2), created),
        statsIdea(3, Instant::utc(2024, 4, 1), created),
        statsIdea(2, std::nullopt, Instant::utc(2024, 2, 1)),
        statsIdea(1, Instant::utc(2024, 4, 1), created),
    });
    std::vector<qint64> ids;
    for (const CreatorContentIdea &each : ordered)
        ids.push_back(*each.id());
    EXPECT_EQ(ids, (std::vector<qint64>{1, 3, 4, 2, 5}));
}

TEST(CreatorIdeaStats, UseTheHighestLinkedPriorityAndTheLiveEntryOfTheIdea)
{
    const Instant created = Instant::utc(2024, 3, 1);
    // Idea 10 links platforms of priority 1 and 4 and one unknown id. Idea 11 has no platform and
    // gets the live entry, so its time is 39 h stored + 1 h running = 40 h.
    CreatorWorkspaceFields fields{
        .platforms = {statsPlatform(1, 1), statsPlatform(2, 4)},
        .ideas = {statsIdea(10, std::nullopt, created), statsIdea(11, std::nullopt, created)},
        .ideaSeconds = {{10, 3600}, {11, 39 * 3600}},
        .platformIdsByIdea = {{10, {1, 2, 99}}},
        .deviceIdsByIdea = {{10, {5}}},
        .liveEntry = CreatorTimeEntry({.ideaId = 11, .durationSeconds = 3600}),
    };
    const auto stats = buildCreatorIdeaStats(CreatorWorkspace(std::move(fields)));
    EXPECT_EQ(stats.at(10).platformCount, 2) << "an unknown platform does not count";
    EXPECT_EQ(stats.at(10).deviceCount, 1);
    EXPECT_EQ(stats.at(10).trackedSeconds, 3600);
    EXPECT_EQ(stats.at(10).overtime, OvertimeSignal::none()) << "priority 4 never runs over";
    EXPECT_EQ(stats.at(11).trackedSeconds, 40 * 3600);
    // An idea without a platform is judged at priority 3.
    EXPECT_EQ(stats.at(11).overtime, OvertimePenalty::forDuration(3, OvertimeScope::contentIdea, 40 * 3600));
    // Keeps the comparison above from passing with two empty signals.
    EXPECT_GT(stats.at(11).overtime.score(), 0);
}
