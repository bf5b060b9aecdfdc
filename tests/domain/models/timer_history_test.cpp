/*
 * Checks the small value types that name, page and filter timer history. A record's identity joins
 * its type text and id, and its cursor adds the start text, so records from different tables with
 * the same id stay apart. Filters and calendar ranges are compared and hashed by content, which
 * lets them serve as keys. For both, an instant's kind, local or UTC, counts as part of the
 * content.
 */
#include "domain/models/calendar_range.h"
#include "domain/models/timer_history_entry.h"
#include "domain/models/timer_history_filter.h"
#include "domain/models/timer_record_target.h"
#include "domain/models/timer_trash_entry.h"

#include <functional>
#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

TEST(TimerHistoryEntry, IdentityAndCursorsNameTheRecordAcrossTables)
{
    const TimerHistoryEntry entry({.id = 7,
                                   .recordType = TimerRecordType::creatorPlatform,
                                   .targetId = 3,
                                   .startedAtText = u"2024-05-01T22:30:00.000Z"_s});
    // The type text comes first, so id 7 of a routine would give a different identity.
    EXPECT_EQ(entry.identity(), u"creator_platform:7"_s);
    EXPECT_EQ(entry.cursor(), TimerHistoryCursor(u"2024-05-01T22:30:00.000Z"_s, 7, u"creator_platform"_s));

    const TimerTrashEntry trashed(21, Instant::local(2024, 6, 1), entry, u"2024-06-01T00:00:00.000"_s);
    // A trash cursor uses the trash entry's own id, 21, and its own text, not the 7 and the start
    // of the wrapped record. Its type part is empty.
    EXPECT_EQ(trashed.cursor(), TimerHistoryCursor(u"2024-06-01T00:00:00.000"_s, 21, QString()));

    const TimerRecordTarget target{.type = TimerRecordType::creatorPlatform, .id = 7, .title = u"YouTube"_s};
    EXPECT_EQ(target.identity(), entry.identity());
    // Negative ids are written with their sign.
    EXPECT_EQ((TimerRecordTarget{.type = TimerRecordType::routine, .id = -4}).identity(), u"routine:-4"_s);
}

TEST(TimerHistoryFilter, EqualContentMeansEqualKeys)
{
    // Builds a fresh filter on each call, so equality cannot come from comparing an object with
    // itself.
    const auto build = [] {
        return TimerHistoryFilter{.query = u"rapor"_s,
                                  .recordType = TimerRecordType::routine,
                                  .rangeStart = Instant::local(2024, 5, 1),
                                  .rangeEnd = Instant::local(2024, 6, 1),
                                  .trash = false,
                                  .limit = 50,
                                  .cursor = TimerHistoryCursor(u"t"_s, 3, u"routine"_s)};
    };
    EXPECT_EQ(build(), build());
    EXPECT_EQ(build().hash(), build().hash());
    EXPECT_EQ(std::hash<TimerHistoryFilter>{}(build()), build().hash());

    struct Case { const char *name; std::function<void(TimerHistoryFilter &)> change; };
    // Each change touches one field, so a field left out of the comparison or the hash fails under
    // its own name. "start kind" keeps the moment and changes only local to UTC, and "query"
    // differs only in case.
    const Case differences[] = {
        {"query", [](auto &f) { f.query = u"Rapor"_s; }},
        {"type", [](auto &f) { f.recordType = std::nullopt; }},
        {"start kind", [](auto &f) { f.rangeStart = f.rangeStart->toUtc(); }},
        {"end", [](auto &f) { f.rangeEnd = f.rangeEnd->addSeconds(1); }},
        {"trash", [](auto &f) { f.trash = true; }},
        {"limit", [](auto &f) { f.limit = 51; }},
        {"cursor id", [](auto &f) { f.cursor = TimerHistoryCursor(u"t"_s, 4, u"routine"_s); }},
        {"cursor type", [](auto &f) { f.cursor = TimerHistoryCursor(u"t"_s, 3, QString()); }},
        {"no cursor", [](auto &f) { f.cursor = std::nullopt; }},
    };
    for (const auto &c : differences) {
        SCOPED_TRACE(c.name);
        TimerHistoryFilter changed = build();
        c.change(changed);
        EXPECT_NE(changed, build());
        // Hashes may collide in general, so this holds for the values chosen here and must be
        // checked again for a new case.
        EXPECT_NE(changed.hash(), build().hash());
    }
}

TEST(CalendarRange, EqualOnlyForTheSameMomentsOfTheSameKind)
{
    const CalendarRange local(Instant::local(2024, 5, 1), Instant::local(2024, 6, 1));
    const CalendarRange same(Instant::local(2024, 5, 1), Instant::local(2024, 6, 1));
    EXPECT_EQ(local, same);
    EXPECT_EQ(std::hash<CalendarRange>{}(local), std::hash<CalendarRange>{}(same));
    // The bounds are the same moments in UTC, yet the ranges differ.
    EXPECT_NE(local, CalendarRange(local.start().toUtc(), local.end().toUtc()));
    EXPECT_NE(local, CalendarRange(local.start(), Instant::local(2024, 6, 2)));
}
