/*
 * Pins the timing rules that decide when sync retries, polls the remote side, sends queued local
 * work and looks at the queue again. The policy functions are static and are given the current
 * time or a count as an argument, so each table row stands alone and no test waits on a clock.
 * Rows sit on both sides of a limit, which makes a moved threshold or a changed comparison show up
 * as one named case. The last test covers the stored texts of the interval preference that the
 * remote poll delay takes as input.
 */
#include "sync/schedule/adaptive_sync_poll_policy.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace orvel {
namespace {

using Policy = AdaptiveSyncPollPolicy;

// A fixed instant keeps the expected delays exact, down to rows that fall due at this very moment.
const Instant kNow = Instant::utc(2026, 12, 17, 10, 0, 0);

// A negative offset lies in the past, so at(-8s) is eight seconds before kNow.
Instant at(std::chrono::seconds offset) { return kNow.addSeconds(offset.count()); }

TEST(AdaptiveSyncPollPolicy, FailureBackoffDoublesFromTenSecondsToFiveMinutes)
{
    // The delay is 10 s doubled for each failure after the first: the fifth gives 160 s, and the
    // sixth would give 320 s but is held at 300 s. Zero and negative counts act like one. The row
    // for 100 guards against overflow, since 99 doublings would not fit in 64 bits.
    const std::pair<int, std::chrono::seconds> cases[] = {{-3, 10s}, {0, 10s},  {1, 10s},  {2, 20s},  {3, 40s},
                                                          {4, 80s},  {5, 160s}, {6, 300s}, {7, 300s}, {100, 300s}};
    for (const auto &[failures, delay] : cases) {
        SCOPED_TRACE(failures);
        EXPECT_EQ(Policy::failureRetryDelay(failures), delay);
    }
}

TEST(AdaptiveSyncPollPolicy, RemotePollDelayFollowsTheProfileAndAddsTheJitter)
{
    // Standard starts at 30 s and power saver at 120 s. Streaks 0 and 1 share the standard base,
    // and doubling starts at 2, up to a cap of 300 s or 600 s. Jitter is added after the cap, so
    // streak 9 with jitter 7 gives 307 s. A change resets the delay to 30 s under either profile
    // and ignores streak and jitter: 3, true, 20 still gives 30 s.
    const struct {
        int idleStreak;
        bool changed;
        int jitter;
        SyncIntervalPreference preference;
        std::chrono::seconds delay;
    } cases[] = {
        {0, false, 0, SyncIntervalPreference::standard, 30s},   {1, false, 0, SyncIntervalPreference::standard, 30s},
        {2, false, 0, SyncIntervalPreference::standard, 60s},   {3, false, 0, SyncIntervalPreference::standard, 120s},
        {4, false, 0, SyncIntervalPreference::standard, 240s},  {5, false, 0, SyncIntervalPreference::standard, 300s},
        {9, false, 7, SyncIntervalPreference::standard, 307s},  {3, true, 20, SyncIntervalPreference::standard, 30s},
        {0, false, 0, SyncIntervalPreference::powerSaver, 120s}, {2, false, 0, SyncIntervalPreference::powerSaver, 240s},
        {3, false, 0, SyncIntervalPreference::powerSaver, 480s}, {4, false, 0, SyncIntervalPreference::powerSaver, 600s},
        {50, false, 1, SyncIntervalPreference::powerSaver, 601s}, {1, true, 0, SyncIntervalPreference::powerSaver, 30s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.idleStreak << (c.changed ? " changed " : " idle ") << c.jitter);
        EXPECT_EQ(Policy::remotePollDelay(c.idleStreak, c.changed, c.jitter, c.preference), c.delay);
    }
}

TEST(AdaptiveSyncPollPolicy, AJitterOutsideZeroToTwentyIsRefused)
{
    // The nearest values outside the range. Both ends, 0 and 20, are accepted, as the heartbeat
    // checks below the loop show.
    for (const int jitter : {-1, 21}) {
        SCOPED_TRACE(jitter);
        // Caught by hand because the parameter name, message and offending value are checked too,
        // not just the exception type.
        try {
            Policy::remotePollDelay(1, false, jitter, SyncIntervalPreference::standard);
            // This records a failure without leaving the test, so the heartbeat check below still
            // runs for the same jitter.
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), QStringLiteral("jitterSeconds"));
            EXPECT_EQ(error.message(), QStringLiteral("0 ile 20 arasında olmalı."));
            EXPECT_EQ(error.invalidValue(), QString::number(jitter));
        }
        EXPECT_THROW(Policy::heartbeatDueAt(jitter, kNow), ArgumentError);
    }
    // The heartbeat comes 300 s after the given time plus the jitter, hence 320 s for 20.
    EXPECT_EQ(Policy::heartbeatDueAt(20, kNow), at(320s));
    EXPECT_EQ(Policy::heartbeatDueAt(0, kNow), at(300s));
}

TEST(AdaptiveSyncPollPolicy, LocalWorkIsDueOnceQuietOrOldOrRetryable)
{
    // Pending work is due once the newest change is 8 s old, or once the oldest is 60 s old even
    // if changes keep coming. In-flight work is due when its lease ends and failed work when its
    // retry time comes, and a time equal to now counts as reached. A row that lacks its time is
    // due at once, so it cannot be stuck forever.
    const struct {
        const char *name;
        SyncOutboxDiagnostics diagnostics;
        bool due;
    } cases[] = {
        {"nothing queued", {}, false},
        {"changed 5 s ago", {.pendingCount = 1, .oldestPendingAt = at(-5s), .newestPendingAt = at(-5s)}, false},
        {"quiet for 8 s", {.pendingCount = 1, .oldestPendingAt = at(-8s), .newestPendingAt = at(-8s)}, true},
        {"still changing, oldest 59 s", {.pendingCount = 4, .oldestPendingAt = at(-59s), .newestPendingAt = at(-1s)}, false},
        {"still changing, oldest 60 s", {.pendingCount = 4, .oldestPendingAt = at(-60s), .newestPendingAt = at(-1s)}, true},
        {"pending without times", {.pendingCount = 1}, true},
        {"lease running", {.inFlightCount = 1, .earliestLeaseUntil = at(5s)}, false},
        {"lease ended", {.inFlightCount = 1, .earliestLeaseUntil = kNow}, true},
        {"in flight without lease end", {.inFlightCount = 1}, true},
        {"failed, retry later", {.failedCount = 2, .nextRetryAt = at(30s)}, false},
        {"failed, retry now", {.failedCount = 2, .nextRetryAt = kNow}, true},
        {"failed without retry time", {.failedCount = 1}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Policy::hasDueLocalWork(c.diagnostics, kNow), c.due);
    }
}

TEST(AdaptiveSyncPollPolicy, TheNextProbeWaitsForTheEarliestDeadlineAtMostTwoSecondsWhilePending)
{
    // The wait runs to the nearest of the remote check, the retry, the lease end and the moment
    // pending work becomes ripe. With an empty queue or pending rows it is also held to 2 s; with
    // only failed or in-flight rows it is not, hence 30 s and 12 s. A deadline already past gives
    // 0, not a negative wait. In the last row pending work ripens in 7 s and the cap is 2 s, so
    // the retry in 1 s wins.
    const struct {
        const char *name;
        SyncOutboxDiagnostics diagnostics;
        std::optional<Instant> retryAt;
        Instant remoteCheckAt;
        std::chrono::milliseconds delay;
    } cases[] = {
        {"idle, remote in 100 s", {}, std::nullopt, at(100s), 2000ms},
        {"remote already due", {.pendingCount = 3}, std::nullopt, at(-1s), 0ms},
        {"remote due now", {}, std::nullopt, kNow, 0ms},
        {"remote in 1 s", {}, std::nullopt, at(1s), 1000ms},
        {"only a failed row due in 30 s", {.failedCount = 1}, at(30s), at(100s), 30000ms},
        {"retry past the remote check", {.failedCount = 1}, at(300s), at(100s), 100000ms},
        {"a lease ending in 12 s", {.inFlightCount = 1, .earliestLeaseUntil = at(12s)}, at(40s), at(100s), 12000ms},
        {"a retry already due", {.failedCount = 1}, at(-3s), at(100s), 0ms},
        {"pending, quiet in 1 s",
         {.pendingCount = 1, .oldestPendingAt = at(-7s), .newestPendingAt = at(-7s)}, std::nullopt, at(100s), 1000ms},
        {"pending, already ripe",
         {.pendingCount = 1, .oldestPendingAt = at(-9s), .newestPendingAt = at(-9s)}, std::nullopt, at(100s), 0ms},
        {"pending with a nearer retry",
         {.pendingCount = 1, .oldestPendingAt = at(-1s), .newestPendingAt = at(-1s)}, at(1s) , at(100s), 1000ms},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Policy::nextLocalProbeDelay(c.diagnostics, c.retryAt, c.remoteCheckAt, kNow), c.delay);
    }
}

TEST(AdaptiveSyncPollPolicy, EarlierDeadlineKeepsTheSecondOnATie)
{
    EXPECT_EQ(Policy::earlierDeadline(at(1s), at(2s)), at(1s));
    EXPECT_EQ(Policy::earlierDeadline(at(3s), at(2s)), at(2s));
    const Instant tieUtc = kNow;
    // The same instant as tieUtc in another representation, so isUtc() reveals which of the two
    // arguments came back.
    const Instant tieLocal = kNow.toLocal();
    EXPECT_FALSE(Policy::earlierDeadline(tieUtc, tieLocal).isUtc());
}

TEST(SyncIntervalPreference, StoredTextsAndLabels)
{
    // A missing row and unrecognised text both fall back to standard. Matching is case-sensitive,
    // so "Power_Saver" is not recognised. The numeric texts "300" and "60" are accepted as input
    // as well.
    const std::pair<std::optional<QString>, SyncIntervalPreference> cases[] = {
        {std::nullopt, SyncIntervalPreference::standard},       {QStringLiteral("standard"), SyncIntervalPreference::standard},
        {QStringLiteral("power_saver"), SyncIntervalPreference::powerSaver},
        {QStringLiteral("300"), SyncIntervalPreference::powerSaver},
        {QStringLiteral("60"), SyncIntervalPreference::standard}, {QStringLiteral("Power_Saver"), SyncIntervalPreference::standard},
    };
    for (const auto &[stored, preference] : cases) {
        SCOPED_TRACE(stored.value_or(QStringLiteral("no row")).toStdString());
        EXPECT_EQ(syncIntervalPreference::fromStored(stored), preference);
    }
    // Writing uses the names, not the numbers. Both names appear in the table above, so a written
    // preference reads back as itself.
    EXPECT_EQ(syncIntervalPreference::toStored(SyncIntervalPreference::standard), QStringLiteral("standard"));
    EXPECT_EQ(syncIntervalPreference::toStored(SyncIntervalPreference::powerSaver), QStringLiteral("power_saver"));
    EXPECT_EQ(syncIntervalPreference::label(SyncIntervalPreference::standard), QStringLiteral("Akıllı · Önerilen"));
    EXPECT_EQ(syncIntervalPreference::label(SyncIntervalPreference::powerSaver), QStringLiteral("Pil tasarrufu"));
}

} // namespace
} // namespace orvel
