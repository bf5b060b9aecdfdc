/*
 * Tests the pull side of a sync run against a scripted server: how page sizes shrink and are
 * capped, which cursors are accepted, and when a run ends before its push. The fixture fills the
 * server's history from one device and then clears the request log, so the limits read back from
 * that log belong to the run under test. Progress summaries are checked at the end without a
 * server.
 */
#include "synced_device.h"

#include "core/utils/json.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

class EnginePullTest : public SyncedDeviceTest {
protected:
    // Device A's tasks on the server as events 1..count; A's history is applied up to 1.
    void pushTasks(int count)
    {
        for (int i = 0; i < count; ++i)
            device.addTask(u"Görev "_s + QString::number(i));
        ASSERT_EQ(device.sync().pushed, count);
        server.clearRequests();
    }
    // The limits the pull requests asked for, in order.
    std::vector<int> pullLimits() const
    {
        std::vector<int> limits;
        for (const RecordedRequest &request : requestsTo("GET", "/v1/sync/pull"))
            limits.push_back(QUrlQuery(QUrl(QString::fromStdString(request.target)).query())
                                 .queryItemValue(u"limit"_s)
                                 .toInt());
        return limits;
    }
    // Holds no changes, so a run that gets this page is judged by has_more and next_cursor alone.
    std::string pageBody(bool hasMore, qint64 nextCursor) const
    {
        Json page = Json::object();
        page["schema_version"] = 1;
        page["changes"] = Json::array();
        page["has_more"] = hasMore;
        page["next_cursor"] = nextCursor;
        return writeJsonUtf8(page);
    }
};

TEST_F(EnginePullTest, ATooLargeAnswerHalvesThePageSizeForTheRestOfThePull)
{
    pushTasks(60);
    server.script("GET", "/v1/sync/pull", {.body = std::string(2100000, ' '), .times = 2});
    const SyncRunResult result = device.sync();
    // The two oversized answers halve 100 to 50 and 50 to 25. The size then stays at 25, so events
    // 2 to 60 arrive as 25 + 25 + 9.
    EXPECT_EQ(pullLimits(), (std::vector<int>{100, 50, 25, 25, 25}));
    EXPECT_EQ(result.pulled, 59);
    EXPECT_EQ(result.ownEchoes, 59);
    EXPECT_EQ(result.applied, 0);
    EXPECT_EQ(device.db.value(u"SELECT server_cursor FROM sync_metadata"_s).toText(), u"60"_s);

    // A single change that is still too large is the run's failure.
    SyncedDevice tight{server, u"ayse@example.test"_s, false, {.pullPageSize = 1}};
    tight.skipInitialSnapshot(1);
    // A page size of 1 cannot be halved, so a single oversized answer ends the run.
    server.script("GET", "/v1/sync/pull", {.body = std::string(2100000, ' ')});
    EXPECT_THROW(tight.sync(), SyncResponseTooLargeException);
}

TEST_F(EnginePullTest, APullThatReachesItsLimitsEndsTheRunWithoutPushing)
{
    pushTasks(40);
    struct Case {
        const char *name;
        SyncEngineLimits limits;
        std::vector<int> asked;
        int pulled;
    };
    // 39 events lie past cursor 1, so each limit stops the pull with more left over. A budget of
    // 15 leaves 5 after the first page of 10, and the second request asks for just those 5.
    const Case cases[] = {
        {"page limit", {.pullPageSize = 10, .maxPullPagesPerRun = 2}, {10, 10}, 20},
        {"change budget", {.pullPageSize = 10, .maxPullChangesPerRun = 15}, {10, 5}, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SyncedDevice other{server, u"ayse@example.test"_s, false, c.limits};
        other.skipInitialSnapshot(1);
        other.addTask(u"B'de bekleyen"_s);
        server.clearRequests();
        const SyncRunResult result = other.sync();
        EXPECT_TRUE(result.hasMore);
        EXPECT_EQ(result.pushed, 0);
        EXPECT_EQ(result.pulled, c.pulled);
        EXPECT_EQ(result.applied, c.pulled);
        EXPECT_EQ(result.touchedEntityTypes, QSet<QString>{u"tasks"_s});
        EXPECT_EQ(pullLimits(), c.asked);
        EXPECT_TRUE(requestsTo("POST", "/v1/sync/push").empty());
        // The task stays queued, so the server's 40 events are unchanged for the second case.
        EXPECT_EQ(other.count(u"SELECT COUNT(*) FROM sync_outbox WHERE state = 'pending'"_s), 1);
    }
}

TEST_F(EnginePullTest, CursorsThatDoNotMoveForwardFailTheRun)
{
    struct Case {
        bool hasMore;
        qint64 next;
        const char16_t *message;
    };
    // The local cursor is 1 throughout, as a failed run leaves it there. Standing still is an
    // error only while has_more promises more; otherwise the end has been reached.
    const Case cases[] = {
        {true, 1, u"Pull hasMore=true iken cursor ilerlemedi: 1."},
        {false, 0, u"Pull cursor geriye gitti: 1 -> 0."},
        {false, 1, u"<no failure>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.message).toStdString());
        server.script("GET", "/v1/sync/pull", {.body = pageBody(c.hasMore, c.next)});
        EXPECT_EQ(failureMessage([&] { device.sync(); }), QString::fromUtf16(c.message));
    }
}

TEST_F(EnginePullTest, AnAcknowledgementOfAnotherCursorFailsAndKeepsTheAppliedPage)
{
    pushTasks(3);
    // The run pulls events 2 and 3 and acknowledges 3, but the answer says 2. The page is already
    // stored by then, so the local cursor stays at 3.
    server.script("POST", "/v1/sync/pull/ack", {.body = R"({"applied_cursor":2})"});
    EXPECT_EQ(failureMessage([&] { device.sync(); }),
              u"Sunucu applied cursoru yerel cursorla eşleşmiyor: 2 != 3. Snapshot kurtarma gerekli."_s);
    EXPECT_EQ(device.db.value(u"SELECT server_cursor FROM sync_metadata"_s).toText(), u"3"_s);
    const std::vector<RecordedRequest> acks = requestsTo("POST", "/v1/sync/pull/ack");
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].body, R"({"applied_cursor":3})");
}

TEST(SyncRunProgressSummary, NamesTheStageItsCountsAndTheStagesLeft)
{
    struct Case {
        SyncRunProgress progress;
        const char16_t *summary;
    };
    // The final stage reports the last number, 3, as received, not the 40 shown while pulling.
    // Restoring a snapshot takes the same place as pulling, so both leave 3 stages.
    const Case cases[] = {
        {{SyncRunPhase::preparing, 0, 0, 0}, u"Eşitleme hazırlanıyor · 4 aşama kaldı"},
        {{SyncRunPhase::pulling, 0, 40, 0}, u"Bulut kayıtları alınıyor · 40 kayıt · 3 aşama kaldı"},
        {{SyncRunPhase::restoringSnapshot, 0, 500, 0}, u"İlk veriler hazırlanıyor · 500 kayıt · 3 aşama kaldı"},
        {{SyncRunPhase::pushing, 7, 40, 3}, u"Yerel değişiklikler gönderiliyor · 7 kayıt · 2 aşama kaldı"},
        {{SyncRunPhase::finalizing, 7, 40, 3}, u"Son kontroller · 7 gönderildi · 3 alındı · 1 aşama kaldı"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.progress.summary(), QString::fromUtf16(c.summary));
}

} // namespace
} // namespace orvel::testing
