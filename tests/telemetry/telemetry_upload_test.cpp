/*
 * Runs the telemetry controller against a real database, an in-memory keyring and a local HTTPS
 * server, then checks both what was sent and what was stored. A recorded event goes into the daily
 * counters, a flush posts the days that differ from the acknowledged ones, and the server's answer
 * decides what becomes acknowledged. Withdrawing consent takes the other path, a DELETE that stays
 * pending in the keyring until it succeeds. The work is asynchronous, so a test has to call idle()
 * after an action before it looks at the results. The last two tests need no server and check the
 * endpoint rules and the device texts.
 */
#include "telemetry/telemetry_controller.h"
#include "telemetry/telemetry_device_context.h"
#include "telemetry/telemetry_upload.h"

#include "core/errors/errors.h"
#include "core/platform/curl_http_client.h"
#include "core/platform/in_memory_secure_storage.h"
#include "core/utils/json.h"
#include "core/utils/worker_pool.h"
#include "data/planner_test_database.h"
#include "data/settings/app_settings.h"
#include "support/sync_server/sync_test_server.h"
#include "process_events_until.h"
#include "scoped_environment_variable.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel::telemetry_upload_test {

// The tests read the keyring and the settings table directly under these keys, so they see what
// was really stored and not what the controller reports about itself.
const QString kPendingDeletion = u"orvel.telemetry.pending_deletion.v2"_s;
const QString kInstallation = u"orvel.telemetry.installation.v2"_s;
const QString kDaily = u"telemetry_daily_counters_v1"_s;
const QString kAcknowledged = u"telemetry_acknowledged_counters_v2"_s;
const std::string kEndpointPath = "/v1/public/telemetry";

// A count of -1 gives an answer that does not run out, so it lasts until clearScripts() removes
// it.
testing::ScriptedAnswer answering(int status, int times)
{
    testing::ScriptedAnswer answer;
    answer.status = status;
    answer.times = times;
    return answer;
}

// A granted controller over a real schema-91 file uploading to the tests' HTTPS server.
class TelemetryUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The controller keeps lambdas that refer to this fixture. Each client gets the test
        // server's certificate as an extra authority, so that certificate verification can succeed
        // against it.
        controller = std::make_unique<TelemetryController>(
            db.database(), keyring, workers, [this] { return now; },
            TelemetryUploadSetup{.config = config, .makeClient = [this]() -> std::shared_ptr<HttpClient> {
                                     return std::make_shared<CurlHttpClient>(
                                         HttpClientOptions{.extraCaCertificates = server.certificatePem()});
                                 }});
        // Consent is granted before each test body, and the wait lets the keyring finish first.
        // The assertion stops a test whose controller never reached the granted state.
        controller->setConsent(true);
        idle();
        ASSERT_EQ(controller->state(), TelemetryConsentState::granted);
    }
    void TearDown() override
    {
        // The controller goes first, while the database, keyring and pool it was given still
        // exist. Waiting for the workers afterwards keeps a job from running on while the
        // fixture's members are destroyed.
        controller->dispose();
        controller.reset();
        workers.waitForDone();
    }
    // Until the keyring, every flush and every deletion are done.
    void idle()
    {
        // All three flags must be clear at the same moment, since finishing one kind of work can
        // start another. A timeout marks the test as failed but does not leave it, so later checks
        // may then fail as well.
        EXPECT_TRUE(testing::processEventsUntil(
            [&] { return !controller->isWaitingForKeyring() && !controller->isFlushing() && !controller->isDeleting(); },
            20000));
    }
    std::string setting(const QString &key)
    {
        // The marker keeps a missing row apart from a row that holds an empty text or an empty
        // map.
        const std::optional<QString> value = readAppSetting(db.database(), key);
        return value ? value->toStdString() : "<none>";
    }
    std::vector<testing::RecordedRequest> posts()
    {
        // The requests are copied, so the result stays usable after server.clearRequests().
        // Deletions and other paths are left out.
        std::vector<testing::RecordedRequest> found;
        for (const auto &request : server.requests())
            if (request.method == "POST" && request.path == kEndpointPath)
                found.push_back(request);
        return found;
    }
    static Json days(const testing::RecordedRequest &request) { return parseJsonUtf8(request.body)["days"]; }

    testing::ScopedEnvironmentVariable networkOn{"ORVEL_DISABLE_NETWORK", std::nullopt};
    // Members are built in the order of their declaration, and the order matters here: the server
    // takes its directory from serverFiles, and config takes its address from the server. Moving
    // config above server would read an object that does not exist yet.
    QTemporaryDir serverFiles;
    testing::SyncTestServer server{serverFiles.path()};
    TelemetryConfig config{.endpoint = server.baseUrl() + u"/v1/public/telemetry"_s, .appVersion = u"0.4.0+26"_s};
    testing::PlannerTestDatabase db;
    InMemorySecureStorage keyring;
    WorkerPool workers;
    // The clock stands still, which is why all counts in these tests fall on the day 2024-05-06.
    QDateTime now{QDate(2024, 5, 6), QTime(10, 0)};
    std::unique_ptr<TelemetryController> controller;
};

TEST_F(TelemetryUploadTest, ACountIsUploadedAndWhatTheServerAcceptedIsAcknowledged)
{
    // One recorded event leads to four counters. app_open was counted without the test asking for
    // it, first_task_completed comes along with the first completion, and first_value_minutes is 1
    // even though the clock has not moved.
    controller->record(u"task_completed"_s);
    idle();
    const std::string expected =
        R"({"2024-05-06":{"app_open":1,"task_completed":1,"first_task_completed":1,"first_value_minutes":1}})";
    EXPECT_EQ(setting(kDaily), expected);
    EXPECT_EQ(setting(kAcknowledged), expected) << "the server's 201 acknowledged every day it took";

    const auto sent = posts();
    ASSERT_FALSE(sent.empty());
    // More than one upload may have gone out by now. The last one is examined because it carries
    // the totals after the recorded event.
    const testing::RecordedRequest &last = sent.back();
    EXPECT_EQ(last.header("cache-control"), "no-store");
    EXPECT_EQ(last.header("content-type"), "application/json; charset=utf-8");
    const Json body = parseJsonUtf8(last.body);
    std::vector<std::string> members;
    for (const auto &[key, value] : body.items())
        members.push_back(key);
    // The names are compared in the order in which they were sent, which is not alphabetical.
    EXPECT_EQ(members, (std::vector<std::string>{"schema_version", "installation_id", "source", "app_version",
                                                 "consent_version", "device_context", "days"}));
    // The comparison with 2 alone would also accept 2.0, so the integer type is checked
    // separately. consent_version, in contrast, is sent as text.
    EXPECT_TRUE(body["schema_version"].is_number_integer() && body["schema_version"] == 2);
    EXPECT_EQ(body["consent_version"], "2");
    EXPECT_EQ(body["source"], "windows");
    EXPECT_EQ(body["app_version"], "0.4.0+26");
    EXPECT_EQ(body["installation_id"], keyring.read(kInstallation)->toStdString());
    EXPECT_EQ(body["device_context"]["form_factor"], "desktop");
    EXPECT_EQ(days(last).dump(), R"([{"local_date":"2024-05-06","metrics":[{"event":"app_open","count":1},)"
                                 R"({"event":"task_completed","count":1},{"event":"first_task_completed","count":1},)"
                                 R"({"event":"first_value_minutes","count":1}]}])");

    // Nothing changed since: no request.
    server.clearRequests();
    controller->flush();
    idle();
    EXPECT_TRUE(posts().empty());
}

TEST_F(TelemetryUploadTest, A422FallsBackToTheOlderNamesOncePerPassAndA500LeavesTheDaysPending)
{
    // Puts a newer name into the counters while the server still accepts everything. The rejection
    // scripted below then meets an upload that contains it.
    controller->record(u"error_shown"_s);
    idle();
    server.clearRequests();
    server.script("POST", kEndpointPath, answering(422, 1));
    controller->record(u"task_created"_s);
    idle();
    auto sent = posts();
    ASSERT_EQ(sent.size(), 2u) << "the rejected upload is sent once more in the older names";
    EXPECT_TRUE(days(sent[0]).dump().find("error_shown") != std::string::npos);
    EXPECT_EQ(days(sent[1]).dump(), R"([{"local_date":"2024-05-06","metrics":[{"event":"app_open","count":1},)"
                                    R"({"event":"task_created","count":1}]}])");
    // The acknowledged day becomes exactly what the second request carried, so error_shown is no
    // longer in it. The day therefore still differs from the daily counters, and the next flush
    // has something to send again.
    EXPECT_EQ(setting(kAcknowledged), R"({"2024-05-06":{"app_open":1,"task_created":1}})");

    // A server that keeps rejecting the newer names gets two requests every pass, never more.
    server.clearRequests();
    server.script("POST", kEndpointPath, answering(422, -1));
    controller->flush();
    idle();
    EXPECT_EQ(posts().size(), 2u);

    // Only old names: a 422 brings no second request, and a 500 acknowledges nothing.
    server.clearScripts();
    server.clearRequests();
    // Written to the table behind the controller's back: 3 against an acknowledged 1 leaves a
    // difference to send, with no newer name in it. The flush picks it up, so it works from the
    // stored row.
    db.execute(u"UPDATE app_settings SET value = ? WHERE key = ?"_s,
               {u"{\"2024-05-06\":{\"app_open\":3}}"_s, kDaily});
    server.script("POST", kEndpointPath, answering(422, 1));
    controller->flush();
    idle();
    EXPECT_EQ(posts().size(), 1u);
    server.script("POST", kEndpointPath, answering(500, 1));
    controller->flush();
    idle();
    // The recorded requests were not cleared in between, so this is a running total: one from the
    // 422 pass and one from the 500 pass.
    EXPECT_EQ(posts().size(), 2u);
    EXPECT_EQ(setting(kAcknowledged), R"({"2024-05-06":{"app_open":1,"task_created":1}})");
    // Both scripted answers are used up, so the server accepts this pass.
    controller->flush();
    idle();
    EXPECT_EQ(setting(kAcknowledged), R"({"2024-05-06":{"app_open":3}})") << "the next pass sends the days again";
}

TEST_F(TelemetryUploadTest, WithdrawalDeletesTheRemoteDataAndTheCountersAndRetriesUntilTheServerAgrees)
{
    idle();
    // Taken before the withdrawal because the DELETE path and the pending entry are both compared
    // with it later. Reading it without a check relies on the grant in SetUp having stored one.
    const QString id = *keyring.read(kInstallation);
    server.script("DELETE", "/v1/public/telemetry/windows/" + id.toStdString(), answering(404, 1));
    std::vector<TelemetryDeletionOutcome> outcomes;
    const auto keep = [&outcomes](TelemetryDeletionOutcome outcome) { outcomes.push_back(outcome); };
    controller->setConsent(false, {}, keep);
    idle();
    // Both local rows are gone although the server answered 404, so clearing them does not depend
    // on the remote deletion succeeding.
    EXPECT_EQ(setting(kDaily), "<none>");
    EXPECT_EQ(setting(kAcknowledged), "<none>");
    EXPECT_EQ(keyring.read(kPendingDeletion), id) << "a 404 keeps the request";
    EXPECT_EQ(outcomes, std::vector{TelemetryDeletionOutcome::notDeleted}) << "the withdrawal learns of the 404";

    server.clearRequests();
    controller->retryPendingDeletion(keep); // as on the next return to the foreground
    idle();
    const auto requests = server.requests();
    // Requests of all kinds are counted here, so an upload sent after the withdrawal would fail
    // the test too.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "DELETE");
    EXPECT_EQ(requests[0].path, "/v1/public/telemetry/windows/" + id.toStdString());
    EXPECT_EQ(keyring.read(kPendingDeletion), std::nullopt) << "the 204 ends the request";

    controller->retryPendingDeletion(keep);
    idle();
    // Each of the three calls reports exactly once: the withdrawal met the 404, the first retry
    // succeeded, and the second found nothing pending.
    EXPECT_EQ(outcomes, (std::vector{TelemetryDeletionOutcome::notDeleted, TelemetryDeletionOutcome::deleted,
                                     TelemetryDeletionOutcome::nothingToDelete}));
    EXPECT_EQ(server.requests().size(), 1u) << "nothing left to ask";
}

TEST(TelemetryConfig, TheEndpointMustBeTheHttpsTelemetryPath)
{
    // Spaces around the address, an IP address and a port are accepted. The path has to match to
    // the end, so even a trailing slash is refused.
    const struct {
        const char *endpoint;
        bool valid;
    } cases[] = {
        {"https://sync.orvel.app/v1/public/telemetry", true},
        {"  https://127.0.0.1:8443/v1/public/telemetry ", true},
        {"http://sync.orvel.app/v1/public/telemetry", false},
        {"https://user@sync.orvel.app/v1/public/telemetry", false},
        {"https:///v1/public/telemetry", false},
        {"https://sync.orvel.app/v1/public/telemetry?x=1", false},
        {"https://sync.orvel.app/v1/public/telemetry#x", false},
        {"https://sync.orvel.app/v1/public/telemetry/", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.endpoint);
        const TelemetryConfig config{.endpoint = QString::fromUtf8(c.endpoint), .appVersion = {}};
        if (c.valid) {
            EXPECT_NO_THROW(config.requireEndpoint());
            continue;
        }
        try {
            config.requireEndpoint();
            // Reached when nothing was thrown. An exception of another type passes the handler
            // below and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const FormatError &error) {
            EXPECT_EQ(error.message(), u"Orvel telemetri adresi geçersiz."_s);
        }
    }
}

TEST(TelemetryDeviceContext, CleansTextsAndLeavesAnUnknownModelOut)
{
    EXPECT_EQ(cleanTelemetryDeviceText(u"  Windows \t 11\nPro "_s), u"Windows 11 Pro"_s);
    // The word is recognised after trimming and in any case, and it counts as no text at all, like
    // a text made of spaces.
    EXPECT_EQ(cleanTelemetryDeviceText(u" UNKNOWN "_s), std::nullopt);
    EXPECT_EQ(cleanTelemetryDeviceText(u"   "_s), std::nullopt);
    // The input is 127 letters, a space and a b, 129 characters in all. The shortened text is the
    // 127 letters, with no space left hanging at its end.
    EXPECT_EQ(cleanTelemetryDeviceText(QString(127, u'a') + u" b"_s), QString(127, u'a'));
    // A missing model leaves its key out of the object instead of writing null.
    EXPECT_EQ((TelemetryDeviceContext{.osVersion = u"10.0"_s, .model = std::nullopt}.toJson().dump()),
              R"({"form_factor":"desktop","os_version":"10.0"})");
}

} // namespace orvel::telemetry_upload_test
