/*
 * Checks how tasks, routines and content ideas are scored together and sorted into one list of
 * focus candidates. The fixture gathers the inputs, calls the prioritizer with a fixed time and
 * reduces each candidate to title, score, reason, context and context priority. The expected lists
 * are complete and in order, so they also show which records are left out and how equal scores are
 * placed. Because the scores are exact numbers, a change to a weight or a day limit will show up
 * in several tests.
 */
#include "domain/services/focus_prioritizer.h"

#include "builder_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;
using namespace Qt::StringLiterals;

namespace {

// Noon on the day that the planned dates and last activities below are measured from.
const Instant kPrioritizerNow = Instant::local(2024, 3, 14, 12);

// The visible part of a candidate. Comparing these as whole rows means that a wrong reason or
// context fails a case even when the score is right.
struct Ranked {
    QString title;
    qint64 score;
    QString reason;
    QString context;
    qint64 contextPriority;
    bool operator==(const Ranked &) const = default;
};

// Lets googletest print a readable row when two lists differ; it has to share the namespace of
// Ranked to be found.
void PrintTo(const Ranked &r, std::ostream *out)
{
    *out << r.title.toStdString() << ' ' << r.score << " \"" << r.reason.toStdString() << "\" "
         << r.context.toStdString() << '/' << r.contextPriority;
}

// Last activity is kept in maps beside the records, keyed by id. An id missing from its map means
// that no activity is known.
struct PrioritizerFixture {
    std::vector<Task> tasks;
    std::vector<Routine> routines;
    std::vector<Category> categories;
    std::map<qint64, Instant> taskLastActivity;
    std::map<qint64, Instant> routineLastActivity;
    std::map<qint64, Instant> routineLastCompletion;
    std::map<qint64, Instant> categoryLastActivity;
    std::optional<CreatorWorkspace> workspace;

    std::vector<FocusCandidate> rank(Instant now = kPrioritizerNow) const
    {
        // The workspace goes in as a pointer into this fixture, or null when a test sets none, so
        // the fixture must outlive the call.
        return FocusPrioritizer().rank({.tasks = tasks,
                                        .routines = routines,
                                        .categories = categories,
                                        .taskLastActivity = taskLastActivity,
                                        .routineLastActivity = routineLastActivity,
                                        .routineLastCompletion = routineLastCompletion,
                                        .categoryLastActivity = categoryLastActivity,
                                        .creatorWorkspace = workspace ? &*workspace : nullptr},
                                       now);
    }

    std::vector<Ranked> ranked(Instant now = kPrioritizerNow) const
    {
        std::vector<Ranked> result;
        for (const FocusCandidate &c : rank(now))
            result.push_back({c.title(), c.score(), c.reason(), c.contextLabel(), c.contextPriority()});
        return result;
    }
};

} // namespace

TEST(FocusPrioritizer, ScoresTheWorkedExamples)
{
    PrioritizerFixture fixture;
    fixture.categories = {category(1, u"Okul"_s)};
    // Collects three reasons at once: planned for today, last worked on ten days ago and only 25
    // minutes long. The expected text joins them with a middle dot in that order.
    fixture.tasks = {task(1, {.title = u"Ödev"_s, .priority = 2, .estimatedMinutes = 25,
                              .plannedDate = Instant::local(2024, 3, 14), .categoryId = 1})};
    fixture.taskLastActivity = {{1, Instant::local(2024, 3, 4)}};
    fixture.routines = {Routine({.id = 2, .title = u"Esneme"_s, .createdAt = Instant::local(2024, 1, 1)})};
    // Worked on this morning, so the creation date in January must not make the routine look
    // neglected.
    fixture.routineLastActivity = {{2, Instant::local(2024, 3, 14, 9)}};
    fixture.workspace = CreatorWorkspace(CreatorWorkspaceFields{
        .ideas = {CreatorContentIdea({.id = 3, .title = u"Vlog"_s, .status = CreatorContentStatus::planned,
                                      .plannedDate = Instant::local(2024, 3, 19), .createdAt = Instant::local(2024, 3, 12, 10)})}});

    EXPECT_EQ(fixture.ranked(), (std::vector<Ranked>{
                                    {u"Ödev"_s, 88, u"Tarihi yaklaşıyor · Uzun süredir çalışılmadı · Kısa kazanım"_s,
                                     u"Okul"_s, 3},
                                    {u"Vlog"_s, 55, u"Dengeli aday"_s, u"Platformsuz"_s, 3},
                                    {u"Esneme"_s, 42, u"Dengeli aday"_s, u"Kategorisiz"_s, 3},
                                }));
    // Checks the kind and the source record behind the rows, which the reduced rows do not show.
    const std::vector<FocusCandidate> candidates = fixture.rank();
    EXPECT_EQ(candidates[0].kind(), FocusCandidateKind::task);
    EXPECT_TRUE(candidates[0].task());
    EXPECT_EQ(candidates[1].kind(), FocusCandidateKind::contentIdea);
    EXPECT_EQ(candidates[1].idea()->id(), 3);
    EXPECT_EQ(candidates[2].routine()->id(), 2);
}

TEST(FocusPrioritizer, ReadsDatesPrioritiesAndNeglect)
{
    PrioritizerFixture fixture;
    const Instant today = Instant::local(2024, 3, 14, 8);
    // Nine tasks go in and six come out: completed, archived and unsaved ones are dropped.
    // Priority 0 lies below the usual range and earns the same 32 as a task of priority 1. The
    // routine date counts like a planned date, and "eski", without activity, is measured from its
    // creation 40 days ago.
    fixture.tasks = {
        task(1, {.title = u"p7"_s, .priority = 7, .createdAt = today}),
        task(2, {.title = u"p0"_s, .priority = 0, .createdAt = today}),
        task(3, {.title = u"rutin günü"_s, .priority = 1, .createdAt = today, .routineDate = Instant::local(2024, 3, 14)}),
        task(4, {.title = u"eski"_s, .priority = 1, .createdAt = Instant::local(2024, 2, 3, 15)}),
        task(5, {.title = u"gelecek"_s, .priority = 1, .createdAt = today}),
        task(6, {.title = u"gecikmiş"_s, .priority = 1, .createdAt = today, .plannedDate = Instant::local(2024, 3, 13)}),
        task(7, {.title = u"bitti"_s, .status = TaskStatus::completed}),
        task(8, {.title = u"çöp"_s, .status = TaskStatus::archived}),
        Task({.title = u"kaydedilmemiş"_s}),
    };
    // Activity six days in the future must count as no neglect, not as a negative number of days.
    // The task scores 32, like one created today.
    fixture.taskLastActivity = {{5, Instant::local(2024, 3, 20)}};
    // An archived routine must not appear in the ranking, so the expected list holds tasks only.
    fixture.routines = {Routine({.id = 9, .title = u"arşiv"_s, .isArchived = true})};
    EXPECT_EQ(fixture.ranked(), (std::vector<Ranked>{
                                    {u"gecikmiş"_s, 73, u"Tarihi geçti"_s, u"Kategorisiz"_s, 3},
                                    {u"eski"_s, 67, u"Uzun süredir çalışılmadı"_s, u"Kategorisiz"_s, 3},
                                    {u"rutin günü"_s, 61, u"Tarihi yaklaşıyor"_s, u"Kategorisiz"_s, 3},
                                    {u"p7"_s, 46, u"Dengeli aday"_s, u"Kategorisiz"_s, 3},
                                    {u"gelecek"_s, 32, u"Dengeli aday"_s, u"Kategorisiz"_s, 3},
                                    {u"p0"_s, 32, u"Dengeli aday"_s, u"Kategorisiz"_s, 3},
                                }));
}

TEST(FocusPrioritizer, BlendsCategoryAndPlatformContexts)
{
    PrioritizerFixture fixture;
    // Category 2 has a high priority under a low parent, which tests the blending. Categories 3
    // and 4 name each other as parent, so a walk up the tree that did not remember where it had
    // been would never end.
    fixture.categories = {category(1, u"Ana"_s, std::nullopt, 1), category(2, u"Alt"_s, 1, 5),
                          category(3, u"Döngü a"_s, 4, 4), category(4, u"Döngü b"_s, 3, 4)};
    const Instant today = Instant::local(2024, 3, 14, 8);
    fixture.tasks = {task(1, {.title = u"alt"_s, .createdAt = today, .categoryId = 2}),
                     task(2, {.title = u"döngü"_s, .createdAt = today, .categoryId = 3})};
    // Idea 5 is linked to three known platforms and to 99, which does not exist. The label names
    // one platform of the highest priority and counts the other known ones, hence "YouTube + 2"
    // and not "+ 3". The published and completed ideas must not be ranked.
    fixture.workspace = CreatorWorkspace(CreatorWorkspaceFields{
        .platforms = {CreatorPlatform({.id = 1, .name = u"Blog"_s, .priority = 2}),
                      CreatorPlatform({.id = 2, .name = u"YouTube"_s, .priority = 4}),
                      CreatorPlatform({.id = 3, .name = u"TikTok"_s, .priority = 4})},
        .ideas = {CreatorContentIdea({.id = 5, .title = u"Seri"_s, .createdAt = today}),
                  CreatorContentIdea({.id = 6, .title = u"Yayında"_s, .status = CreatorContentStatus::published}),
                  CreatorContentIdea({.id = 7, .title = u"Bitti"_s, .status = CreatorContentStatus::completed})},
        .ideaIdsByPlatform = {{1, {5}}, {2, {5}}, {3, {5}}, {99, {5}}},
    });
    const std::vector<Ranked> ranked = fixture.ranked();
    // Stops the test here on a wrong size, because the lines below index the list directly.
    ASSERT_EQ(ranked.size(), 3u);
    // A loop of parent links ends the walk: the path holds each name once.
    EXPECT_EQ(ranked[0], (Ranked{u"döngü"_s, 46, u"Öncelik 4"_s, u"Döngü b / Döngü a"_s, 4}));
    // Idea: u 18, base 45, e 45, boost 24: 6.3 + 11.25 + 4.5 + 24; the equal score falls to the title.
    EXPECT_EQ(ranked[1], (Ranked{u"Seri"_s, 46, u"Öncelik 4"_s, u"YouTube + 2"_s, 4}));
    // Priority 5 under a parent of priority 1: 0.7 + 1.5 = 2.2, so 2 and a boost of 4.
    EXPECT_EQ(ranked[2], (Ranked{u"alt"_s, 26, u"Dengeli aday"_s, u"Ana / Alt"_s, 2}));
}

TEST(FocusPrioritizer, CountsDaysOnTheCalendarAcrossAClockChange)
{
    // Seven calendar days before 2 April 2025 are 167 hours across the spring clock change.
    PrioritizerFixture fixture;
    fixture.tasks = {task(1, {.title = u"a"_s, .priority = 1, .createdAt = Instant::local(2025, 1, 1)})};
    // Recorded activity takes the place of the creation date. Measured from 1 January the task
    // would be 91 days old instead of 7.
    fixture.taskLastActivity = {{1, Instant::local(2025, 3, 26)}};
    const std::vector<Ranked> ranked = fixture.ranked(Instant::local(2025, 4, 2, 12));
    // n 7: s 23, g 9 — with 24-hour periods it would read 6 days.
    EXPECT_EQ(ranked, (std::vector<Ranked>{{u"a"_s, 46, u"Uzun süredir çalışılmadı"_s, u"Kategorisiz"_s, 3}}));
}

TEST(FocusPrioritizer, TakesTheLaterOfActivityAndCompletionForRoutines)
{
    PrioritizerFixture fixture;
    fixture.categories = {category(4, u"Sağlık"_s)};
    fixture.routines = {
        Routine({.id = 1, .title = u"tamamlanan"_s, .createdAt = Instant::local(2024, 1, 1)}),
        Routine({.id = 2, .title = u"kategoriden"_s, .createdAt = Instant::local(2024, 1, 1), .categoryId = 4}),
        Routine({.id = 3, .title = u"yeni"_s, .createdAt = Instant::local(2024, 3, 13, 22)}),
    };
    // On its own, this activity would make routine 1 look 42 days neglected. The completion on 13
    // March is later and wins, so it scores the same 42 points as routine 3, created on that day,
    // and the title puts it first.
    fixture.routineLastActivity = {{1, Instant::local(2024, 2, 1)}};
    fixture.routineLastCompletion = {{1, Instant::local(2024, 3, 13)}};
    // Routine 2 has no activity of its own. Its category was last active four days ago, and that
    // date is used instead of the creation in January, which gives it the highest score of the
    // three.
    fixture.categoryLastActivity = {{4, Instant::local(2024, 3, 10)}};
    EXPECT_EQ(fixture.ranked(), (std::vector<Ranked>{
                                    {u"kategoriden"_s, 48, u"Dengeli aday"_s, u"Sağlık"_s, 3},
                                    {u"tamamlanan"_s, 42, u"Dengeli aday"_s, u"Kategorisiz"_s, 3},
                                    {u"yeni"_s, 42, u"Dengeli aday"_s, u"Kategorisiz"_s, 3},
                                }));
}
