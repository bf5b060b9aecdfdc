/*
 * Checks how tracked time from a focus snapshot and an optional creator workspace becomes one
 * ordered list of rows with section totals. Category rows follow the category tree and parents
 * include their children's time, while platform rows add up task, routine and creator time.
 * Creator time comes from individual entries, from stored totals or from seconds per idea, and
 * separate tests cover each source. rowsOf reduces a summary to comparable rows, and summaryRowOf
 * fetches a single row for the details that Row leaves out.
 */
#include "domain/services/work_time_summary_builder.h"

#include "builder_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;
using namespace Qt::StringLiterals;

namespace {

// Holds just what the order and total checks need, so a whole summary compares in one expectation.
// Labels, names, priorities and kinds are checked separately.
struct Row {
    QString key;
    qint64 seconds;
    qint64 sessions;
    qint64 depth;
    bool operator==(const Row &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Row's namespace. Without
// it a failed comparison would print rows as raw bytes.
void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.key.toStdString() << '=' << row.seconds << '/' << row.sessions << " d" << row.depth;
}

std::vector<Row> rowsOf(const std::vector<WorkTimeRow> &rows)
{
    std::vector<Row> result;
    for (const WorkTimeRow &row : rows)
        result.push_back({row.key(), row.seconds(), row.sessionCount(), row.depth()});
    return result;
}

// The reference points into the summary, which must outlive it. A missing key throws, which fails
// a test that expects the row and lets another test assert that a row is absent.
const WorkTimeRow &summaryRowOf(const WorkTimeSummary &summary, const QString &key)
{
    for (const WorkTimeRow &row : summary.rows()) {
        if (row.key() == key)
            return row;
    }
    throw std::runtime_error("no row " + key.toStdString());
}

// emptySnapshot has three states: true means the entry was recorded without platforms, false that
// it should have had some, and nullopt that nothing was noted.
CreatorTimeEntry entry(qint64 ideaId, qint64 seconds, std::vector<CreatorPlatformAttribution> attributions,
                       std::optional<bool> emptySnapshot)
{
    return CreatorTimeEntry({.ideaId = ideaId,
                             .durationSeconds = seconds,
                             .platformAttributions = std::move(attributions),
                             .hasEmptyPlatformSnapshot = emptySnapshot});
}

// The platforms are listed out of id order on purpose: a split that hands out leftover seconds by
// list position would favour platform 3 instead of platform 1.
CreatorWorkspaceFields threePlatformsOnIdea4()
{
    return CreatorWorkspaceFields{
        .platforms = {CreatorPlatform({.id = 3, .name = u"Ü"_s}), CreatorPlatform({.id = 1, .name = u"A"_s, .priority = 1}),
                      CreatorPlatform({.id = 2, .name = u"B"_s})},
        .ideaIdsByPlatform = {{1, {4}}, {2, {4}}, {3, {4}}},
    };
}

} // namespace

TEST(WorkTimeSummary, WithoutTrackedTimeHasNoRowsAndCarriesTheTotals)
{
    // Four different totals make a mix-up between fields visible. The category has no seconds of
    // its own, so it yields no row, and the null workspace leaves the creator total at 0.
    const WorkTimeSummary summary = buildWorkTimeSummary(
        {category(1, u"İş"_s)}, nullptr,
        FocusTimeSnapshot({.taskSeconds = 11, .routineSeconds = 12, .categorySeconds = 13, .averageSecondsPerActiveDay = 14}));
    EXPECT_TRUE(summary.rows().empty());
    EXPECT_TRUE(summary.sections().empty());
    EXPECT_EQ(summary.taskSeconds(), 11);
    EXPECT_EQ(summary.routineSeconds(), 12);
    EXPECT_EQ(summary.categorySeconds(), 13);
    EXPECT_EQ(summary.averageSecondsPerActiveDay(), 14);
    EXPECT_EQ(summary.creatorSeconds(), 0);
}

TEST(WorkTimeSummary, OrdersCategoryBlocksAlongTheTree)
{
    // The third argument is the parent and the fourth the priority. Category 4 names a parent that
    // is not in the list, 6 and 7 name each other, and the last one has no id.
    const std::vector<Category> categories = {
        category(1, u"Ev"_s, std::nullopt, 4), category(2, u"Mutfak"_s, 1), category(3, u"Bahçe"_s, 1),
        category(4, u"Yetim"_s, 99),           category(5, u"Sıfır"_s),     category(6, u"döngü b"_s, 7),
        category(7, u"Döngü a"_s, 6),           Category(CategoryFields{.name = u"kimliksiz"_s}),
    };
    const FocusTimeSnapshot snapshot({
        .directSecondsByCategory = {{2, 100}, {3, 300}, {4, 250}, {6, 50}, {7, 50}, {5, 0}},
        .entryCountsByCategory = {{2, 1}, {3, 2}, {4, 1}, {6, 1}, {7, 1}},
        .uncategorizedSeconds = 260,
        .uncategorizedEntryCount = 3,
    });
    const WorkTimeSummary summary = buildWorkTimeSummary(categories, nullptr, snapshot);
    // Blocks are ordered by their top row's seconds, 400, 260, 250, 150, and children by theirs
    // within a block. In the loop, 7 gets its own 50 plus 50 for the repeated 6, making 100; 6
    // then gets 50 + 100 = 150. Category 5 has 0 seconds and no row.
    EXPECT_EQ(rowsOf(summary.rows()), (std::vector<Row>{
                                          {u"category:1"_s, 400, 3, 0}, // no time of its own: its children's
                                          {u"category:3"_s, 300, 2, 1},
                                          {u"category:2"_s, 100, 1, 1},
                                          {u"category:none"_s, 260, 3, 0}, // sorts by its seconds among the blocks
                                          {u"category:4"_s, 250, 1, 0},
                                          // A loop: one block from the lower id; the repeated category
                                          // adds its own seconds once more.
                                          {u"category:6"_s, 150, 3, 1},
                                          {u"category:7"_s, 100, 2, 1},
                                      }));
    const WorkTimeRow &child = summaryRowOf(summary, u"category:2"_s);
    EXPECT_EQ(child.label(), u"Ev / Mutfak"_s);
    EXPECT_EQ(child.parentKey(), u"category:1"_s);
    EXPECT_EQ(child.name(), u"Mutfak"_s);
    // With its parent unknown, the category is treated as a root: depth 0, a label without a path
    // and no parent key.
    const WorkTimeRow &orphan = summaryRowOf(summary, u"category:4"_s);
    EXPECT_EQ(orphan.label(), u"Yetim"_s);
    EXPECT_FALSE(orphan.parentKey());
    EXPECT_EQ(summaryRowOf(summary, u"category:1"_s).priority(), 4);
    const WorkTimeRow &none = summaryRowOf(summary, u"category:none"_s);
    EXPECT_EQ(none.label(), u"Kategorisiz"_s);
    EXPECT_FALSE(none.name());
    EXPECT_EQ(none.kind(), WorkTimeRowKind::uncategorized);

    ASSERT_EQ(summary.sections().size(), 1u);
    EXPECT_EQ(summary.sections()[0].id(), u"categories"_s);
    EXPECT_EQ(summary.sections()[0].title(), u"Kategoriler"_s);
    // Only rows at depth 0 are added, because the 300 and 100 of the children are already inside
    // their parent's 400.
    EXPECT_EQ(summary.sections()[0].totalSeconds(), 400 + 260 + 250); // loop rows sit at depth 1
}

TEST(WorkTimeSummary, BreaksEqualSecondsByLowerCasedLabel)
{
    const WorkTimeSummary summary = buildWorkTimeSummary(
        {category(1, u"beta"_s), category(2, u"Alfa"_s), category(3, u"ALFA ek"_s)}, nullptr,
        FocusTimeSnapshot({.directSecondsByCategory = {{1, 60}, {2, 60}, {3, 60}}}));
    // Raw code units would put "ALFA ek" before "Alfa", since L is below l; lower-casing makes
    // "alfa" the shorter prefix and so the first. The snapshot has no entry counts, hence 0
    // sessions.
    EXPECT_EQ(rowsOf(summary.rows()),
              (std::vector<Row>{{u"category:2"_s, 60, 0, 0}, {u"category:3"_s, 60, 0, 0}, {u"category:1"_s, 60, 0, 0}}));
}

TEST(WorkTimeSummary, WithoutWorkspaceNamesPlatformsFromTheSnapshot)
{
    // Platform 8 has four entries but 0 seconds, so it must not get a row. The platform records of
    // 1000 seconds must not show up either, as there is no workspace to count them for.
    FocusTimeSnapshotFields fields{
        .taskSecondsByPlatform = {{5, 100}, {6, 40}},
        .taskEntryCountsByPlatform = {{5, 2}, {6, 1}},
        .routineSecondsByPlatform = {{5, 20}, {8, 0}},
        .routineEntryCountsByPlatform = {{5, 1}, {8, 4}},
        .platformRecordSecondsByPlatform = {{5, 1000}},
        .platformRecordCountsByPlatform = {{5, 9}},
    };
    fields.routinePlatformAttributions.emplace(6, CreatorPlatformAttribution(6, u"Kanal"_s, 1, 0));
    const WorkTimeSummary summary = buildWorkTimeSummary({}, nullptr, FocusTimeSnapshot(fields));
    // Platform 5 joins task and routine time: 100 + 20 seconds and 2 + 1 sessions.
    EXPECT_EQ(rowsOf(summary.rows()), (std::vector<Row>{{u"platform:5"_s, 120, 3, 0}, {u"platform:6"_s, 40, 1, 0}}));
    EXPECT_EQ(summaryRowOf(summary, u"platform:5"_s).label(), u"Platform · Platform #5"_s);
    // No attribution describes platform 5, so it gets a name made from its id and the priority 3.
    // Platform 6 takes both from its routine attribution.
    EXPECT_EQ(summaryRowOf(summary, u"platform:5"_s).priority(), 3);
    EXPECT_EQ(summaryRowOf(summary, u"platform:6"_s).name(), u"Kanal"_s);
    EXPECT_EQ(summaryRowOf(summary, u"platform:6"_s).priority(), 1);
    EXPECT_EQ(summary.creatorSeconds(), 0);
    ASSERT_EQ(summary.sections().size(), 1u);
    EXPECT_EQ(summary.sections()[0].id(), u"platforms"_s);
    EXPECT_EQ(summary.sections()[0].title(), u"Platformlar"_s);
    EXPECT_EQ(summary.sections()[0].totalSeconds(), 160);
}

TEST(WorkTimeSummary, SplitsIndividualCreatorEntriesOverPlatforms)
{
    CreatorWorkspaceFields fields = threePlatformsOnIdea4();
    fields.timeEntries = {
        entry(4, 100, {}, true), // the idea's three platforms, in ascending id order
        entry(4, 10, {{2, u"B yeni"_s, 9, 25}, {std::nullopt, u"?"_s, 3, 4}, {3, u"Ü"_s, 3, 50}}, false), // cut at 10
        entry(7, 30, {}, true),                                                                          // idea without platforms
        entry(4, 20, {}, false),                                                                         // damaged snapshot
    };
    // The running entry is counted like a finished one: it adds 6 seconds and one session to
    // platform 1.
    fields.liveEntry = entry(4, 6, {{1, u"A"_s, 1, 6}}, std::nullopt);
    fields.platformTotalsLoaded = true; // individual entries win over stored totals
    fields.attributedPlatformSeconds = {{1, 9999}};
    const CreatorWorkspace workspace(fields);
    const WorkTimeSummary summary = buildWorkTimeSummary({}, &workspace, FocusTimeSnapshot());

    // 100 over three platforms is 33 each with 1 left over, which goes to the lowest id: 34, 33,
    // 33. In the 10-second entry the first slice asks for 25 and takes all 10, so the later slices
    // get 0. The slice without a platform id adds no session to the unassigned row.
    EXPECT_EQ(rowsOf(summary.rows()), (std::vector<Row>{
                                          {u"platform:2"_s, 33 + 10, 2, 0},
                                          {u"platform:1"_s, 34 + 6, 2, 0},
                                          {u"platform:3"_s, 33, 2, 0}, // its share after the cut is 0, still a session
                                          {u"creator:unassigned"_s, 30, 1, 0},
                                      }));
    EXPECT_EQ(summaryRowOf(summary, u"platform:2"_s).label(), u"Platform · B yeni"_s);
    // The attribution says 9, which is limited to 5. Its name also replaces the workspace's own
    // "B".
    EXPECT_EQ(summaryRowOf(summary, u"platform:2"_s).priority(), 5);
    EXPECT_EQ(summaryRowOf(summary, u"creator:unassigned"_s).label(), u"İçerik üretimi · Platformsuz"_s);
    EXPECT_EQ(summaryRowOf(summary, u"creator:unassigned"_s).kind(), WorkTimeRowKind::creatorUnassigned);
    // The damaged entry's 20 seconds count here but appear in no row: the rows add up to 146, the
    // total is 166.
    EXPECT_EQ(summary.creatorSeconds(), 100 + 10 + 30 + 20 + 6);
}

TEST(WorkTimeSummary, TakesStoredCreatorTotalsAndAddsPlatformRecords)
{
    FocusTimeSnapshotFields snapshot{
        .taskSecondsByPlatform = {{1, 500}},
        .taskEntryCountsByPlatform = {{1, 2}},
        .platformRecordSecondsByPlatform = {{2, 70}},
        .platformRecordCountsByPlatform = {{2, 1}},
    };
    CreatorWorkspaceFields fields = threePlatformsOnIdea4();
    fields.platformTotalsLoaded = true;
    fields.attributedPlatformSeconds = {{1, 300}, {3, 0}};
    fields.attributedPlatformEntryCounts = {{1, 3}, {3, 2}};
    fields.unattributedSeconds = 45;
    fields.unattributedEntryCount = 1;
    // This name must win over the "A" that the workspace's platform list holds for the same id.
    fields.attributionPlatforms.emplace(1, CreatorPlatformAttribution(1, u"A güncel"_s, 2, 0));
    const CreatorWorkspace fromSnapshotRecords(fields);
    const WorkTimeSummary summary = buildWorkTimeSummary({}, &fromSnapshotRecords, FocusTimeSnapshot(snapshot));
    EXPECT_EQ(rowsOf(summary.rows()), (std::vector<Row>{
                                          {u"platform:1"_s, 800, 5, 0}, // task time plus stored creator time
                                          {u"platform:2"_s, 70, 1, 0},  // the snapshot's records: the workspace has none
                                          {u"creator:unassigned"_s, 45, 1, 0},
                                      })); // platform 3 has sessions but no seconds: no row
    EXPECT_EQ(summaryRowOf(summary, u"platform:1"_s).name(), u"A güncel"_s);
    // The 500 seconds of task time share a row with creator time but stay out of the creator
    // total.
    EXPECT_EQ(summary.creatorSeconds(), 300 + 45 + 70);

    // Once the workspace has platform records of its own, they replace the snapshot's as a whole
    // instead of being merged. Platform 2 therefore loses its row, and platform 3 gains one with 0
    // + 15 seconds and 2 + 1 sessions.
    fields.directPlatformSeconds = {{3, 15}};
    fields.directPlatformEntryCounts = {{3, 1}};
    const CreatorWorkspace withRecords(fields);
    const WorkTimeSummary own = buildWorkTimeSummary({}, &withRecords, FocusTimeSnapshot(snapshot));
    EXPECT_EQ(summaryRowOf(own, u"platform:3"_s).seconds(), 15);
    EXPECT_EQ(summaryRowOf(own, u"platform:3"_s).sessionCount(), 3);
    EXPECT_THROW(summaryRowOf(own, u"platform:2"_s), std::runtime_error);
}

TEST(WorkTimeSummary, FallsBackToTrackedSecondsPerIdea)
{
    CreatorWorkspaceFields fields = threePlatformsOnIdea4();
    // Leaves platformIdsByIdea as the one source of links; the cleared map would also have tied
    // platform 1 to idea 4.
    fields.ideaIdsByPlatform.clear();
    fields.platformIdsByIdea = {{4, {2, 3}}};
    fields.ideas = {CreatorContentIdea({.id = 4, .title = u"Dört"_s}), CreatorContentIdea({.id = 5, .title = u"Beş"_s}),
                    CreatorContentIdea({.id = 6, .title = u"Altı"_s})};
    fields.ideaSeconds = {{4, 7}, {5, 12}};
    const CreatorWorkspace workspace(fields);
    const WorkTimeSummary summary = buildWorkTimeSummary({}, &workspace, FocusTimeSnapshot());
    // Idea 4's 7 seconds split into 4 and 3, the odd one going to the lower id. Idea 5 has no
    // platform, so its 12 are unassigned and sort first by seconds. Each tracked idea counts as
    // one session; idea 6 has no time and adds none.
    EXPECT_EQ(rowsOf(summary.rows()), (std::vector<Row>{
                                          {u"creator:unassigned"_s, 12, 1, 0},
                                          {u"platform:2"_s, 4, 1, 0},
                                          {u"platform:3"_s, 3, 1, 0},
                                      }));
    EXPECT_EQ(summary.creatorSeconds(), 19);
}
