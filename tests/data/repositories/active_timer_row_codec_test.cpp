/*
 * Checks that a running timer survives the trip from session fields to a stored row and back. Each
 * session is turned into a row, inserted, compared with what the table returns, then read through
 * the codec and compared field by field. The column list comes from the live schema, so a column
 * added to the table but not to the writer fails here. The table is emptied before each session
 * because the read-back expects a single row.
 */
#include "data/repositories/active_timer_row_codec.h"

#include "core/database/handle/app_database.h"
#include "data/planner_test_database.h"
#include "data/repositories/creator_test_data.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

// Has microseconds where kObserved has milliseconds. The restored start is compared as text, so it
// has to come back digit for digit, with .000123 intact.
const QString kStart = u"2026-03-16T08:00:00.000123Z"_s;
const QString kObserved = u"2026-03-16T08:10:00.000Z"_s;

// The session a restart reads back from the stored row; a refusal fails the test with its reason.
RestoredActiveTimer readBack(testing::PlannerTestDatabase &db)
{
    const std::vector<SqlRow> rows = db.query(u"SELECT * FROM active_timer"_s);
    EXPECT_EQ(rows.size(), 1u);
    // The instant passed in equals the stored last observation, so no time lies between the last
    // observation and the read-back.
    const ActiveTimerRowReading reading = db.database().read([&](SqlConnection &connection) {
        return readActiveTimerRow(connection, rows.front(), Instant::parse(kObserved));
    });
    // The reading holds one of two outcomes. A refusal is recorded as a failure and an empty
    // session returned, so the caller's remaining comparisons still run.
    if (const auto *refused = std::get_if<UnrestorableActiveTimer>(&reading)) {
        ADD_FAILURE() << refused->recovery.message.toStdString();
        return {};
    }
    return std::get<RestoredActiveTimer>(reading);
}

// The row a start writes is the row a restart reads back as the same session: every column
// of the table, in its order, under the name the reader looks for.
TEST(ActiveTimerRowCodec, TheWrittenRowReadsBackAsTheSameSession)
{
    testing::PlannerTestDatabase db;
    testing::CreatorTestData creator(db);
    const qint64 category = db.insertCategory(u"İş"_s);
    const qint64 task = db.insertTaskRow(u"Rapor"_s);
    const qint64 idea = creator.idea(u"Video"_s);
    const qint64 platform = creator.platform(u"YouTube"_s, std::nullopt, 1);

    // The two sessions fill different optional values: the task has a category and a platform, the
    // idea a title snapshot and attributions. The idea's target title differs from its snapshot,
    // so swapping those two columns would show.
    const ActiveTimerRowFields sessions[] = {
        {.kind = TimerTargetType::task,
         .targetId = task,
         .startedAtText = kStart,
         .targetTitle = u"Rapor"_s,
         .values = {.categoryIdAtStart = category, .platformIdAtStart = platform},
         .elapsedSeconds = 600,
         .lastObservedAtText = kObserved},
        {.kind = TimerTargetType::creatorIdea,
         .targetId = idea,
         .startedAtText = kStart,
         .targetTitle = u"Video çekimi"_s,
         .values = {.creatorIdeaId = idea,
                    .creatorIdeaTitleSnapshot = u"Video"_s,
                    .creatorPlatformAttributions = {CreatorPlatformAttribution(platform, u"YouTube"_s, 1, 0)}},
         .elapsedSeconds = 42,
         .lastObservedAtText = kObserved},
    };
    std::vector<QString> tableColumns;
    for (const SqlRow &column : db.query(u"SELECT name FROM pragma_table_info('active_timer') ORDER BY cid"_s))
        tableColumns.push_back(column.text(u"name"_s));

    for (const ActiveTimerRowFields &session : sessions) {
        SCOPED_TRACE(toCode(session.kind).toStdString());
        db.execute(u"DELETE FROM active_timer"_s);
        const SqlRow written = activeTimerRow(session);
        EXPECT_EQ(written.columns(), tableColumns);
        db.database().exclusive([&](SqlConnection &connection) { connection.insert(u"active_timer"_s, written); });
        // Comparing whole rows also catches a value that the database stored differently from how
        // it was written.
        EXPECT_EQ(db.query(u"SELECT * FROM active_timer"_s).front(), written);

        const RestoredActiveTimer restored = readBack(db);
        EXPECT_EQ(restored.kind, session.kind);
        EXPECT_EQ(restored.targetId, session.targetId);
        EXPECT_EQ(restored.targetTitle, session.targetTitle);
        EXPECT_EQ(restored.startedAtText, kStart);
        EXPECT_EQ(restored.lastObservedAt, Instant::parse(kObserved).toLocal());
        // Elapsed time must come from the stored seconds. Both sessions span about ten minutes
        // from start to observation, yet the second stores 42 and has to read back as 42.
        EXPECT_EQ(restored.elapsed, std::chrono::seconds(session.elapsedSeconds));
        // Values a session leaves unset are compared too, so an absent id has to return as absent
        // and not as zero.
        EXPECT_EQ(restored.values.creatorIdeaId, session.values.creatorIdeaId);
        EXPECT_EQ(restored.values.categoryIdAtStart, session.values.categoryIdAtStart);
        EXPECT_EQ(restored.values.platformIdAtStart, session.values.platformIdAtStart);
        EXPECT_EQ(restored.values.creatorIdeaTitleSnapshot, session.values.creatorIdeaTitleSnapshot);
        EXPECT_EQ(restored.values.creatorPlatformAttributions, session.values.creatorPlatformAttributions);
    }
}

} // namespace
} // namespace orvel
