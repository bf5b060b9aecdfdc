/*
 * Checks the plain functions behind the routines page: its width breakpoints, its search and
 * ordering, what is due today and how much a lane weighs. Routines are built in memory and the
 * current moment is passed in, so no widget, database or real clock takes part. Results are mostly
 * compared as lists of ids, which tests the order together with the selection.
 */
#include "features/routines/routines_page_rules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel::routines_page_rules_test {

// The id, title, category and creation time overwrite whatever the caller put in fields, so only
// the other settings belong there. The id doubles as the day of January, which keeps creation
// order equal to id order and limits ids to 1 through 31.
Routine routine(qint64 id, const char *title, std::optional<qint64> categoryId = {}, RoutineFields fields = {})
{
    fields.id = id;
    fields.title = QString::fromUtf8(title);
    fields.categoryId = categoryId;
    fields.createdAt = Instant::local(2025, 1, id);
    return Routine(std::move(fields));
}

std::vector<qint64> ids(const std::vector<Routine> &routines)
{
    std::vector<qint64> out;
    // The id is read without a check, so every routine passed in must have one; routine() sees to
    // that.
    for (const Routine &r : routines)
        out.push_back(*r.id());
    return out;
}

TEST(RoutinesPageRules, BreakpointsAt760And900)
{
    // Each breakpoint is tried one pixel below and exactly on it: 760 turns on the first flag
    // alone, 900 the second as well.
    const struct {
        int width;
        RoutinesPageLayout layout;
    } cases[] = {{759, {false, false}}, {760, {true, false}}, {899, {true, false}}, {900, {true, true}}};
    for (const auto &c : cases)
        EXPECT_EQ(routinesPageLayoutFor(c.width), c.layout) << c.width;
}

TEST(RoutinesPageRules, SearchMatchesTitlesAndCategoryNamesAndTheHighlightGoesFirst)
{
    const std::vector<Category> categories{Category(CategoryFields{.id = 5, .name = u"Sağlık"_s})};
    // Routine 4 has the category's word in its own title but no category, and routine 5 points to
    // category 99, which is not in the list.
    const std::vector<Routine> routines{routine(1, "Su iç", 5), routine(2, "Kitap oku"), routine(3, "Yürüyüş", 5),
                                        routine(4, "Sağlık notu"), routine(5, "Esneme", 99)};
    const struct {
        const char *what;
        const char *query;
        std::optional<qint64> highlighted;
        std::vector<qint64> visible;
    } cases[] = {
        {"no query", "", std::nullopt, {1, 2, 3, 4, 5}},
        {"blanks only", "   ", std::nullopt, {1, 2, 3, 4, 5}},
        {"a category's name, trimmed, without regard to ASCII case", "  SAĞL ", std::nullopt, {1, 3, 4}},
        {"part of a title", "kitap", std::nullopt, {2}},
        {"an unknown category has no name", "99", std::nullopt, {}},
        {"the highlight moves to the front", "", 3, {3, 1, 2, 4, 5}},
        {"the highlight already first stays", "", 1, {1, 2, 3, 4, 5}},
        {"a hidden highlight changes nothing", "kitap", 3, {2}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ids(visibleRoutines(routines, categories, QString::fromUtf8(c.query), c.highlighted)), c.visible)
            << c.what;
}

// A routine is due on its weekdays until today's progress reaches its current target.
TEST(RoutinesPageRules, DueTodayUntilTheTargetIsReached)
{
    const Instant wednesday = Instant::local(2025, 3, 5);
    const std::vector<Routine> routines{
        routine(1, "Yürüyüş", {}, {.completionMode = RoutineCompletionMode::duration, .completionTarget = 1800}),
        routine(2, "Koşu", {}, {.completionMode = RoutineCompletionMode::duration, .completionTarget = 1800}),
        routine(3, "Su iç", {}, {.completionTarget = 3}),
        routine(4, "Hafta sonu", {}, {.scheduledWeekdays = {6, 7}}),
        routine(5, "Boş", {}, {.completionTarget = 2}),
    };
    // Routine 4 has a count of 0, so its weekdays alone keep it out on this Wednesday. Routine 5
    // has no entry at all, which counts as nothing done and leaves it due.
    const std::map<qint64, qint64> counts{{3, 3}, {4, 0}};
    const std::map<qint64, qint64> seconds{{1, 1799}, {2, 1800}};
    EXPECT_EQ(ids(routinesDueToday(routines, wednesday, counts, seconds)), (std::vector<qint64>{1, 5}))
        << "1799 of 1800 s is due, 1800 is not; a weekend routine never on a Wednesday";
}

TEST(RoutinesPageRules, ALaneWeighsTodaysTasksPlusFour)
{
    const auto task = [](QDate day) { return Task(TaskFields{.routineId = 1, .routineDate = localMidnight(day)}); };
    // All three tasks share routine 1 and differ only by date: two fall on 5 March, so 2 + 4 = 6.
    EXPECT_EQ(routineLaneWeight({task({2025, 3, 5}), task({2025, 3, 5}), task({2025, 3, 4})}, Instant::local(2025, 3, 5)),
              6);
    EXPECT_EQ(routineLaneWeight({}, Instant::local(2025, 3, 5)), 4);
}

} // namespace orvel::routines_page_rules_test
