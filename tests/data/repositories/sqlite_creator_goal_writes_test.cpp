/*
 * Checks how platform goals and their manual progress are created, adjusted, updated and deleted.
 * Progress is stored as signed delta events keyed by the first day of the goal's period, and the
 * current figure is read back through the progress listing. The repository takes its time from a
 * clock the tests can move, which is how they step into another week or month. Refusals are
 * checked by error type and message.
 */
#include "data/repositories/creator_test_data.h"

#include "core/errors/errors.h"
#include "core/utils/time_zone_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

class CreatorGoalWritesTest : public ::testing::Test {
protected:
    // Fills in only what a test left out: platform 0 and an empty name count as unset. A test that
    // wants a bad platform or name must therefore use other values, such as -1 or a name made of
    // spaces.
    CreatorPlatformGoal draft(CreatorPlatformGoalFields fields)
    {
        if (fields.platformId == 0)
            fields.platformId = platform;
        if (fields.name.isEmpty())
            fields.name = u"Haftalık video"_s;
        fields.createdAt = Instant::utc(2024, 3, 6, 8);
        fields.updatedAt = Instant::utc(2024, 3, 6, 8);
        return CreatorPlatformGoal(std::move(fields));
    }
    // Gives one "period_start delta" line per event in the order of insertion, so a test can
    // compare a goal's whole history in one go.
    QStringList events(qint64 goalId)
    {
        QStringList lines;
        for (const SqlRow &row : db.query(u"SELECT period_start, delta FROM creator_platform_goal_progress_events "
                                          "WHERE goal_id = ? ORDER BY id"_s,
                                          {goalId}))
            lines << row.text(u"period_start"_s) + u' ' + QString::number(row.integer(u"delta"_s));
        return lines;
    }
    // Goes through the public listing rather than summing the events itself, so it shows what a
    // caller would see at the current clock. The -1 only accompanies a failure already recorded.
    qint64 progressNow(qint64 goalId)
    {
        for (const CreatorPlatformGoalProgress &progress : creator.listPlatformGoalProgress(now))
            if (progress.goal().id() == goalId)
                return progress.progress();
        ADD_FAILURE() << "no such goal";
        return -1;
    }

    testing::PlannerTestDatabase db;
    testing::CreatorTestData data{db};
    qint64 platform = data.platform(u"YouTube"_s);
    Instant now = Instant::local(2024, 3, 6, 15); // a Wednesday
    // The lambda reads the member anew whenever it is called, so assigning to now moves the
    // repository's clock without building a new one.
    SqliteCreatorRepository creator{db.database(), [this] { return now; }};
};

TEST_F(CreatorGoalWritesTest, AGoalsStartingProgressBecomesAnEventOfItsPeriod)
{
    const CreatorPlatformGoal created = creator.createPlatformGoal(draft({.manualProgress = 3}));
    ASSERT_TRUE(created.id());
    EXPECT_EQ(created.manualProgress(), 3);
    // The clock stands on Wednesday 6 March 2024, so the weekly period starts on Monday 4 March.
    EXPECT_EQ(created.manualProgressPeriodStart(), QDate(2024, 3, 4));
    const SqlRow row = db.query(u"SELECT * FROM creator_platform_goals WHERE id = ?"_s, {*created.id()}).front();
    // The returned goal shows 3, but its row keeps 0 and no period start. The number is stored in
    // the event alone.
    EXPECT_EQ(row.integer(u"manual_progress"_s), 0);
    EXPECT_TRUE(row.value(u"manual_progress_period_start"_s).isNull());
    EXPECT_EQ(events(*created.id()), (QStringList{u"2024-03-04 3"_s}));
    // The event takes the goal's creation time of 08:00 UTC from the draft, not the clock's 15:00
    // local. No filter is needed, as this is the only event so far.
    EXPECT_EQ(db.value(u"SELECT created_at FROM creator_platform_goal_progress_events"_s).toText(),
              u"2024-03-06T08:00:00.000Z"_s);
    EXPECT_EQ(progressNow(*created.id()), 3);

    const CreatorPlatformGoal empty = creator.createPlatformGoal(draft({.name = u"Boş"_s}));
    // A start of zero adds nothing, so no event is written for it.
    EXPECT_TRUE(events(*empty.id()).isEmpty());
}

TEST_F(CreatorGoalWritesTest, AnAdjustmentAppendsWhatKeepsThePeriodsProgressInBounds)
{
    const qint64 weekly = *creator.createPlatformGoal(draft({.manualProgress = 2})).id();
    // Progress is 2 and may not fall below 0, so the event holds -2 instead of the requested -5.
    // The next step down finds 0 already and writes no row at all.
    creator.adjustPlatformGoalManualProgress(-5, weekly);
    EXPECT_EQ(events(weekly), (QStringList{u"2024-03-04 2"_s, u"2024-03-04 -2"_s}));
    EXPECT_EQ(db.rowsWrittenBy([&] { creator.adjustPlatformGoalManualProgress(-1, weekly); }), 0);

    // From 0, a step of 40000000 is cut to 31536000, which is the upper limit the listing then
    // reports.
    creator.adjustPlatformGoalManualProgress(40000000, weekly);
    EXPECT_EQ(events(weekly).last(), u"2024-03-04 31536000"_s);
    EXPECT_EQ(progressNow(weekly), kCreatorGoalCountLimit);

    const qint64 monthly = *creator.createPlatformGoal(draft({.period = CreatorPlatformGoalPeriod::monthly,
                                                              .manualProgress = 40}))
                                .id();
    // The clock enters April, so the adjustment opens a new period with its own event. Progress is
    // 10 and not 50, because the 40 belongs to March.
    now = Instant::local(2024, 4, 1, 9);
    creator.adjustPlatformGoalManualProgress(10, monthly);
    EXPECT_EQ(events(monthly), (QStringList{u"2024-03-01 40"_s, u"2024-04-01 10"_s}));
    EXPECT_EQ(progressNow(monthly), 10);

    // Once its platform is gone the goal can no longer be adjusted, and the error names the goal's
    // id.
    db.execute(u"DELETE FROM creator_platforms"_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.adjustPlatformGoalManualProgress(1, monthly); }),
              QString::number(monthly) + u" kimlikli hedef bulunamadı."_s);
}

// The week of a clock change that falls inside the week: Berlin's midsummer time began on
// Thursday 24 May 1945, Istanbul's summer time on Saturday 20 April 1985. Walking back six
// 24-hour steps from the Sunday lands an hour short, on the Sunday before.
TEST_F(CreatorGoalWritesTest, TheProgressOfAWeekWithAClockChangeIsKeyedByItsMonday)
{
    // Both dates are the Sunday that closes the week of the clock change, the day furthest from
    // the Monday that has to be found.
    now = perZone(Instant::local(1945, 5, 27, 12), Instant::local(1985, 4, 21, 12));
    const QString monday = perZone(u"1945-05-21"_s, u"1985-04-15"_s);
    const qint64 goal = *creator.createPlatformGoal(draft({})).id();
    creator.adjustPlatformGoalManualProgress(2, goal);
    EXPECT_EQ(events(goal), (QStringList{monday + u" 2"_s}));
    EXPECT_EQ(progressNow(goal), 2);
}

TEST_F(CreatorGoalWritesTest, AnUpdateWritesItsTimeInUtcAndOnlyWhenAValueChanged)
{
    // A real routine, because goals that name an unknown one are refused.
    const qint64 routine =
        data.insert(u"routines"_s, {{u"title"_s, u"Çekim"_s}, {u"created_at"_s, u"2024-01-01T00:00:00.000"_s}});
    const CreatorPlatformGoal created = creator.createPlatformGoal(draft({.manualProgress = 1}));
    const auto updatedAt = [&] {
        return db.value(u"SELECT updated_at FROM creator_platform_goals WHERE id = ?"_s, {*created.id()}).toText();
    };
    CreatorPlatformGoalFields fields = created.fields();
    // Saving the goal exactly as it was returned must write nothing, not even a new update time.
    EXPECT_EQ(db.rowsWrittenBy([&] { creator.updatePlatformGoal(CreatorPlatformGoal(fields)); }), 0);

    fields.routineId = routine;
    // The surrounding spaces are trimmed before storing, so the name ends up as it was and the
    // routine is the value that really changes.
    fields.name = u"  Haftalık video  "_s;
    creator.updatePlatformGoal(CreatorPlatformGoal(fields));
    EXPECT_EQ(updatedAt(), now.toUtc().toIsoString());
    EXPECT_TRUE(updatedAt().endsWith(u'Z'));
    EXPECT_EQ(db.value(u"SELECT name FROM creator_platform_goals WHERE id = ?"_s, {*created.id()}).toText(),
              u"Haftalık video"_s);
    // The fields still carry a manual progress of 1, yet updating the goal does not append it a
    // second time.
    EXPECT_EQ(events(*created.id()).size(), 1);

    // An id that matches no goal is a StateError, while a missing id is an ArgumentError.
    fields.id = 999;
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.updatePlatformGoal(CreatorPlatformGoal(fields)); }),
              u"999 kimlikli hedef bulunamadı."_s);
    fields.id.reset();
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { creator.updatePlatformGoal(CreatorPlatformGoal(fields)); }),
              u"Kimlik bilgisi olmayan hedef güncellenemez."_s);
}

TEST_F(CreatorGoalWritesTest, AGoalIsCheckedBeforeAnythingIsWritten)
{
    struct Case {
        CreatorPlatformGoalFields fields;
        QString message;
        // Chooses the expected error class: ArgumentError for a value that is wrong in itself,
        // StateError for a reference to a row that does not exist.
        bool argument;
    };
    // One field is wrong per case and draft() supplies the platform and name where they are left
    // out. The value 31536001 is one above the limit.
    const Case cases[] = {
        {{.platformId = -1}, u"Hedef platformu geçersiz."_s, true},
        {{.name = u"   "_s}, u"Hedef adı boş olamaz."_s, true},
        {{.targetCount = 0}, u"Hedef sayısı pozitif ve güvenli sınırda olmalıdır."_s, true},
        {{.targetCount = 31536001}, u"Hedef sayısı pozitif ve güvenli sınırda olmalıdır."_s, true},
        {{.manualProgress = 31536001}, u"Manuel ilerleme güvenli sınırda olmalıdır."_s, true},
        {{.platformId = 77}, u"77 kimlikli platform bulunamadı."_s, false},
        {{.routineId = 88}, u"88 kimlikli rutin bulunamadı."_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const CreatorPlatformGoal goal = draft(c.fields);
        const QString message = c.argument
            ? errorMessageOf<ArgumentError>([&] { creator.createPlatformGoal(goal); })
            : errorMessageOf<StateError>([&] { creator.createPlatformGoal(goal); });
        EXPECT_EQ(message, c.message);
    }
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_platform_goals"_s), 0);
}

TEST_F(CreatorGoalWritesTest, DeletingAGoalRemovesTheEventsOfAllItsPeriods)
{
    const qint64 goal = *creator.createPlatformGoal(draft({.manualProgress = 2})).id();
    // One week later, so the adjustment lands in the period of 11 March and the goal has events in
    // two periods when it is deleted.
    now = Instant::local(2024, 3, 13, 15);
    creator.adjustPlatformGoalManualProgress(1, goal);
    creator.deletePlatformGoal(goal);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_platform_goal_progress_events"_s), 0);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_platform_goals"_s), 0);
}

} // namespace
} // namespace orvel
