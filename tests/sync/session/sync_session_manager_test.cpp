/*
 * Tests how a session manager hands out a stored token pair, refreshes it shortly before its end
 * and gives it up when the server or the clock rules it out. A typical test stores a session that
 * is already due, calls validSession, then compares the returned tokens with the store and with
 * the refresh requests the server recorded. Test and manager share one store, so a test plays
 * another process by writing to it while a refresh is under way. Scripted answers supply the lost,
 * refused and foreign replies.
 */
#include "core/platform/in_memory_secure_storage.h"
#include "core/utils/json.h"
#include "core/utils/uuid.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/failures/sync_failure_presentation.h"
#include "sync/session/sync_session_manager.h"
#include "sync/transport/sync_server_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <thread>

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

using namespace std::chrono_literals;

// Members are constructed in declaration order and the later ones are built from the earlier ones,
// so keyring, values, store and manager must keep this order.
class SessionManagerTest : public SyncServerTest {
protected:
    InMemorySecureStorage keyring;
    PlatformSecureSyncValueStore values{keyring};
    SecureSyncSessionStore store{values, [this] { return dir.path(); }};
    SyncSessionManager manager{store, *transport};

    std::vector<RecordedRequest> refreshes() const
    {
        std::vector<RecordedRequest> found;
        for (const RecordedRequest &request : server.requests())
            if (request.target == "/v1/auth/refresh")
                found.push_back(request);
        return found;
    }
    static QString requestIdOf(const RecordedRequest &request)
    {
        return jsonText(parseJsonUtf8(request.body)["client_request_id"].get<std::string>());
    }
    // A session of this device whose access token ends in 30 seconds.
    SyncTokens expiringSession(const QString &email = u"ayse@example.test"_s)
    {
        // The lifetime has to be set before the sign-up, because a token's end is fixed when it is
        // issued. It stays at 30 s afterwards, so tokens from a later login are due at once too
        // unless the test raises it first.
        server.store().setAccessLifetime(30s);
        const SyncTokens tokens = signUp(email, u"device-a"_s);
        store.write(tokens);
        server.clearRequests();
        return tokens;
    }
    // Gives the message of an OrvelError, or a marker that equals no expected message when nothing
    // is thrown. Other exception types pass through and fail the test.
    QString sessionMessage(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const OrvelError &error) {
            return error.message();
        }
        return u"<no failure>"_s;
    }
};

TEST_F(SessionManagerTest, RefreshesASessionThatEndsWithinAMinute)
{
    const SyncTokens old = expiringSession();
    // With 900 s the refreshed token lies well outside the 60 s window; at 30 s the second
    // validSession below would refresh again instead of returning the stored tokens.
    server.store().setAccessLifetime(900s);
    const SyncTokens fresh = manager.validSession();
    EXPECT_NE(fresh.accessToken, old.accessToken);
    EXPECT_EQ(store.read(), fresh);
    // The stored request id marks a refresh whose outcome is still open, so a completed one leaves
    // none behind.
    EXPECT_FALSE(store.readRefreshRequestId());

    const std::vector<RecordedRequest> sent = refreshes();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    const Json body = parseJsonUtf8(sent[0].body);
    EXPECT_EQ(body["refresh_token"], old.refreshToken.toStdString());
    const QRegularExpression uuidV4(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    EXPECT_TRUE(uuidV4.match(requestIdOf(sent[0])).hasMatch()) << sent[0].body;

    // A fresh session is handed out as stored, without a request.
    EXPECT_EQ(manager.validSession(), fresh);
    EXPECT_EQ(refreshes().size(), 1u);
    // Unless a refresh is forced.
    EXPECT_NE(manager.validSession(true).accessToken, fresh.accessToken);
}

TEST_F(SessionManagerTest, ARefreshCutOffIsRepeatedUnderTheSameId)
{
    expiringSession();
    ScriptedAnswer cutOff;
    // The server carries the refresh out and then closes without answering, so the client cannot
    // tell whether its old refresh token has been used up.
    cutOff.drop = ScriptedAnswer::Drop::afterApplying;
    // Until cleared: the HTTP client sends a request again by itself when a reused connection
    // closes before any answer.
    cutOff.times = -1;
    server.script("POST", "/v1/auth/refresh", cutOff);
    EXPECT_THROW(manager.validSession(), SyncConnectionException);
    // The id has to outlive the failure: it lets the server recognise the next attempt as the same
    // refresh.
    const std::optional<QString> kept = store.readRefreshRequestId();
    ASSERT_TRUE(kept);
    server.clearScripts();

    const SyncTokens refreshed = manager.validSession();
    const std::vector<RecordedRequest> sent = refreshes();
    ASSERT_GE(sent.size(), 2u);
    for (const RecordedRequest &request : sent)
        EXPECT_EQ(requestIdOf(request), *kept);
    // The server carried the refresh out once and answered the repeat with the same tokens.
    EXPECT_EQ(server.store().refreshesCarriedOut(), 1);
    EXPECT_EQ(store.read(), refreshed);
}

TEST_F(SessionManagerTest, TwoLostRacesInARowFail)
{
    expiringSession();
    // Another process stores a session of its own while each refresh is on its way.
    std::vector<SyncTokens> others;
    // These logins still get 30 s tokens. Whichever one the manager finds in the store after a
    // lost race is therefore due as well, which leads to the second refresh.
    for (int i = 0; i < 2; ++i) {
        SyncTokens other =
            transport->login(u"device-a"_s, u"Orvel Windows"_s, u"ayse@example.test"_s, u"parola-uzun-12"_s);
        others.push_back(other);
    }
    server.clearRequests();
    std::atomic<int> refreshesSeen = 0;
    // The first refresh stores others[0], the second others[1]; the check against 2 keeps the
    // index inside the vector.
    server.setRequestObserver([&](const RecordedRequest &request) {
        if (request.target == "/v1/auth/refresh" && refreshesSeen < 2)
            store.write(others[refreshesSeen++]);
    });
    EXPECT_EQ(sessionMessage([&] { manager.validSession(); }),
              u"Sync oturumu başka bir işlem tarafından eşzamanlı olarak değiştirildi."_s);
    EXPECT_EQ(refreshes().size(), 2u);
    // The observer captures locals by reference, so it is removed before they go out of scope.
    server.setRequestObserver({});
}

TEST_F(SessionManagerTest, ALostRaceAdoptsTheWinnersFreshSession)
{
    expiringSession();
    // Unlike in the test above, the winner's token lasts 900 s, so the manager can return it
    // without a second refresh.
    server.store().setAccessLifetime(900s);
    const SyncTokens winner =
        transport->login(u"device-a"_s, u"Orvel Windows"_s, u"ayse@example.test"_s, u"parola-uzun-12"_s);
    server.clearRequests();
    server.setRequestObserver([&](const RecordedRequest &request) {
        if (request.target == "/v1/auth/refresh")
            store.write(winner);
    });
    EXPECT_EQ(manager.validSession(), winner);
    EXPECT_EQ(refreshes().size(), 1u);
    server.setRequestObserver({});
}

TEST_F(SessionManagerTest, ARefusedRefreshClearsTheSession)
{
    expiringSession();
    ScriptedAnswer refused;
    refused.status = 401;
    server.script("POST", "/v1/auth/refresh", refused);
    // Two different failures: the first call meets the 401 and empties the store, the second finds
    // no session left to refresh.
    EXPECT_THROW(manager.validSession(), SyncUnauthorizedException);
    EXPECT_FALSE(store.read());
    EXPECT_THROW(manager.validSession(), SyncSessionMissingException);
}

TEST_F(SessionManagerTest, ARefreshForAnotherDeviceClearsTheSession)
{
    const SyncTokens old = expiringSession();
    ScriptedAnswer foreign;
    // The account matches and both end times lie far in the future, so the refusal comes from
    // device-z standing where device-a is expected.
    foreign.body = R"({"account_id":")" + old.accountId.toStdString()
        + R"(","device_id":"device-z","access_token":"x","access_expires_at":"2099-01-01T00:00:00Z",)"
          R"("refresh_token":"y","refresh_expires_at":"2099-02-01T00:00:00Z"})";
    server.script("POST", "/v1/auth/refresh", foreign);
    EXPECT_THROW(manager.validSession(), SyncSessionIdentityException);
    EXPECT_FALSE(store.read());
}

TEST_F(SessionManagerTest, RefreshesFromExactlySixtySecondsBeforeTheEnd)
{
    const SyncTokens tokens = signUp();
    store.write(tokens);
    server.clearRequests();
    // The limit is inclusive. One microsecond before the edge 60.000001 s remain and the stored
    // tokens are returned; at the edge exactly 60 s remain and a refresh is sent.
    const Instant edge = tokens.accessExpiresAt.addSeconds(-60);
    SyncSessionManager notYet(store, *transport, [&] { return edge.addMicroseconds(-1); });
    EXPECT_EQ(notYet.validSession(), tokens);
    EXPECT_TRUE(refreshes().empty());
    SyncSessionManager due(store, *transport, [&] { return edge; });
    EXPECT_NE(due.validSession().accessToken, tokens.accessToken);
    EXPECT_EQ(refreshes().size(), 1u);

    // By this clock the refresh token has ended too, so nothing is left to refresh with and the
    // stored session is removed.
    SyncSessionManager late(store, *transport, [] { return Instant::utc(2100, 1, 1); });
    EXPECT_THROW(late.validSession(), SyncSessionExpiredException);
    EXPECT_FALSE(store.read());
}

TEST_F(SessionManagerTest, AFailedDeviceActionBlocksThatDevicesSessions)
{
    // The block lasts for the rest of the process: a device of its own for each run.
    const QString device = u"device-"_s + randomHex32();
    store.write(signUp(u"cihaz@example.test"_s, device));
    // The action's own exception passes out through withWriter, and the device stays marked
    // because the outcome of its change is unknown.
    EXPECT_THROW(manager.withWriter([&](SyncSessionWriter &writer) {
        writer.deviceMutation(device, [] { throw SyncConnectionException(); });
    }),
                 SyncConnectionException);
    EXPECT_TRUE(manager.deviceActionUnresolved(device));
    EXPECT_THROW(manager.validSession(), SyncSessionDeviceActionUnresolvedException);
}

TEST_F(SessionManagerTest, AWriterReplacesTheSessionOnlyWhileItIsCurrent)
{
    const SyncTokens tokens = signUp();
    // Copied out of the callback to show that a writer stops working once withWriter has returned.
    std::optional<SyncSessionWriter> kept;
    manager.withWriter([&](SyncSessionWriter &writer) {
        kept = writer;
        const SyncSessionSnapshot none = writer.readSnapshot();
        EXPECT_FALSE(none.tokens);
        EXPECT_EQ(none.toString(), u"SyncSessionSnapshot(redacted)"_s);
        // A request id without a session is refused only when the expected snapshot is current.
        EXPECT_FALSE(writer.replaceIfCurrent({tokens, {}}, {{}, u"0f8fad5b-d9cb-469f-a165-70867728950e"_s}));
        EXPECT_THROW(writer.replaceIfCurrent(none, {{}, u"0f8fad5b-d9cb-469f-a165-70867728950e"_s}), ArgumentError);
        const SyncSessionSnapshot next{tokens, u"0f8fad5b-d9cb-469f-a165-70867728950e"_s};
        EXPECT_TRUE(writer.replaceIfCurrent(none, next));
        EXPECT_TRUE(writer.isCurrent(next));
        // The store now holds next, so the earlier empty snapshot no longer matches and nothing is
        // replaced.
        EXPECT_FALSE(writer.replaceIfCurrent(none, {}));
        EXPECT_EQ(writer.validSession(), tokens);
    });
    EXPECT_EQ(manager.readSnapshot(), (SyncSessionSnapshot{tokens, u"0f8fad5b-d9cb-469f-a165-70867728950e"_s}));
    EXPECT_EQ(sessionMessage([&] { kept->readSnapshot(); }), u"Credential writer kapsamı kapalı."_s);
}

TEST_F(SessionManagerTest, ALockHeldByAnotherProcessTimesOutAfterFiveSeconds)
{
    store.write(signUp());
    QProcess holder;
    holder.start(u"flock"_s, {u"-x"_s, store.lockPath(), u"sleep"_s, u"7"_s});
    ASSERT_TRUE(holder.waitForStarted());
    // flock creates the file and takes the lock before it starts sleep.
    std::this_thread::sleep_for(300ms);
    QElapsedTimer waited;
    waited.start();
    // The failure is kept instead of being checked here, so that the lock holder is ended before
    // an assertion can leave the test.
    std::exception_ptr failure = failureOf([&] { manager.validSession(); });
    const qint64 elapsed = waited.elapsed();
    holder.kill();
    holder.waitForFinished();
    ASSERT_TRUE(failure);
    EXPECT_EQ(sessionMessage([&] { std::rethrow_exception(failure); }),
              u"Güvenli Sync oturum kilidi zaman aşımına uğradı."_s);
    EXPECT_EQ(SyncFailurePresentation::fromError(failure).code(), u"SYNC-STORAGE"_s);
    // 4,900 ms leaves some room below the 5 s limit. Staying under 6,500 ms shows that the wait
    // ended by timeout and not because the holder's 7 s were over.
    EXPECT_GE(elapsed, 4900);
    EXPECT_LT(elapsed, 6500);
}

} // namespace
} // namespace orvel::testing
