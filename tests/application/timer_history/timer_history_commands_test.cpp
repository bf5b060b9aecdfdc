/*
 * Runs the timer history commands against a real SQLite test database and follows a call through
 * three outcomes. Input that fails a check leaves the store, the invalidator and the telemetry
 * untouched. A refusal by the store comes back as a repository failure and adds one telemetry
 * entry. A success adds one invalidation and no telemetry. The fixture passes the database to the
 * repository, and the repository with a counting invalidator to the commands, so each test can
 * compare returned values, table rows and refresh counts.
 */
#include "application/recording_telemetry.h"
#include "application/timer_history/timer_history_commands.h"
#include "application/validation_checks.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_timer_history_repository.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

class CountingTimerHistoryInvalidator : public TimerHistoryCommandInvalidator {
public:
    // Only counts, so a test can tell a missing refresh from a repeated one.
    void invalidateTimerHistoryData() override { ++calls; }
    int calls = 0;
};

// The interval is a fixed hour while the duration defaults to 600 s: the two are separate values,
// and a duration shorter than the interval is accepted. Passing 0 for either argument breaks one
// rule and leaves the rest of the draft valid.
TimerRecordDraft draftOn(qint64 taskId, qint64 seconds = 600)
{
    return {.target = {.type = TimerRecordType::task, .id = taskId},
            .startedAt = Instant::utc(2024, 3, 4, 9),
            .endedAt = Instant::utc(2024, 3, 4, 10),
            .durationSeconds = seconds};
}

// Sets only the two ids, which is enough for calls that must be refused before the store looks the
// entry up.
TimerHistoryEntry entryWith(qint64 id, qint64 targetId)
{
    return TimerHistoryEntry({.id = id, .targetId = targetId});
}

class TimerHistoryCommandsTest : public ::testing::Test {
protected:
    // Inserts the row directly, without going through the commands, so the invalidator count
    // starts at zero. The returned id serves as a draft's target.
    qint64 task()
    {
        return db.database().exclusive([](SqlConnection &c) {
            return c.insert(u"tasks"_s, {{u"title"_s, u"Rapor"_s},
                                         {u"created_at"_s, u"2024-03-01T09:00:00.000"_s},
                                         {u"updated_at"_s, u"2024-03-01T09:00:00.000"_s}});
        });
    }

    testing::PlannerTestDatabase db;
    testing::RecordingTelemetry telemetry;
    // Members are built in declaration order and destroyed in reverse: the store needs the
    // database, and the commands hold on to both the store and the invalidator, so this order must
    // stay.
    SqliteTimerHistoryRepository store{db.database()};
    CountingTimerHistoryInvalidator invalidator;
    TimerHistoryCommands commands{store, invalidator};
};

TEST_F(TimerHistoryCommandsTest, ChecksComeFirstAndTouchNothing)
{
    using Check = testing::ValidationCheck<TimerHistoryCommands>;
    // An empty interval, with start and end at the same instant. With target 0 it breaks two rules
    // at once, which shows which check runs first.
    const auto sameStartAndEnd = [](qint64 taskId) {
        TimerRecordDraft draft = draftOn(taskId);
        draft.endedAt = draft.startedAt;
        return draft;
    };
    // Rows with two faults fix the order of the checks. Target 0 with an empty interval must
    // report the target, and a replace whose entry and draft both have target 0 must report the
    // entry. Replace and trash share one code but differ in their message.
    const Check checks[] = {
        {"create: target 0", [](TimerHistoryCommands &c) { return c.create(draftOn(0)).failure(); },
         "invalid_timer_target_id", u"Süre kaydı için geçerli bir hedef seçin."_s},
        {"create: target 0 before the interval",
         [&](TimerHistoryCommands &c) { return c.create(sameStartAndEnd(0)).failure(); }, "invalid_timer_target_id",
         u"Süre kaydı için geçerli bir hedef seçin."_s},
        {"create: end equals start", [&](TimerHistoryCommands &c) { return c.create(sameStartAndEnd(1)).failure(); },
         "invalid_timer_interval", u"Bitiş zamanı başlangıçtan sonra olmalıdır."_s},
        {"create: 0 s", [](TimerHistoryCommands &c) { return c.create(draftOn(1, 0)).failure(); },
         "invalid_timer_interval", u"Bitiş zamanı başlangıçtan sonra olmalıdır."_s},
        {"replace: entry id 0", [](TimerHistoryCommands &c) { return c.replace(entryWith(0, 1), draftOn(1)).failure(); },
         "invalid_timer_history_entry", u"Düzenlenecek süre kaydı bulunamadı."_s},
        {"replace: entry target 0",
         [](TimerHistoryCommands &c) { return c.replace(entryWith(1, 0), draftOn(0)).failure(); },
         "invalid_timer_history_entry", u"Düzenlenecek süre kaydı bulunamadı."_s},
        {"replace: draft target 0",
         [](TimerHistoryCommands &c) { return c.replace(entryWith(1, 1), draftOn(0)).failure(); },
         "invalid_timer_target_id", u"Süre kaydı için geçerli bir hedef seçin."_s},
        {"trash: entry id -1", [](TimerHistoryCommands &c) { return c.moveToTrash(entryWith(-1, 1)).failure(); },
         "invalid_timer_history_entry", u"Silinecek süre kaydı bulunamadı."_s},
        {"trash: entry target 0", [](TimerHistoryCommands &c) { return c.moveToTrash(entryWith(1, 0)).failure(); },
         "invalid_timer_history_entry", u"Silinecek süre kaydı bulunamadı."_s},
        {"restore 0", [](TimerHistoryCommands &c) { return c.restore(0).failure(); },
         "invalid_timer_history_trash_id", u"Geri yüklenecek süre kaydı bulunamadı."_s},
        {"delete for good 0", [](TimerHistoryCommands &c) { return c.permanentlyDelete(0).failure(); },
         "invalid_timer_history_trash_id", u"Kalıcı olarak silinecek süre kaydı bulunamadı."_s},
    };
    // With a task stored, the empty time_entries table below does not merely follow from there
    // being no task to record time on.
    task();
    testing::expectValidationFailures(commands, checks);
    EXPECT_EQ(invalidator.calls, 0);
    EXPECT_TRUE(telemetry.entries.isEmpty());
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM time_entries"_s), 0);
}

TEST_F(TimerHistoryCommandsTest, StoreRefusalsBecomeRepositoryFailuresWithTheOperationsCode)
{
    const qint64 report = task();
    // The store's own, stricter rule: at most 365 days.
    const std::optional<ApplicationFailure> tooLong = commands.create(draftOn(report, 31536001)).failure();
    ASSERT_TRUE(tooLong);
    EXPECT_EQ(tooLong->kind, ApplicationFailureKind::repository);
    EXPECT_EQ(tooLong->code, u"timer_history_create_failed"_s);
    EXPECT_EQ(tooLong->message, u"Süre 1 saniye ile 365 gün arasında olmalı."_s);
    // A store refusal carries its underlying error, while a validation failure must carry none.
    EXPECT_TRUE(tooLong->error);

    const CommandResult<TimerHistoryEntry> created = commands.create(draftOn(report));
    ASSERT_TRUE(created.isSuccess());
    // Changes the row without the commands, so the entry in created no longer matches what is
    // stored. Both the replace and the move to trash below must notice this.
    db.execute(u"UPDATE time_entries SET note = 'başka yerde'"_s);
    const std::optional<ApplicationFailure> conflict = commands.replace(created.value(), draftOn(report)).failure();
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->code, u"timer_history_replace_failed"_s);
    EXPECT_EQ(conflict->message, u"Süre kaydı başka bir işlemle değişmiş veya kaldırılmış; işlem uygulanmadı."_s);
    EXPECT_EQ(commands.moveToTrash(created.value()).failure()->code, u"timer_history_trash_failed"_s);
    // 99 is a valid id in form, so it passes the check for 0, but the trash is still empty because
    // the move above was refused.
    const std::optional<ApplicationFailure> missing = commands.restore(99).failure();
    EXPECT_EQ(missing->code, u"timer_history_restore_failed"_s);
    EXPECT_EQ(missing->message, u"Silinen süre kaydı bulunamadı."_s);
    // One entry each for the refused create, replace, move to trash and restore.
    EXPECT_EQ(telemetry.entries, QStringList(4, u"error_shown=1"_s));
    EXPECT_EQ(invalidator.calls, 1); // the one success
}

TEST_F(TimerHistoryCommandsTest, EachSuccessRefreshesTheHistoryViewsOnce)
{
    const qint64 report = task();
    const CommandResult<TimerHistoryEntry> created = commands.create(draftOn(report));
    ASSERT_TRUE(created.isSuccess());
    EXPECT_EQ(created.value().source(), TimerRecordSource::manual);
    // Doubles the duration to 1200 s, still within the one-hour interval.
    TimerRecordDraft longer = draftOn(report, 1200);
    longer.source = TimerRecordSource::edited;
    // Each step passes on the entry returned by the step before. An older copy would be refused as
    // changed elsewhere.
    const CommandResult<TimerHistoryEntry> edited = commands.replace(created.value(), longer);
    ASSERT_TRUE(edited.isSuccess());
    EXPECT_EQ(edited.value().durationSeconds(), 1200);
    EXPECT_TRUE(commands.moveToTrash(edited.value()).isSuccess());
    // The helper returns the number the query yields, here an id instead of a count. This works
    // because the trash holds exactly one row.
    const qint64 trashId = db.count(u"SELECT id FROM timer_entry_trash"_s);
    const CommandResult<TimerHistoryEntry> restored = commands.restore(trashId);
    ASSERT_TRUE(restored.isSuccess());
    EXPECT_EQ(restored.value().source(), TimerRecordSource::restored);
    EXPECT_TRUE(commands.moveToTrash(restored.value()).isSuccess());
    EXPECT_TRUE(commands.permanentlyDelete(db.count(u"SELECT id FROM timer_entry_trash"_s)).isSuccess());
    // The trash is already empty after the permanent delete, yet emptying it still succeeds and
    // still refreshes.
    EXPECT_TRUE(commands.emptyTrash().isSuccess());
    // Create, replace, trash, restore, trash again, delete for good and empty the trash make
    // seven.
    EXPECT_EQ(invalidator.calls, 7);
    // Neither count can be negative, so a sum of 0 means both tables are empty.
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM time_entries"_s) + db.count(u"SELECT COUNT(*) FROM timer_entry_trash"_s), 0);
    EXPECT_TRUE(telemetry.entries.isEmpty());
}

} // namespace
} // namespace orvel
