/*
 * Checks buildTodayPageModel without widgets, a database or providers. The sources are filled by
 * hand and passed in with a fixed time, and one field of the resulting model is compared. Both
 * tests are tables whose cases start from a fresh loadedSources() and change it through a lambda,
 * so a case differs from the loaded state just by what its lambda does.
 */
#include "features/today/today_page_model.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel::today_page_model_test {

// Makes the exception pointer without throwing. The model's text adds the error's prefix:
// failure("odak") is expected back as "Bad state: odak".
std::exception_ptr failure(const char *text) { return std::make_exception_ptr(StateError(QString::fromUtf8(text))); }

// Every value loaded and empty, the creator workspace as `creator` says.
TodayPageSources loadedSources(bool creator)
{
    TodayPageSources sources;
    sources.creatorEnabled = creator;
    sources.tasks.take(AsyncValue<std::vector<Task>>::data(std::vector<Task>{}));
    sources.routines.take(AsyncValue<std::vector<Routine>>::data(std::vector<Routine>{}));
    // nullopt is a loaded value that says there is no focus task, which differs from a source that
    // has not loaded yet.
    sources.focusTask.take(AsyncValue<std::optional<Task>>::data(std::nullopt));
    sources.categories.take(AsyncValue<std::vector<Category>>::data(std::vector<Category>{}));
    sources.completionCounts.take(AsyncValue<std::map<qint64, qint64>>::data(std::map<qint64, qint64>{}));
    sources.routineSeconds.take(AsyncValue<std::map<qint64, qint64>>::data(std::map<qint64, qint64>{}));
    sources.snapshot.take(AsyncValue<FocusTimeSnapshot>::data(FocusTimeSnapshot()));
    // With the workspace off its source stays as constructed, holding neither a value nor a
    // failure.
    if (creator)
        sources.creator.take(AsyncValue<CreatorWorkspace>::data(CreatorWorkspace()));
    return sources;
}

// Only the first failure in the page's order is told; a failure after a value keeps the value.
TEST(TodayPageModel, TellsTheFirstFailureInThePagesOrder)
{
    struct Case {
        const char *name;
        bool creator;
        std::function<void(TodayPageSources &)> fail;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"nothing failed", true, [](TodayPageSources &) {}, std::nullopt},
        {"snapshot after routines", false,
         [](TodayPageSources &s) {
             // The snapshot fails first and the routines second, yet the routines are told. The
             // page's order decides, not the order in which the failures arrive.
             s.snapshot.take(AsyncValue<FocusTimeSnapshot>::failure(failure("anlık görüntü")));
             s.routines.take(AsyncValue<std::vector<Routine>>::failure(failure("rutinler")));
         },
         u"Bad state: rutinler"_s},
        {"counts after the focus task", false,
         [](TodayPageSources &s) {
             s.completionCounts.take(AsyncValue<std::map<qint64, qint64>>::failure(failure("sayılar")));
             s.focusTask.take(AsyncValue<std::optional<Task>>::failure(failure("odak")));
         },
         u"Bad state: odak"_s},
        {"the creator workspace last", true,
         [](TodayPageSources &s) {
             s.creator.take(AsyncValue<CreatorWorkspace>::failure(failure("içerik")));
         },
         u"Bad state: içerik"_s},
        {"a value that came after its failure", false,
         [](TodayPageSources &s) {
             // The later value replaces the failure, so the model must not go on telling an error
             // that has been overcome.
             s.tasks.take(AsyncValue<std::vector<Task>>::failure(failure("görevler")));
             s.tasks.take(AsyncValue<std::vector<Task>>::data(std::vector<Task>{}));
         },
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TodayPageSources sources = loadedSources(c.creator);
        c.fail(sources);
        EXPECT_EQ(buildTodayPageModel(sources, Instant::local(2026, 12, 14, 9)).firstError, c.expected);
    }
}

TEST(TodayPageModel, ACardWaitsOnlyForItsOwnFirstValues)
{
    struct Case {
        const char *name;
        bool creator;
        std::function<void(TodayPageSources &)> unload;
        // Flags left out of a case are expected to be false, and {} means that no card waits.
        TodayLoadingFlags expected;
    };
    // Assigning {} to a source puts it back to its state before any load. Missing tasks hold up
    // three flags, missing routine seconds just the routines.
    const Case cases[] = {
        {"all loaded", true, [](TodayPageSources &) {}, {}},
        {"tasks", false, [](TodayPageSources &s) { s.tasks = {}; },
         {.focus = true, .tasks = true, .tracked = true}},
        {"seconds", false, [](TodayPageSources &s) { s.routineSeconds = {}; }, {.routines = true}},
        {"snapshot", false, [](TodayPageSources &s) { s.snapshot = {}; }, {.tracked = true}},
        {"creator on", true, [](TodayPageSources &s) { s.creator = {}; },
         {.focus = true, .ideas = true, .tracked = true}},
        {"creator off is never waited for", false, [](TodayPageSources &s) { s.creator = {}; }, {}},
        {"a first failure is no longer loading", false,
         [](TodayPageSources &s) {
             // The loaded value is dropped first. Otherwise the failure would follow a value, and
             // the case would not cover a first load that fails.
             s.routines = {};
             s.routines.take(AsyncValue<std::vector<Routine>>::failure(failure("rutinler")));
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TodayPageSources sources = loadedSources(c.creator);
        c.unload(sources);
        // The whole set is compared, so a card that waits without need fails the case as much as
        // one that does not wait.
        EXPECT_EQ(buildTodayPageModel(sources, Instant::local(2026, 12, 14, 9)).loading, c.expected);
    }
}

} // namespace orvel::today_page_model_test
