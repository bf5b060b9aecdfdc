#include "process_device.h"

#include "sync/failures/sync_failure_presentation.h"

#include <condition_variable>
#include <csignal>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel::testing {
namespace {

const std::string kPushPath = "/v1/sync/push";

// The server's history as a device of the account pulls it; read through the server's own
// endpoint, which waits for a request it is still applying.
SyncPullResult serverHistory(SyncedDevice &reader)
{
    return reader.transport->pull(reader.tokens.accessToken, 0, 500);
}

qint64 serverEventsOf(SyncedDevice &reader, const QString &syncId)
{
    const std::vector<SyncChange> changes = serverHistory(reader).changes;
    return std::count_if(changes.begin(), changes.end(), [&](const SyncChange &change) { return change.syncId == syncId; });
}

// Whether the server had applied the push that a kill cut short.
enum class Landing { beforeTheServerTookIt, afterTheServerTookIt };

// A run of `device` in a process of its own, killed while the server holds back its answer to
// the run's push of `syncId`, after it applied the push or before it looked at it: the pushed
// rows stay leased in the file.
void runKilledMidPush(SyncTestServer &server, ProcessDevice &device, const QString &syncId, SyncedDevice &reader,
                      Landing landing)
{
    std::mutex mutex;
    std::condition_variable arrived;
    bool pushArrived = false;
    const qint64 eventsBefore = serverEventsOf(reader, syncId);
    const bool lands = landing == Landing::afterTheServerTookIt;
    // A push held back before the endpoint runs is answered 503 once the stall is released,
    // to a process that is gone by then: the server never takes it.
    server.script("POST", kPushPath,
                  lands ? ScriptedAnswer{.stall = 20s, .stallAfterApplying = true, .passThrough = true}
                        : ScriptedAnswer{.status = 503, .stall = 20s});
    server.setRequestObserver([&](const RecordedRequest &request) {
        if (request.path != kPushPath)
            return;
        const std::lock_guard guard(mutex);
        pushArrived = true;
        arrived.notify_all();
    });
    const std::unique_ptr<QProcess> process = device.startSync(1);
    {
        std::unique_lock guard(mutex);
        ASSERT_TRUE(arrived.wait_for(guard, 20s, [&] { return pushArrived; })) << process->readAll().toStdString();
    }
    if (lands) {
        // The push's answer is held back by the stall, so its event shows once it has landed.
        for (int attempt = 0; attempt < 200 && serverEventsOf(reader, syncId) == eventsBefore; ++attempt)
            std::this_thread::sleep_for(10ms);
        ASSERT_EQ(serverEventsOf(reader, syncId), eventsBefore + 1);
    }
    ::kill(pid_t(process->processId()), SIGKILL);
    ASSERT_TRUE(process->waitForFinished(10000));
    EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
    // The script answers one request, the push that arrived, so it is left to that push: cleared
    // before the push took it, the endpoint would take the push after all.
    server.setRequestObserver({});
    server.releaseStalls();
    EXPECT_EQ(serverEventsOf(reader, syncId), eventsBefore + (lands ? 1 : 0));
}

// Creates a task on `device` and gives its sync id.
QString createTask(SyncClientStack &device)
{
    SqliteTaskRepository tasks(device.database);
    const Instant now = Instant::now();
    const Task task = tasks.create(Task(TaskFields{.title = u"Rapor"_s, .createdAt = now, .updatedAt = now}));
    return device.database.exclusive([&](SqlConnection &db) {
        return db.query(u"SELECT sync_id FROM tasks WHERE id = ?"_s, {*task.id()}).front().text(u"sync_id"_s);
    });
}

// The first sync of `device`, which binds it to the account, then a new task on it; the task's
// sync id.
QString taskAfterTheFirstSync(ProcessDevice &device)
{
    const std::unique_ptr<SyncClientStack> first = device.open();
    first->coordinator->syncOnce();
    return createTask(*first);
}

// "operation/state" of every outbox row, in id order.
std::string outboxOf(SyncClientStack &device)
{
    QStringList rows;
    device.database.exclusive([&](SqlConnection &db) {
        for (const SqlRow &row : db.query(u"SELECT operation, state FROM sync_outbox ORDER BY id"_s))
            rows << row.text(u"operation"_s) + u'/' + row.text(u"state"_s);
    });
    return rows.join(u", "_s).toStdString();
}

std::string cursorOf(SyncClientStack &device)
{
    return device.database
        .exclusive([](SqlConnection &db) { return db.query(u"SELECT server_cursor FROM sync_metadata"_s); })
        .front()
        .text(u"server_cursor"_s)
        .toStdString();
}

std::string failureMessageOf(SyncClientStack &device)
{
    try {
        device.coordinator->syncOnce();
    } catch (...) {
        return SyncFailurePresentation::fromError(std::current_exception()).message().toStdString();
    }
    return "<no failure>";
}

// A push killed before the server took anything leaves its rows leased. The helper's "sync"
// lets failed entries retry at once; rows whose lease has run out must go too, or a device
// restarted after the kill sends its last edits only on a later start while it reports success.
TEST(KilledPushBeforeTheServerTookIt, TheNextSyncProcessSendsTheLapsedRowsAtOnce)
{
    QTemporaryDir serverDirectory;
    SyncTestServer server{serverDirectory.path()};
    const QString email = u"yarim@example.test"_s;
    SyncedDevice other{server, email, true};
    ProcessDevice device{server, email};
    const QString syncId = taskAfterTheFirstSync(device);
    {
        // What the killed run left behind: the claim, and nothing on the server.
        const std::unique_ptr<SyncClientStack> killed = device.open();
        ASSERT_EQ(killed->outbox.claim(100, std::chrono::seconds(300)).entries.size(), 1u);
        EXPECT_EQ(outboxOf(*killed), "upsert/in_flight");
    }

    const std::unique_ptr<QProcess> process = device.startSync(2, {}, 301);
    ASSERT_TRUE(process->waitForFinished(60000));
    EXPECT_EQ(process->exitCode(), 0) << process->readAll().toStdString();
    EXPECT_EQ(serverEventsOf(other, syncId), 1);
    EXPECT_EQ(outboxOf(*device.open(301)), "");
}

// A push of two batches killed while the server holds back its answer to the second: the
// first batch's acknowledgement went into the file with the claim of the second, so the file
// holds the first batch's receipts and the second batch leased, never one without the other.
// A start past the lease sends what is left, and the server holds every task once.
TEST(KilledPushInItsSecondBatch, LeavesTheFirstAcknowledgedAndTheSecondLeased)
{
    QTemporaryDir serverDirectory;
    SyncTestServer server{serverDirectory.path()};
    const QString email = u"ikinci@example.test"_s;
    SyncedDevice other{server, email, true};
    ProcessDevice device{server, email};
    constexpr int kTasks = 150; // one batch of a hundred and one of fifty
    QStringList syncIds;
    {
        const std::unique_ptr<SyncClientStack> first = device.open();
        first->coordinator->syncOnce();
        for (int i = 0; i < kTasks; ++i)
            syncIds << createTask(*first);
    }
    std::mutex mutex;
    std::condition_variable arrived;
    int pushes = 0;
    server.script("POST", kPushPath, ScriptedAnswer{.passThrough = true});
    server.script("POST", kPushPath, ScriptedAnswer{.stall = 20s, .stallAfterApplying = true, .passThrough = true});
    server.setRequestObserver([&](const RecordedRequest &request) {
        if (request.path != kPushPath)
            return;
        const std::lock_guard guard(mutex);
        ++pushes;
        arrived.notify_all();
    });
    const std::unique_ptr<QProcess> process = device.startSync(1);
    {
        std::unique_lock guard(mutex);
        ASSERT_TRUE(arrived.wait_for(guard, 20s, [&] { return pushes == 2; })) << process->readAll().toStdString();
    }
    for (int attempt = 0; attempt < 200 && serverHistory(other).changes.size() < std::size_t(kTasks); ++attempt)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(serverHistory(other).changes.size(), std::size_t(kTasks));
    ::kill(pid_t(process->processId()), SIGKILL);
    ASSERT_TRUE(process->waitForFinished(10000));
    server.setRequestObserver({});
    server.clearScripts();
    server.releaseStalls();

    {
        const std::unique_ptr<SyncClientStack> killed = device.open();
        const auto countOf = [&](const QString &sql) {
            return killed->database.exclusive([&](SqlConnection &db) { return db.query(sql).front().integer(u"n"_s); });
        };
        EXPECT_EQ(countOf(u"SELECT COUNT(*) AS n FROM local_sync_ack_receipts"_s), 100);
        EXPECT_EQ(countOf(u"SELECT COUNT(*) AS n FROM sync_outbox WHERE state = 'in_flight'"_s), kTasks - 100);
        EXPECT_EQ(countOf(u"SELECT COUNT(*) AS n FROM sync_outbox"_s), kTasks - 100);
    }

    const std::unique_ptr<QProcess> restarted = device.startSync(2, {}, 301);
    ASSERT_TRUE(restarted->waitForFinished(60000));
    EXPECT_EQ(restarted->exitCode(), 0) << restarted->readAll().toStdString();
    EXPECT_EQ(outboxOf(*device.open(301)), "");
    QStringList pushed;
    for (const SyncChange &change : serverHistory(other).changes)
        pushed << change.syncId;
    pushed.sort();
    syncIds.sort();
    EXPECT_EQ(pushed, syncIds);
}

// A device whose push of a new task was killed after the server took it, and another device
// of the account that has pulled the task since.
class KilledPush : public ::testing::Test {
protected:
    QTemporaryDir serverDirectory;
    SyncTestServer server{serverDirectory.path()};
    const QString email = u"kesinti@example.test"_s;
    SyncedDevice other{server, email, true};
    ProcessDevice device{server, email};
    QString syncId;

    void SetUp() override
    {
        other.sync();
        syncId = taskAfterTheFirstSync(device);
        runKilledMidPush(server, device, syncId, other, Landing::afterTheServerTookIt);
        other.sync();
        ASSERT_EQ(other.count(u"SELECT COUNT(*) FROM tasks WHERE sync_id = '"_s + syncId + u"'"_s), 1);
    }
    qint64 otherTaskId() { return other.db.value(u"SELECT id FROM tasks WHERE sync_id = ?"_s, {syncId}).toInteger(); }
};

// The user deletes the task after the restart, and that delete is pushed while the killed
// push's lease still runs; the other device deletes the task too. Once the lease had run
// out, this device used to fail every run on the other device's delete, its cursor stuck and
// the killed upsert left failed in its outbox.
TEST_F(KilledPush, ADeleteThatOvertookAKilledPushNeverWedgesTheLaterPulls)
{
    {
        const std::unique_ptr<SyncClientStack> restarted = device.open();
        EXPECT_EQ(outboxOf(*restarted), "upsert/in_flight");
        SqliteTaskRepository(restarted->database)
            .deleteTree(restarted->database.exclusive([&](SqlConnection &db) {
                return db.query(u"SELECT id FROM tasks WHERE sync_id = ?"_s, {syncId}).front().integer(u"id"_s);
            }));
    }
    // The other device deletes the task as well; its delete reaches the server just after ours.
    other.tasks.deleteTree(otherTaskId());
    bool ourDeletePushed = false;
    other.engine->syncOnce(other.tokens.accessToken, other.tokens.deviceId, [&](const SyncRunProgress &progress) {
        if (progress.phase != SyncRunPhase::pushing || ourDeletePushed)
            return;
        ourDeletePushed = true;
        const std::unique_ptr<SyncClientStack> restarted = device.open();
        EXPECT_NO_THROW(restarted->coordinator->syncOnce());
        EXPECT_EQ(outboxOf(*restarted), "upsert/in_flight") << "the killed push's lease still runs";
    });
    ASSERT_TRUE(ourDeletePushed);

    // Past the killed push's lease, every run goes through and moves the cursor to the end.
    const std::string lastEvent = std::to_string(serverHistory(other).nextCursor);
    ASSERT_EQ(serverEventsOf(other, syncId), 3) << "our upsert, our delete and the other device's delete";
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const std::unique_ptr<SyncClientStack> later = device.open(301);
        EXPECT_NO_THROW(later->coordinator->syncOnce());
        EXPECT_EQ(cursorOf(*later), lastEvent);
        EXPECT_EQ(outboxOf(*later), "");
    }
}

// The other device renames the task while the killed push's lease still runs: this device
// cannot take the change until the lease ends, and its status says so with the time left,
// on the run that met the lease and on the runs its cooldown turns away.
TEST_F(KilledPush, PullsHeldBackByTheKilledPushesLeaseSayWhyAndForHowLong)
{
    const std::optional<Task> task = other.tasks.findById(otherTaskId());
    other.tasks.update(task->copyWith({.title = u"Rapor 2"_s}), *task);
    other.sync();

    const std::string held =
        "Yarıda kalan bir gönderimin süresi dolana kadar diğer cihazlardaki değişiklikler alınamıyor; eşitleme "
        "yaklaşık 5 dakika sonra kendiliğinden sürecek.";
    EXPECT_EQ(failureMessageOf(*device.open()), held);
    EXPECT_EQ(failureMessageOf(*device.open()), held);
    const std::unique_ptr<SyncClientStack> later = device.open(302);
    EXPECT_NO_THROW(later->coordinator->syncOnce());
    EXPECT_EQ(later->database.exclusive([&](SqlConnection &db) {
        return db.query(u"SELECT title FROM tasks WHERE sync_id = ?"_s, {syncId}).front().text(u"title"_s).toStdString();
    }), "Rapor 2");
}

// Two pushes of one task killed one after the other, with an edit of the task between them:
// the edit queued a second row beside the leased one and the second push leased that too.
// Once both leases had ended, a run sent the task twice in one push, which neither a server
// nor the answer check accepts, so every retry failed until the rows were dead letters. The
// run past the leases sends the task once, with its last title, and empties the outbox,
// whether the second push had reached the server or not.
TEST(KilledPushesOfOneTask, TheRunPastTheirLeasesSendsTheTaskOnceAndEmptiesTheOutbox)
{
    struct Case {
        const char *name;
        Landing second;
    };
    const Case cases[] = {
        {"neither push reached the server", Landing::beforeTheServerTookIt},
        {"the second push reached the server", Landing::afterTheServerTookIt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir serverDirectory;
        SyncTestServer server{serverDirectory.path()};
        const QString email = u"iki-kez@example.test"_s;
        SyncedDevice other{server, email, true};
        ProcessDevice device{server, email};
        const QString syncId = taskAfterTheFirstSync(device);
        runKilledMidPush(server, device, syncId, other, Landing::beforeTheServerTookIt);
        {
            const std::unique_ptr<SyncClientStack> restarted = device.open();
            SqliteTaskRepository tasks(restarted->database);
            const qint64 id = restarted->database.exclusive([&](SqlConnection &db) {
                return db.query(u"SELECT id FROM tasks WHERE sync_id = ?"_s, {syncId}).front().integer(u"id"_s);
            });
            const std::optional<Task> task = tasks.findById(id);
            tasks.update(task->copyWith({.title = u"Rapor 2"_s}), *task);
            EXPECT_EQ(outboxOf(*restarted), "upsert/in_flight, upsert/pending");
        }
        runKilledMidPush(server, device, syncId, other, c.second);
        EXPECT_EQ(outboxOf(*device.open()), "upsert/in_flight, upsert/in_flight");

        std::mutex mutex;
        std::vector<qint64> sentPerPush;
        const std::string named = "\"entity_key\":\"" + syncId.toStdString() + '"';
        server.setRequestObserver([&](const RecordedRequest &request) {
            if (request.path != kPushPath)
                return;
            qint64 times = 0;
            for (auto at = request.body.find(named); at != std::string::npos; at = request.body.find(named, at + 1))
                ++times;
            const std::lock_guard guard(mutex);
            sentPerPush.push_back(times);
        });
        const std::unique_ptr<QProcess> later = device.startSync(1, {}, 301);
        ASSERT_TRUE(later->waitForFinished(60000));
        server.setRequestObserver({});
        EXPECT_EQ(later->exitCode(), 0) << later->readAll().toStdString();
        EXPECT_EQ(sentPerPush, std::vector<qint64>{1});
        EXPECT_EQ(outboxOf(*device.open(301)), "");
        EXPECT_EQ(serverEventsOf(other, syncId), 1);
        other.sync();
        EXPECT_EQ(other.db.value(u"SELECT title FROM tasks WHERE sync_id = ?"_s, {syncId}), SqlValue(u"Rapor 2"_s));
    }
}

} // namespace
} // namespace orvel::testing
