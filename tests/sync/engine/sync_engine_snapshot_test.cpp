/*
 * Checks how a device is brought up to date from a server snapshot, and when a run has to fall
 * back on one. The fixture's device, called A, fills the account; join() then signs in further
 * devices that start with nothing. A restore starts a snapshot, fetches its pages, applies the
 * records, acknowledges the cursor and goes on to pull and push from there. The cases break that
 * path with scripted answers for expired, failing or rate-limited pages, or set up conflicts
 * between devices by hiding a change from A's pull. Request logs are cleared between steps, so
 * counts refer to the latest run.
 */
#include "synced_device.h"

#include "core/utils/json.h"

#include <QUrlQuery>
#include <set>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel::testing {
namespace {

// Device A has put three tasks on the server; B joins the account fresh.
class EngineSnapshotTest : public SyncedDeviceTest {
protected:
    EngineSnapshotTest()
    {
        for (const char16_t *title : {u"Bir", u"İki", u"Üç"})
            device.addTask(QString::fromUtf16(title));
        device.sync();
        server.clearRequests();
    }
    // Signs in to the account the fixture registered. Two records per page make the three tasks
    // span two pages, which the tests of interrupted restores rely on. The sign-in requests are
    // dropped from the log.
    std::unique_ptr<SyncedDevice> join(SyncEngineLimits limits = {.snapshotPageSize = 2})
    {
        auto joined = std::make_unique<SyncedDevice>(server, u"ayse@example.test"_s, false, limits);
        server.clearRequests();
        return joined;
    }
    // Returns the resume point of each page request in the order sent; an absent parameter reads
    // as an empty string. The rfind call with position 0 tests for a prefix, so the POST path
    // without a trailing slash does not match.
    std::vector<std::string> snapshotAfterIds() const
    {
        std::vector<std::string> ids;
        for (const RecordedRequest &request : server.requests())
            if (request.method == "GET" && request.path.rfind("/v1/sync/snapshot/", 0) == 0)
                ids.push_back(QUrlQuery(QUrl(QString::fromStdString(request.target)).query())
                                  .queryItemValue(u"after_sync_id"_s)
                                  .toStdString());
        return ids;
    }
    // SQLite compares the titles by their bytes, not by the Turkish alphabet: Ü (C3 9C) sorts
    // before İ (C4 B0), hence Bir, Üç, İki in the expectations.
    QStringList titles(SyncedDevice &on)
    {
        QStringList found;
        for (const SqlRow &row : on.db.query(u"SELECT title FROM tasks ORDER BY title"_s))
            found << row.text(u"title"_s);
        return found;
    }
    static QString cursorOf(SyncedDevice &on)
    {
        return on.db.value(u"SELECT server_cursor FROM sync_metadata"_s).toText();
    }
};

TEST_F(EngineSnapshotTest, AFreshDeviceRestoresASnapshotThenPullsAndPushesFromItsCursor)
{
    const auto fresh = join();
    const SyncRunResult first = fresh->sync();
    EXPECT_EQ(titles(*fresh), (QStringList{u"Bir"_s, u"Üç"_s, u"İki"_s}));
    EXPECT_EQ(first.pulled, 3);
    EXPECT_EQ(first.applied, 3);
    EXPECT_TRUE(first.touchedEntityTypes.contains(u"tasks"_s));
    EXPECT_EQ(cursorOf(*fresh), u"3"_s);

    // The last path segment is cut off because a snapshot's id is not known beforehand. So
    // "/v1/sync/pull/ack" becomes "/v1/sync/pull/", and both "/v1/sync/snapshot" and
    // "/v1/sync/pull" become "/v1/sync/".
    std::vector<std::string> order;
    for (const RecordedRequest &request : server.requests())
        order.push_back(request.method + " " + request.path.substr(0, request.path.rfind('/') + 1));
    // Guards the begin() + 5 below, which would run past the end of a shorter list.
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 5),
              (std::vector<std::string>{"POST /v1/sync/", "GET /v1/sync/snapshot/", "GET /v1/sync/snapshot/",
                                        "POST /v1/sync/pull/", "GET /v1/sync/"}));
    EXPECT_EQ(requestsTo("POST", "/v1/sync/pull/ack").front().body, R"({"applied_cursor":3})");
    const std::vector<RecordedRequest> pulls = requestsTo("GET", "/v1/sync/pull");
    ASSERT_EQ(pulls.size(), 1u);
    // The pull starts at the snapshot's cursor, so the three restored tasks are not fetched a
    // second time as changes.
    EXPECT_NE(pulls[0].target.find("cursor=3"), std::string::npos);
    // The stored capabilities are tied to both the account and the device.
    const Json capabilities = parseJson(fresh->setting(u"sync.capabilities.v1"_s));
    EXPECT_EQ(capabilities["account_id"], fresh->tokens.accountId.toStdString());
    EXPECT_EQ(capabilities["device_id"], fresh->tokens.deviceId.toStdString());

    server.clearRequests();
    fresh->addTask(u"Dört"_s);
    const SyncRunResult second = fresh->sync();
    EXPECT_EQ(second.pushed, 1);
    EXPECT_TRUE(requestsTo("POST", "/v1/sync/snapshot").empty());
    const std::vector<RecordedRequest> pushes = requestsTo("POST", "/v1/sync/push");
    ASSERT_EQ(pushes.size(), 1u);
    const Json body = parseJsonUtf8(pushes[0].body);
    // One mutation, the new task: the rows the snapshot wrote were not queued as local edits.
    ASSERT_EQ(body["mutations"].size(), 1u);
    EXPECT_EQ(body["mutations"][0]["entity_type"], "tasks");
    EXPECT_EQ(fresh->count(u"SELECT COUNT(*) FROM sync_outbox"_s), 0);
    EXPECT_EQ(fresh->db.value(u"SELECT request_id FROM local_sync_ack_receipts"_s).toText().toStdString(),
              body["client_request_id"].get<std::string>());
}

TEST_F(EngineSnapshotTest, AServerDemandOrAGoneSnapshotRestartsOnceAndNoMore)
{
    struct Case {
        const char *name;
        int gone; // 410 answers to the snapshot's pages
        int snapshotStarts;
        bool succeeds;
    };
    // The first 410 makes the run start a new snapshot. A second one ends the run with that error,
    // so both cases count two starts.
    const Case cases[] = {{"once gone", 1, 2, true}, {"gone twice", 2, 2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto fresh = join();
        server.script("GET", "/v1/sync/snapshot/*",
                      {.status = 410, .body = R"({"detail":"Snapshot süresi doldu."})", .times = c.gone});
        if (c.succeeds) {
            EXPECT_NO_THROW(fresh->sync());
            EXPECT_EQ(cursorOf(*fresh), u"3"_s);
        } else {
            try {
                fresh->sync();
                ADD_FAILURE() << "no failure";
            } catch (const SyncHttpException &gone) {
                EXPECT_EQ(gone.statusCode(), 410);
            }
        }
        EXPECT_EQ(int(requestsTo("POST", "/v1/sync/snapshot").size()), c.snapshotStarts);
        // Scripts belong to the shared server, so one left over would answer the next case.
        server.clearScripts();
    }

    // A pull below the server's change floor demands a snapshot instead of failing.
    device.addTask(u"Dört"_s);
    device.sync();
    // The fourth task brought the server to cursor 4. With the floor at 4 and the device set back
    // to 2, the changes it asks for are no longer served, and the snapshot takes it to 4.
    server.store().setChangeFloor(4);
    device.skipInitialSnapshot(2);
    server.clearRequests();
    EXPECT_NO_THROW(device.sync());
    EXPECT_EQ(requestsTo("POST", "/v1/sync/snapshot").size(), 1u);
    EXPECT_EQ(cursorOf(device), u"4"_s);
}

TEST_F(EngineSnapshotTest, AnInterruptedSnapshotResumesAfterItsLastStagedRecord)
{
    const auto fresh = join();
    // The first page goes through, the second fails.
    int pageRequests = 0;
    // The 503 is scripted as the second page request arrives, so the first page has already been
    // staged.
    server.setRequestObserver([&](const RecordedRequest &request) {
        if (request.path.rfind("/v1/sync/snapshot/", 0) == 0 && ++pageRequests == 2)
            server.script("GET", "/v1/sync/snapshot/*", {.status = 503, .body = "{}"});
    });
    EXPECT_THROW(fresh->sync(), SyncHttpException);
    server.setRequestObserver({});
    // Staged records are not visible as tasks until the whole snapshot has arrived.
    EXPECT_EQ(fresh->count(u"SELECT COUNT(*) FROM tasks"_s), 0);
    const std::vector<std::string> firstRun = snapshotAfterIds();
    ASSERT_EQ(firstRun.size(), 2u);

    server.clearRequests();
    EXPECT_NO_THROW(fresh->sync());
    EXPECT_TRUE(requestsTo("POST", "/v1/sync/snapshot").empty());
    const std::vector<std::string> resumed = snapshotAfterIds();
    ASSERT_EQ(resumed.size(), 1u);
    // The next run asks for the very page that failed and starts no new snapshot. A non-empty
    // value shows that it does not begin again from the first record.
    EXPECT_EQ(resumed[0], firstRun[1]);
    EXPECT_FALSE(resumed[0].empty());
    EXPECT_EQ(titles(*fresh).size(), 3);
}

TEST_F(EngineSnapshotTest, AShortRateLimitIsWaitedOutInsideTheCallAndALongOneIsNot)
{
    struct Case {
        const char *retryAfter;
        bool succeeds;
        std::vector<std::chrono::microseconds> waits;
    };
    // A Retry-After of 10 is waited out as 11 seconds, one more than asked; 61 is too long to hold
    // the call, so the error goes to the caller. The waits are recorded rather than slept, so the
    // test does not take that long.
    const Case cases[] = {{"10", true, {11s}}, {"61", false, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.retryAfter);
        const auto fresh = join();
        server.script("GET", "/v1/sync/snapshot/*",
                      {.status = 429, .headers = {{"Retry-After", c.retryAfter}}, .body = "{}"});
        if (c.succeeds)
            EXPECT_NO_THROW(fresh->sync());
        else
            EXPECT_THROW(fresh->sync(), SyncHttpException);
        EXPECT_EQ(fresh->waits, c.waits);
        EXPECT_EQ(titles(*fresh).size(), c.succeeds ? 3 : 0);
        server.clearScripts();
    }
}

TEST_F(EngineSnapshotTest, APushTheServerIgnoresEndsWithTheServersVersionFromASnapshot)
{
    const auto other = join();
    other->sync();
    // count() serves here to read a single integer, the local id. Each device is asked for its
    // own, since local ids need not match.
    const qint64 taskOnA = device.count(u"SELECT id FROM tasks WHERE title = 'Bir'"_s);
    const qint64 taskOnB = other->count(u"SELECT id FROM tasks WHERE title = 'Bir'"_s);
    other->db.execute(u"UPDATE tasks SET title = 'Bir (B)', updated_at = ? WHERE id = ?"_s,
                      {Instant::now().toIsoString(), taskOnB});
    ASSERT_EQ(other->sync().pushed, 1);

    // A's edit of the same task is older than B's, so the server keeps B's; A pushes it before
    // it has pulled B's.
    device.db.execute(u"UPDATE tasks SET title = 'Bir (A)' WHERE id = ?"_s, {taskOnA});
    // Backdating the queued change makes A's edit the older one whatever the clock says.
    device.db.execute(u"UPDATE sync_outbox SET changed_at = '2000-01-01T00:00:00.000Z'"_s);
    // The scripted empty pull hides B's edit, so A pushes without knowing about it.
    server.script("GET", "/v1/sync/pull", {.body = R"({"schema_version":1,"changes":[],"has_more":false,"next_cursor":1})"});
    server.clearRequests();
    const SyncRunResult result = device.sync();
    // An ignored mutation still counts as pushed. What settles the conflict is the snapshot that
    // follows in the same run.
    EXPECT_EQ(result.pushed, 1);
    EXPECT_FALSE(result.hasMore);
    EXPECT_EQ(requestsTo("POST", "/v1/sync/snapshot").size(), 1u);
    EXPECT_GE(result.pulled, 3);
    EXPECT_EQ(device.db.value(u"SELECT title FROM tasks WHERE id = ?"_s, {taskOnA}).toText(), u"Bir (B)"_s);
    EXPECT_EQ(device.count(u"SELECT COUNT(*) FROM sync_outbox"_s), 0);
    // The ignored entry is settled without a receipt: only its creation left one.
    EXPECT_EQ(device.count(u"SELECT COUNT(*) FROM local_sync_ack_receipts WHERE entity_key = (SELECT sync_id FROM "
                           u"tasks WHERE id = "_s + QString::number(taskOnA) + u")"_s),
              1);
}

TEST_F(EngineSnapshotTest, AChildOfATaskDeletedHereWaitsInsteadOfFailingTheSnapshot)
{
    const auto other = join();
    other->sync();
    other->tasks.deleteTree(other->count(u"SELECT id FROM tasks WHERE title = 'Bir'"_s));
    // Meanwhile A tracks time on the task B has just deleted.
    device.db.execute(u"INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds) VALUES ((SELECT id "
                      u"FROM tasks WHERE title = 'Bir'), '2026-11-02T09:00:00', '2026-11-02T09:30:00', 1800)"_s);
    // A still has the task, as B has not pushed its delete, so the entry reaches the server with a
    // parent that exists there.
    device.sync();
    server.clearRequests();

    const SyncRunResult result = other->sync();
    EXPECT_EQ(requestsTo("POST", "/v1/sync/snapshot").size(), 1u);
    // The server's snapshot still holds the task, yet the restore must not bring it back while B's
    // own delete waits in the queue.
    EXPECT_EQ(other->count(u"SELECT COUNT(*) FROM tasks WHERE title = 'Bir'"_s), 0);
    EXPECT_EQ(other->count(u"SELECT COUNT(*) FROM time_entries"_s), 0);
    // B's delete still reaches the server, and takes along the entry B never held.
    EXPECT_EQ(result.pushed, 2);
    const std::vector<RecordedRequest> pushes = requestsTo("POST", "/v1/sync/push");
    ASSERT_EQ(pushes.size(), 1u);
    const Json body = parseJsonUtf8(pushes[0].body);
    std::set<std::string> deleted;
    for (const Json &mutation : body["mutations"])
        deleted.insert(mutation["operation"].get<std::string>() + '/' + mutation["entity_type"].get<std::string>());
    EXPECT_EQ(deleted, (std::set<std::string>{"delete/tasks", "delete/time_entries"}));
}

TEST_F(EngineSnapshotTest, AChildWhoseParentTheSnapshotDeletesFollowsItOut)
{
    const auto other = join();
    other->sync();
    other->tasks.deleteTree(other->count(u"SELECT id FROM tasks WHERE title = 'Bir'"_s));
    other->sync();
    // A tracks time on the task and pushes it before it has pulled B's delete.
    device.db.execute(u"INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds) VALUES ((SELECT id "
                      u"FROM tasks WHERE title = 'Bir'), '2026-11-02T09:00:00', '2026-11-02T09:30:00', 1800)"_s);
    // Without this empty answer A would pull the delete first and would not push the entry onto a
    // deleted task.
    server.script("GET", "/v1/sync/pull", {.body = R"({"schema_version":1,"changes":[],"has_more":false,"next_cursor":1})"});
    ASSERT_EQ(device.sync().pushed, 1);

    // A third device restores from a server that holds an entry whose task is deleted; the restore
    // has to drop the entry rather than fail on its missing parent.
    const auto fresh = join();
    EXPECT_NO_THROW(fresh->sync());
    EXPECT_EQ(titles(*fresh), (QStringList{u"Üç"_s, u"İki"_s}));
    EXPECT_EQ(fresh->count(u"SELECT COUNT(*) FROM time_entries"_s), 0);
}

} // namespace
} // namespace orvel::testing
