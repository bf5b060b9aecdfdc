/*
 * Drives a telemetry controller over a test database, an in-memory keyring and a clock that a test
 * can move, then checks what is left in both stores. Consent, installation id and first-value
 * state are kept in the keyring, whose answers arrive later through the event loop; counts, their
 * owner and a local note on consent are rows of app_settings. A test therefore acts, calls
 * settle() where the keyring is involved, and only then reads the result. Plain counts under a
 * settled grant are in the database at once.
 */
#include "telemetry/telemetry_controller.h"

#include "core/platform/gated_secure_storage.h"
#include "core/platform/in_memory_secure_storage.h"
#include "core/utils/worker_pool.h"
#include "data/planner_test_database.h"
#include "data/settings/app_settings.h"
#include "telemetry/telemetry_counter_map.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include "process_events_until.h"
#include "scoped_environment_variable.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The first five names are keyring entries; the four after them are keys in app_settings.
const QString kConsent = u"orvel.telemetry.consent.v2"_s;
const QString kInstallation = u"orvel.telemetry.installation.v2"_s;
const QString kPendingDeletion = u"orvel.telemetry.pending_deletion.v2"_s;
const QString kInstalledAt = u"orvel.telemetry.installed_at.v1"_s;
const QString kFirstValueSent = u"orvel.telemetry.first_value_sent.v1"_s;
const QString kDaily = u"telemetry_daily_counters_v1"_s;
const QString kAcknowledged = u"telemetry_acknowledged_counters_v2"_s;
const QString kOwner = u"telemetry_counters_owner_v2"_s;
const QString kLocalConsent = u"telemetry_local_consent_v1"_s;

// Until the start-up has ended and the keyring has answered every call asked of it.
void settle(const TelemetryController &controller)
{
    // Both conditions are needed: the state can leave loading while a later keyring call, such as
    // storing the first-value flag, is still open. If the wait ends without them, the test is
    // marked failed but goes on.
    EXPECT_TRUE(testing::processEventsUntil([&] {
        return controller.state() != TelemetryConsentState::loading && !controller.isWaitingForKeyring();
    }));
}

class TelemetryControllerTest : public ::testing::Test {
protected:
    // Built with the network switch as the test left it; the start-up has run.
    std::unique_ptr<TelemetryController> startController()
    {
        // The clock captures the fixture and reads now at each call, so assigning to now moves the
        // time of a running controller.
        auto controller = std::make_unique<TelemetryController>(db.database(), keyring, workers, [this] { return now; });
        QCoreApplication::processEvents();
        // After a failed start-up the state stays loading, and settle() would wait for a change
        // that does not come.
        if (controller->isWaitingForKeyring()) // not after a start-up that failed on the database
            settle(*controller);
        return controller;
    }
    std::unique_ptr<TelemetryController> startGranted()
    {
        // Only the consent is stored, not an id, so the start-up creates one and counts the
        // opening. That is why the expected days in the tests below begin with app_open 1.
        keyring.write(kConsent, u"granted"_s);
        auto controller = startController();
        EXPECT_EQ(controller->state(), TelemetryConsentState::granted);
        return controller;
    }

    // Empty when the row does not exist, which is how the tests tell that nothing was written from
    // a row that is merely empty.
    std::optional<QString> setting(const QString &key) { return readAppSetting(db.database(), key); }
    TelemetryCounterMap daily() { return decodeTelemetryCounterMap(setting(kDaily)); }
    // The counts of one day as compact JSON, "null" when the day is absent.
    std::string day(const char *key)
    {
        // Counters appear in the order in which they were first counted, so the expected strings
        // fix that order as well as the numbers.
        const TelemetryCounterMap map = daily();
        return map.contains(key) ? map[key].dump() : "null";
    }
    std::vector<std::string> days()
    {
        std::vector<std::string> keys;
        const TelemetryCounterMap map = daily();
        for (const auto &[key, counts] : map.items())
            keys.push_back(key);
        return keys;
    }

    // Without a value the switch is off, whatever the environment of the test run says; a set
    // variable would make the controller start as denied.
    testing::ScopedEnvironmentVariable networkOn{"ORVEL_DISABLE_NETWORK", std::nullopt};
    testing::PlannerTestDatabase db;
    InMemorySecureStorage keyring;
    WorkerPool workers; // ends before the keyring its calls use
    // Local time, as the day keys are: this moment counts under 2024-05-06.
    QDateTime now{QDate(2024, 5, 6), QTime(10, 0)};
};

TEST_F(TelemetryControllerTest, SwitchedOffNetworkTouchesNothing)
{
    // Blanks or a line break around the 1 do not weaken the switch.
    for (const char *value : {"1", " 1", "1\n"}) {
        SCOPED_TRACE(value);
        testing::ScopedEnvironmentVariable off("ORVEL_DISABLE_NETWORK", QByteArray(value));
        // A normal start-up deletes this legacy row, so finding it unchanged at the end shows that
        // the start-up left the database alone. OR REPLACE is needed because each round writes it
        // again.
        db.execute(u"INSERT OR REPLACE INTO app_settings (key, value) VALUES ('telemetry_consent_v1', 'granted')"_s);
        keyring.write(kConsent, u"granted"_s);
        // Taken after the write above, so that the test's own use of the keyring is not held
        // against the controller.
        const int callsBefore = keyring.calls();

        auto controller = startController();
        EXPECT_EQ(controller->state(), TelemetryConsentState::denied);
        controller->record(u"task_created"_s);
        controller->recordMetrics({{u"frame_count"_s, 3}});
        controller->setConsent(true);
        TelemetryReporter::recordEvent(u"app_resume"_s);
        controller->setConsent(false);

        EXPECT_EQ(controller->state(), TelemetryConsentState::denied);
        EXPECT_EQ(keyring.calls(), callsBefore);
        EXPECT_EQ(setting(u"telemetry_consent_v1"_s), u"granted"_s);
        EXPECT_EQ(setting(kDaily), std::nullopt);
    }
}

TEST_F(TelemetryControllerTest, StartupLoadsTheStoredConsentAndDropsLegacyRows)
{
    struct Case {
        std::optional<QString> stored;
        TelemetryConsentState expected;
    };
    // Only the exact words count: a capital letter or an empty entry leaves the question open,
    // just as a missing entry does.
    const Case cases[] = {
        {std::nullopt, TelemetryConsentState::undecided}, {u"granted"_s, TelemetryConsentState::granted},
        {u"denied"_s, TelemetryConsentState::denied},     {u"Granted"_s, TelemetryConsentState::undecided},
        {u""_s, TelemetryConsentState::undecided},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.value_or(u"(none)"_s).toStdString());
        // Each case gets its own database and keyring, since ids, counters and deleted rows of one
        // case would change the row count of the next. The controller is declared after them and
        // so is destroyed first.
        testing::PlannerTestDatabase fresh;
        InMemorySecureStorage store;
        if (c.stored)
            store.write(kConsent, *c.stored);
        for (const QString &legacy :
             {u"telemetry_consent_v1"_s, u"telemetry_consent_v2"_s, u"telemetry_installation_v1"_s, u"telemetry_x"_s})
            writeAppSetting(fresh.database(), legacy, u"old"_s);

        TelemetryController controller(fresh.database(), store, workers, [this] { return now; });
        // Construction only schedules the start-up; nothing is loaded until the event loop runs.
        EXPECT_EQ(controller.state(), TelemetryConsentState::loading);
        settle(controller);
        EXPECT_EQ(controller.state(), c.expected);

        // "telemetry_x" is not ours; a grant adds the owner and the counters, a refusal its local copy.
        const int rows = c.expected == TelemetryConsentState::granted  ? 3
                         : c.expected == TelemetryConsentState::denied ? 2
                                                                       : 1;
        // The pattern also matches telemetry_x. A grant leaves that row, the owner and the
        // counters, which makes 3; a refusal leaves it and the local consent, which makes 2;
        // otherwise it stands alone.
        EXPECT_EQ(fresh.count(u"SELECT COUNT(*) FROM app_settings WHERE key LIKE 'telemetry_%'"_s), rows);
        const std::optional<QString> id = store.read(kInstallation);
        EXPECT_EQ(id.has_value(), c.expected == TelemetryConsentState::granted);
        if (c.expected == TelemetryConsentState::granted) {
            EXPECT_EQ(readAppSetting(fresh.database(), kOwner), id);
            EXPECT_EQ(readAppSetting(fresh.database(), kDaily), uR"({"2024-05-06":{"app_open":1}})"_s);
        }
    }
}

TEST_F(TelemetryControllerTest, ACallDuringTheStartupRunsOnceTheKeyringHasAnswered)
{
    // Holds the keyring's calls back until open(), which keeps the controller in its start-up for
    // as long as the test needs.
    testing::GatedSecureStorage slowKeyring(keyring);
    keyring.write(kConsent, u"granted"_s);
    TelemetryController controller(db.database(), slowKeyring, workers, [this] { return now; });
    controller.record(u"task_created"_s); // before the first turn of the event loop: starts the start-up
    // Once one call waits at the gate, the start-up is known to be under way and unable to finish.
    ASSERT_TRUE(testing::processEventsUntil([&] { return slowKeyring.waiting() == 1; }));
    controller.record(u"search_used"_s);
    EXPECT_EQ(controller.state(), TelemetryConsentState::loading);
    EXPECT_EQ(setting(kDaily), std::nullopt);

    slowKeyring.open();
    settle(controller);
    EXPECT_EQ(controller.state(), TelemetryConsentState::granted);
    QCoreApplication::processEvents(); // the scheduled start-up does not run a second time
    // app_open comes first although task_created was recorded before the start-up had ended: early
    // calls are held and counted after the opening.
    EXPECT_EQ(day("2024-05-06"), R"({"app_open":1,"task_created":1,"search_used":1})");
}

TEST_F(TelemetryControllerTest, ARefusalHoldsOnADeviceWhoseKeyringDoesNotAnswer)
{
    // The first argument says whether reads are answered, the second whether writes are.
    keyring.setAnswering(false, false);
    {
        auto controller = startController();
        EXPECT_EQ(controller->state(), TelemetryConsentState::undecided);
        controller->setConsent(false);
        // Checked before settle(): a refusal takes effect at once and does not depend on the
        // keyring storing it.
        EXPECT_EQ(controller->state(), TelemetryConsentState::denied);
        settle(*controller);
    }
    EXPECT_EQ(setting(kLocalConsent), u"denied"_s);

    // The next start reads the refusal before, and instead of, the keyring.
    const int callsBefore = keyring.calls();
    auto next = startController();
    EXPECT_EQ(next->state(), TelemetryConsentState::denied);
    EXPECT_EQ(keyring.calls(), callsBefore);

    // A later grant that the keyring keeps replaces it, here and at the next start.
    keyring.setAnswering(true, true);
    next->setConsent(true);
    settle(*next);
    EXPECT_EQ(next->state(), TelemetryConsentState::granted);
    // The local refusal has to go, because the next start reads it before the keyring and would
    // deny in spite of the stored grant.
    EXPECT_EQ(setting(kLocalConsent), std::nullopt);
    // The old controller ends first, so the last check rests on what was stored and not on a
    // controller still running.
    next.reset();
    EXPECT_EQ(startController()->state(), TelemetryConsentState::granted);
}

TEST_F(TelemetryControllerTest, ARefusalInTheKeyringIsAlsoKeptOnTheDevice)
{
    keyring.write(kConsent, u"denied"_s);
    EXPECT_EQ(startController()->state(), TelemetryConsentState::denied);
    // With this copy in place, later starts can refuse without asking the keyring, as the test
    // above shows.
    EXPECT_EQ(setting(kLocalConsent), u"denied"_s);
}

TEST_F(TelemetryControllerTest, AWithdrawalOverridesAGrantStillWaitingForTheKeyring)
{
    auto started = startController();
    TelemetryController &controller = *started;
    EXPECT_FALSE(controller.isAnsweredInThisRun());

    int decided = 0;
    controller.setConsent(true, [&] { ++decided; });
    // Follows with no event loop turn in between, so the grant has not yet been kept when the
    // withdrawal arrives.
    controller.setConsent(false, [&] { ++decided; });
    EXPECT_EQ(controller.state(), TelemetryConsentState::denied);
    EXPECT_TRUE(controller.isAnsweredInThisRun());
    settle(controller);
    EXPECT_EQ(controller.state(), TelemetryConsentState::denied);
    // The callback of a grant that was overtaken is dropped, not called late; a caller cannot
    // count on one callback for each call.
    EXPECT_EQ(decided, 1) << "only the withdrawal";
    EXPECT_EQ(keyring.read(kConsent), u"denied"_s);
    // The overtaken grant must leave no id behind, or the device would keep an installation that
    // nobody agreed to.
    EXPECT_EQ(keyring.read(kInstallation), std::nullopt);
    EXPECT_EQ(setting(kDaily), std::nullopt);
}

TEST_F(TelemetryControllerTest, UndecidedCountsNothing)
{
    auto controller = startController();
    EXPECT_EQ(controller->state(), TelemetryConsentState::undecided);
    controller->record(u"task_created"_s);
    controller->recordMetrics({{u"frame_count"_s, 120}});
    EXPECT_EQ(setting(kDaily), std::nullopt);
    EXPECT_EQ(keyring.read(kInstallation), std::nullopt);
}

TEST_F(TelemetryControllerTest, GrantingCreatesAVersionFourIdAndCountsTheOpening)
{
    auto controller = startController();
    bool decided = false;
    controller->setConsent(true, [&] { decided = true; });
    EXPECT_EQ(controller->state(), TelemetryConsentState::undecided) << "until the keyring has kept it";
    settle(*controller);
    EXPECT_TRUE(decided);
    EXPECT_EQ(controller->state(), TelemetryConsentState::granted);
    EXPECT_EQ(keyring.read(kConsent), u"granted"_s);
    const QString id = keyring.read(kInstallation).value_or(QString());
    // In a random UUID the third group begins with 4, the version, and the fourth with 8, 9, a or
    // b, the variant.
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s)
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    EXPECT_EQ(setting(kOwner), id);
    EXPECT_EQ(day("2024-05-06"), R"({"app_open":1})");
}

TEST_F(TelemetryControllerTest, OnlyTheFirstFirstValueEventCounts)
{
    auto controller = startGranted();
    controller->record(u"task_completed"_s);
    settle(*controller);
    // One completion gives three counters beside the opening: the event itself, its first_ form
    // and the minutes. With no installed-at time stored, the distance is zero and is raised to 1.
    EXPECT_EQ(day("2024-05-06"), R"({"app_open":1,"task_completed":1,"first_task_completed":1,"first_value_minutes":1})");
    EXPECT_EQ(keyring.read(kFirstValueSent), u"true"_s);

    controller->record(u"task_completed"_s);
    controller->record(u"routine_completed"_s);
    // This event is itself a first value with no plain counter beside it, so once the flag is set
    // it adds nothing, while the two completions above still count themselves.
    controller->record(u"first_editor_document"_s);
    settle(*controller);
    EXPECT_EQ(day("2024-05-06"), R"({"app_open":1,"task_completed":2,"first_task_completed":1,)"
                                 R"("first_value_minutes":1,"routine_completed":1})");
}

TEST_F(TelemetryControllerTest, FirstValueMinutesRunFromTheInstalledAtTime)
{
    struct Case {
        const char *name;
        std::optional<QString> installedAt;
        const char *firstEvent; // what is recorded
        const char *expected;   // the day's counts after it
        QString storedAfter;    // the installed-at entry then
    };
    // The clock stands at 10:00:00. From 08:29:30 that is 90 minutes and 30 seconds, which counts
    // as 90. A missing or unparsable time is replaced by now, while one in the future is kept as
    // stored and still gives 1.
    const Case cases[] = {
        {"no installed-at: now, at least one minute", std::nullopt, "first_editor_document",
         R"({"app_open":1,"first_editor_document":1,"first_value_minutes":1})", u"2024-05-06T10:00:00.000"_s},
        {"truncated to whole minutes", u"2024-05-06T08:29:30.000"_s, "routine_completed",
         R"({"app_open":1,"routine_completed":1,"first_routine_completed":1,"first_value_minutes":90})",
         u"2024-05-06T08:29:30.000"_s},
        {"unparsable counts as absent", u"gestern"_s, "task_completed",
         R"({"app_open":1,"task_completed":1,"first_task_completed":1,"first_value_minutes":1})",
         u"2024-05-06T10:00:00.000"_s},
        {"an installed-at after now gives one minute", u"2024-05-07T10:00:00.000"_s, "first_editor_document",
         R"({"app_open":1,"first_editor_document":1,"first_value_minutes":1})", u"2024-05-07T10:00:00.000"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testing::PlannerTestDatabase fresh;
        InMemorySecureStorage store;
        store.write(kConsent, u"granted"_s);
        if (c.installedAt)
            store.write(kInstalledAt, *c.installedAt);
        TelemetryController controller(fresh.database(), store, workers, [this] { return now; });
        // Recorded before the start-up has run, so the call also starts it; settle() then covers
        // both the start-up and the first-value steps.
        controller.record(QString::fromLatin1(c.firstEvent), 1);
        settle(controller);
        EXPECT_EQ(decodeTelemetryCounterMap(readAppSetting(fresh.database(), kDaily))["2024-05-06"].dump(), c.expected);
        EXPECT_EQ(store.read(kInstalledAt), c.storedAfter);
    }
}

TEST_F(TelemetryControllerTest, AFirstValueFlagThatCannotBeWrittenCountsNothingAndTriesAgain)
{
    auto controller = startGranted();
    // Reads still work, so the controller learns that no flag is set but cannot store one.
    keyring.setAnswering(true, false);
    controller->record(u"task_completed"_s);
    settle(*controller);
    // The plain count stands. The first-value pair waits for the flag, because counting it without
    // one would count it again at the next completion.
    EXPECT_EQ(day("2024-05-06"), R"({"app_open":1,"task_completed":1})");
    keyring.setAnswering(true, true);
    controller->record(u"task_completed"_s);
    settle(*controller);
    // The second completion makes task_completed 2 and, now that the flag can be kept, adds the
    // pair once.
    EXPECT_EQ(day("2024-05-06"), R"({"app_open":1,"task_completed":2,"first_task_completed":1,"first_value_minutes":1})");
}

TEST_F(TelemetryControllerTest, NamesOffTheListAndCountsBelowOneChangeNothing)
{
    auto controller = startGranted();
    // Already holds app_open from the start; comparing the whole row shows that none of the calls
    // added even an empty entry.
    const std::optional<QString> before = setting(kDaily);
    controller->record(u"secret_screen"_s);
    controller->record(u"task_created"_s, 0);
    controller->record(u"task_created"_s, -3);
    controller->record(u"task_completed"_s, 0); // not counted, and no first value either
    controller->recordMetrics({{u"slow_frame_count"_s, 0}, {u"unknown"_s, 5}});
    settle(*controller);
    EXPECT_EQ(setting(kDaily), before);
    EXPECT_EQ(keyring.read(kFirstValueSent), std::nullopt);
}

TEST_F(TelemetryControllerTest, CountsStopAtTenMillion)
{
    auto controller = startGranted();
    // 9,999,990 and 20 would make 10,000,010 and are held at 10,000,000. The limit also applies to
    // a single large count and to metrics.
    controller->record(u"task_created"_s, 9'999'990);
    controller->record(u"task_created"_s, 20);
    controller->record(u"focus_seconds"_s, 50'000'000);
    controller->recordMetrics({{u"frame_count"_s, 10'000'001}});
    EXPECT_EQ(day("2024-05-06"),
              R"({"app_open":1,"task_created":10000000,"focus_seconds":10000000,"frame_count":10000000})");
}

TEST_F(TelemetryControllerTest, RecordMetricsKeepsOnlyListedPositiveCounts)
{
    auto controller = startGranted();
    controller->recordMetrics({{u"frame_count"_s, 120}, {u"slow_frame_count"_s, 0}, {u"not_an_event"_s, 5}});
    // frame_count adds up to 120 + 30 = 150 across the calls, and slow_frame_count gets no entry
    // at all, since its only value was 0.
    controller->recordMetrics({{u"frame_count"_s, 30}, {u"very_slow_frame_count"_s, 2}});
    EXPECT_EQ(day("2024-05-06"), R"({"app_open":1,"frame_count":150,"very_slow_frame_count":2})");
}

TEST_F(TelemetryControllerTest, DaysSplitAtLocalMidnightAndOnlyTheLatestEightStay)
{
    now = QDateTime(QDate(2024, 3, 24), QTime(23, 59, 30));
    auto controller = startGranted(); // app_open on the 24th
    // One minute after the opening, but past local midnight, so the count belongs to a new day.
    // app_open stays with the 24th.
    now = QDateTime(QDate(2024, 3, 25), QTime(0, 0, 30));
    controller->record(u"task_created"_s);
    EXPECT_EQ(days(), (std::vector<std::string>{"2024-03-24", "2024-03-25"}));
    EXPECT_EQ(day("2024-03-25"), R"({"task_created":1})");

    // On through Berlin's spring clock change.
    for (int offset = 1; offset <= 7; ++offset) {
        // Offsets 1 to 7 give 26 March to 1 April. With the 24th and 25th that is nine days, so
        // the 24th is dropped. Days are added to the date, not as hours, because 31 March is an
        // hour short in Berlin.
        now = QDateTime(QDate(2024, 3, 25).addDays(offset), QTime(12, 0));
        controller->record(u"task_created"_s);
    }
    EXPECT_EQ(days(), (std::vector<std::string>{"2024-03-25", "2024-03-26", "2024-03-27", "2024-03-28",
                                                "2024-03-29", "2024-03-30", "2024-03-31", "2024-04-01"}));
}

TEST_F(TelemetryControllerTest, WithdrawingForgetsTheInstallationAndAGrantStartsAFreshOne)
{
    auto controller = startGranted();
    controller->record(u"task_created"_s);
    // Planted by the test so that the withdrawal has an acknowledged row to remove as well.
    writeAppSetting(db.database(), kAcknowledged, uR"({"2024-05-06":{"app_open":1}})"_s);
    const std::optional<QString> firstId = keyring.read(kInstallation);
    ASSERT_TRUE(firstId);

    controller->setConsent(false);
    EXPECT_EQ(controller->state(), TelemetryConsentState::denied);
    settle(*controller);
    // The id is not simply erased: it moves to the pending deletion entry, which is what remains
    // to name the old installation.
    EXPECT_EQ(keyring.read(kPendingDeletion), firstId);
    EXPECT_EQ(keyring.read(kConsent), u"denied"_s);
    EXPECT_EQ(keyring.read(kInstallation), std::nullopt);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM app_settings WHERE key LIKE 'telemetry_%'"_s), 1) << "the refusal";
    controller->record(u"task_created"_s);
    EXPECT_EQ(setting(kDaily), std::nullopt);

    controller->setConsent(true);
    settle(*controller);
    EXPECT_EQ(controller->state(), TelemetryConsentState::granted);
    const std::optional<QString> secondId = keyring.read(kInstallation);
    ASSERT_TRUE(secondId);
    EXPECT_NE(secondId, firstId);
    EXPECT_EQ(setting(kOwner), secondId);
    // The count begins again with the new opening; the task_created from before the withdrawal
    // must not appear under the new id.
    EXPECT_EQ(setting(kDaily), uR"({"2024-05-06":{"app_open":1}})"_s);
    EXPECT_EQ(keyring.read(kPendingDeletion), firstId); // left for the upload to settle
}

TEST_F(TelemetryControllerTest, WithdrawingWithoutAnIdLeavesNoPendingDeletion)
{
    auto controller = startController();
    controller->setConsent(false);
    settle(*controller);
    EXPECT_EQ(controller->state(), TelemetryConsentState::denied);
    EXPECT_EQ(keyring.read(kConsent), u"denied"_s);
    // No id was ever created here, so there is nothing whose deletion could be pending.
    EXPECT_EQ(keyring.read(kPendingDeletion), std::nullopt);
}

TEST_F(TelemetryControllerTest, ACountUnderAnotherOwnerEmptiesBothMapsFirst)
{
    auto controller = startGranted();
    controller->record(u"task_created"_s, 5);
    writeAppSetting(db.database(), kAcknowledged, uR"({"2024-05-06":{"task_created":5}})"_s);
    // The counts now claim to belong to another installation, while the keyring still holds this
    // one's id.
    writeAppSetting(db.database(), kOwner, u"00000000-0000-4000-8000-000000000000"_s);

    controller->record(u"category_created"_s);
    // The opening and the five earlier tasks are gone: counts kept for one id must not be carried
    // on under another. The new event is counted only after both maps are emptied, and the owner
    // row is set right with it.
    EXPECT_EQ(setting(kDaily), uR"({"2024-05-06":{"category_created":1}})"_s);
    EXPECT_EQ(setting(kAcknowledged), std::nullopt);
    EXPECT_EQ(setting(kOwner), keyring.read(kInstallation));
}

TEST_F(TelemetryControllerTest, AnUndecodableDailyRowIsReplacedByTheNextCount)
{
    auto controller = startGranted();
    // Valid JSON, but a list where the map of days should be. Its contents are not rescued, and
    // the next count starts a new map.
    writeAppSetting(db.database(), kDaily, uR"([{"2024-05-05":{"app_open":4}}])"_s);
    controller->record(u"search_used"_s);
    EXPECT_EQ(setting(kDaily), uR"({"2024-05-06":{"search_used":1}})"_s);
}

TEST_F(TelemetryControllerTest, AKeyringThatDoesNotAnswerKeepsTheQuestionOpenAndCountsNothing)
{
    struct Case {
        const char *name;
        bool reads;
        bool writes;
        bool idStored; // an id is there, only the consent cannot be stored
    };
    for (const Case &c : {Case{"writes refused", true, false, false}, Case{"nothing answers", false, false, false},
                          Case{"the consent cannot be stored", true, false, true}}) {
        SCOPED_TRACE(c.name);
        testing::PlannerTestDatabase fresh;
        InMemorySecureStorage store;
        if (c.idStored)
            store.write(kInstallation, u"6f1c2a9e-0b7d-4c1e-9a55-3d2f8e7b6c10"_s);
        TelemetryController controller(fresh.database(), store, workers, [this] { return now; });
        // The start-up runs while the keyring still answers, so the failures set next meet only
        // the grant.
        settle(controller);
        store.setAnswering(c.reads, c.writes);

        controller.setConsent(true);
        settle(controller);
        EXPECT_EQ(controller.state(), TelemetryConsentState::undecided);
        // The answer was given even though it could not be kept, so the controller separates
        // having been answered in this run from being granted.
        EXPECT_TRUE(controller.isAnsweredInThisRun());
        controller.record(u"task_created"_s);
        EXPECT_EQ(readAppSetting(fresh.database(), kDaily), std::nullopt);
        EXPECT_EQ(readAppSetting(fresh.database(), kOwner), std::nullopt);
    }
}

// Once asked at every start: the device keeps that a grant was not kept, and the question
// waits until a keyring answers.
TEST_F(TelemetryControllerTest, AGrantTheKeyringDidNotKeepIsAskedAgainOnlyOnceAKeyringAnswers)
{
    keyring.setAnswering(false, false);
    {
        auto controller = startController();
        EXPECT_FALSE(controller->isQuestionDeferred()) << "never asked before";
        controller->setConsent(true);
        settle(*controller);
        EXPECT_EQ(controller->state(), TelemetryConsentState::undecided);
    }
    // The note records only that a grant was lost; it does not count as consent, and the starts
    // below stay undecided.
    EXPECT_EQ(setting(kLocalConsent), u"grant_not_kept"_s);

    // Two starts, because the first must leave the note in place for the second.
    for (const int start : {1, 2}) {
        SCOPED_TRACE(start);
        auto controller = startController();
        EXPECT_EQ(controller->state(), TelemetryConsentState::undecided);
        EXPECT_TRUE(controller->isQuestionDeferred());
        controller->record(u"task_created"_s);
        EXPECT_EQ(setting(kDaily), std::nullopt);
    }

    keyring.setAnswering(true, true);
    auto answering = startController();
    EXPECT_EQ(answering->state(), TelemetryConsentState::undecided);
    // A keyring that answers reopens the question, but the earlier yes is not turned into a grant:
    // the state stays undecided until setConsent() is called again.
    EXPECT_FALSE(answering->isQuestionDeferred());
    answering->setConsent(true);
    settle(*answering);
    EXPECT_EQ(answering->state(), TelemetryConsentState::granted);
    EXPECT_EQ(setting(kLocalConsent), std::nullopt);
}

TEST_F(TelemetryControllerTest, AStoredGrantWithoutAnIdThatCanBeCreatedStartsUndecided)
{
    keyring.write(kConsent, u"granted"_s);
    // Set after the consent has been written, since from here on the keyring takes no writes. The
    // grant can be read, but a new id cannot be stored, and without an id nothing may be counted.
    keyring.setAnswering(true, false);
    auto controller = startController();
    EXPECT_EQ(controller->state(), TelemetryConsentState::undecided);
    EXPECT_EQ(setting(kDaily), std::nullopt);
}

TEST_F(TelemetryControllerTest, ReporterCallsFromAnotherThreadAreCountedOnTheOwnerThread)
{
    auto controller = startGranted();
    std::thread worker([] {
        TelemetryReporter::recordEvent(u"sync_started"_s);
        // An error counts twice, once under its own name and once under app_error.
        TelemetryReporter::recordError(u"platform_error"_s);
    });
    worker.join();
    EXPECT_EQ(day("2024-05-06"), R"({"app_open":1})"); // not yet: they wait for the owner's event loop
    QCoreApplication::processEvents();
    EXPECT_EQ(day("2024-05-06"), R"({"app_open":1,"sync_started":1,"app_error":1,"platform_error":1})");

    // Queued before the dispose, dropped after it.
    std::thread late([] { TelemetryReporter::recordEvent(u"sync_failed"_s); });
    // Joining first makes sure the event was handed over before dispose(), so the test covers a
    // queued call and not one made too late.
    late.join();
    controller->dispose();
    QCoreApplication::processEvents();
    // This call comes from the owner's own thread, yet it is dropped too, since the disposed
    // controller is no longer the reporter's target.
    TelemetryReporter::recordEvent(u"sync_failed"_s);
    EXPECT_EQ(day("2024-05-06"), R"({"app_open":1,"sync_started":1,"app_error":1,"platform_error":1})");
}

TEST_F(TelemetryControllerTest, ALaterControllerTakesOverTheReporter)
{
    auto first = startGranted();
    // Shares the database, keyring and id with the first controller, so its opening raises the
    // same app_open to 2.
    auto second = startController();
    first->dispose(); // no longer the reporter's target: clears nothing
    // Called on the owner's thread, where the count is made at once, without a turn of the event
    // loop.
    TelemetryReporter::recordEvent(u"tour_started"_s);
    EXPECT_EQ(day("2024-05-06"), R"({"app_open":2,"tour_started":1})");
    second.reset();
    TelemetryReporter::recordEvent(u"tour_completed"_s); // nobody registered any more
    EXPECT_EQ(day("2024-05-06"), R"({"app_open":2,"tour_started":1})");
}

TEST_F(TelemetryControllerTest, AFailedStartupFailsEveryLaterCall)
{
    keyring.write(kConsent, u"granted"_s);
    // With the table gone, the start-up's first use of app_settings fails.
    db.execute(u"ALTER TABLE app_settings RENAME TO app_settings_gone"_s);
    auto controller = startController(); // the scheduled start-up fails without ending the event loop
    EXPECT_EQ(controller->state(), TelemetryConsentState::loading);
    // The table is back before the calls, so what they throw is the start-up's remembered failure
    // and not a new one. The start-up is not tried again.
    db.execute(u"ALTER TABLE app_settings_gone RENAME TO app_settings"_s);
    EXPECT_THROW(controller->record(u"task_created"_s), SqliteError);
    EXPECT_THROW(controller->recordMetrics({{u"frame_count"_s, 1}}), SqliteError);
    EXPECT_THROW(controller->setConsent(true), SqliteError);
    EXPECT_EQ(setting(kDaily), std::nullopt);
}

} // namespace
} // namespace orvel
