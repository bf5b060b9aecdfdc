/*
 * Checks how the widget's completion calls are settled against a real database file. The test sits
 * on the native end of the channel and sends "completeTask" or "completeRoutine" with the state
 * the widget last showed; the host applies the action only if that state still holds, and answers
 * with an outcome. The rows are then read back through the test's own handle on the same file,
 * which must be closed before looking for files the host left open. The fixture's clock stands
 * still, so its routine dates do not depend on the day of the run.
 */
#include "mobile/task_action/widget_task_action_host.h"

#include "core/database/schema/database_migrations.h"
#include "core/errors/errors.h"
#include "core/platform/in_memory_secure_storage.h"
#include "core/utils/date_key.h"
#include "data/planner_test_database.h"
#include "data/settings/app_settings.h"
#include "providers/telemetry/telemetry_providers.h"
#include "scoped_environment_variable.h"
#include "widget_channel_peer.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A real schema-91 file, the host over it on the program's end of its channel and the test as
// the native widget on the other end.
class WidgetTaskActionHostTest : public ::testing::Test {
protected:
    // Events are processed until the "bridgeReady" call has its answer, so a test starts with that
    // exchange behind it and sees only the answers to its own calls.
    WidgetTaskActionHostTest()
    {
        host.run([this](const MethodResult &result) { bridgeReadyAnswer = result; });
        testing::processEventsUntil([&] { return bridgeReadyAnswer.has_value(); });
    }

    // Both functions capture the fixture and read it when called, so it must outlive the host.
    WidgetTaskActionHost::Options options()
    {
        return {.databaseFactory =
                    [this] {
                        ++databasesMade;
                        return std::make_unique<AppDatabase>(DatabaseMigrations::schema(), false);
                    },
                .clock = [this] { return now; }};
    }

    // The task the widget shows, last modified at 10:00 UTC.
    qint64 shownTask()
    {
        const qint64 id = files.insertTaskRow(u"Faturayı öde"_s);
        // Replaces the row's own modification time with a known one, which the tests then send
        // back as `expectedUpdatedAt`. The handle stays open; callers close it before calling the
        // host.
        files.execute(u"UPDATE tasks SET updated_at = '2025-06-10T10:00:00.000Z' WHERE id = ?"_s, {id});
        return id;
    }
    // The blanks around the kind are deliberate input: the host accepts it all the same. The event
    // id is the same for each task, so it cannot be what tells two completions apart.
    static Json completeTask(qint64 taskId, const char *expectedUpdatedAt)
    {
        return {{"eventId", "e-1"},
                {"kind", " taskCompletion "},
                {"action", "complete"},
                {"taskId", taskId},
                {"expectedUpdatedAt", expectedUpdatedAt}};
    }
    // `expectedCount` is the count the widget last showed. The host increments only while the
    // stored count equals it, so a repeated tap with an old count changes nothing.
    Json completeRoutine(qint64 routineId, qint64 expectedCount) const
    {
        return {{"eventId", "e-2"},          {"kind", "routineCompletion"},
                {"action", "increment"},     {"targetId", routineId},
                {"routineDate", jsonString(dateKey(now))}, {"expectedCount", expectedCount}};
    }
    // Asserts after a call that the host holds nothing open: not the database, its journal nor
    // the owner lease. The probe is shown to see the test's own handle first.
    void expectDatabaseClosed()
    {
        const QString directory = QFileInfo(files.database().databaseFilePath()).path();
        EXPECT_FALSE(testing::openDatabaseFiles(directory).isEmpty());
        files.database().close();
        EXPECT_EQ(testing::openDatabaseFiles(directory), QStringList());
    }
    // Reading opens the test's handle again, which expectDatabaseClosed() closes before it probes.
    QString taskStatus(qint64 id)
    {
        return files.value(u"SELECT status FROM tasks WHERE id = ?"_s, {id}).toText();
    }

    testing::PlannerTestDatabase files;
    Instant now = Instant::local(2025, 6, 10, 15, 30); // a Tuesday
    int databasesMade = 0;
    testing::WidgetChannelPeer widget{widget_task_action::channelName()};
    // Built after `widget`, whose program end it takes, and after the clock and counter its
    // options read.
    WidgetTaskActionHost host{widget.ends.program, options()};
    // Although declared after the host, this is built before the constructor's body runs the host,
    // whose callback writes to it.
    std::optional<MethodResult> bridgeReadyAnswer;
};

TEST_F(WidgetTaskActionHostTest, AStaleTaskRefreshesTheWidgetAndAFreshOneIsCompletedEachCallClosingTheDatabase)
{
    EXPECT_EQ(widget.received, QStringList{u"bridgeReady"_s});
    EXPECT_EQ(bridgeReadyAnswer, MethodResult::success(nullptr));
    const qint64 id = shownTask();
    files.database().close();

    // The widget's copy is one second older than the stored 10:00:00, so the task is left alone.
    // The outcome is still handled and not retryable: sending the same call again could not
    // succeed.
    EXPECT_EQ(widget.callText(u"completeTask"_s, completeTask(id, "2025-06-10T09:59:59.000Z")),
              uR"({"handled":true,"changed":false,"retryable":false,"message":"Görev değişmiş; widget yenilendi."})"_s);
    expectDatabaseClosed();
    EXPECT_EQ(taskStatus(id), u"active"_s);

    // The same moment written at +03:00 is fresh.
    EXPECT_EQ(widget.callText(u"completeTask"_s, completeTask(id, "2025-06-10T13:00:00+03:00")),
              uR"({"handled":true,"changed":true,"retryable":false})"_s);
    expectDatabaseClosed();
    EXPECT_EQ(taskStatus(id), u"completed"_s);

    // Done already, or not there: settled, nothing to say.
    EXPECT_EQ(widget.callText(u"completeTask"_s, completeTask(id, "2025-06-10T10:00:00Z")),
              uR"({"handled":true,"changed":false,"retryable":false})"_s);
    EXPECT_EQ(widget.callText(u"completeTask"_s, completeTask(id + 40, "2025-06-10T10:00:00Z")),
              uR"({"handled":true,"changed":false,"retryable":false})"_s);
    expectDatabaseClosed();
    // Each call was answered before the next one was sent, so none could share an opening; compare
    // the test of calls sent together.
    EXPECT_EQ(databasesMade, 4); // one opening per call
}

TEST_F(WidgetTaskActionHostTest, AnUnknownMethodOpensNoDatabaseAndInvalidArgumentsAreAnOutcome)
{
    EXPECT_EQ(widget.callText(u"deleteTask"_s, completeTask(1, "2025-06-10T10:00:00Z")),
              u"notImplemented: Unsupported widget task action."_s);
    // The method name is checked before the database is needed.
    EXPECT_EQ(databasesMade, 0);

    const qint64 id = shownTask();
    files.database().close();
    Json asDouble = completeTask(id, "2025-06-10T10:00:00Z");
    // The id must be an integer in the JSON: for task 1, both 1.0 and "1" are refused. The loop
    // below adds arguments that are no object at all, null and a bare text.
    asDouble["taskId"] = double(id);
    Json asText = completeTask(id, "2025-06-10T10:00:00Z");
    asText["taskId"] = std::to_string(id);
    for (const Json &arguments : {asDouble, asText, Json(), Json("x")}) {
        SCOPED_TRACE(writeJson(arguments).toStdString());
        EXPECT_EQ(widget.callText(u"completeTask"_s, arguments),
                  uR"({"handled":false,"changed":false,"retryable":false,"message":"Geçersiz widget görevi."})"_s);
    }
    // Missing fields are an outcome here too, with the routine's own message.
    EXPECT_EQ(widget.callText(u"completeRoutine"_s, Json::object()),
              uR"({"handled":false,"changed":false,"retryable":false,"message":"Geçersiz widget rutini."})"_s);
    expectDatabaseClosed();
    EXPECT_EQ(taskStatus(id), u"active"_s);
}

TEST_F(WidgetTaskActionHostTest, RoutineCallsBackToBackIncrementOnceThenFindTheCountChanged)
{
    // A target of 3 leaves room for more increments after the first, so it is the changed count
    // that stops the second call and not a finished routine.
    files.execute(u"INSERT INTO routines (id, title, created_at, completion_mode, completion_target) "
                  "VALUES (3, 'Su iç', '2025-01-01T08:00:00.000', 'repetitions', 3)"_s);
    files.database().close();

    // Sent together, served one after the other with the same expected count.
    std::vector<MethodResult> answers;
    // Both calls go out before events are processed again, and both expect a count of 0.
    for (int i = 0; i < 2; ++i)
        widget.ends.native->invokeMethod(u"completeRoutine"_s, completeRoutine(3, 0),
                                         [&](const MethodResult &result) { answers.push_back(result); });
    ASSERT_TRUE(testing::processEventsUntil([&] { return answers.size() == 2; }, 10000));
    EXPECT_EQ(writeJson(answers[0].value), uR"({"handled":true,"changed":true,"retryable":false})"_s);
    // The first call raised the count from 0 to 1, so the second one's expected 0 no longer
    // matches.
    EXPECT_EQ(writeJson(answers[1].value),
              uR"({"handled":true,"changed":false,"retryable":false,"message":"Rutin değişmiş; widget yenilendi."})"_s);
    expectDatabaseClosed();
    EXPECT_EQ(files.count(u"SELECT completion_count FROM routine_completions WHERE routine_id = 3 AND date = ?"_s,
                          {dateKey(now)}),
              1);
    // The refused call must leave no token either: one increment, one token.
    EXPECT_EQ(files.count(u"SELECT COUNT(*) FROM routine_completion_tokens WHERE routine_id = 3"_s), 1);

    // The count of 1 is what the routine now holds for today, 10 June. Only the date, 9 June, is
    // out of step, and the answer names the day as the reason.
    Json yesterday = completeRoutine(3, 1);
    yesterday["routineDate"] = jsonString(dateKey(now.date().addDays(-1)));
    EXPECT_EQ(widget.callText(u"completeRoutine"_s, yesterday),
              uR"({"handled":true,"changed":false,"retryable":false,"message":"Gün değişti; widget yenilendi."})"_s);
}

// Calls sent together are served over one opening of the database, which the last one lets go.
TEST_F(WidgetTaskActionHostTest, CallsSentTogetherShareOneOpeningOfTheDatabase)
{
    std::vector<qint64> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back(shownTask());
    files.database().close();

    std::vector<MethodResult> answers;
    // Sending the whole batch without processing events in between keeps calls waiting while
    // earlier ones are served, which is what lets them share the database.
    for (const qint64 id : ids)
        widget.ends.native->invokeMethod(u"completeTask"_s, completeTask(id, "2025-06-10T10:00:00Z"),
                                         [&](const MethodResult &result) { answers.push_back(result); });
    ASSERT_TRUE(testing::processEventsUntil([&] { return answers.size() == ids.size(); }, 10000));
    // Forty calls, one opening. An opening per call would give 40 here.
    EXPECT_EQ(databasesMade, 1);
    for (const MethodResult &answer : answers)
        EXPECT_EQ(writeJson(answer.value), uR"({"handled":true,"changed":true,"retryable":false})"_s);
    expectDatabaseClosed();
    // The answers alone could be wrong, so the rows are counted as well.
    EXPECT_EQ(files.count(u"SELECT COUNT(*) FROM tasks WHERE status = 'completed'"_s), qint64(ids.size()));
}

TEST_F(WidgetTaskActionHostTest, OnlyACompletionThatChangedTheTaskIsCountedUnderAGrantedConsent)
{
    // Removes the variable while this test runs, so that a value set in the surrounding
    // environment cannot sway the result.
    const testing::ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", std::nullopt);
    // The host gets only a pointer to this storage, which is therefore declared first and
    // destroyed after it.
    InMemorySecureStorage keyring;
    keyring.write(u"orvel.telemetry.consent.v2"_s, u"granted"_s);
    keyring.write(u"orvel.telemetry.installation.v2"_s, u"installation-1"_s);
    const qint64 id = shownTask();
    files.database().close();
    testing::WidgetChannelPeer counted{u"counted"_s};
    // This host hides the fixture's and listens on its own channel. It is given no factory or
    // clock, so it runs on its defaults, and `databasesMade` does not count its openings.
    WidgetTaskActionHost host(counted.ends.program, {.bindings = {secureStorageProvider.bind(&keyring)}});
    host.run();

    counted.call(u"completeTask"_s, completeTask(id, "2025-06-10T09:00:00Z")); // stale
    // A setting that was never written and one without this counter both pass: either way the
    // stale call was not counted.
    EXPECT_FALSE(readAppSetting(files.database(), u"telemetry_daily_counters_v1"_s)
                     .value_or(QString())
                     .contains(u"widget_task_completed"_s));
    files.database().close();
    EXPECT_EQ(counted.callText(u"completeTask"_s, completeTask(id, "2025-06-10T10:00:00Z")),
              uR"({"handled":true,"changed":true,"retryable":false})"_s);
    // Exactly 1 after two calls, so only the one that changed the task was counted.
    const QString counters = readAppSetting(files.database(), u"telemetry_daily_counters_v1"_s).value_or(QString());
    EXPECT_TRUE(counters.contains(u"\"widget_task_completed\":1"_s)) << counters.toStdString();
    expectDatabaseClosed();
}

TEST_F(WidgetTaskActionHostTest, AFailedOpeningIsTheCallsErrorAndTheNextCallIsServed)
{
    const qint64 id = shownTask();
    files.database().close();
    bool failNext = true;
    testing::WidgetChannelPeer other{u"other"_s};
    WidgetTaskActionHost failing(other.ends.program, {.databaseFactory = [&] {
                                                          // std::exchange gives the old value and stores
                                                          // false, so the first opening gets the failing
                                                          // schema and later ones the plain one.
                                                          if (std::exchange(failNext, false)) {
                                                              DatabaseSchema schema = DatabaseMigrations::schema();
                                                              schema.onOpen = [](SqlConnection &) {
                                                                  throw StateError(u"bakım başarısız"_s);
                                                              };
                                                              return std::make_unique<AppDatabase>(schema, false);
                                                          }
                                                          return std::make_unique<AppDatabase>(DatabaseMigrations::schema(), false);
                                                      }});
    // A refused "bridgeReady" leaves the handler serving.
    other.answer = MethodResult::error(u"error"_s, u"widget gone"_s);
    std::optional<MethodResult> ready;
    failing.run([&](const MethodResult &result) { ready = result; });
    ASSERT_TRUE(testing::processEventsUntil([&] { return ready.has_value(); }));
    // The widget's refusal reaches the callback as an error result; the calls below show that the
    // host serves on regardless.
    EXPECT_EQ(ready->message, u"widget gone"_s);
    // A failed opening is an error of the channel, not an outcome with "handled" and "retryable"
    // fields.
    EXPECT_EQ(other.callText(u"completeTask"_s, completeTask(id, "2025-06-10T10:00:00Z")),
              u"error: Bad state: bakım başarısız"_s);
    // The same call now succeeds: the failed opening was not kept for reuse, and the task was
    // still active and unmodified.
    EXPECT_EQ(other.callText(u"completeTask"_s, completeTask(id, "2025-06-10T10:00:00Z")),
              uR"({"handled":true,"changed":true,"retryable":false})"_s);
    // Covers the failed opening as well, which must not leave a file open behind it.
    expectDatabaseClosed();
}

} // namespace
} // namespace orvel
