/*
 * These tests fill an SQLite test database and check what SqliteCreatorRepository reads back:
 * workspaces with time split over platforms, inventory, idea details, searches, goal progress and
 * archived ideas. Rows go in through the test-data helper or plain SQL, and the order, sums and
 * limits of the result are compared with values worked out by hand. The fixture's repository takes
 * the current time from a field, so today's entries do not depend on the real clock. The two
 * attribution tests open a new database for each case, so seconds from one cannot leak into the
 * next.
 */
#include "data/repositories/creator_test_data.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

class CreatorQueriesTest : public ::testing::Test {
protected:
    CreatorWorkspace loadAll() { return creator.loadWorkspace({.includeTasks = true}); }
    // Keeps the order of the ideas, so comparing the result checks sorting as well as membership.
    // The ideas must come from the database, because their ids are dereferenced.
    static std::vector<qint64> idsOf(const std::vector<CreatorContentIdea> &ideas)
    {
        std::vector<qint64> ids;
        for (const CreatorContentIdea &idea : ideas)
            ids.push_back(*idea.id());
        return ids;
    }
    // QString::arg replaces each occurrence of the lowest marker, so platformId fills both %1
    // places: attribution(1, 30) gives id 1, name P1 and 30 seconds.
    static QString attribution(qint64 platformId, qint64 seconds)
    {
        return u"{\"platformId\":%1,\"name\":\"P%1\",\"priority\":2,\"seconds\":%2}"_s.arg(platformId).arg(seconds);
    }

    // Members are built in declaration order, and the helper and the repository are both
    // constructed from db, so it has to stay first.
    testing::PlannerTestDatabase db;
    testing::CreatorTestData data{db};
    Instant now = Instant::local(2024, 3, 6, 12);
    // The lambda reads the field when the repository asks for the time, not when the fixture is
    // built, so a changed value takes effect at the next call.
    SqliteCreatorRepository creator{db.database(), [this] { return now; }};
};

TEST_F(CreatorQueriesTest, PlatformlessSecondsAreSplitOverTheIdeasLinkedPlatforms)
{
    struct Case {
        std::vector<qint64> linked;
        std::map<qint64, qint64> seconds;
        qint64 unattributedSeconds;
        qint64 unattributedEntries;
    };
    // The two entries add up to 10 seconds. Over platforms 4 and 9 that is 5 each; over 2, 5 and 7
    // it is 3 each with one second left, which goes to the lowest id, 2. With no linked platform
    // the 10 seconds and both entries stay unattributed.
    const Case cases[] = {
        {{4, 9}, {{4, 5}, {9, 5}}, 0, 0},
        {{2, 5, 7}, {{2, 4}, {5, 3}, {7, 3}}, 0, 0},
        {{}, {}, 10, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.linked.size());
        testing::PlannerTestDatabase fresh;
        testing::CreatorTestData rows(fresh);
        SqliteCreatorRepository store(fresh.database());
        const qint64 idea = rows.idea(u"Video"_s);
        for (qint64 platform : {2, 4, 5, 7, 9})
            rows.platform(u"P"_s + QString::number(platform), platform);
        for (qint64 platform : c.linked)
            rows.linkPlatformIdea(platform, idea);
        rows.timeEntry(idea, 6);
        rows.timeEntry(idea, 4);

        const CreatorWorkspace workspace = store.loadWorkspace({});
        EXPECT_EQ(workspace.attributedPlatformSeconds(), c.seconds);
        // Only the seconds are divided: both entries count in full for each linked platform.
        // Without links the expected map stays empty.
        std::map<qint64, qint64> entries;
        for (const auto &[platform, seconds] : c.seconds)
            entries[platform] = 2;
        EXPECT_EQ(workspace.attributedPlatformEntryCounts(), entries);
        EXPECT_EQ(workspace.unattributedSeconds(), c.unattributedSeconds);
        EXPECT_EQ(workspace.unattributedEntryCount(), c.unattributedEntries);
        EXPECT_TRUE(workspace.platformTotalsLoaded());
    }
}

// Here the platforms come from the text stored with the time entry, not from links to the idea, so
// no platform rows are inserted.
TEST_F(CreatorQueriesTest, ARowsSecondsGoToItsPlatformsAtMostTheirShareTimesItsEntries)
{
    struct Case {
        const char *name;
        std::vector<std::pair<QString, qint64>> entries; // attribution text, duration
        std::map<qint64, qint64> seconds;
        std::map<qint64, qint64> counts;
        qint64 unattributedSeconds;
        qint64 unattributedEntries;
    };
    const QString both = u'[' + attribution(1, 30) + u',' + attribution(2, 40) + u']';
    const QString onlyA = u'[' + attribution(1, 30) + u']';
    // In the first case platform 1 gets 30 times 2, or 60; platform 2 could take 80, but only 40
    // of the 100 seconds are left. In the second, platform 1 takes 30 of 50 and 20 stay
    // unattributed, so the single entry is counted on both sides. The last two texts name no
    // usable platform, and their 50 seconds stay unattributed without an error.
    const Case cases[] = {
        {"A30/B40, n=2, S=100", {{both, 50}, {both, 50}}, {{1, 60}, {2, 40}}, {{1, 2}, {2, 2}}, 0, 0},
        {"A30, n=1, S=50", {{onlyA, 50}}, {{1, 30}}, {{1, 1}}, 20, 1},
        {"no platform id", {{u"[{\"platformId\":null,\"seconds\":50}]"_s, 50}}, {}, {}, 50, 1},
        {"damaged text", {{u"[{\"seconds\":\"50\"}]"_s, 50}}, {}, {}, 50, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testing::PlannerTestDatabase fresh;
        testing::CreatorTestData rows(fresh);
        const qint64 idea = rows.idea(u"Video"_s);
        for (const auto &[text, seconds] : c.entries)
            rows.timeEntry(idea, seconds, text);

        const CreatorWorkspace workspace = SqliteCreatorRepository(fresh.database()).loadWorkspace({});
        EXPECT_EQ(workspace.attributedPlatformSeconds(), c.seconds);
        EXPECT_EQ(workspace.attributedPlatformEntryCounts(), c.counts);
        EXPECT_EQ(workspace.unattributedSeconds(), c.unattributedSeconds);
        EXPECT_EQ(workspace.unattributedEntryCount(), c.unattributedEntries);
        // With no platform rows in the database, the name can only come from the entry's text. The
        // seconds of these objects are 0 even though the text gave 30 or 40; the totals are read
        // from attributedPlatformSeconds.
        for (const auto &[platform, seconds] : c.seconds) {
            ASSERT_TRUE(workspace.attributionPlatforms().count(platform));
            EXPECT_EQ(workspace.attributionPlatforms().at(platform).name(), u"P"_s + QString::number(platform));
            EXPECT_EQ(workspace.attributionPlatforms().at(platform).seconds(), 0);
        }
    }
}

TEST_F(CreatorQueriesTest, TheWorkspaceLoadsTheNewestActiveIdeasWithTheirBlocksAndTime)
{
    const qint64 oldest = data.idea(u"Eski"_s, u"2024-03-01T09:00:00.000Z"_s);
    const qint64 middle = data.idea(u"Orta"_s, u"2024-03-02T09:00:00.000Z"_s);
    const qint64 newest = data.idea(u"Yeni"_s, u"2024-03-03T09:00:00.000Z"_s);
    // This is the newest idea by date, but as an archived one it must not take up a place under
    // the limit, nor appear when asked for by id.
    const qint64 archived = data.idea(u"Arşiv"_s, u"2024-03-04T09:00:00.000Z"_s, true);
    // The block with the higher sort order is inserted first, so a result sorted by id would be
    // noticed.
    const qint64 second = data.block(newest, u"ikinci"_s, std::nullopt, 2.0);
    const qint64 first = data.block(newest, u"birinci"_s, std::nullopt, 1.0);
    // One entry belongs to a block and the other to the idea itself. Both count for the idea, 60 +
    // 30 = 90, while taskSeconds holds only the block's 60. The later time, 11:00, becomes the
    // idea's last activity.
    data.timeEntry(newest, 60, u"[]"_s, u"task"_s, first, u"2024-03-03T10:00:00.000Z"_s);
    data.timeEntry(newest, 30, u"[]"_s, u"idea"_s, newest, u"2024-03-03T11:00:00.000Z"_s);

    const CreatorWorkspace limited = creator.loadWorkspace({.includeTasks = true, .activeIdeaLimit = 2});
    EXPECT_EQ(idsOf(limited.ideas()), (std::vector<qint64>{newest, middle}));
    EXPECT_TRUE(limited.hasMoreIdeas());
    ASSERT_EQ(limited.tasksByIdea().at(newest).size(), 2u);
    EXPECT_EQ(*limited.tasksByIdea().at(newest)[0].id(), first);
    EXPECT_EQ(*limited.tasksByIdea().at(newest)[1].id(), second);
    EXPECT_EQ(limited.taskSeconds(), (std::map<qint64, qint64>{{first, 60}}));
    EXPECT_EQ(limited.ideaSeconds(), (std::map<qint64, qint64>{{newest, 90}}));
    EXPECT_TRUE(limited.ideaLastActivity().at(newest).isAtSameMomentAs(Instant::utc(2024, 3, 3, 11)));

    // A limit equal to the number of active ideas leaves nothing more to load. Blocks stay out
    // because includeTasks is not set, even though the newest idea has two.
    const CreatorWorkspace all = creator.loadWorkspace({.activeIdeaLimit = 3});
    EXPECT_EQ(idsOf(all.ideas()), (std::vector<qint64>{newest, middle, oldest}));
    EXPECT_FALSE(all.hasMoreIdeas());
    EXPECT_TRUE(all.tasksByIdea().empty());

    const qint64 platform = data.platform(u"YouTube"_s);
    const qint64 device = data.device(u"Kamera"_s);
    data.link(u"creator_platform_devices"_s, u"platform_id"_s, platform, u"device_id"_s, device);
    // An empty set is a request for no ideas, which differs from leaving ideaIds out. Platforms,
    // devices and their links still load, because the filter applies to ideas.
    const CreatorWorkspace none = creator.loadWorkspace({.includeTasks = true, .ideaIds = std::set<qint64>{}});
    EXPECT_TRUE(none.ideas().empty());
    EXPECT_TRUE(none.tasksByIdea().empty());
    EXPECT_TRUE(none.ideaSeconds().empty());
    EXPECT_EQ(none.platforms().size(), 1u);
    EXPECT_EQ(none.devices().size(), 1u);
    EXPECT_EQ(none.devicesForPlatform(platform), (std::set<qint64>{device}));

    // A std::set hands over the ids in ascending order, here oldest first, so the newest-first
    // order has to come from the query.
    const CreatorWorkspace hits =
        creator.loadWorkspace({.includeTasks = true, .ideaIds = std::set<qint64>{oldest, newest, archived}});
    EXPECT_EQ(idsOf(hits.ideas()), (std::vector<qint64>{newest, oldest})) << "newest first, never archived";
    EXPECT_EQ(hits.taskSeconds(), (std::map<qint64, qint64>{{first, 60}}));

    // A limit of 0 is refused rather than read as "no limit", and a limit cannot be combined with
    // a choice of ids.
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { creator.loadWorkspace({.activeIdeaLimit = 0}); }),
              u"must be positive"_s);
    EXPECT_EQ(errorMessageOf<ArgumentError>(
                  [&] { creator.loadWorkspace({.activeIdeaLimit = 2, .ideaIds = std::set<qint64>{oldest}}); }),
              u"activeIdeaLimit and ideaIds cannot be used together."_s);
}

TEST_F(CreatorQueriesTest, InventoryAndIdeaDetailComeInTheirOrders)
{
    // Inserted first but given the higher sort order, so ids and sort order disagree.
    const qint64 later = data.category(u"Işık"_s, 2.0);
    const qint64 first = data.category(u"Kamera"_s, 1.0);
    // An empty SqlValue leaves the due date null, and nullopt leaves the device without a
    // category.
    const auto device = [&](const QString &name, std::optional<qint64> category, const SqlValue &due) {
        return data.insert(u"creator_devices"_s, {{u"name"_s, name},
                                                  {u"category_id"_s, category},
                                                  {u"due_date"_s, due},
                                                  {u"created_at"_s, u"2024-01-01T00:00:00.000Z"_s}});
    };
    const qint64 loose = device(u"Tripod"_s, std::nullopt, u"2024-01-01T00:00:00.000Z"_s);
    const qint64 lamp = device(u"Lamba"_s, later, u"2024-01-01T00:00:00.000Z"_s);
    const qint64 undated = device(u"A7"_s, first, SqlValue());
    const qint64 may = device(u"Lens"_s, first, u"2024-05-01T00:00:00.000Z"_s);
    const qint64 april = device(u"Zoom"_s, first, u"2024-04-01T00:00:00.000Z"_s);
    const CreatorInventory inventory = creator.loadInventory();
    std::vector<qint64> devices;
    for (const CreatorDevice &each : inventory.devices)
        devices.push_back(*each.id());
    // Category order decides first: Kamera has 1, Işık has 2, and the device without a category
    // comes last. Inside Kamera the dates run April, May, then the undated one. The lamp and the
    // tripod are due earliest, in January, yet stay behind, so the date only orders devices within
    // a category.
    EXPECT_EQ(devices, (std::vector<qint64>{april, may, undated, lamp, loose}));
    ASSERT_EQ(inventory.categories.size(), 2u);
    EXPECT_EQ(inventory.categories[0].id(), first);

    const qint64 idea = data.idea(u"Video"_s);
    const qint64 second = data.block(idea, u"ikinci"_s, std::nullopt, 2.0);
    const qint64 top = data.block(idea, u"birinci"_s, std::nullopt, 1.0);
    // The child has a lower sort order than the second top-level block, 1 against 2, so sort order
    // alone would not put it last.
    const qint64 child = data.block(idea, u"alt"_s, top, 1.0);
    const qint64 lower = data.platform(u"youtube"_s);
    const qint64 upper = data.platform(u"Instagram"_s);
    // Not linked to the idea, so the detail must leave it out.
    data.platform(u"Başka"_s);
    data.linkPlatformIdea(lower, idea);
    data.linkPlatformIdea(upper, idea);
    // The entry written first started last: newest first goes by start, not by id.
    const qint64 newer = data.timeEntry(idea, 40);
    // This entry is on a block, yet its 20 seconds join the other 40 in the idea's tracked total
    // of 60.
    const qint64 older = data.timeEntry(idea, 20, u"[]"_s, u"task"_s, top);
    db.execute(u"UPDATE creator_time_entries SET started_at = '2024-03-01T09:30:00.000Z' WHERE id = ?"_s, {newer});

    const CreatorIdeaDetail detail = creator.loadIdeaDetail(idea);
    std::vector<qint64> blocks;
    for (const CreatorIdeaTask &each : detail.tasks)
        blocks.push_back(*each.id());
    EXPECT_EQ(blocks, (std::vector<qint64>{top, second, child})) << "top level first, then by sort order";
    ASSERT_EQ(detail.platforms.size(), 2u);
    EXPECT_EQ(detail.platforms[0].id(), upper) << "by name, whatever the letter case";
    EXPECT_EQ(detail.trackedSeconds, 60);
    // No idea has this id; the detail then reports zero seconds instead of throwing.
    EXPECT_EQ(creator.loadIdeaDetail(idea + 1).trackedSeconds, 0);

    // The limit applies after sorting, so 1 yields the newest entry. A limit of 5 with two entries
    // returns both, the oldest at the back.
    const auto entries = creator.listTimeEntriesForIdea(idea, 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().id(), newer);
    EXPECT_EQ(creator.listTimeEntriesForIdea(idea, 5).back().id(), older);
}

TEST_F(CreatorQueriesTest, TodaysEntriesAreThoseThatEndedSinceLocalMidnight)
{
    const qint64 idea = data.idea(u"Video"_s);
    // Midnight is found in local time and only then turned into UTC text. The entries lie at 23:59
    // on 5 March and 00:01 on 6 March local time; comparing UTC dates would misplace one of them
    // in a zone away from UTC.
    const QString beforeMidnight = localMidnight(now.date()).addSeconds(-60).toUtc().toIsoString();
    const QString afterMidnight = localMidnight(now.date()).addSeconds(60).toUtc().toIsoString();
    data.timeEntry(idea, 10, u"[]"_s, u"idea"_s, idea, beforeMidnight);
    const qint64 today = data.timeEntry(idea, 20, u"[]"_s, u"idea"_s, idea, afterMidnight);

    const auto entries = creator.loadWorkspace({.includeTodayEntries = true}).todayTimeEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(*entries.front().id(), today);
    // The list is loaded on request only, so default options leave it empty although an entry
    // ended today.
    EXPECT_TRUE(creator.loadWorkspace({}).todayTimeEntries().empty());
}

TEST_F(CreatorQueriesTest, SearchMatchesTheFirstTwelveWordsAsPrefixes)
{
    const QStringList words = u"bir iki üç dört beş altı yedi sekiz dokuz on onbir oniki"_s.split(u' ');
    const qint64 match = data.idea(words.join(u' '));
    // Shares only the word "bir" with the queries, so it would turn up if one matching word were
    // enough.
    data.idea(u"başka bir şey"_s);
    data.idea(words.join(u' '), u"2024-03-02T09:00:00.000Z"_s, true);

    // The last three words occur in no title. The idea is still found because words after the
    // twelfth are ignored; if they took part, the result would be empty.
    const QString fifteen = words.join(u' ') + u" onüç ondört onbeş"_s;
    EXPECT_EQ(idsOf(creator.searchIdeas(fifteen)), (std::vector<qint64>{match}));
    // Repeated spaces add no empty words. BİR folds to "bir", and "dö" is the start of "dört",
    // which the title "başka bir şey" lacks, so one idea is left.
    EXPECT_EQ(idsOf(creator.searchIdeas(u"  BİR   dö "_s)).size(), 1u) << "case and prefix";
    const qint64 quoted = data.idea(u"Söyleşi \"canlı\" yayın"_s);
    // Double quotes delimit strings in SQLite's full-text query syntax, so an unpaired one passed
    // on unchanged would be a syntax error.
    EXPECT_EQ(idsOf(creator.searchIdeas(u"söyleşi \"canlı"_s)), (std::vector<qint64>{quoted}));
    // A blank query finds nothing rather than listing the ideas.
    EXPECT_TRUE(creator.searchIdeas(u"   "_s).empty());
}

TEST_F(CreatorQueriesTest, WithoutTheFullTextTableTheBoundTitleScanAnswers)
{
    const qint64 wildcard = data.idea(u"a ve b"_s);
    data.idea(u"b ve a"_s);
    // SQLite rejects a write to a table when a trigger it fires names a missing table, so the
    // triggers are dropped along with the index.
    db.execute(u"DROP TRIGGER creator_content_ideas_fts_ai"_s);
    db.execute(u"DROP TRIGGER creator_content_ideas_fts_ad"_s);
    db.execute(u"DROP TRIGGER creator_content_ideas_fts_au"_s);
    db.execute(u"DROP TABLE creator_content_ideas_fts"_s);

    // In the title scan a percent sign stands for a run of characters, as in LIKE: "a%b" finds "a
    // ve b" but not "b ve a", where no b follows the a.
    EXPECT_EQ(idsOf(creator.searchIdeas(u"a%b"_s)), (std::vector<qint64>{wildcard}));
    EXPECT_EQ(idsOf(creator.searchIdeas(u"A VE"_s)), (std::vector<qint64>{wildcard}));
    // The quote and the SQL after it are compared as text: no title contains them, and both ideas
    // are still there afterwards.
    EXPECT_TRUE(creator.searchIdeas(u"x' OR 1=1; DROP TABLE creator_content_ideas; --"_s).empty());
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_content_ideas"_s), 2);
}

// Both searches fold Turkish letters as the program's other searches do: İ is i, I is ı.
TEST_F(CreatorQueriesTest, SearchFoldsTurkishLettersWithAndWithoutTheIndex)
{
    const qint64 light = data.idea(u"IŞIK testi"_s);
    const qint64 city = data.idea(u"İstanbul turu"_s);
    const qint64 plain = data.idea(u"Ilık su"_s, u"2024-03-02T09:00:00.000Z"_s);
    const std::vector<std::pair<QString, std::vector<qint64>>> cases = {
        {u"ışık"_s, {light}},
        {u"ISIK"_s, {}}, // I folds to ı, so it does not meet the s of "isik"
        {u"istanbul"_s, {city}},
        {u"İST"_s, {city}},
        {u"ılı"_s, {plain}},
        {u"Tur"_s, {city}},
    };
    const auto check = [&](const char *label, const std::vector<std::pair<QString, std::vector<qint64>>> &table) {
        for (const auto &[query, expected] : table)
            EXPECT_EQ(idsOf(creator.searchIdeas(query)), expected) << label << ": " << query.toStdString();
    };
    check("index", cases);
    EXPECT_TRUE(creator.searchIdeas(u"stanbul"_s).empty()) << "the index matches the start of words only";

    // With the index gone, the same queries are answered by the title scan.
    db.execute(u"DROP TABLE creator_content_ideas_fts"_s);
    check("title scan", cases);
    EXPECT_EQ(idsOf(creator.searchIdeas(u"stanbul"_s)), (std::vector<qint64>{city})) << "the scan matches inside words";
    // An underscore stands for one character in the scan, here the s.
    EXPECT_EQ(idsOf(creator.searchIdeas(u"i_tanbul"_s)), (std::vector<qint64>{city}));
}

TEST_F(CreatorQueriesTest, GoalProgressSumsTheEventsAndRoutineCompletionsOfTheCurrentPeriod)
{
    const qint64 platform = data.platform(u"YouTube"_s);
    const qint64 routine = data.insert(u"routines"_s, {{u"title"_s, u"Çekim"_s}, {u"created_at"_s, u"2024-01-01T00:00:00.000"_s}});
    // The stored manual_progress of 9 must not show up in the results. The expected values, 3 and
    // 0, come from the progress events of the current period.
    const auto goal = [&](const QString &name, const QString &period, std::optional<qint64> routineId) {
        return data.insert(u"creator_platform_goals"_s, {{u"platform_id"_s, platform},
                                                         {u"name"_s, name},
                                                         {u"period"_s, period},
                                                         {u"target_count"_s, 4},
                                                         {u"manual_progress"_s, 9},
                                                         {u"routine_id"_s, routineId},
                                                         {u"created_at"_s, u"2024-01-01T00:00:00.000Z"_s},
                                                         {u"updated_at"_s, u"2024-01-01T00:00:00.000Z"_s}});
    };
    const qint64 weekly = goal(u"A haftalık"_s, u"weekly"_s, routine);
    const qint64 monthly = goal(u"B aylık"_s, u"monthly"_s, std::nullopt);
    const auto event = [&](qint64 goalId, const QString &periodStart, qint64 delta) {
        data.insert(u"creator_platform_goal_progress_events"_s, {{u"goal_id"_s, goalId},
                                                                 {u"period_start"_s, periodStart},
                                                                 {u"delta"_s, delta},
                                                                 {u"created_at"_s, u"2024-01-01T00:00:00.000Z"_s}});
    };
    // Sunday 31 December 2023: its week began on Monday the 25th and its month on the 1st.
    event(weekly, u"2023-12-25"_s, 3);
    // This belongs to the week before; counting it would turn the expected 3 into 10.
    event(weekly, u"2023-12-18"_s, 7);
    event(monthly, u"2023-12-01"_s, 2);
    event(monthly, u"2023-12-01"_s, -7);
    const auto completion = [&](const QString &date, qint64 count) {
        data.insert(u"routine_completions"_s,
                    {{u"routine_id"_s, routine},
                     {u"date"_s, date},
                     {u"completed_at"_s, date + u"T12:00:00.000Z"_s},
                     {u"completion_count"_s, count}});
    };
    // Only the 25th and the 31st fall in the week from Monday to Sunday, giving 1 + 1 = 2. The two
    // completions of 5 lie one day outside each end, so a bound that is off by a day changes the
    // sum.
    completion(u"2023-12-24"_s, 5);
    completion(u"2023-12-25"_s, 1);
    completion(u"2023-12-31"_s, 1);
    completion(u"2024-01-01"_s, 5);

    const auto progress = creator.listPlatformGoalProgress(Instant::local(2023, 12, 31, 18));
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0].periodStart(), QDate(2023, 12, 25));
    EXPECT_EQ(progress[0].goal().manualProgress(), 3);
    EXPECT_EQ(progress[0].routineCompletionCount(), 2);
    // 3 from the events plus 2 from the routine. The target is 4, so progress is not cut off at
    // the target.
    EXPECT_EQ(progress[0].progress(), 5);
    EXPECT_EQ(progress[1].periodStart(), QDate(2023, 12, 1));
    EXPECT_EQ(progress[1].goal().manualProgress(), 0) << "a sum of -5 reads as no progress";
}

TEST_F(CreatorQueriesTest, ArchivedIdeasComeWithACountAndTheTimerSnapshotWithPlatformsById)
{
    const qint64 first = data.idea(u"Bir"_s, u"2024-03-01T09:00:00.000Z"_s, true);
    const qint64 second = data.idea(u"İki"_s, u"2024-03-02T09:00:00.000Z"_s, true);
    const qint64 third = data.idea(u"Üç"_s, u"2024-03-03T09:00:00.000Z"_s, true);
    data.timeEntry(second, 45);

    // The limit shortens the page but not the count: two ideas come back while archivedCount says
    // 3. The third idea is on the page without tracked time and has no key in secondsByIdea, so a
    // missing key means zero.
    const CreatorArchivedIdeaPage page = creator.listArchivedIdeas(2);
    EXPECT_EQ(idsOf(page.ideas), (std::vector<qint64>{third, second}));
    EXPECT_EQ(page.archivedCount, 3);
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(page.secondsByIdea, (std::map<qint64, qint64>{{second, 45}}));
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { creator.listArchivedIdeas(0); }), u"must be positive"_s);

    // Ids, names and link order are set against each other: platform 8 is called A and linked
    // first, yet platform 3, called Z, must lead. The 9 given to platform 8 comes back as 5 below,
    // while the 1 of platform 3 is kept.
    const qint64 late = data.platform(u"A"_s, 8, 9);
    const qint64 early = data.platform(u"Z"_s, 3, 1);
    data.linkPlatformIdea(late, first);
    data.linkPlatformIdea(early, first);
    const CreatorIdeaTimerSnapshot snapshot = creator.loadIdeaTimerSnapshot(first);
    // For this archived idea the snapshot carries a general text instead of the stored title
    // "Bir".
    EXPECT_EQ(snapshot.title, u"İçerik fikri"_s);
    ASSERT_EQ(snapshot.platforms.size(), 2u);
    EXPECT_EQ(snapshot.platforms[0], CreatorPlatformAttribution(early, u"Z"_s, 1, 0));
    EXPECT_EQ(snapshot.platforms[1], CreatorPlatformAttribution(late, u"A"_s, 5, 0));
}

} // namespace
} // namespace orvel
