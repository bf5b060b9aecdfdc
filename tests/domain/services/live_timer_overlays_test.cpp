/*
 * Checks how a running timer is laid over time already stored, with the stored objects left as
 * they are. Whole elapsed seconds are split over distinct platforms where the session has any,
 * then go into rows, section totals and counters of the summary, or into the entry lists and the
 * creator workspace. The kind of target decides which of these views receive the time. Many
 * expected numbers are written as stored part plus live part, so they must change together with
 * StoredSummary and the timer lengths.
 */
#include "domain/services/live_entry_overlays.h"
#include "domain/services/platform_seconds_allocation.h"
#include "domain/services/work_time_live_overlay.h"
#include "domain/services/work_time_summary_builder.h"

#include "builder_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;
using namespace Qt::StringLiterals;
using std::chrono::seconds;

namespace {

// Leaves out name and priority, so a comparison covers only who gets how many seconds.
struct Share {
    std::optional<qint64> platformId;
    qint64 seconds;
    bool operator==(const Share &) const = default;
};

std::vector<Share> sharesOf(const std::vector<CreatorPlatformAttribution> &attributions)
{
    // Order is kept, so comparing two lists also checks who comes first, and that decides who gets
    // the leftover second.
    std::vector<Share> shares;
    for (const CreatorPlatformAttribution &a : attributions)
        shares.push_back({a.platformId(), a.seconds()});
    return shares;
}

CreatorPlatformAttribution on(std::optional<qint64> platformId, qint64 priority = 3)
{
    // The name is built from the id, and the seconds start at 0 for the allocation to fill in.
    return {platformId, platformId ? u"P"_s + QString::number(*platformId) : u"Bilinmeyen platform"_s, priority, 0};
}

const WorkTimeRow *rowOf(const WorkTimeSummary &summary, const QString &key)
{
    for (const WorkTimeRow &row : summary.rows()) {
        if (row.key() == key)
            return &row;
    }
    // Null marks a missing row, which the tests use to show that no row was made for an empty
    // share.
    return nullptr;
}

qint64 sectionTotal(const WorkTimeSummary &summary, WorkTimeSectionKind kind)
{
    const WorkTimeSection *section = summary.section(kind);
    // -1 keeps a missing section apart from one that totals 0.
    return section ? section->totalSeconds() : -1;
}

// Root "İş" (1) with child "Rapor" (2), both holding stored time, and task time on platform 7.
struct StoredSummary {
    // Must stay declared before summary, whose initializer reads it; members are initialized in
    // declaration order. The stored root row comes to 600 + 300 = 900 s and 2 + 1 = 3 sessions,
    // since it includes its child.
    std::vector<Category> categories = {category(1, u"İş"_s, std::nullopt, 2), category(2, u"Rapor"_s, 1, 1)};
    WorkTimeSummary summary = buildWorkTimeSummary(categories, nullptr, FocusTimeSnapshot({
                                                                            .directSecondsByCategory = {{1, 600}, {2, 300}},
                                                                            .entryCountsByCategory = {{1, 2}, {2, 1}},
                                                                            .taskSecondsByPlatform = {{7, 120}},
                                                                            .taskEntryCountsByPlatform = {{7, 1}},
                                                                            .taskSeconds = 1020,
                                                                            .categorySeconds = 600,
                                                                        }));
};

} // namespace

TEST(PlatformSecondsAllocation, SplitsEvenlyOverDistinctPlatforms)
{
    struct Case {
        const char *name;
        std::vector<CreatorPlatformAttribution> attributions;
        qint64 seconds;
        std::vector<Share> expected;
    };
    // 11 s over two distinct platforms is 5 each with 1 left, so the first gets 6. With 2 s over
    // three, the last keeps a share of 0 in the list, whereas 0 s in total gives an empty list. A
    // missing platform id acts as one key: 9 s over it and platform 5 gives 5 and 4.
    const Case cases[] = {
        {"a repeated platform counts once", {on(7), on(7), on(9)}, 11, {{7, 6}, {9, 5}}},
        {"the first get the remainder", {on(1), on(2), on(3)}, 2, {{1, 1}, {2, 1}, {3, 0}}},
        {"shares without platform count as one", {on(std::nullopt), on(5), on(std::nullopt)}, 9, {{std::nullopt, 5}, {5, 4}}},
        {"no seconds", {on(1)}, 0, {}},
        {"no platforms", {}, 30, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sharesOf(allocateDistinctPlatformSeconds(c.attributions, c.seconds)), c.expected);
    }
    // The 99 s already in the attribution are replaced by the allocated 3, not added to, while
    // name and priority pass through.
    const auto kept = allocateDistinctPlatformSeconds({{4, u"Kanal"_s, 5, 99}}, 3);
    EXPECT_EQ(kept.front(), CreatorPlatformAttribution(4, u"Kanal"_s, 5, 3));
}

TEST(WorkTimeLiveOverlay, LeavesTheSummaryAloneWithoutAWholeLiveSecond)
{
    const StoredSummary stored;
    const CreatorWorkspace workspace;
    // Each state stops the overlay for a different reason: under one second, an empty state, no
    // start time, or creator work with no workspace to go with it.
    const FocusTimerState states[] = {
        timerOn(TimerTargetType::category, 2, std::chrono::milliseconds(999)),
        FocusTimerState(),
        FocusTimerState({.targetType = TimerTargetType::category, .targetId = 2, .elapsed = seconds(60)}), // no start
        timerOn(TimerTargetType::creatorIdea, 4, seconds(60), {.creatorIdeaId = 4}),                        // no workspace
    };
    for (const FocusTimerState &state : states) {
        const WorkTimeSummary overlaid = workTimeSummaryWithLiveTimer(stored.summary, stored.categories, state, nullptr);
        EXPECT_EQ(overlaid.rows(), stored.summary.rows());
        EXPECT_EQ(overlaid.sections(), stored.summary.sections());
        EXPECT_EQ(overlaid.creatorSeconds(), 0);
    }
    // The same rule holds for the other views: 500 ms adds no zero-second entry and leaves the 5 s
    // already held as they are.
    const FocusTimerState quick = timerOn(TimerTargetType::task, 1, std::chrono::milliseconds(500), {.categoryIdAtStart = 2});
    EXPECT_EQ(categoryDirectTimeWithLiveTimer({{2, 5}}, quick), (std::map<qint64, qint64>{{2, 5}}));
    EXPECT_TRUE(taskEntriesWithLiveTimer({}, quick).empty());
    EXPECT_TRUE(creatorWorkspaceWithLiveTimer(workspace, quick).todayPlatformTimeEntries().empty());
}

TEST(WorkTimeLiveOverlay, CountsACategorySessionOnTheWholeChainButOnceInTheTotals)
{
    const StoredSummary stored;
    const WorkTimeSummary overlaid = workTimeSummaryWithLiveTimer(
        stored.summary, stored.categories, timerOn(TimerTargetType::category, 2, seconds(90)), nullptr);
    // Category 2 had 1 session and its parent 3, its own 2 and the child's 1; the live session
    // adds one to each.
    EXPECT_EQ(rowOf(overlaid, u"category:2"_s)->seconds(), 300 + 90);
    EXPECT_EQ(rowOf(overlaid, u"category:2"_s)->sessionCount(), 2);
    EXPECT_EQ(rowOf(overlaid, u"category:1"_s)->seconds(), 900 + 90);
    EXPECT_EQ(rowOf(overlaid, u"category:1"_s)->sessionCount(), 4);
    // The parent row already contains the child, so the section grows by 90 once and not by 180
    // for the two rows.
    EXPECT_EQ(sectionTotal(overlaid, WorkTimeSectionKind::categories), 900 + 90);
    EXPECT_EQ(overlaid.categorySeconds(), 600 + 90);
    EXPECT_EQ(overlaid.taskSeconds(), 1020);
    EXPECT_EQ(sectionTotal(overlaid, WorkTimeSectionKind::platforms), 120);
}

TEST(WorkTimeLiveOverlay, AppendsNewRowsForAChainWithoutStoredTime)
{
    const std::vector<Category> categories = {category(1, u"Ev"_s, std::nullopt, 4), category(2, u"Mutfak"_s, 1, 1),
                                              category(9, u"Spor"_s)};
    const WorkTimeSummary stored = buildWorkTimeSummary(
        categories, nullptr, FocusTimeSnapshot({.directSecondsByCategory = {{9, 60}}, .entryCountsByCategory = {{9, 1}}}));
    const WorkTimeSummary overlaid = workTimeSummaryWithLiveTimer(
        stored, categories, timerOn(TimerTargetType::task, 5, seconds(30), {.categoryIdAtStart = 2}), nullptr);

    // Stops the test before the indexing below if the two rows were not added. Row 0 is the stored
    // category 9; the new ones follow in the order of the walk upwards, child first and then
    // parent.
    ASSERT_EQ(overlaid.rows().size(), 3u);
    const WorkTimeRow &child = overlaid.rows()[1];
    const WorkTimeRow &root = overlaid.rows()[2];
    EXPECT_EQ(child.fields(), (WorkTimeRowFields{.key = u"category:2"_s, .label = u"Ev / Mutfak"_s, .seconds = 30,
                                                 .priority = 1, .kind = WorkTimeRowKind::category, .sessionCount = 1,
                                                 .depth = 1, .name = u"Mutfak"_s, .parentKey = u"category:1"_s}));
    // Comparing whole field sets also checks what is left out here: a root keeps the default
    // parentKey.
    EXPECT_EQ(root.fields(), (WorkTimeRowFields{.key = u"category:1"_s, .label = u"Ev"_s, .seconds = 30, .priority = 4,
                                                .kind = WorkTimeRowKind::category, .sessionCount = 1, .depth = 0,
                                                .name = u"Ev"_s}));
    EXPECT_EQ(overlaid.sections().front().rows().back().key(), u"category:1"_s);
    EXPECT_EQ(sectionTotal(overlaid, WorkTimeSectionKind::categories), 90);
    EXPECT_EQ(overlaid.taskSeconds(), 30);

    // A category that no longer exists still gets a row of its own.
    const WorkTimeSummary missing = workTimeSummaryWithLiveTimer(
        stored, categories, timerOn(TimerTargetType::category, 42, seconds(5)), nullptr);
    // With no category to read a name from, label and name are both made from the id.
    EXPECT_EQ(missing.rows().back().label(), u"Kategori #42"_s);
    EXPECT_EQ(missing.rows().back().name(), u"Kategori #42"_s);
}

TEST(WorkTimeLiveOverlay, SplitsPlatformSessionsAndKeepsTheRestUnassigned)
{
    const StoredSummary stored;
    const CreatorWorkspace workspace;
    const WorkTimeSummary routine = workTimeSummaryWithLiveTimer(
        stored.summary, stored.categories,
        timerOn(TimerTargetType::routine, 3, seconds(11), {.categoryIdAtStart = 1, .creatorPlatformAttributions = {on(7), on(7), on(9)}}),
        nullptr);
    // 11 s over the distinct platforms 7 and 9 gives 6 and 5, and the repeated 7 adds only one
    // session to the stored one.
    EXPECT_EQ(rowOf(routine, u"platform:7"_s)->seconds(), 120 + 6);
    EXPECT_EQ(rowOf(routine, u"platform:7"_s)->sessionCount(), 2);
    EXPECT_EQ(rowOf(routine, u"platform:9"_s)->seconds(), 5);
    EXPECT_EQ(rowOf(routine, u"platform:9"_s)->sessionCount(), 1);
    // A routine with platforms is counted on those platforms, so its category 1 keeps the stored
    // 900 s.
    EXPECT_EQ(rowOf(routine, u"category:1"_s)->seconds(), 900);
    EXPECT_EQ(sectionTotal(routine, WorkTimeSectionKind::platforms), 120 + 11);
    EXPECT_EQ(routine.routineSeconds(), 11);

    const WorkTimeSummary idea = workTimeSummaryWithLiveTimer(
        stored.summary, stored.categories, timerOn(TimerTargetType::creatorIdea, 4, seconds(40), {.creatorIdeaId = 4}),
        &workspace);
    // Without any attribution the full 40 s land in the unassigned row. The workspace is empty but
    // must be given, since a creator session with a null workspace changes nothing.
    EXPECT_EQ(rowOf(idea, u"creator:unassigned"_s)->seconds(), 40);
    EXPECT_EQ(rowOf(idea, u"creator:unassigned"_s)->name(), u"Platformsuz içerik"_s);
    EXPECT_EQ(idea.creatorSeconds(), 40);

    // Two seconds over three platforms: the third gets no second and no row.
    const WorkTimeSummary thin = workTimeSummaryWithLiveTimer(
        stored.summary, stored.categories,
        timerOn(TimerTargetType::creatorTask, 8, seconds(2), {.creatorIdeaId = 4, .creatorPlatformAttributions = {on(1), on(2), on(3)}}),
        &workspace);
    EXPECT_TRUE(rowOf(thin, u"platform:1"_s));
    EXPECT_TRUE(rowOf(thin, u"platform:2"_s));
    EXPECT_FALSE(rowOf(thin, u"platform:3"_s));
    // Both seconds were handed out, so nothing is left over for the unassigned row.
    EXPECT_FALSE(rowOf(thin, u"creator:unassigned"_s));

    // A share without platform goes to the unassigned row.
    const WorkTimeSummary partly = workTimeSummaryWithLiveTimer(
        stored.summary, stored.categories,
        timerOn(TimerTargetType::creatorIdea, 4, seconds(9), {.creatorIdeaId = 4, .creatorPlatformAttributions = {on(std::nullopt, 5), on(7)}}),
        &workspace);
    EXPECT_EQ(rowOf(partly, u"creator:unassigned"_s)->seconds(), 5);
    // The row takes its priority from the share, which on(std::nullopt, 5) set to 5 in place of
    // the default 3.
    EXPECT_EQ(rowOf(partly, u"creator:unassigned"_s)->priority(), 5);
    EXPECT_EQ(rowOf(partly, u"platform:7"_s)->seconds(), 120 + 4);
}

TEST(WorkTimeLiveOverlay, NamesATaskPlatformFromTheWorkspaceOrByItsId)
{
    const StoredSummary stored;
    const FocusTimerState state = timerOn(TimerTargetType::task, 5, seconds(20), {.categoryIdAtStart = 1, .platformIdAtStart = 8});
    const WorkTimeSummary unnamed = workTimeSummaryWithLiveTimer(stored.summary, stored.categories, state, nullptr);
    EXPECT_EQ(rowOf(unnamed, u"platform:8"_s)->name(), u"Platform #8"_s);
    EXPECT_EQ(rowOf(unnamed, u"platform:8"_s)->label(), u"Platform · Platform #8"_s);
    // In this summary a task with a platform goes to the platform row, and its category row does
    // not move.
    EXPECT_EQ(rowOf(unnamed, u"category:1"_s)->seconds(), 900);

    const CreatorWorkspace workspace(CreatorWorkspaceFields{
        .platforms = {CreatorPlatform({.id = 8, .name = u"YouTube"_s, .priority = 9})}});
    const WorkTimeSummary named = workTimeSummaryWithLiveTimer(stored.summary, stored.categories, state, &workspace);
    EXPECT_EQ(rowOf(named, u"platform:8"_s)->label(), u"Platform · YouTube"_s);
    // The workspace gives priority 9, but the row holds 5.
    EXPECT_EQ(rowOf(named, u"platform:8"_s)->priority(), 5);
    EXPECT_EQ(sectionTotal(named, WorkTimeSectionKind::platforms), 140);
}

TEST(LiveEntryOverlays, AddTheSessionToTheViewsOfItsTarget)
{
    const std::vector<CreatorPlatformAttribution> platforms = {on(7), on(9)};
    // 61.5 s, so that whole seconds and full elapsed time differ: the entry's duration is 61 while
    // its end keeps the half second.
    const FocusTimerState task = timerOn(TimerTargetType::task, 5, std::chrono::microseconds(61'500'000),
                                         {.categoryIdAtStart = 2, .platformIdAtStart = 7});
    const FocusTimerState routine =
        timerOn(TimerTargetType::routine, 3, seconds(61), {.categoryIdAtStart = 2, .creatorPlatformAttributions = platforms});
    const FocusTimerState plainRoutine = timerOn(TimerTargetType::routine, 3, seconds(61), {.categoryIdAtStart = 2});

    // Unlike the category row of the summary, direct time includes a task that has a platform: 5 +
    // 61 = 66. A routine with platforms is left out, and one without them counts.
    EXPECT_EQ(categoryDirectTimeWithLiveTimer({{2, 5}}, task), (std::map<qint64, qint64>{{2, 66}}));
    EXPECT_EQ(categoryDirectTimeWithLiveTimer({{2, 5}}, routine), (std::map<qint64, qint64>{{2, 5}}));
    EXPECT_EQ(categoryDirectTimeWithLiveTimer({}, plainRoutine), (std::map<qint64, qint64>{{2, 61}}));

    const std::vector<TimeEntry> tasks = taskEntriesWithLiveTimer({}, task);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_FALSE(tasks[0].id());
    EXPECT_EQ(tasks[0].taskId(), 5);
    EXPECT_EQ(tasks[0].durationSeconds(), 61);
    EXPECT_EQ(tasks[0].endedAt(), Instant::local(2024, 3, 4, 10, 1, 1, 500)); // the full elapsed time
    EXPECT_EQ(tasks[0].platformId(), 7);
    EXPECT_EQ(tasks[0].source(), u"timer"_s);
    EXPECT_TRUE(routineEntriesWithLiveTimer({}, task).empty());
    EXPECT_TRUE(categoryEntriesWithLiveTimer({}, task).empty());

    const std::vector<RoutineTimeEntry> routines = routineEntriesWithLiveTimer({}, routine);
    ASSERT_EQ(routines.size(), 1u);
    EXPECT_EQ(sharesOf(routines[0].platformAttributions()), (std::vector<Share>{{7, 31}, {9, 30}}));
    const std::vector<CategoryTimeEntry> categories =
        categoryEntriesWithLiveTimer({}, timerOn(TimerTargetType::category, 2, seconds(3)));
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].categoryId(), 2);
}

TEST(LiveEntryOverlays, AttachTheCreatorSessionToACopyOfTheWorkspace)
{
    // Both overlays below start from this const workspace with 10 s on platform 3, so each arrives
    // at 60 and not at 110.
    const CreatorWorkspace workspace(CreatorWorkspaceFields{.hasMoreIdeas = true, .directPlatformSeconds = {{3, 10}}});

    const CreatorWorkspace platform =
        creatorWorkspaceWithLiveTimer(workspace, timerOn(TimerTargetType::creatorPlatform, 3, seconds(50)));
    ASSERT_EQ(platform.todayPlatformTimeEntries().size(), 1u);
    EXPECT_EQ(platform.todayPlatformTimeEntries()[0].platformId(), 3);
    EXPECT_EQ(platform.directPlatformSeconds().at(3), 60);
    EXPECT_EQ(platform.directPlatformEntryCounts().at(3), 1);
    // Time tracked on a platform itself becomes a platform entry for today, and liveEntry stays
    // empty.
    EXPECT_FALSE(platform.liveEntry());
    EXPECT_TRUE(platform.hasMoreIdeas());

    const CreatorWorkspace block = creatorWorkspaceWithLiveTimer(
        workspace, timerOn(TimerTargetType::creatorTask, 12, seconds(50), {.creatorIdeaId = 4, .creatorPlatformAttributions = {on(3)}}));
    ASSERT_TRUE(block.liveEntry());
    EXPECT_EQ(block.liveEntry()->targetKind(), CreatorTimeTarget::task);
    EXPECT_EQ(block.liveEntry()->targetId(), 12);
    EXPECT_EQ(block.liveEntry()->ideaId(), 4);
    // The workspace holds no ideas to take a title from, so fixed texts fill both titles.
    EXPECT_EQ(block.liveEntry()->ideaTitleSnapshot(), u"İçerik fikri"_s);
    EXPECT_EQ(block.liveEntry()->targetTitleSnapshot(), u"İçerik çalışması"_s);
    EXPECT_FALSE(block.liveEntry()->hasEmptyPlatformSnapshot());
    EXPECT_EQ(sharesOf(block.liveEntry()->platformAttributions()), (std::vector<Share>{{3, 50}}));
    EXPECT_EQ(block.platformSeconds(3), 60);
    EXPECT_EQ(block.allTimeEntries().size(), 1u);

    const CreatorWorkspace noIdea =
        creatorWorkspaceWithLiveTimer(workspace, timerOn(TimerTargetType::creatorIdea, 4, seconds(50)));
    // The target id 4 is not taken as the idea id: without creatorIdeaId no entry is made.
    EXPECT_FALSE(noIdea.liveEntry());
    EXPECT_FALSE(creatorWorkspaceWithLiveTimer(workspace, timerOn(TimerTargetType::task, 4, seconds(50))).liveEntry());
}
