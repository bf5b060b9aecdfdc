/*
 * Takes a focus timer through sessions by hand and compares the state it publishes with the
 * active_timer row behind it and the entries a commit leaves. Time passes through run() and the
 * fake clocks, so elapsed seconds are exact. A timer reads the stored row as it is made, so the
 * restore tests prepare the row first and call makeTimer() after. Direct SQL on a running timer's
 * row plays another writer, and the timer then refuses the operation with a StateError. A row that
 * cannot be restored becomes a recovery state, which blocks new starts until a discard or a retry
 * clears it.
 */
#include "services/focus_timer/focus_timer_fixture.h"

#include "core/errors/errors.h"
#include "services/focus_timer/focus_timer_toggle_failure.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

using testing::errorMessageOf;
using testing::newTask;

class FocusTimerTest : public testing::FocusTimerFixture {};

TEST_F(FocusTimerTest, AStartWritesTheRowAndTheTicksCheckpointEveryFiveSeconds)
{
    const qint64 category = insertCategory(u"İş"_s);
    const Task task = insertTask(u"Rapor"_s, category);
    const auto timer = makeTimer();
    timer->start(task);

    const auto row = activeRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(u"target_type"_s), u"task"_s);
    EXPECT_EQ(row->integer(u"target_id"_s), *task.id());
    EXPECT_EQ(row->optionalInteger(u"category_id_at_start"_s), category);
    EXPECT_EQ(row->integer(u"elapsed_seconds"_s), 0);
    EXPECT_EQ(row->text(u"started_at"_s), row->text(u"last_observed_at"_s));
    EXPECT_EQ(row->text(u"target_title_snapshot"_s), u"Rapor"_s);
    EXPECT_EQ(timer->state().targetTitle(), u"Rapor"_s);
    EXPECT_EQ(eventCount(u"timer_started"_s), 1);

    run(1s);
    EXPECT_EQ(activeRow()->integer(u"elapsed_seconds"_s), 1) << "the first tick writes at once";
    // The session is now 5.9 s old. The last write was at 1 s, so the next is due at 6 s and the
    // row still says 1.
    run(4900ms);
    EXPECT_EQ(activeRow()->integer(u"elapsed_seconds"_s), 1) << "4.9 s after the last write: nothing yet";
    run(100ms + 1s);
    EXPECT_GE(activeRow()->integer(u"elapsed_seconds"_s), 5);
    EXPECT_EQ(timer->state().elapsedSeconds(), 6) << "as published by the last tick, at 6.9 s";
}

// Entry and row have to change together: a row left behind would be restored and counted again,
// and a row deleted without its entry would lose the 125 s.
TEST_F(FocusTimerTest, AStopCommitsOneEntryAndDeletesTheRowTogether)
{
    const qint64 category = insertCategory(u"İş"_s);
    const Task task = insertTask(u"Rapor"_s, category);
    const auto timer = makeTimer();
    timer->start(task);
    run(125s);
    timer->stop();

    EXPECT_FALSE(activeRow());
    const auto entries = db.query(u"SELECT * FROM time_entries"_s);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].integer(u"task_id"_s), *task.id());
    EXPECT_EQ(entries[0].integer(u"duration_seconds"_s), 125);
    EXPECT_EQ(entries[0].optionalInteger(u"category_id"_s), category);
    EXPECT_EQ(entries[0].text(u"note"_s), QString());
    EXPECT_EQ(entries[0].text(u"source"_s), u"timer"_s);
    EXPECT_FALSE(timer->state().isRunning());
    EXPECT_EQ(eventCount(u"focus_seconds"_s), 1);
    ASSERT_EQ(invalidator->calls.size(), 1u);
    EXPECT_EQ(invalidator->calls[0].second, u"task"_s);
}

// 800 ms hold no whole second, so there is nothing to commit. The stop still deletes the row and
// goes idle, but skips the entry, the event and the invalidation.
TEST_F(FocusTimerTest, AStopUnderOneSecondLeavesNoEntryAndNoEvent)
{
    const auto timer = makeTimer();
    timer->start(insertTask(u"Kısa"_s));
    run(800ms);
    timer->stop();

    EXPECT_FALSE(activeRow());
    EXPECT_EQ(count(u"time_entries"_s), 0);
    EXPECT_EQ(eventCount(u"focus_seconds"_s), 0);
    EXPECT_TRUE(invalidator->calls.empty());
    EXPECT_FALSE(timer->state().isRunning());
}

TEST_F(FocusTimerTest, StartingAnotherTargetCommitsTheRunningOneUnlessTheNewOneCannotBeTimed)
{
    const Task a = insertTask(u"A"_s);
    const Task b = insertTask(u"B"_s);
    const Task done = insertTask(u"Bitti"_s);
    // Completed in the database alone: the Task object was made earlier and is passed unchanged,
    // so the refusal has to come from the stored status.
    db.execute(u"UPDATE tasks SET status = 'completed' WHERE id = ?"_s, {*done.id()});
    const auto timer = makeTimer();
    timer->start(a);
    run(30s);

    // The new target must be checked before the running session is committed. The other order
    // would leave A stopped, with a 30 s entry, by a start that failed.
    const auto before = activeRow();
    const QString refusal = errorMessageOf<StateError>([&] { timer->start(done); });
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_EQ(activeRow(), before) << "the refused start leaves A's row as it was";
    EXPECT_EQ(timer->state().targetId(), a.id());
    EXPECT_EQ(count(u"time_entries"_s), 0);

    timer->toggleTask(b);
    EXPECT_EQ(activeRow()->integer(u"target_id"_s), *b.id());
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM time_entries WHERE task_id = ? AND duration_seconds = 30"_s, {*a.id()}),
              1);
    timer->toggleTask(b);
    EXPECT_FALSE(activeRow());
    EXPECT_FALSE(timer->state().isRunning());
}

TEST_F(FocusTimerTest, TwoKindsWithTheSameIdAreDifferentTargets)
{
    const qint64 category = insertCategory(u"Ev"_s);
    const Task task = insertTask(u"Aynı id"_s);
    // Gives the task the category's id, so the kind is all that tells them apart. The first Task
    // object keeps its old id, hence the second one below.
    db.execute(u"UPDATE tasks SET id = ? WHERE id = ?"_s, {category, *task.id()});
    const Task sameId = newTask(u"Aynı id"_s, {.id = category});
    const auto timer = makeTimer();
    timer->start(sameId);
    run(3s);
    // Compared by id alone, this toggle would stop the running task and end idle. It switches
    // instead: the task's 3 s become an entry and the category runs.
    timer->toggleCategory(Category(CategoryFields{.id = category, .name = u"Ev"_s}));

    EXPECT_EQ(timer->state().targetType(), TimerTargetType::category);
    EXPECT_EQ(count(u"time_entries"_s), 1);
}

TEST_F(FocusTimerTest, ARoutineSessionSplitsItsSecondsOverTheLinkedPlatforms)
{
    const std::vector<qint64> platforms{insertPlatform(u"YouTube"_s, 1), insertPlatform(u"Blog"_s, 2),
                                        insertPlatform(u"Podcast"_s, 3)};
    const Routine routine = insertRoutine(u"Kayıt"_s, std::nullopt, platforms);
    const auto timer = makeTimer();
    timer->startRoutine(routine);
    run(10s);
    timer->stop();

    const QString stored = db.value(u"SELECT platform_attributions FROM routine_time_entries"_s).toText();
    // 10 s over three platforms give 3 each with 1 left, which goes to priority 1: 4 + 3 + 3 = 10,
    // so the parts add up to the session. The text is compared whole, so the order of platforms
    // and keys counts too.
    EXPECT_EQ(stored, QStringLiteral(R"([{"platformId":%1,"name":"YouTube","priority":1,"seconds":4},)"
                                     R"({"platformId":%2,"name":"Blog","priority":2,"seconds":3},)"
                                     R"({"platformId":%3,"name":"Podcast","priority":3,"seconds":3}])")
                          .arg(platforms[0])
                          .arg(platforms[1])
                          .arg(platforms[2]));

    // Switched off after the timer was made, so the flag has to be asked again at the start.
    creatorEnabled = false;
    timer->startRoutine(routine);
    EXPECT_TRUE(timer->state().creatorPlatformAttributions().empty()) << "no platforms while the creator is off";
}

// A disabled workspace is not treated as an error: the start returns without throwing and leaves
// no row.
TEST_F(FocusTimerTest, TheCreatorStartsDoNothingWhileTheWorkspaceIsOff)
{
    const qint64 platform = insertPlatform(u"YouTube"_s, 2);
    creatorEnabled = false;
    const auto timer = makeTimer();
    timer->startCreatorPlatform(CreatorPlatform(CreatorPlatformFields{.id = platform, .name = u"YouTube"_s}));
    EXPECT_FALSE(timer->state().isRunning());
    EXPECT_FALSE(activeRow());
}

TEST_F(FocusTimerTest, ASeededRowRestoresWithTheGapSinceItsLastObservation)
{
    const Task task = insertTask(u"Uzun"_s);
    const Instant start = clocks.clock()().addSeconds(-4 * 3600);
    const QString startText = start.toUtc().toIsoString();
    // Started 4 h ago, last observed 3 h ago with 600 s counted. Restoring adds the time since
    // that observation to the stored count, 600 + 10800 = 11400 s, and does not measure the 14400
    // s since the start.
    db.execute(u"INSERT INTO active_timer (id, target_type, target_id, started_at, elapsed_seconds, last_observed_at) "
               "VALUES (1, 'task', ?, ?, 600, ?)"_s,
               {*task.id(), startText, clocks.clock()().addSeconds(-3 * 3600).toUtc().toIsoString()});
    const auto timer = makeTimer();

    ASSERT_TRUE(timer->state().isRunning());
    EXPECT_EQ(timer->state().elapsedSeconds(), 600 + 3 * 3600);
    EXPECT_EQ(timer->state().targetTitle(), u"Uzun"_s) << "a missing title snapshot reads the target's title";
    run(2s);
    EXPECT_EQ(activeRow()->text(u"started_at"_s), startText);
    timer->stop();
    EXPECT_EQ(db.value(u"SELECT duration_seconds FROM time_entries"_s).toInteger(), 600 + 3 * 3600 + 2);
    EXPECT_EQ(db.value(u"SELECT started_at FROM time_entries"_s).toText(), startText);
}

TEST_F(FocusTimerTest, ARowLastObservedTwoDaysAgoAddsNothingForTheGap)
{
    const Task task = insertTask(u"Eski"_s);
    // A gap of 48 h is dropped whole, not cut down to a day: the count stays 600, neither 600 +
    // 172800 nor 600 + 86400.
    const QString stamp = clocks.clock()().addSeconds(-2 * 86400).toUtc().toIsoString();
    db.execute(u"INSERT INTO active_timer (id, target_type, target_id, started_at, elapsed_seconds, last_observed_at) "
               "VALUES (1, 'task', ?, ?, 600, ?)"_s,
               {*task.id(), stamp, stamp});
    EXPECT_EQ(makeTimer()->state().elapsedSeconds(), 600);
}

TEST_F(FocusTimerTest, ARowWhoseTaskWasCompletedIsProtectedUntilDiscarded)
{
    const Task task = insertTask(u"Kapandı"_s);
    db.execute(u"INSERT INTO active_timer (id, target_type, target_id, started_at, elapsed_seconds, last_observed_at, "
               "target_title_snapshot) VALUES (1, 'task', ?, '2026-03-16T08:00:00.000Z', 600, "
               "'2026-03-16T08:10:00.000Z', 'Kapandı')"_s,
               {*task.id()});
    db.execute(u"UPDATE tasks SET status = 'completed' WHERE id = ?"_s, {*task.id()});
    const auto timer = makeTimer();

    ASSERT_TRUE(timer->state().recovery());
    const FocusTimerRecoveryState &recovery = *timer->state().recovery();
    EXPECT_EQ(recovery.message, u"Bağlı öğe artık açık ve kullanılabilir bir kronometre hedefi değil. Kayıt silinmedi "
                                "veya başka bir hedefle ezilmedi."_s);
    EXPECT_EQ(recovery.targetTitleSnapshot, u"Kapandı"_s);
    EXPECT_EQ(recovery.elapsed, 600s);
    EXPECT_FALSE(timer->state().isRunning());

    // A new session needs the same single row, so starting here would overwrite the 600 s that are
    // being kept.
    EXPECT_EQ(errorMessageOf<StateError>([&] { timer->start(insertTask(u"Yeni"_s)); }),
              u"Korunan kronometre kaydı kurtarma bekliyor. Yeni kronometre başlatılmadan önce bu kayıt açıkça ele "
              "alınmalı."_s);
    EXPECT_TRUE(activeRow());
    EXPECT_FALSE(timer->retryRecoveryTimer()) << "still unrestorable";
    EXPECT_TRUE(timer->state().recovery());

    // A discard gives the session up: its 600 s do not become an entry. A second discard then has
    // nothing to remove and throws.
    timer->discardRecoveryTimer();
    EXPECT_FALSE(activeRow());
    EXPECT_EQ(count(u"time_entries"_s), 0);
    EXPECT_FALSE(timer->state().recovery());
    EXPECT_EQ(errorMessageOf<StateError>([&] { timer->discardRecoveryTimer(); }),
              u"Kaldırılacak bir kurtarma kaydı yok."_s);
}

TEST_F(FocusTimerTest, ADiscardAfterTheRowChangedElsewhereKeepsTheProtection)
{
    db.execute(u"INSERT INTO active_timer (id, target_type, target_id, started_at, elapsed_seconds, last_observed_at) "
               "VALUES (1, 'task', 999, '2026-03-16T08:00:00.000Z', 60, '2026-03-16T08:01:00.000Z')"_s);
    const auto timer = makeTimer();
    ASSERT_TRUE(timer->state().recovery());
    // One second more is enough to make the row differ from the one the timer read. Deleting it
    // anyway would throw away progress written in between.
    db.execute(u"UPDATE active_timer SET elapsed_seconds = 61"_s);

    EXPECT_EQ(errorMessageOf<StateError>([&] { timer->discardRecoveryTimer(); }),
              u"Korunan kronometre kaydı başka bir işlemde değişti; kaldırılmadı."_s);
    EXPECT_TRUE(timer->state().recovery());
    EXPECT_TRUE(activeRow());
}

TEST_F(FocusTimerTest, AnUnreadableTableOffersTheRetryInsteadOfAStuckTimer)
{
    // With the table renamed the read itself fails, which is not the same as finding no row. Taken
    // for idle, it would hide a session that may still be stored.
    db.execute(u"ALTER TABLE active_timer RENAME TO active_timer_moved"_s);
    const auto timer = makeTimer();
    ASSERT_TRUE(timer->state().recovery());
    EXPECT_TRUE(timer->state().recovery()->message.startsWith(u"Aktif kronometre kaydı veritabanından okunamadı ("_s));
    EXPECT_EQ(timer->state().recovery()->targetTitleSnapshot, u"Korunan kronometre"_s);

    db.execute(u"ALTER TABLE active_timer_moved RENAME TO active_timer"_s);
    // False says that no session runs, and it is also the answer for a row that still cannot be
    // restored. The recovery state tells the two apart: gone here, kept there.
    EXPECT_FALSE(timer->retryRecoveryTimer()) << "nothing stored: idle";
    EXPECT_FALSE(timer->state().recovery());
    timer->start(insertTask(u"Sonra"_s));
    EXPECT_TRUE(timer->state().isRunning());
}

// The database's own reason follows the Turkish sentence without the error's "Bad state: "; a
// discard cannot remove a row it never read, and says so rather than that there is none.
TEST_F(FocusTimerTest, AnUnreadableTableIsToldInTurkishAndItsDiscardAsksForARetry)
{
    db.execute(u"ALTER TABLE active_timer RENAME TO active_timer_moved"_s);
    const auto timer = makeTimer();
    ASSERT_TRUE(timer->state().recovery());
    EXPECT_EQ(timer->state().recovery()->message,
              u"Aktif kronometre kaydı veritabanından okunamadı (no such table: active_timer). Kayıt silinmedi veya "
              "başka bir hedefle ezilmedi."_s);

    EXPECT_EQ(errorMessageOf<StateError>([&] { timer->discardRecoveryTimer(); }),
              u"Korunan kronometre kaydı veritabanından okunamadığı için kaldırılamaz; önce yeniden deneyin."_s);
    EXPECT_TRUE(timer->state().recovery()) << "the banner stays while the row is unread";
}

TEST_F(FocusTimerTest, EditingTheStartMeasuresFromTheNewStart)
{
    const Task task = insertTask(u"Düzen"_s);
    const Task other = insertTask(u"Öteki"_s);
    const auto timer = makeTimer();
    timer->start(task);
    run(10min);
    const Instant now = clocks.clock()();
    const Instant start = *timer->state().startedAt();

    EXPECT_EQ(errorMessageOf<ArgumentError>([&] {
                  timer->updateActiveTimer(now.addSeconds(1), TimerRecordTarget{.id = *task.id(), .title = u"Düzen"_s});
              }),
              u"Başlangıç zamanı gelecekte olamaz."_s);
    // 31536000 s are 365 days, so this start is one second past the limit.
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] {
                  timer->updateActiveTimer(now.addSeconds(-31536001), TimerRecordTarget{.id = *task.id()});
              }),
              u"Başlangıç zamanı en fazla bir yıl geriye alınabilir."_s);

    // The start moves back 1800 s after 600 s of running, so 600 + 1800 = 2400 s: the count is
    // measured again from the new start, not carried over.
    timer->updateActiveTimer(start.addSeconds(-1800), TimerRecordTarget{.id = *other.id(), .title = u"Öteki"_s});
    const auto row = activeRow();
    EXPECT_EQ(row->integer(u"elapsed_seconds"_s), 2400);
    EXPECT_EQ(row->integer(u"target_id"_s), *other.id());
    EXPECT_EQ(row->text(u"started_at"_s), start.addSeconds(-1800).toUtc().toIsoString());
    EXPECT_EQ(timer->state().elapsedSeconds(), 2400);
    EXPECT_EQ(timer->state().targetTitle(), u"Öteki"_s);

    db.execute(u"UPDATE active_timer SET started_at = '2000-01-01T00:00:00.000Z'"_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] {
                  timer->updateActiveTimer(start, TimerRecordTarget{.id = *task.id(), .title = u"Düzen"_s});
              }),
              u"Kronometre başka bir işlemde değişti; düzenleme uygulanamadı."_s);
    EXPECT_EQ(timer->state().targetId(), other.id()) << "the timer keeps running unchanged";
    // tick() answers whether it found a live ticker. Without one the session would look running
    // but no tick would checkpoint it.
    EXPECT_TRUE(tickers.tick()) << "and its ticker is back";
}

TEST_F(FocusTimerTest, ARowChangedElsewhereMakesTheStopFailAndTheTimerRunOn)
{
    const auto timer = makeTimer();
    timer->start(insertTask(u"Kayıp"_s));
    run(20s);
    db.execute(u"UPDATE active_timer SET started_at = '2000-01-01T00:00:00.000Z'"_s);

    // Going idle here would drop the 20 s with no entry to show for them, so a stop that cannot
    // commit leaves the session and its ticker in place.
    EXPECT_EQ(errorMessageOf<StateError>([&] { timer->stop(); }),
              u"Kronometrenin aktif kaydı başka bir işlemde değişti; ilerleme kaydedilemedi."_s);
    EXPECT_TRUE(timer->state().isRunning());
    EXPECT_EQ(count(u"time_entries"_s), 0);
    EXPECT_TRUE(tickers.tick());
}

TEST_F(FocusTimerTest, LeavingTheAppFreezesAndCheckpointsComingBackAddsTheGap)
{
    const auto timer = makeTimer();
    timer->start(insertTask(u"Arka plan"_s));
    run(10s);
    // Leaving writes at once, whether or not a checkpoint is due. The ticks wrote at 1 s and 6 s,
    // so the row would otherwise still say 6.
    lifecycle.setState(AppLifecycleState::detached);
    EXPECT_EQ(activeRow()->integer(u"elapsed_seconds"_s), 10);
    EXPECT_FALSE(tickers.tick()) << "no ticker while detached";

    // No tick runs in these two hours. Coming back adds them in one go, 10 + 7200 = 7210 s, and
    // writes the row immediately.
    clocks.advance(2h);
    lifecycle.setState(AppLifecycleState::resumed);
    EXPECT_EQ(timer->state().elapsedSeconds(), 10 + 7200);
    EXPECT_EQ(activeRow()->integer(u"elapsed_seconds"_s), 10 + 7200);

    lifecycle.setState(AppLifecycleState::detached);
    // 25 h are over a day, so the count stays 7210, as it does for a stored row restored too late.
    clocks.advance(25h);
    lifecycle.setState(AppLifecycleState::resumed);
    EXPECT_EQ(timer->state().elapsedSeconds(), 10 + 7200) << "a gap over a day counts nothing";

    timer->dispose();
    lifecycle.setState(AppLifecycleState::detached);
    EXPECT_EQ(activeRow()->integer(u"elapsed_seconds"_s), 10 + 7200) << "nothing after dispose";
}

TEST_F(FocusTimerTest, TheObservationNeverMovesBackWithTheWallClock)
{
    const auto timer = makeTimer();
    timer->start(insertTask(u"Saat"_s));
    run(6s);
    const QString observed = activeRow()->text(u"last_observed_at"_s);
    // The monotonic clock stays where it is, so the 6 s stand. The stamp must not follow the wall
    // clock back: a restore counts from last_observed_at, and an earlier one would add the hour
    // again.
    clocks.moveWallClock(-1h);
    timer->checkpointForShutdown();
    EXPECT_EQ(activeRow()->text(u"last_observed_at"_s), observed);
    EXPECT_EQ(activeRow()->integer(u"elapsed_seconds"_s), 6);
}

TEST_F(FocusTimerTest, TheToggleFailurePrefixSaysWhetherTheTimerWasStoppingOrStarting)
{
    const Task task = insertTask(u"Ön ek"_s);
    const auto timer = makeTimer();
    // The prefix names what a press would have done: stop when the running target has this kind
    // and id, start otherwise. That is why the routine below, with the task's id, reads as a
    // failed start while the task runs.
    EXPECT_EQ(timerToggleFailurePrefix(timer->state(), TimerTargetType::task, *task.id()),
              u"Kronometre başlatılamadı: "_s);
    timer->start(task);
    EXPECT_EQ(timerToggleFailurePrefix(timer->state(), TimerTargetType::task, *task.id()),
              u"Kronometre durdurulamadı: "_s);
    EXPECT_EQ(timerToggleFailurePrefix(timer->state(), TimerTargetType::routine, *task.id()),
              u"Kronometre başlatılamadı: "_s);
}

} // namespace
} // namespace orvel
