/*
 * Drives the sync transport against the fixture's server and checks both the parsed results and
 * the exceptions that failures turn into. Most tests sign up first and carry the returned tokens
 * through later calls. Where a test needs something the transport does not return, such as a
 * mailed code or a change floor, it goes to the server's store. Bad answers are scripted per
 * method and path before the call that should meet them.
 */
#include "sync/failures/sync_exceptions.h"
#include "sync/transport/sync_server_fixture.h"

#include <QFile>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

// Keeps the order and any repeats of the events, so callers should look for membership unless they
// mean to test the order.
QStringList eventTypes(const std::vector<SyncAccountAuditEvent> &events)
{
    QStringList types;
    for (const SyncAccountAuditEvent &event : events)
        types.append(event.eventType);
    return types;
}

TEST_F(SyncServerTest, AnAccountLivesThroughEveryAccountEndpoint)
{
    const SyncTokens first = signUp(u"ayse@example.test"_s, u"device-a"_s);
    EXPECT_EQ(first.deviceId, u"device-a"_s);
    EXPECT_TRUE(first.refreshExpiresAt.isAfter(first.accessExpiresAt));

    const SyncAccount account = transport->account(first.accessToken);
    EXPECT_EQ(account.accountId, first.accountId);
    EXPECT_EQ(account.email, u"ayse@example.test"_s);
    EXPECT_TRUE(account.hasCredentials);

    transport->updateCurrentDeviceName(first.accessToken, u"Ofis bilgisayarı"_s);
    // The first device's token makes the code, and pairing with it puts the second device on the
    // same account without an email or password.
    const SyncPairingCode code = transport->createPairingCode(first.accessToken);
    const SyncTokens second = transport->pair(u"device-b"_s, u"Orvel Windows"_s, code.code);
    EXPECT_EQ(second.accountId, first.accountId);

    std::vector<SyncDevice> devices = transport->devices(first.accessToken);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].deviceName, u"Ofis bilgisayarı"_s);
    // isCurrent depends on the token that asks: the list was fetched with the first device's
    // token, so only that device is marked.
    EXPECT_TRUE(devices[0].isCurrent);
    EXPECT_FALSE(devices[1].isCurrent);

    // Revoking and purging are separate steps. Revoking ends the device's access token at once but
    // leaves it listed with revokedAt set; only the purge takes the list from 2 devices to 1.
    transport->revokeDevice(first.accessToken, u"device-b"_s);
    EXPECT_THROW(transport->account(second.accessToken), SyncUnauthorizedException);
    devices = transport->devices(first.accessToken);
    EXPECT_TRUE(devices[1].revokedAt);
    transport->purgeRevokedDevice(first.accessToken, u"device-b"_s);
    EXPECT_EQ(transport->devices(first.accessToken).size(), 1u);

    transport->changePassword(first.accessToken, u"parola-uzun-12"_s, u"yeni-parola-123"_s);
    transport->requestPasswordReset(u"ayse@example.test"_s);
    transport->confirmPasswordReset(server.store().passwordResetCode(u"ayse@example.test"_s), u"ayse@example.test"_s,
                                    u"sifirlanan-parola-1"_s);
    // After the password change and the reset the old access token is refused, so the steps from
    // here on need the tokens of a new login.
    EXPECT_THROW(transport->account(first.accessToken), SyncUnauthorizedException);
    const SyncTokens again =
        transport->login(u"device-a"_s, u"Orvel Windows"_s, u"ayse@example.test"_s, u"sifirlanan-parola-1"_s);

    transport->requestEmailVerification(again.accessToken);
    transport->confirmEmailVerification(again.accessToken, server.store().emailVerificationCode(again.accountId));
    EXPECT_TRUE(transport->account(again.accessToken).emailVerified);

    const QStringList types = eventTypes(transport->accountAuditEvents(again.accessToken));
    // Looks only for membership, so further event types or another order do not fail the test.
    for (const QString &type : {u"account_registered"_s, u"device_paired"_s, u"device_revoked"_s, u"password_changed"_s,
                                u"password_reset"_s})
        EXPECT_TRUE(types.contains(type)) << type.toStdString();

    transport->deleteAccount(again.accessToken, u"sifirlanan-parola-1"_s);
    // These are the same credentials that logged in above, so the refusal comes from the deletion.
    // EXPECT_THROW also takes types derived from SyncHttpException.
    EXPECT_THROW(
        transport->login(u"device-a"_s, u"Orvel Windows"_s, u"ayse@example.test"_s, u"sifirlanan-parola-1"_s),
        SyncHttpException);
}

TEST_F(SyncServerTest, ARefreshRepeatedUnderItsRequestIdGetsTheSameTokens)
{
    const SyncTokens tokens = signUp();
    const SyncTokens refreshed = transport->refresh(u"0f8fad5b-d9cb-469f-a165-70867728950e"_s, tokens.refreshToken);
    EXPECT_NE(refreshed.accessToken, tokens.accessToken);
    // A client that lost the first answer can repeat the call with the old refresh token and the
    // same request id. The counter staying at 1 shows the answer was repeated, not a second
    // refresh made. Under another id the used token is refused.
    EXPECT_EQ(transport->refresh(u"0f8fad5b-d9cb-469f-a165-70867728950e"_s, tokens.refreshToken), refreshed);
    EXPECT_EQ(server.store().refreshesCarriedOut(), 1);
    EXPECT_THROW(transport->refresh(u"7c9e6679-7425-40de-944b-e07fc1f90ae7"_s, tokens.refreshToken),
                 SyncUnauthorizedException);
}

TEST_F(SyncServerTest, ASnapshotIsReadPageByPage)
{
    const SyncTokens tokens = signUp();
    const Instant at = Instant::utc(2026, 8, 20, 7);
    std::vector<SyncMutation> mutations;
    // The three mutations share entity type, key and time and differ only in sync id, and still
    // come back as three snapshot records.
    for (const char16_t *id : {u"s-1", u"s-2", u"s-3"})
        mutations.push_back({QString::fromUtf16(id), u"task"_s, u"k"_s, u"upsert"_s, at, Json::object(), u"{}"_s});
    transport->push(tokens.accessToken, u"batch-1"_s, tokens.deviceId, mutations);

    const SyncSnapshotStart start = transport->startSnapshot(tokens.accessToken);
    // Has to be read before the next transport call, since back() is the latest request. The body
    // is an empty object, not an empty string.
    EXPECT_EQ(server.requests().back().body, "{}");
    const SyncSnapshotPage first = transport->snapshotPage(tokens.accessToken, start.snapshotId, 2);
    EXPECT_TRUE(first.hasMore);
    EXPECT_EQ(first.records.size(), 2u);
    EXPECT_EQ(first.snapshotCursor, start.snapshotCursor);
    // nextAfterSyncId is exclusive: with a page size of 2 the first page ends at s-2, and this one
    // holds just s-3.
    const SyncSnapshotPage rest = transport->snapshotPage(tokens.accessToken, start.snapshotId, 2, first.nextAfterSyncId);
    EXPECT_FALSE(rest.hasMore);
    ASSERT_EQ(rest.records.size(), 1u);
    EXPECT_EQ(rest.records[0].syncId, u"s-3"_s);
    // The last page names its last record too, as the engine checks.
    EXPECT_EQ(rest.nextAfterSyncId, u"s-3"_s);
}

TEST_F(SyncServerTest, AChangeOlderThanTheLoggedOneOfItsEntityIsIgnored)
{
    const SyncTokens tokens = signUp();
    // Only a later change wins over a mutation: one made at the same time is taken.
    struct Step {
        const char16_t *syncId;
        int hour;
        bool accepted;
    };
    int batch = 0;
    // Times are compared per sync id. After s-1 at 8, the one at 7 is ignored and 9 is taken; s-2
    // at 7 is still accepted because s-1's 9 does not count for it. The final s-1 at 9 ties with
    // the logged 9 and is accepted.
    for (const Step &step : std::vector<Step>{{u"s-1", 8, true}, {u"s-1", 7, false}, {u"s-1", 9, true},
                                          {u"s-2", 7, true}, {u"s-1", 8, false}, {u"s-2", 6, false},
                                          {u"s-1", 9, true}}) {
        const QString syncId = QString::fromUtf16(step.syncId);
        // Each step gets its own request id, batch-1 to batch-7, so no push can pass for a repeat
        // of an earlier one.
        const SyncPushResult result = transport->push(
            tokens.accessToken, u"batch-%1"_s.arg(++batch), tokens.deviceId,
            {{syncId, u"task"_s, u"k"_s, u"upsert"_s, Instant::utc(2026, 8, 20, step.hour), Json::object(), u"{}"_s}});
        EXPECT_EQ(result.acceptedSyncIds, step.accepted ? QStringList{syncId} : QStringList()) << batch;
        EXPECT_EQ(result.ignoredSyncIds, step.accepted ? QStringList() : QStringList{syncId}) << batch;
    }
}

TEST_F(SyncServerTest, APullBelowTheServersChangeFloorNeedsASnapshot)
{
    const SyncTokens tokens = signUp();
    server.store().setChangeFloor(5);
    // The floor itself is still a valid cursor: 4 is refused, 5 is served.
    EXPECT_THROW(transport->pull(tokens.accessToken, 4, 100), SyncSnapshotRequiredException);
    EXPECT_NO_THROW(transport->pull(tokens.accessToken, 5, 100));
}

TEST_F(SyncServerTest, TheExportIsSavedWholeOrNotAtAll)
{
    const SyncTokens tokens = signUp();
    transport->push(tokens.accessToken, u"batch-1"_s, tokens.deviceId,
                    {{u"s-1"_s, u"task"_s, u"k"_s, u"upsert"_s, Instant::utc(2026, 8, 20), Json::object(), u"{}"_s}});
    const QString destination = dir.filePath(u"exports/orvel-export.ndjson"_s);
    transport->downloadAccountExport(tokens.accessToken, destination);
    QFile saved(destination);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray content = saved.readAll();
    EXPECT_TRUE(content.endsWith('\n'));
    EXPECT_TRUE(content.contains("\"sync_id\":\"s-1\""));
    // The same QFile is opened again at the end, and open() fails on a file that is already open.
    saved.close();
    EXPECT_EQ(server.requests().back().header("accept"), "application/x-ndjson");
    EXPECT_FALSE(server.requests().back().header("content-type"));

    // Three failures follow, each aimed at the destination that already holds a good export: an
    // empty body, a dropped connection and a 403. ADD_FAILURE is reached only if the download does
    // not throw.
    ScriptedAnswer empty;
    server.script("GET", "/v1/auth/account/export", empty);
    try {
        transport->downloadAccountExport(tokens.accessToken, destination);
        ADD_FAILURE();
    } catch (const SyncProtocolException &error) {
        EXPECT_EQ(error.message(), u"Hesap dışa aktarma dosyası boş döndü."_s);
    }
    ScriptedAnswer dropped;
    dropped.drop = ScriptedAnswer::Drop::beforeApplying;
    server.script("GET", "/v1/auth/account/export", dropped);
    EXPECT_THROW(transport->downloadAccountExport(tokens.accessToken, destination), SyncConnectionException);
    ScriptedAnswer refused;
    refused.status = 403;
    server.script("GET", "/v1/auth/account/export", refused);
    try {
        transport->downloadAccountExport(tokens.accessToken, destination);
        ADD_FAILURE();
    } catch (const SyncForbiddenException &error) {
        EXPECT_EQ(error.message(), u"Hesap dışa aktarma isteği reddedildi."_s);
    }

    // After all three failures the earlier export is unchanged and no .part file is left beside
    // it.
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), content);
    EXPECT_FALSE(QFile::exists(destination + u".part"_s));
}

TEST_F(SyncServerTest, ListAnswersMustBeLists)
{
    // Valid JSON of the wrong kind, so the error must come from the list check and not from
    // parsing. The same answer serves both endpoints, whose messages differ.
    ScriptedAnswer object;
    object.body = "{}";
    server.script("GET", "/v1/auth/devices", object);
    try {
        transport->devices(u"t"_s);
        ADD_FAILURE();
    } catch (const SyncProtocolException &error) {
        EXPECT_EQ(error.message(), u"devices yanıtı liste olmalı."_s);
    }
    server.script("GET", "/v1/auth/audit-events", object);
    try {
        transport->accountAuditEvents(u"t"_s);
        ADD_FAILURE();
    } catch (const SyncProtocolException &error) {
        EXPECT_EQ(error.message(), u"Hesap hareketleri yanıtı liste olmalı."_s);
    }
}

} // namespace
} // namespace orvel::testing
