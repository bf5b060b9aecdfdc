/*
 * Checks the builders behind a daily view: the overview's task, idea and routine lists, the
 * grouping of focus tasks, and the daily share of a weekly target. Most overview tests fill an
 * OverviewFixture and call build(), which hands its fields and a fixed clock to
 * buildTodayOverview; the clock-change test calls the builder directly because it needs another
 * date. List results are compared as id sequences, so one expectation covers both selection and
 * order. Inputs mix entries that must appear with near misses that must not.
 */
#include "domain/services/today_focus_groups_builder.h"
#include "domain/services/today_goal_progress_builder.h"
#include "domain/services/today_overview_builder.h"

#include "builder_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;
using namespace Qt::StringLiterals;

namespace {

// The fixture tests place their dates around this moment: the 14th is today and the 13th is
// overdue. The weekday matters as well, because the routine test expects a routine scheduled for
// weekday 1 to be absent.
const Instant kOverviewNow = Instant::local(2024, 3, 14, 15); // a Thursday

Instant overviewDay(int d) { return Instant::local(2024, 3, d); }

std::vector<qint64> ideaIds(const std::vector<CreatorContentIdea> &ideas) { return idsOf(ideas); }

// An empty title is replaced by one made from the id, so a test passes a title just where the
// title order matters.
CreatorContentIdea overviewIdea(qint64 id, std::optional<Instant> planned, bool critical = false,
                        CreatorContentStatus status = CreatorContentStatus::planned, QString title = {})
{
    return CreatorContentIdea({.id = id,
                               .title = title.isEmpty() ? u"Fikir "_s + QString::number(id) : title,
                               .status = status,
                               .plannedDate = planned,
                               .isCritical = critical,
                               .createdAt = overviewDay(1)});
}

// A test sets the fields it needs and leaves the others empty. build() reads the fields at each
// call, so a test may change one and build again.
struct OverviewFixture {
    std::optional<Task> currentFocus;
    std::vector<CreatorContentIdea> ideas;
    std::map<qint64, qint64> completions;
    std::map<qint64, qint64> seconds;
    std::vector<Routine> routines;
    std::vector<Task> tasks;

    TodayOverview build() const
    {
        // The focus task travels as a pointer that may be null, so an empty optional has to become
        // nullptr instead of being dereferenced.
        return buildTodayOverview({.currentFocus = currentFocus ? &*currentFocus : nullptr,
                                   .ideas = ideas,
                                   .now = kOverviewNow,
                                   .todayCompletionCounts = completions,
                                   .todayDurationSeconds = seconds,
                                   .routines = routines,
                                   .tasks = tasks});
    }
};

} // namespace

TEST(TodayOverview, SelectsAndOrdersTheOpenTasks)
{
    OverviewFixture f;
    // Tasks 8 to 10 and the last one must stay out of all three lists: one belongs to a routine,
    // one is completed, one is archived and one has no id. Task 2 is planned for 20:00, after the
    // current 15:00, and still counts as today.
    f.tasks = {
        task(1, {.title = u"beta"_s, .status = TaskStatus::planned, .plannedDate = overviewDay(14), .isPrioritized = true}),
        task(2, {.title = u"Alfa"_s, .plannedDate = Instant::local(2024, 3, 14, 20), .isPrioritized = true}),
        task(3, {.title = u"bugün"_s, .plannedDate = overviewDay(14), .sortOrder = -1}),
        task(4, {.title = u"dün öncelikli"_s, .plannedDate = overviewDay(13), .isPrioritized = true}),
        task(5, {.title = u"üç gün önce"_s, .plannedDate = overviewDay(11)}),
        task(6, {.title = u"dün"_s, .plannedDate = overviewDay(13)}),
        task(7, {.title = u"tarihsiz"_s, .sortOrder = -5}),
        task(8, {.title = u"rutin"_s, .plannedDate = overviewDay(14), .routineId = 3}),
        task(9, {.title = u"bitti"_s, .status = TaskStatus::completed, .plannedDate = overviewDay(14)}),
        task(10, {.title = u"çöp"_s, .status = TaskStatus::archived}),
        Task({.title = u"kaydedilmemiş"_s, .plannedDate = overviewDay(14)}),
    };
    const TodayOverview overview = f.build();
    // Priority outranks the sort order: task 3 has -1 and still follows the prioritized 2 and 1.
    // Those two follow their titles without regard to case, Alfa before beta.
    EXPECT_EQ(idsOf(overview.todayTasks()), (std::vector<qint64>{2, 1, 3}));
    // The prioritized task 4 leads, then the older date: the 11th (task 5) before the 13th (task
    // 6).
    EXPECT_EQ(idsOf(overview.overdueTasks()), (std::vector<qint64>{4, 5, 6}));
    // Today's tasks keep their order at the front. Among the rest, priority puts 4 first and sort
    // order -5 puts the undated 7 next; 6 and 5 end up the other way round than in the overdue
    // list.
    EXPECT_EQ(idsOf(overview.openTasks()), (std::vector<qint64>{2, 1, 3, 4, 7, 6, 5}));
    EXPECT_FALSE(overview.currentFocus());
}

TEST(TodayOverview, PicksOverdueAndUpcomingIdeas)
{
    OverviewFixture f;
    // Ideas 3 and 9 have past dates but are published or completed, so they are not overdue. Idea
    // 10 has no date and fits neither list.
    f.ideas = {
        overviewIdea(1, overviewDay(13)),
        overviewIdea(2, overviewDay(10), true),
        overviewIdea(3, overviewDay(13), false, CreatorContentStatus::published),
        overviewIdea(4, overviewDay(21)), // 7 days ahead
        overviewIdea(5, overviewDay(22)), // 8 days ahead
        overviewIdea(6, overviewDay(14), false, CreatorContentStatus::idea, u"b"_s),
        overviewIdea(7, Instant::local(2024, 3, 14, 23), true, CreatorContentStatus::production, u"z"_s),
        overviewIdea(8, overviewDay(14), false, CreatorContentStatus::planned, u"B"_s),
        overviewIdea(9, overviewDay(12), false, CreatorContentStatus::completed),
        overviewIdea(10, std::nullopt),
    };
    const TodayOverview overview = f.build();
    EXPECT_EQ(ideaIds(overview.overdueIdeas()), (std::vector<qint64>{2, 1}));
    // The critical idea 7 comes first although its hour and its title are the last of the day.
    // Titles b and B tie without case, leaving 6 before 8. Seven days ahead is still included,
    // eight is not.
    EXPECT_EQ(ideaIds(overview.upcomingIdeas()), (std::vector<qint64>{7, 6, 8, 4}));
}

TEST(TodayOverview, UpcomingIdeasCountCalendarDaysAcrossAClockChange)
{
    // From Thursday 27 March 2025 the eighth day ahead starts 191 hours later, not 192.
    const Instant now = Instant::local(2025, 3, 27, 10);
    // Idea 2 lies 191.5 hours after the midnight that starts 27 March where clocks go forward in
    // between. Dividing by 24 gives 7.98, which truncates to 7 and would wrongly let it in;
    // counting calendar days gives 8.
    const std::vector<CreatorContentIdea> ideas = {overviewIdea(1, Instant::local(2025, 4, 3, 23, 30)),
                                                   overviewIdea(2, Instant::local(2025, 4, 4, 0, 30))};
    const std::map<qint64, qint64> none;
    const std::vector<Routine> routines;
    const std::vector<Task> tasks;
    const TodayOverview overview = buildTodayOverview({.ideas = ideas, .now = now, .todayCompletionCounts = none,
                                                       .todayDurationSeconds = none, .routines = routines, .tasks = tasks});
    EXPECT_EQ(ideaIds(overview.upcomingIdeas()), std::vector<qint64>{1});
}

TEST(TodayOverview, ListsRoutinesStillDueAndTheOpenFocusTask)
{
    OverviewFixture f;
    // Routine 3 is archived, 4 is scheduled for another weekday and the last has no id, so none of
    // them can be due whatever their progress.
    f.routines = {
        Routine({.id = 1, .title = u"Yürüyüş"_s, .completionTarget = 2}),
        Routine({.id = 2, .title = u"esneme"_s, .completionTarget = 1}),
        Routine({.id = 3, .title = u"Arşivli"_s, .isArchived = true}),
        Routine({.id = 4, .title = u"Pazartesi"_s, .scheduledWeekdays = {1}}),
        Routine({.id = 5, .title = u"Okuma"_s, .completionMode = RoutineCompletionMode::duration, .completionTarget = 600}),
        Routine({.title = u"kaydedilmemiş"_s}),
    };
    // Progress is measured by mode: routine 1 has 1 of 2 completions and 5 has 300 of 600 seconds,
    // so both are still due, while 2 has reached 1 of 1.
    f.completions = {{1, 1}, {2, 1}};
    f.seconds = {{5, 300}};
    f.currentFocus = task(9, {.title = u"Odak"_s});
    const TodayOverview overview = f.build();
    EXPECT_EQ(idsOf(overview.dueRoutines()), (std::vector<qint64>{5, 1}));
    ASSERT_TRUE(overview.currentFocus());
    EXPECT_EQ(overview.currentFocus()->id(), 9);

    // A focus task that is already completed is dropped, even though the caller still supplies it.
    f.currentFocus = task(9, {.status = TaskStatus::completed});
    EXPECT_FALSE(f.build().currentFocus());
}

TEST(TodayFocusGroups, GroupsByPlatformCategoryOrNeither)
{
    // Covers the awkward names: category 2 is blank, id 3 occurs twice and the first entry must
    // win, and 5 and 6 are each other's parent, so the label walk has to stop at a repeat.
    const std::vector<Category> categories = {category(1, u"İş"_s), category(2, u"  "_s, 1), category(3, u"Ev"_s),
                                              category(3, u"sonraki"_s), category(5, u"Döngü"_s, 6),
                                              category(6, u"Döngü 2"_s, 5)};
    const std::vector<CreatorPlatform> platforms = {CreatorPlatform({.id = 7, .name = u"youTube"_s}),
                                                    CreatorPlatform({.id = 8, .name = u"  "_s})};
    // Category 9 and platform 3 are not in the lists above; their tasks must still get a group,
    // labelled by the id.
    const std::vector<Task> tasks = {
        task(1), task(2, {.platformId = 3}), task(3, {.categoryId = 2}), task(4, {.categoryId = 9}),
        task(5, {.platformId = 7}), task(6, {.categoryId = 3}), task(7, {.platformId = 8}), task(8, {.categoryId = 5}),
        task(9, {.categoryId = 2}), task(10),
    };
    struct Group {
        TodayFocusGroupKind kind;
        QString key;
        QString label;
        std::vector<qint64> tasks;
        bool operator==(const Group &) const = default;
    };
    std::vector<Group> groups;
    for (const TodayFocusGroup &g : buildTodayFocusGroups(tasks, categories, platforms))
        groups.push_back({g.kind(), g.key(), g.label(), idsOf(g.tasks())});
    using K = TodayFocusGroupKind;
    // Unassigned tasks come last although their label would sort first. Labels do not follow raw
    // code units: İ (U+0130) is above K, yet İş precedes Kategori. Within a group the tasks keep
    // their input order.
    EXPECT_EQ(groups, (std::vector<Group>{
                          {K::category, u"category:5"_s, u"Döngü 2 / Döngü"_s, {8}},
                          {K::category, u"category:3"_s, u"Ev"_s, {6}},
                          {K::category, u"category:2"_s, u"İş / Kategori #2"_s, {3, 9}},
                          {K::category, u"category:9"_s, u"Kategori #9"_s, {4}},
                          {K::platform, u"platform:3"_s, u"Platform #3"_s, {2}},
                          {K::platform, u"platform:8"_s, u"Platform #8"_s, {7}},
                          {K::platform, u"platform:7"_s, u"youTube"_s, {5}},
                          {K::unassigned, u"unassigned"_s, u"Atanmamış"_s, {1, 10}},
                      }));
}

TEST(TodayGoalProgress, TakesASeventhOfTheWeeklyTarget)
{
    struct Case {
        qint64 today;
        qint64 weekly;
        TodayGoalProgress expected;
    };
    // Expected values give the daily goal first, then today's seconds. Negatives become 0 and both
    // inputs are capped at 31536000: a weekly 40000000 gives 31536000 / 7 = 4505142.86, rounded to
    // 4505143. The plain case is 3600 / 7 = 514.3, rounded to 514.
    const Case cases[] = {
        {100, 3600, {514, 100}},          {0, 10, {1, 0}},          {50, -5, {0, 50}},
        {40000000, 0, {0, 31536000}},     {-1, 40000000, {4505143, 0}}, {0, 0, {0, 0}},
        {7, 3, {0, 7}}, // 3 / 7 rounds to 0
        {7, 4, {1, 7}}, // 4 / 7 rounds to 1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.today) + " of " + std::to_string(c.weekly));
        EXPECT_EQ(buildTodayGoalProgress(c.today, c.weekly), c.expected);
    }
}
