/*
 * Checks how time records of tasks, routines, categories and creator work become the focus chains
 * of one day. Records are clipped to the span from midnight to now, ordered by start and joined
 * when they share a target and lie close together. The fixture holds the record lists and calls
 * the builder, and chainsOf turns the result into plain values that can be compared and printed.
 * The last test covers the titles and context labels, including those of targets that no longer
 * exist.
 */
#include "domain/services/focus_chain_builder.h"
#include "domain/services/today_focus_chains.h"

#include "builder_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;
using namespace Qt::StringLiterals;

namespace {

// The fixed "now" of 18:00 is also the right edge of the day, so a record that runs past it is cut
// there.
const Instant kChainsNow = Instant::local(2024, 3, 4, 18);

Instant chainsAt(int hour, int minute, int second = 0) { return Instant::local(2024, 3, 4, hour, minute, second); }

// The seconds are given apart from the start and end, because a record's tracked time may differ
// from its span and the builder must handle both.
TimeEntry chainTaskRecord(qint64 taskId, Instant start, Instant end, qint64 seconds)
{
    return TimeEntry({.taskId = taskId, .startedAt = start, .endedAt = end, .durationSeconds = seconds});
}

// A flat copy of a chain with its times as text, so that an expected chain can be written as one
// literal.
struct Chain {
    QString start;
    QString end;
    qint64 tracked;
    qint64 gap;
    std::vector<QString> segments;
    bool operator==(const Chain &) const = default;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Chain.
// It prints only the number of segments, not their keys.
void PrintTo(const Chain &chain, std::ostream *out)
{
    *out << chain.start.toStdString() << ".." << chain.end.toStdString() << " tracked " << chain.tracked << " gap "
         << chain.gap << " segments " << chain.segments.size();
}

std::vector<Chain> chainsOf(const std::vector<FocusChain> &chains)
{
    std::vector<Chain> result;
    for (const FocusChain &chain : chains) {
        // Cuts the time of day out of the ISO text: ten characters of date and the T come first,
        // so "2024-03-04T09:30:00" gives "09:30:00".
        Chain c{chain.start().toIsoString().mid(11, 8), chain.end().toIsoString().mid(11, 8), chain.trackedSeconds(),
                chain.gapSeconds(), {}};
        for (const FocusChainSegment &segment : chain.segments())
            c.segments.push_back(segment.targetKey());
        result.push_back(c);
    }
    return result;
}

// Category 2 lies under category 1 and holds task 10, which gives a two-level context path. Task
// 11 has no category. Ids outside these lists act as deleted targets.
struct ChainFixture {
    std::vector<Category> categories = {category(1, u"İş"_s), category(2, u"Rapor"_s, 1)};
    std::vector<Task> tasks = {task(10, {.title = u"Sunum"_s, .categoryId = 2}), task(11, {.title = u"Okuma"_s})};
    std::vector<Routine> routines = {Routine({.id = 3, .title = u"Yürüyüş"_s})};
    std::vector<TimeEntry> taskEntries;
    std::vector<RoutineTimeEntry> routineEntries;
    std::vector<CategoryTimeEntry> categoryEntries;
    std::vector<CreatorTimeEntry> creatorEntries;

    std::vector<FocusChain> build(Instant now = kChainsNow) const
    {
        return buildTodayFocusChains({.categories = categories,
                                      .categoryEntries = categoryEntries,
                                      .creatorEntries = creatorEntries,
                                      .routineEntries = routineEntries,
                                      .routines = routines,
                                      .taskEntries = taskEntries,
                                      .tasks = tasks,
                                      .now = now});
    }
};

} // namespace

TEST(FocusChains, JoinSessionsOnOneTargetAtMostFiveMinutesApart)
{
    struct Case {
        const char *name;
        std::vector<TimeEntry> entries;
        std::vector<Chain> expected;
    };
    // A joined chain adds up the tracked seconds and keeps the pause apart: 1800 + 1560 = 3360
    // with a gap of 240. With overlapping sessions the tracked sum, 3600 + 900 = 4500, may exceed
    // the span of 3600. In the last case the third record ends exactly at midnight, so clipping
    // leaves it no span.
    const Case cases[] = {
        {"a gap of 240 s joins",
         {chainTaskRecord(10, chainsAt(9, 0), chainsAt(9, 30), 1800), chainTaskRecord(10, chainsAt(9, 34), chainsAt(10, 0), 1560)},
         {{u"09:00:00"_s, u"10:00:00"_s, 3360, 240, {u"task:10"_s}}}},
        {"a gap of exactly 300 s joins",
         {chainTaskRecord(10, chainsAt(9, 0), chainsAt(9, 30), 1800), chainTaskRecord(10, chainsAt(9, 35), chainsAt(10, 0), 1500)},
         {{u"09:00:00"_s, u"10:00:00"_s, 3300, 300, {u"task:10"_s}}}},
        {"a gap of 301 s splits",
         {chainTaskRecord(10, chainsAt(9, 0), chainsAt(9, 30), 1800), chainTaskRecord(10, chainsAt(9, 35, 1), chainsAt(10, 0), 1499)},
         {{u"09:00:00"_s, u"09:30:00"_s, 1800, 0, {u"task:10"_s}},
          {u"09:35:01"_s, u"10:00:00"_s, 1499, 0, {u"task:10"_s}}}},
        {"another target splits whatever the gap",
         {chainTaskRecord(10, chainsAt(9, 0), chainsAt(9, 30), 1800), chainTaskRecord(11, chainsAt(9, 31), chainsAt(10, 0), 1740)},
         {{u"09:00:00"_s, u"09:30:00"_s, 1800, 0, {u"task:10"_s}},
          {u"09:31:00"_s, u"10:00:00"_s, 1740, 0, {u"task:11"_s}}}},
        {"overlapping sessions join with no gap and end at the later end",
         {chainTaskRecord(10, chainsAt(9, 0), chainsAt(10, 0), 3600), chainTaskRecord(10, chainsAt(9, 30), chainsAt(9, 45), 900)},
         {{u"09:00:00"_s, u"10:00:00"_s, 4500, 0, {u"task:10"_s}}}},
        {"chained in start order whatever the record order",
         {chainTaskRecord(10, chainsAt(11, 0), chainsAt(11, 10), 600), chainTaskRecord(10, chainsAt(10, 0), chainsAt(10, 58), 3480)},
         {{u"10:00:00"_s, u"11:10:00"_s, 4080, 120, {u"task:10"_s}}}},
        {"records of no seconds or no span are left out",
         {chainTaskRecord(10, chainsAt(9, 0), chainsAt(9, 30), 0), chainTaskRecord(10, chainsAt(9, 0), chainsAt(9, 0, 0), 60),
          chainTaskRecord(10, Instant::local(2024, 3, 3, 23), chainsAt(0, 0), 3600)},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so records from an earlier case cannot join with these.
        ChainFixture fixture;
        fixture.taskEntries = c.entries;
        EXPECT_EQ(chainsOf(fixture.build()), c.expected);
    }
}

TEST(FocusChains, ClipSessionsToTodayUpToNow)
{
    ChainFixture fixture;
    // Tracked seconds shrink with the span. Of 23:00 to 01:00 half lies in today, so 7200 becomes
    // 3600; of 17:00 to 19:00 half lies before now, so 6000 becomes 3000 although the full span is
    // 7200 s.
    fixture.taskEntries = {chainTaskRecord(10, Instant::local(2024, 3, 3, 23), chainsAt(1, 0), 7200),
                           chainTaskRecord(11, chainsAt(17, 0), chainsAt(19, 0), 6000)}; // the running session, ending after now
    const std::vector<FocusChain> chains = fixture.build();
    EXPECT_EQ(chainsOf(chains), (std::vector<Chain>{{u"00:00:00"_s, u"01:00:00"_s, 3600, 0, {u"task:10"_s}},
                                                    {u"17:00:00"_s, u"18:00:00"_s, 3000, 0, {u"task:11"_s}}}));
    EXPECT_EQ(chains[0].spanSeconds(), 3600);
    // At midnight sharp the day so far has no length, so nothing can be left of any record.
    EXPECT_TRUE(fixture.build(chainsAt(0, 0)).empty());

    // Proportional seconds round half away from zero: 5 s over 2 of 4 s of span.
    const FocusChainEntry entry({.startedAt = chainsAt(9, 0, 0), .endedAt = chainsAt(9, 0, 4), .durationSeconds = 5});
    // 5 × 2 / 4 = 2.5, which must become 3.
    EXPECT_EQ(detail::clipFocusChainEntry(entry, chainsAt(0, 0), chainsAt(9, 0, 2))->durationSeconds(), 3);
    // 1 × 10 / 40 = 0.25 rounds to 0, and an entry without seconds is dropped instead of being
    // returned empty.
    EXPECT_FALSE(detail::clipFocusChainEntry(FocusChainEntry({.startedAt = chainsAt(9, 0, 0), .endedAt = chainsAt(9, 0, 40),
                                                           .durationSeconds = 1}),
                                          chainsAt(0, 0), chainsAt(9, 0, 10)));
}

TEST(FocusChains, TitleAndContextEveryKindOfRecord)
{
    ChainFixture fixture;
    // Every record in this test has its own target, so none can join and each yields one chain.
    // Task 99 is not in the fixture and must fall back to the title for a deleted task and the
    // label for no category.
    fixture.taskEntries = {chainTaskRecord(10, chainsAt(8, 0), chainsAt(8, 10), 600), chainTaskRecord(99, chainsAt(8, 20), chainsAt(8, 30), 600)};
    // Routine 3 takes its context from the category stored on the record, as the fixture's routine
    // names none. Routine 4 is unknown and its record has no category either.
    fixture.routineEntries = {RoutineTimeEntry({.routineId = 3, .startedAt = chainsAt(9, 0), .endedAt = chainsAt(9, 10),
                                                .durationSeconds = 600, .categoryId = 1}),
                              RoutineTimeEntry({.routineId = 4, .startedAt = chainsAt(9, 20), .endedAt = chainsAt(9, 30),
                                                .durationSeconds = 600})};
    fixture.categoryEntries = {CategoryTimeEntry({.categoryId = 2, .startedAt = chainsAt(10, 0), .endedAt = chainsAt(10, 10),
                                                  .durationSeconds = 600}),
                               CategoryTimeEntry({.categoryId = 42, .startedAt = chainsAt(10, 20), .endedAt = chainsAt(10, 30),
                                                  .durationSeconds = 600})};
    // Creator records are titled from the snapshots they carry. A blank target title on a task
    // gives the deleted-item text and does not borrow the idea title "Video". For an idea, the
    // blank idea title is passed over in favour of the target title, which keeps its outer blanks;
    // with neither, a generic title is used.
    fixture.creatorEntries = {
        CreatorTimeEntry({.targetKind = CreatorTimeTarget::task, .targetId = 12, .ideaId = 4, .startedAt = chainsAt(11, 0),
                          .endedAt = chainsAt(11, 10), .durationSeconds = 600, .ideaTitleSnapshot = u"Video"_s,
                          .targetTitleSnapshot = u"  "_s}),
        CreatorTimeEntry({.targetKind = CreatorTimeTarget::idea, .targetId = 4, .ideaId = 4, .startedAt = chainsAt(11, 20),
                          .endedAt = chainsAt(11, 30), .durationSeconds = 600, .ideaTitleSnapshot = u" "_s,
                          .targetTitleSnapshot = u" Taslak "_s}),
        CreatorTimeEntry({.targetKind = CreatorTimeTarget::idea, .targetId = 5, .ideaId = 5, .startedAt = chainsAt(11, 40),
                          .endedAt = chainsAt(11, 50), .durationSeconds = 600}),
    };
    // The parent idea is expected only for the creator task. An entry made on the idea itself has
    // none.
    struct Segment {
        QString key;
        QString title;
        QString context;
        std::optional<qint64> parentIdeaId;
        bool operator==(const Segment &) const = default;
    };
    std::vector<Segment> segments;
    for (const FocusChain &chain : fixture.build()) {
        // Taking the first segment loses nothing here, because each chain holds a single target.
        const FocusChainSegment &s = chain.segments().front();
        segments.push_back({s.targetKey(), s.title(), s.contextLabel(), s.parentIdeaId()});
    }
    // The rows follow start time, not the kind of record; the two agree only because the entries
    // above were given rising times.
    EXPECT_EQ(segments, (std::vector<Segment>{
                            {u"task:10"_s, u"Sunum"_s, u"İş / Rapor"_s, std::nullopt},
                            {u"task:99"_s, u"Silinmiş görev"_s, u"Kategorisiz"_s, std::nullopt},
                            {u"routine:3"_s, u"Yürüyüş"_s, u"İş"_s, std::nullopt},
                            {u"routine:4"_s, u"Silinmiş rutin"_s, u"Kategorisiz"_s, std::nullopt},
                            {u"category:2"_s, u"İş / Rapor"_s, u"İş / Rapor"_s, std::nullopt},
                            {u"category:42"_s, u"Kategorisiz"_s, u"Kategorisiz"_s, std::nullopt},
                            {u"creatorTask:12"_s, u"Silinmiş madde"_s, u"İçerik üretimi"_s, 4},
                            {u"contentIdea:4"_s, u" Taslak "_s, u"İçerik üretimi"_s, std::nullopt},
                            {u"contentIdea:5"_s, u"İçerik fikri"_s, u"İçerik üretimi"_s, std::nullopt},
                        }));
}
