/*
 * Takes account controllers through login, logout, registration and refresh against the fixture's
 * server, and checks three places after each step: the published state, the stored session and the
 * requests the server saw. The rule behind most of the login tests is the binding of a profile to
 * its first account, kept in the `account_id` metadata: it outlives a logout, and a login to
 * another account is refused because of it. What happens to the refused login's session depends on
 * whether the device still had one of its own. Tests that count requests clear the server's list
 * first, so that the count covers one step.
 */
#include "sync_account_fixture.h"

#include "core/utils/json.h"

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

TEST_F(SyncAccountTest, AFreshInstallationIsSignedOutWithoutAskingTheServer)
{
    AccountDevice device(server);
    device.start();
    EXPECT_EQ(device.state().phase, SyncAccountPhase::signedOut);
    EXPECT_FALSE(device.state().message);
    EXPECT_EQ(device.state().syncSummary(), u"Hesapla oturum açılmadı."_s);
    // Checked here and again after the sync attempt, so a stray request can be put down to the
    // start or to the attempt.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(device.await(device.controller->syncNow())) << "nothing to sync while signed out";
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SyncAccountTest, ALoginBindsTheProfileAndNamesTheDeviceBeforeListingIt)
{
    registerAccount(u"ayse@example.test"_s);
    AccountDevice device(server);
    SyncAccountController &controller = device.start();

    EXPECT_TRUE(device.await(controller.login(u"ayse@example.test"_s, kAccountPassword)));
    ASSERT_EQ(device.state().phase, SyncAccountPhase::ready);
    ASSERT_TRUE(device.state().account);
    const QString accountId = device.state().account->accountId;
    EXPECT_EQ(device.state().account->email, u"ayse@example.test"_s);
    EXPECT_EQ(device.metadata(u"account_id"_s).toText(), accountId);
    EXPECT_EQ(device.setting(u"orvel_cloud_sync_local_binding_account_id"_s).toText(), accountId);
    ASSERT_TRUE(device.session().tokens);
    EXPECT_EQ(device.session().tokens->accountId, accountId);
    EXPECT_EQ(device.session().tokens->deviceId, device.deviceId()) << "the installation's own device id";

    const QStringList lines = requestLines();
    // indexOf gives -1 for a line that is absent. A missing rename would pass the comparison below
    // as "earlier", hence the check for at least 0, which also keeps `front()` off an empty list.
    // A missing device list needs no check of its own: nothing from 0 up is less than -1.
    const qsizetype rename = lines.indexOf(u"PATCH /v1/auth/devices/current"_s);
    const qsizetype list = lines.indexOf(u"GET /v1/auth/devices"_s);
    ASSERT_GE(rename, 0) << lines.join(u", "_s).toStdString();
    EXPECT_LT(rename, list) << "the list shows the new name";
    const Json body = parseJsonUtf8(requestsTo("PATCH", "/v1/auth/devices/current").front().body);
    EXPECT_TRUE(jsonText(body["device_name"].get<std::string>()).startsWith(u"Orvel"_s));
    ASSERT_EQ(device.state().devices.size(), 1u);
    EXPECT_TRUE(device.state().devices[0].isCurrent);

    // A second verification with the same name sends no rename.
    server.clearRequests();
    // Verifies the account again with the session the login left; the rename is skipped because
    // the server already holds this name.
    device.await(controller.refreshAccount());
    EXPECT_EQ(device.state().phase, SyncAccountPhase::ready);
    EXPECT_TRUE(requestsTo("PATCH", "/v1/auth/devices/current").empty());
}

TEST_F(SyncAccountTest, AWrongPasswordChangesNothing)
{
    registerAccount(u"ayse@example.test"_s);
    AccountDevice device(server);
    SyncAccountController &controller = device.start();
    EXPECT_FALSE(device.await(controller.login(u"ayse@example.test"_s, u"yanlis-parola-12"_s)));
    EXPECT_EQ(device.state().phase, SyncAccountPhase::failure);
    ASSERT_TRUE(device.state().failure);
    EXPECT_EQ(device.state().message, device.state().failure->message());
    // The refused login leaves the device as a fresh installation: an empty session, no binding
    // and nothing to recover. No session was issued for the wrong password, so there is none to
    // revoke either.
    EXPECT_FALSE(device.state().recovery);
    EXPECT_EQ(device.session(), SyncSessionSnapshot{});
    EXPECT_TRUE(device.metadata(u"account_id"_s).isNull());
    EXPECT_TRUE(requestsTo("DELETE", "/v1/auth/devices/" + device.deviceId().toStdString()).empty());
}

TEST_F(SyncAccountTest, ALoginToAnotherAccountOnABoundProfilePutsThePreviousSessionBack)
{
    registerAccount(u"ayse@example.test"_s);
    registerAccount(u"mehmet@example.test"_s);
    AccountDevice device(server);
    SyncAccountController &controller = device.start();
    ASSERT_TRUE(device.await(controller.login(u"ayse@example.test"_s, kAccountPassword)));
    const QString ayse = device.state().account->accountId;
    // Taken whole before the attempt, so that the comparison afterwards shows the earlier session
    // is back as it was, not merely that some session exists.
    const SyncSessionSnapshot signedIn = device.session();
    server.clearRequests();

    // The password is right for this account; the refusal comes from the profile, which is bound
    // to the first one.
    EXPECT_FALSE(device.await(controller.login(u"mehmet@example.test"_s, kAccountPassword)));
    ASSERT_TRUE(device.state().failure);
    EXPECT_EQ(device.state().failure->code(), u"SYNC-PROFILE-OWNER"_s);
    EXPECT_EQ(device.state().phase, SyncAccountPhase::failure);
    EXPECT_FALSE(device.state().recovery);
    EXPECT_EQ(device.state().account->accountId, ayse) << "the account data of before the attempt stay shown";
    EXPECT_EQ(device.session(), signedIn);
    EXPECT_EQ(device.metadata(u"account_id"_s).toText(), ayse);
    EXPECT_TRUE(requestsTo("DELETE", "/v1/auth/devices/" + device.deviceId().toStdString()).empty())
        << "the device had a session of its own before, so nothing is revoked";
}

TEST_F(SyncAccountTest, ALoginToAnotherAccountAfterALogoutRevokesTheSessionItWasIssued)
{
    registerAccount(u"ayse@example.test"_s);
    registerAccount(u"mehmet@example.test"_s);
    AccountDevice device(server);
    SyncAccountController &controller = device.start();
    ASSERT_TRUE(device.await(controller.login(u"ayse@example.test"_s, kAccountPassword)));
    const QString ayse = device.state().account->accountId;
    // Ends the session but not the binding. The refused login that follows therefore finds no
    // earlier session to put back, unlike in the test above, and has to revoke the one it was just
    // issued.
    ASSERT_TRUE(device.await(controller.logout()));
    EXPECT_EQ(device.state().message, u"Bu cihazdaki oturum kapatıldı. Yerel verileriniz korunuyor."_s);
    EXPECT_EQ(device.metadata(u"account_id"_s).toText(), ayse) << "a logout keeps the binding";
    // Without this, a DELETE sent by the logout could be counted as the revocation expected below.
    server.clearRequests();

    // Three things are checked after the refusal: the session is empty, one DELETE for this device
    // went out, and the binding still names the first account.
    EXPECT_FALSE(device.await(controller.login(u"mehmet@example.test"_s, kAccountPassword)));
    EXPECT_EQ(device.state().failure->code(), u"SYNC-PROFILE-OWNER"_s);
    EXPECT_EQ(device.session(), SyncSessionSnapshot{});
    EXPECT_EQ(requestsTo("DELETE", "/v1/auth/devices/" + device.deviceId().toStdString()).size(), 1u);
    EXPECT_EQ(device.metadata(u"account_id"_s).toText(), ayse);

    // The same account signs in again on the bound profile.
    EXPECT_TRUE(device.await(controller.login(u"ayse@example.test"_s, kAccountPassword)));
    EXPECT_EQ(device.state().account->accountId, ayse);
}

TEST_F(SyncAccountTest, ARegistrationSendsTheCodeAndItsConfirmationSignsIn)
{
    AccountDevice device(server);
    SyncAccountController &controller = device.start();
    // Starting a registration signs nobody in: the phase stays signedOut, and the returned id is
    // what ties the later confirmation to this attempt.
    const std::optional<SyncRegistration> registration =
        device.await(controller.startRegistration(true, u"zeynep@example.test"_s, kAccountPassword, true));
    ASSERT_TRUE(registration);
    EXPECT_EQ(device.state().phase, SyncAccountPhase::signedOut);
    EXPECT_EQ(device.state().message, u"Doğrulama kodu e-posta adresinize gönderildi."_s);
    EXPECT_EQ(device.tracked, QStringList{u"signup_started"_s});

    // Read from the server's store, which stands in for the mail the user would open.
    const QString code = server.store().registrationCode(registration->registrationId);
    // The blanks around the code are deliberate: a code pasted with spaces at its ends has to be
    // accepted.
    EXPECT_TRUE(device.await(controller.confirmRegistration(u" "_s + code + u" "_s, u"zeynep@example.test"_s,
                                                            kAccountPassword, registration->registrationId)));
    EXPECT_EQ(device.state().phase, SyncAccountPhase::ready);
    EXPECT_EQ(device.state().account->email, u"zeynep@example.test"_s);
}

} // namespace
} // namespace orvel::testing

namespace orvel::testing {
namespace {

TEST_F(SyncAccountTest, AnUnreachableServerKeepsTheSessionUntilItAnswersAgain)
{
    registerAccount(u"ayse@example.test"_s);
    AccountDevice device(server);
    SyncAccountController &controller = device.start();
    ASSERT_TRUE(device.await(controller.login(u"ayse@example.test"_s, kAccountPassword)));
    const SyncSessionSnapshot session = device.session();

    // Only the account request is dropped, before the server applies it. The refresh then fails
    // for want of an answer, which says nothing about whether the session is still valid, so the
    // session must stay.
    server.script("GET", "/v1/auth/account", {.drop = ScriptedAnswer::Drop::beforeApplying, .times = -1});
    device.await(controller.refreshAccount());
    EXPECT_EQ(device.state().phase, SyncAccountPhase::failure);
    ASSERT_TRUE(device.state().failure);
    EXPECT_EQ(device.state().failure->action(), SyncFailureAction::waitForConnection);
    EXPECT_EQ(device.session(), session);
    EXPECT_TRUE(device.state().account) << "the account data survive a failure";

    // With the script gone, the same refresh succeeds on the kept session, and no new login is
    // needed.
    server.clearScripts();
    device.await(controller.refreshAccount());
    EXPECT_EQ(device.state().phase, SyncAccountPhase::ready);
}

TEST_F(SyncAccountTest, RequestsThatNeedAnAccountAnswerAtOnceWhileSignedOut)
{
    AccountDevice device(server);
    SyncAccountController &controller = device.start();
    int publications = 0;
    controller.addListener([&] { ++publications; });
    // The count is read once, after the four calls. These first three must therefore add nothing
    // to it: they answer false without a busy state and without a failure.
    EXPECT_FALSE(device.await(controller.retryFailedChanges()));
    EXPECT_FALSE(device.await(controller.syncNowRequestedByUser()));
    EXPECT_FALSE(device.await(controller.createPairingCode()));
    EXPECT_FALSE(device.await(controller.logout())) << "no session to end: refused without a request";
    EXPECT_TRUE(requestsTo("DELETE", "/v1/auth/devices/" + device.deviceId().toStdString()).empty());
    EXPECT_EQ(publications, 2) << "only the refused logout's attempt published (busy, then its failure)";
}

} // namespace
} // namespace orvel::testing
