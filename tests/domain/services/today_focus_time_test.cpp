/*
 * Checks the rows that sum up today's focus time from task, routine, category, platform and
 * creator records. FocusTimeFixture holds the input lists, a test fills the ones it needs, and
 * build passes them to the builder with a fixed current time. The expected rows give label,
 * subtitle, seconds, kind and depth, and most tests compare the complete list, so order and
 * nesting count as well. A category row sums up everything below it, while a task row has only the
 * task's own time.
 */
#include "domain/services/today_focus_time_builder.h"

#include "builder_test_support.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;
using namespace Qt::StringLiterals;

namespace orvel {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of TodayFocusTime. Each level of depth indents the row by two spaces, which makes a failed
// comparison readable as a tree.
void PrintTo(const TodayFocusTime &row, std::ostream *out)
{
    *out << std::string(std::size_t(row.depth) * 2, ' ') << row.label.toStdString() << " | "
         << row.subtitle.toStdString() << " | " << row.seconds << " | kind " << int(row.kind);
}

} // namespace orvel

namespace {

// Fixes which day is today, so the results do not depend on when the tests run. It is no upper
// limit for records: the last test counts time after 18:00 in full.
const Instant kFocusTimeNow = Instant::local(2024, 3, 4, 18);

// A time on the same day as kFocusTimeNow; the two dates have to change together.
Instant at(int hour, int minute = 0) { return Instant::local(2024, 3, 4, hour, minute); }

// The end is worked out from start and length, so the span and the stored duration agree. The
// category is the one noted on the record itself, which may differ from the task's.
TimeEntry taskRecord(qint64 taskId, Instant start, qint64 seconds, std::optional<qint64> categoryId = std::nullopt)
{
    return TimeEntry({.taskId = taskId, .startedAt = start, .endedAt = start.addSeconds(seconds),
                      .durationSeconds = seconds, .categoryId = categoryId});
}

RoutineTimeEntry routineRecord(qint64 routineId, Instant start, qint64 seconds)
{
    return RoutineTimeEntry({.routineId = routineId, .startedAt = start, .endedAt = start.addSeconds(seconds),
                             .durationSeconds = seconds});
}

CategoryTimeEntry categoryRecord(qint64 categoryId, Instant start, qint64 seconds)
{
    return CategoryTimeEntry({.categoryId = categoryId, .startedAt = start, .endedAt = start.addSeconds(seconds),
                              .durationSeconds = seconds});
}

struct FocusTimeFixture {
    std::vector<Task> tasks;
    std::vector<Routine> routines;
    std::vector<Category> categories;
    std::vector<TimeEntry> taskEntries;
    std::vector<RoutineTimeEntry> routineEntries;
    std::vector<CategoryTimeEntry> categoryEntries;
    std::optional<CreatorWorkspace> workspace;

    // The builder gets a null pointer when the test sets no workspace. Otherwise the pointer leads
    // into this fixture, which outlives the call.
    std::vector<TodayFocusTime> build() const
    {
        return buildTodayFocusTimeEntries({.tasks = tasks,
                                           .routines = routines,
                                           .categories = categories,
                                           .taskEntries = taskEntries,
                                           .routineEntries = routineEntries,
                                           .categoryEntries = categoryEntries,
                                           .creatorWorkspace = workspace ? &*workspace : nullptr,
                                           .now = kFocusTimeNow});
    }
};

using RecordKind = TodayFocusTimeKind;

} // namespace

TEST(TodayFocusTime, ListsTodaysWorkAlongTheCategoryAndTaskTrees)
{
    FocusTimeFixture f;
    // Category 4 gets no time in this test and so must not get a row.
    f.categories = {category(1, u"İş"_s), category(2, u"Rapor"_s, 1), category(3, u"Ev"_s, std::nullopt, 3, 1),
                    category(4, u"Boş"_s, std::nullopt, 3, 2)};
    f.tasks = {task(10, {.title = u"Sunum"_s, .categoryId = 2}), task(11, {.title = u"Slayt"_s, .parentId = 10, .categoryId = 2}),
               task(12, {.title = u"Mail"_s, .categoryId = 1}), task(20, {.title = u"Çamaşır"_s, .categoryId = 3}),
               task(30, {.title = u"Kayıp"_s})};
    f.routines = {Routine({.id = 5, .title = u"Yürüyüş"_s, .categoryId = 3}), Routine({.id = 6, .title = u"Meditasyon"_s})};
    f.taskEntries = {taskRecord(11, at(9), 1800), taskRecord(12, at(10), 1200), taskRecord(30, at(11), 600),
                     taskRecord(99, at(12), 900), // a task that is not in the list
                     taskRecord(20, Instant::local(2024, 3, 3, 23), 7200)}; // only its hour after midnight counts
    f.routineEntries = {routineRecord(5, at(13), 300), routineRecord(6, at(14), 400)};
    // Time recorded directly on a category adds to that category's row and makes no row below it.
    // 42 is not in the list, so its time appears under a substitute label made from the id.
    f.categoryEntries = {categoryRecord(3, at(15), 120), categoryRecord(42, at(16), 240)};

    // İş has 3000 seconds: 1200 from Mail and 1800 from Slayt, which come up through Rapor. Under
    // a category its own tasks stand before its subcategories, and its routines after its tasks.
    // The 900 seconds of the unknown task 99 are in no row and no sum, while Kayıp and Meditasyon,
    // which have no category, share the last group.
    EXPECT_EQ(f.build(), (std::vector<TodayFocusTime>{
                             {u"İş"_s, u"Kategori"_s, 3000, RecordKind::category, 0},
                             {u"Mail"_s, u"Görev"_s, 1200, RecordKind::task, 1},
                             {u"Rapor"_s, u"Kategori"_s, 1800, RecordKind::category, 1},
                             {u"Sunum"_s, u"Görev"_s, 0, RecordKind::task, 2}, // an ancestor without time of its own
                             {u"Slayt"_s, u"Görev"_s, 1800, RecordKind::task, 3},
                             {u"Ev"_s, u"Kategori"_s, 120 + 3600 + 300, RecordKind::category, 0},
                             {u"Çamaşır"_s, u"Görev"_s, 3600, RecordKind::task, 1},
                             {u"Yürüyüş"_s, u"Rutin"_s, 300, RecordKind::routine, 1},
                             {u"Kategori #42"_s, u"Eksik kategori"_s, 240, RecordKind::category, 0},
                             {u"Kategorisiz"_s, u"Kategori"_s, 600 + 400, RecordKind::category, 0},
                             {u"Kayıp"_s, u"Görev"_s, 600, RecordKind::task, 1},
                             {u"Meditasyon"_s, u"Rutin"_s, 400, RecordKind::routine, 1},
                         }));
}

TEST(TodayFocusTime, CountsATaskWhollyInItsDominantCategory)
{
    FocusTimeFixture f;
    f.categories = {category(1, u"A"_s), category(2, u"B"_s, std::nullopt, 3, 1)};
    // The task has no category of its own, so the categories noted on its records decide.
    f.tasks = {task(10, {.title = u"Karma"_s})};
    f.taskEntries = {taskRecord(10, at(9), 600, 1), taskRecord(10, at(10), 900, 2)};
    // B has 900 of the 1500 seconds and takes them all. A gets no row, because the task is never
    // split between categories.
    EXPECT_EQ(f.build(), (std::vector<TodayFocusTime>{{u"B"_s, u"Kategori"_s, 1500, RecordKind::category, 0},
                                                      {u"Karma"_s, u"Görev"_s, 1500, RecordKind::task, 1}}));
    f.taskEntries = {taskRecord(10, at(9), 600, 1), taskRecord(10, at(10), 600, 2)};
    // With 600 seconds each the task goes to A, which is first in the category list, in the
    // records and by id.
    EXPECT_EQ(f.build(), (std::vector<TodayFocusTime>{{u"A"_s, u"Kategori"_s, 1200, RecordKind::category, 0},
                                                      {u"Karma"_s, u"Görev"_s, 1200, RecordKind::task, 1}}));
}

TEST(TodayFocusTime, KeepsAParentCategoryAndADeletedParentsSubtree)
{
    FocusTimeFixture f;
    // 3 names a parent that is not in the list, and 5 and 6 are each other's parent.
    f.categories = {category(1, u"Üst"_s), category(2, u"Alt"_s, 1), category(3, u"Sahipsiz"_s, 77),
                    category(5, u"Döngü"_s, 6), category(6, u"Döngü 2"_s, 5)};
    f.categoryEntries = {categoryRecord(2, at(9), 60), categoryRecord(3, at(10), 30), categoryRecord(5, at(11), 10)};
    // Üst has no record of its own and shows the 60 seconds of Alt. The missing parent 77 gets a
    // substitute row with the 30 seconds below it, so Sahipsiz keeps its place at depth 1. In the
    // loop the 10 seconds of 5 climb to 6 and stop there instead of going round again.
    EXPECT_EQ(f.build(), (std::vector<TodayFocusTime>{
                             {u"Üst"_s, u"Kategori"_s, 60, RecordKind::category, 0},
                             {u"Alt"_s, u"Kategori"_s, 60, RecordKind::category, 1},
                             {u"Kategori #77"_s, u"Eksik kategori"_s, 30, RecordKind::category, 0},
                             {u"Sahipsiz"_s, u"Kategori"_s, 30, RecordKind::category, 1},
                             {u"Döngü"_s, u"Kategori"_s, 10, RecordKind::category, 0},
                             {u"Döngü 2"_s, u"Kategori"_s, 10, RecordKind::category, 1}, // the loop adds 5 once below it
                         }));
}

TEST(TodayFocusTime, AddsPlatformAndCreatorRowsLast)
{
    FocusTimeFixture f;
    // Platform 8, idea 9 and tasks 13 and 14 are used by records but not defined in the workspace,
    // so their rows have to fall back on title snapshots or general labels.
    f.workspace = CreatorWorkspace(CreatorWorkspaceFields{
        .platforms = {CreatorPlatform({.id = 7, .name = u"YouTube"_s})},
        .ideas = {CreatorContentIdea({.id = 4, .title = u"Video"_s})},
        .tasksByIdea = {{4, {CreatorIdeaTask({.id = 12, .ideaId = 4, .title = u"Çekim"_s})}}},
        .todayTimeEntries =
            {CreatorTimeEntry({.targetKind = CreatorTimeTarget::idea, .targetId = 4, .ideaId = 4, .startedAt = at(9),
                               .endedAt = at(9, 10), .durationSeconds = 600}),
             CreatorTimeEntry({.targetKind = CreatorTimeTarget::task, .targetId = 12, .ideaId = 4, .startedAt = at(10),
                               .endedAt = at(10, 5), .durationSeconds = 300, .targetTitleSnapshot = u"eski"_s}),
             CreatorTimeEntry({.targetKind = CreatorTimeTarget::task, .targetId = 13, .ideaId = 9, .startedAt = at(11),
                               .endedAt = at(11, 5), .durationSeconds = 300}),
             CreatorTimeEntry({.targetKind = CreatorTimeTarget::idea, .targetId = 9, .ideaId = 9, .startedAt = at(12),
                               .endedAt = at(12, 5), .durationSeconds = 0})},
        .todayPlatformTimeEntries = {PlatformTimeEntry({.platformId = 7, .startedAt = at(8), .endedAt = at(8, 5), .durationSeconds = 300}),
                                     PlatformTimeEntry({.platformId = 8, .startedAt = at(8, 10), .endedAt = at(8, 12), .durationSeconds = 100}),
                                     PlatformTimeEntry({.platformId = 7, .startedAt = at(8, 20), .endedAt = at(8, 25), .durationSeconds = 200})},
        .liveEntry = CreatorTimeEntry({.targetKind = CreatorTimeTarget::task, .targetId = 14, .ideaId = 9, .startedAt = at(17),
                                       .endedAt = at(17, 30), .durationSeconds = 1800, .ideaTitleSnapshot = u"Podcast"_s,
                                       .targetTitleSnapshot = u"Ses"_s}),
    });
    // The two records of platform 7 join into 300 + 200 = 500, although one of platform 8 lies
    // between them. The stored duration counts, not the span: the last record of platform 7 runs
    // five minutes but adds 200, and the entry of idea 9 with duration 0 gives no row. Çekim keeps
    // its current title over the snapshot, whereas the live entry has only snapshots to show. Task
    // 13 has neither and gets the general label.
    EXPECT_EQ(f.build(), (std::vector<TodayFocusTime>{
                             {u"YouTube"_s, u"Platform"_s, 500, RecordKind::platform, 0},
                             {u"Platform"_s, u"Platform"_s, 100, RecordKind::platform, 0},
                             {u"Video"_s, u"İçerik fikri"_s, 600, RecordKind::creator, 0},
                             {u"Çekim"_s, u"İçerik yapılacağı · Video"_s, 300, RecordKind::creator, 0},
                             {u"İçerik yapılacağı"_s, u"İçerik yapılacağı"_s, 300, RecordKind::creator, 0},
                             {u"Ses"_s, u"İçerik yapılacağı · Podcast"_s, 1800, RecordKind::creator, 0},
                         }));
}

TEST(TodayFocusTime, IsEmptyWithoutTimeToday)
{
    FocusTimeFixture f;
    EXPECT_TRUE(f.build().empty());
    f.categories = {category(1, u"A"_s)};
    f.tasks = {task(10, {.categoryId = 1})};
    // One record lies wholly on the day before and the other has no length, so neither the task
    // nor its category earns a row.
    f.taskEntries = {taskRecord(10, Instant::local(2024, 3, 3, 9), 600), taskRecord(10, at(9), 0)};
    // A workspace that is present but empty must add nothing either.
    f.workspace = CreatorWorkspace();
    EXPECT_TRUE(f.build().empty());
}

// A record counts with the part of it that falls on today: the whole of one that ends by
// midnight tonight, only the hours before that of one that runs into tomorrow, and only the
// hours after last midnight of one that began yesterday.
TEST(TodayFocusTime, CountsTheShareOfARecordThatFallsOnToday)
{
    // For the record that runs into tomorrow, 3600 seconds from 23:30 end at 00:30, which leaves
    // 1800 for today. The one begun yesterday at the same hour is its mirror image and keeps the
    // 1800 after midnight.
    const struct {
        const char *name;
        Instant start;
        qint64 seconds;
        qint64 today;
    } cases[] = {
        {"within today", at(9), 1800, 1800},
        {"ending at midnight tonight", at(23), 3600, 3600},
        {"running into tomorrow", at(23, 30), 3600, 1800},
        {"begun yesterday", Instant::local(2024, 3, 3, 23, 30), 3600, 1800},
        {"tomorrow", Instant::local(2024, 3, 5, 0, 10), 600, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FocusTimeFixture f;
        f.routines = {Routine({.id = 5, .title = u"Yürüyüş"_s})};
        f.routineEntries = {routineRecord(5, c.start, c.seconds)};
        const std::vector<TodayFocusTime> rows = f.build();
        // The routine has no category, so a group row stands above it; the row is looked up by its
        // label rather than by position.
        const auto walk = std::find_if(rows.begin(), rows.end(), [](const TodayFocusTime &row) { return row.label == u"Yürüyüş"_s; });
        // No row counts as zero seconds, which is what the record of tomorrow relies on.
        EXPECT_EQ(walk == rows.end() ? 0 : walk->seconds, c.today);
    }
}
