#include "application/focus/focus_derived_data_builder.h"
#include "domain/services/work_time_summary_builder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const Instant kNow = Instant::local(2024, 3, 20, 12);
const Instant kMonthAgo = Instant::local(2024, 2, 19, 12);

Task task(qint64 id, const QString &title)
{
    return Task(TaskFields{.id = id, .title = title, .createdAt = kNow, .updatedAt = kNow, .categoryId = 1});
}

Routine routine(qint64 id, const QString &title)
{
    return Routine({.id = id, .title = title, .createdAt = kNow});
}

QStringList rankedTitles(const FocusDerivedData &data)
{
    QStringList titles;
    for (const FocusCandidate &candidate : data.candidates)
        titles << candidate.title() + (candidate.reason().contains(u"Uzun süredir çalışılmadı"_s) ? u" (eski)"_s : QString());
    return titles;
}

// The builder hands each of the snapshot's last-activity maps to its own slot of the
// prioritizer, and all categories (deleted ones included) to the work-time summary.
TEST(FocusDerivedDataBuilder, RanksByTheSnapshotsLastActivityAndSummarisesAllCategories)
{
    const std::vector<Category> live = {Category({.id = 1, .name = u"İş"_s, .createdAt = kMonthAgo})};
    std::vector<Category> all = live;
    all.push_back(Category({.id = 2, .name = u"Eski"_s, .createdAt = kMonthAgo, .isDeleted = true}));
    const FocusTimeSnapshot snapshot({
        .directSecondsByCategory = {{1, 600}, {2, 900}},
        .entryCountsByCategory = {{1, 1}, {2, 2}},
        .taskSeconds = 600,
        .categorySeconds = 900,
        .taskLastActivity = {{1, kNow}},
        .routineLastActivity = {{11, kMonthAgo}},
        .categoryLastActivity = {{1, kMonthAgo}},
    });
    const std::map<qint64, Instant> lastCompletion = {{12, kMonthAgo}};

    const FocusDerivedData data = FocusDerivedDataBuilder().build(
        live, nullptr, all, lastCompletion, {routine(11, u"Okuma"_s), routine(12, u"Spor"_s), routine(13, u"Yeni"_s)},
        {task(1, u"Bugün"_s), task(2, u"Bekleyen"_s)}, snapshot, kNow);
    // "Okuma" was last tracked and "Spor" last completed a month ago; "Bekleyen" has no
    // record, so its category's last activity counts for it; "Bugün" was worked on today.
    EXPECT_EQ(rankedTitles(data).join(u", "_s), u"Okuma (eski), Spor (eski), Bekleyen (eski), Yeni, Bugün"_s);

    const WorkTimeSummary expected = buildWorkTimeSummary(all, nullptr, snapshot);
    EXPECT_EQ(data.workTime.rows(), expected.rows());
    EXPECT_NE(buildWorkTimeSummary(live, nullptr, snapshot).rows(), expected.rows());
}

} // namespace
} // namespace orvel
