/*
 * Runs sign-out, account deletion, pairing, revocation, password reset and password change against
 * a loopback server and checks what each outcome leaves behind on the device. A signed-in test
 * starts with one registered account and one freshly logged-in installation whose login requests
 * are already cleared from the server's log. The tests then set up the server's answer where
 * needed, await a controller call, and compare the visible state, the stored session, the editor
 * phase and the logged requests. Because the log starts empty, a request count shows whether an
 * attempt was sent once, repeated or refused locally.
 */
#include "sync_account_fixture.h"

#include "data/repositories/sqlite_task_repository.h"

#include <QFile>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel::testing {
namespace {

// Compared verbatim with the state's message after a timed-out sign-out, so a new wording in the
// controller has to be repeated here.
const QString kUnconfirmed =
    u"Hesap isteğinin sonucu doğrulanamadı. İstek yeniden gönderilmeyecek; yerel bağlantıyı kapatmayı seçebilirsiniz."_s;

// A device signed in to a fresh account; its requests time out after one second.
class SignedInDeviceTest : public SyncAccountTest {
protected:
    // Held by pointer because signIn() can replace the installation in the middle of a test.
    std::unique_ptr<AccountDevice> signedIn;
    // Points at the controller owned by the current installation, so it is valid only until
    // signIn() replaces that installation.
    SyncAccountController *controller = nullptr;
    QString accountId;

    void SetUp() override
    {
        // The account is registered once per test; later signIn() calls log new installations in
        // to the same account.
        registerAccount(u"ayse@example.test"_s);
        signIn();
    }
    // Runs even when a fatal assertion ended the test early, so a stall is released although the
    // test never reached its own release call.
    void TearDown() override { server.releaseStalls(); }

    // A new installation signed in to the account.
    void signIn()
    {
        // The old installation is destroyed first, which disposes its controller and waits for its
        // workers. Assigning directly would build the new one while the old one was still running.
        signedIn.reset();
        // One second is well under the 4000 ms stalls scripted below, so a stalled answer reliably
        // ends as a time-out.
        signedIn = std::make_unique<AccountDevice>(server, 1000ms);
        controller = &signedIn->start();
        ASSERT_TRUE(signedIn->await(controller->login(u"ayse@example.test"_s, kAccountPassword)));
        accountId = signedIn->state().account->accountId;
        // Drops the login traffic so that logoutRequests() and similar counts see only what the
        // test itself causes.
        server.clearRequests();
    }

    AccountDevice &device() { return *signedIn; }
    // Built anew on each call, because every new installation has its own device id and a stored
    // path would name the previous one.
    std::string ownDevicePath() { return "/v1/auth/devices/" + device().deviceId().toStdString(); }
    std::size_t logoutRequests() { return requestsTo("DELETE", ownDevicePath()).size(); }
};

// Every way a sign-out request can end, and what stays of the session and the binding.
TEST_F(SignedInDeviceTest, ASignOutEndsAsItsAnswerProves)
{
    enum class Answer { timeOutAfterActing, unauthorized, unexpectedSuccess, bindingChangedMeanwhile };
    const struct {
        Answer answer;
        const char *name;
        std::optional<SyncAccountRecoveryKind> recovery; // none: a plain failure
        // Read only when a recovery is expected; for the 401 case the value has no effect.
        bool localExit;
    } cases[] = {
        {Answer::timeOutAfterActing, "time-out", SyncAccountRecoveryKind::credentialUnconfirmed, true},
        {Answer::unauthorized, "401", std::nullopt, false},
        {Answer::unexpectedSuccess, "200 instead of 204", SyncAccountRecoveryKind::credentialUnconfirmed, true},
        {Answer::bindingChangedMeanwhile, "binding changed", SyncAccountRecoveryKind::credentialLocalTail, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Compares addresses, which works because c is a reference into the array. The first case
        // uses the installation that SetUp() already signed in.
        if (&c != &cases[0])
            signIn(); // each case on an installation of its own
        // Bound only after signIn(), which destroys the installation that an earlier reference
        // would name.
        AccountDevice &device = this->device();
        const SyncSessionSnapshot before = device.session();
        switch (c.answer) {
        case Answer::timeOutAfterActing:
            // The server carries out the sign-out and then holds the answer for 4000 ms, while the
            // client gives up after 1000 ms. The client therefore cannot tell whether the request
            // took effect.
            server.script("DELETE", ownDevicePath(),
                          {.stall = 4000ms, .stallAfterApplying = true, .drop = ScriptedAnswer::Drop::afterApplying});
            break;
        case Answer::unauthorized:
            server.script("DELETE", ownDevicePath(),
                          {.status = 401, .body = R"({"detail":{"code":"unauthorized","message":"Oturum geçersiz."}})"});
            break;
        case Answer::unexpectedSuccess:
            // A success status other than the expected 204 is no proof of a sign-out, so it must
            // end like the time-out and not as signed out.
            server.script("DELETE", ownDevicePath(), {.status = 200, .body = "{}"});
            break;
        case Answer::bindingChangedMeanwhile:
            // Binds the database to another account when the DELETE arrives, after the attempt has
            // begun but before its answer. The server's answer is left unscripted; it is the local
            // part that can no longer finish, and here no local exit is offered.
            server.setRequestObserver([this](const RecordedRequest &request) {
                if (request.method == "DELETE")
                    this->device().db.bindAccount(u"someone-else"_s);
            });
            break;
        }

        EXPECT_FALSE(device.await(controller->logout()));
        // Removed before the next case, since it reacts to every DELETE and not just to this
        // device's sign-out.
        server.setRequestObserver({});
        // Exactly one request in every case: not even an unknown result makes the controller send
        // the DELETE again by itself.
        EXPECT_EQ(logoutRequests(), 1u);
        const SyncAccountState &state = device.state();
        if (c.recovery) {
            ASSERT_TRUE(state.recovery);
            EXPECT_EQ(state.recovery->kind, *c.recovery);
            EXPECT_EQ(state.recovery->allowLocalExit, c.localExit);
            EXPECT_EQ(state.message, state.recovery->message);
            EXPECT_EQ(state.phase, SyncAccountPhase::failure);
            EXPECT_FALSE(state.account) << "the recovery shape shows no account";
            EXPECT_EQ(device.session(), before) << "nothing local is cleared without proof";
            EXPECT_EQ(device.editors->phase(), EditorTransitionPhase::recoveryRequired);
            EXPECT_FALSE(device.await(controller->syncNow())) << "nothing starts while the attempt waits";

            // A retry proves nothing new and sends nothing again.
            EXPECT_FALSE(device.await(controller->retryAccountRecovery()));
            EXPECT_EQ(logoutRequests(), 1u);
            EXPECT_TRUE(device.state().recovery);
            // Where the exit is not offered, asking for it anyway must be refused too. The offered
            // exit is taken in the next test, so these cases leave it alone.
            if (!c.localExit) {
                EXPECT_FALSE(device.await(controller->continueLocallyAfterUnknownResult()));
            }
        } else {
            EXPECT_EQ(state.phase, SyncAccountPhase::failure);
            EXPECT_FALSE(state.recovery);
            ASSERT_TRUE(state.failure);
            EXPECT_EQ(state.message, state.failure->message());
            // Unlike the recovery cases, a plain failure keeps showing the account, and the
            // editors are idle again.
            EXPECT_EQ(state.account->accountId, accountId);
            EXPECT_EQ(device.session(), before) << "a refusal leaves the session";
            EXPECT_EQ(device.editors->phase(), EditorTransitionPhase::idle);
        }
        server.clearScripts();
        server.releaseStalls();
        server.clearRequests();
    }
}

// Follows one unknown sign-out to its end: the attempt waits in recovery, the user's choice clears
// the session locally, and a second choice finds nothing left to act on.
TEST_F(SignedInDeviceTest, ATimedOutSignOutOffersTheLocalExitAndSendsNothingAgain)
{
    AccountDevice &device = this->device();
    server.script("DELETE", ownDevicePath(),
                  {.stall = 4000ms, .stallAfterApplying = true, .drop = ScriptedAnswer::Drop::afterApplying});
    EXPECT_FALSE(device.await(controller->logout()));
    ASSERT_TRUE(device.state().recovery);
    EXPECT_EQ(device.state().message, kUnconfirmed);
    EXPECT_TRUE(device.state().recovery->allowLocalExit);
    ASSERT_TRUE(device.session().tokens) << "the secure entry stays until the user chooses";

    EXPECT_TRUE(device.await(controller->continueLocallyAfterUnknownResult()));
    EXPECT_EQ(device.state().phase, SyncAccountPhase::signedOut);
    EXPECT_EQ(device.state().message, u"Bulut bağlantısı bu cihazda kapatıldı. Yerel veriler korunuyor; sunucudaki "
                                      u"işlemin sonucu doğrulanmış değil."_s);
    EXPECT_EQ(device.session(), SyncSessionSnapshot{}) << "the secure entry is gone";
    EXPECT_EQ(device.editors->phase(), EditorTransitionPhase::idle);
    EXPECT_EQ(device.metadata(u"account_id"_s).toText(), accountId) << "local data stay bound to the account";
    // The one request is the original attempt, so the local exit closed the session without
    // contacting the server.
    EXPECT_EQ(logoutRequests(), 1u);
    EXPECT_FALSE(device.await(controller->continueLocallyAfterUnknownResult())) << "no attempt waits any more";
}

TEST_F(SignedInDeviceTest, AConfirmedDeletionDetachesTheProfileAndClearsTheSession)
{
    AccountDevice &device = this->device();
    // Only the first deletion meets this answer. The second one below succeeds with no
    // clearScripts() in between, so the test relies on a script being used up by one request.
    server.script("DELETE", "/v1/auth/account",
                  {.status = 403, .body = R"({"detail":{"code":"forbidden","message":"Parola hatalı."}})"});
    EXPECT_FALSE(device.await(controller->deleteAccount(u"yanlis-parola-12"_s)));
    EXPECT_EQ(device.state().phase, SyncAccountPhase::failure);
    EXPECT_FALSE(device.state().recovery);
    EXPECT_TRUE(device.session().tokens) << "a refused deletion changes nothing";
    EXPECT_EQ(device.metadata(u"account_id"_s).toText(), accountId);

    EXPECT_TRUE(device.await(controller->deleteAccount(kAccountPassword)));
    EXPECT_EQ(device.state().phase, SyncAccountPhase::signedOut);
    EXPECT_EQ(device.state().message, u"Sunucunun silme onayı alındı. Yerel veriler bu cihazda korunuyor."_s);
    EXPECT_EQ(device.session(), SyncSessionSnapshot{});
    // A sign-out keeps the account id in the metadata, but a confirmed deletion empties it and
    // leaves the id only in the app setting checked next.
    EXPECT_TRUE(device.metadata(u"account_id"_s).isNull());
    EXPECT_EQ(device.setting(u"orvel_cloud_sync_local_binding_account_id"_s).toText(), accountId);
}

TEST_F(SignedInDeviceTest, AccountRequestsNeedTheSessionAndRefuseThisDevicesPurge)
{
    AccountDevice &device = this->device();
    EXPECT_FALSE(device.await(controller->purgeRevokedDevice(device.deviceId())));
    EXPECT_EQ(device.state().phase, SyncAccountPhase::failure);
    // The purge is refused on the device itself: besides the failure state, no purge request may
    // appear in the log.
    EXPECT_TRUE(requestsTo("DELETE", ownDevicePath() + "/purge").empty());

    const std::optional<SyncPairingCode> code = device.await(controller->createPairingCode());
    ASSERT_TRUE(code);
    EXPECT_EQ(device.state().phase, SyncAccountPhase::ready);

    // A second device pairs with the code and this one revokes it.
    AccountDevice second(server);
    SyncAccountController &other = second.start();
    // The blanks around the code check that pair() copes with untrimmed input.
    EXPECT_TRUE(second.await(other.pair(u"  "_s + code->code + u" "_s)));
    EXPECT_EQ(second.state().account->accountId, accountId);
    EXPECT_TRUE(device.await(controller->revokeDevice(second.deviceId())));
    EXPECT_EQ(device.state().phase, SyncAccountPhase::ready) << "revoking another device refreshes the list";
    EXPECT_EQ(device.state().devices.size(), 2u);
    EXPECT_TRUE(device.session().tokens);

    // The revoked device learns it at its next refresh and is signed out, bound as before.
    second.await(other.refreshAccount());
    // The awaited result is not checked; what counts is the state the refresh leaves.
    EXPECT_EQ(second.state().phase, SyncAccountPhase::signedOut);
    EXPECT_EQ(second.session(), SyncSessionSnapshot{});
    EXPECT_EQ(second.metadata(u"account_id"_s).toText(), accountId);
}

// Uses the plain fixture because the reset has to be requested before any device signs in.
TEST_F(SyncAccountTest, APasswordResetIsRefusedWhileSignedInAndWorksSignedOut)
{
    registerAccount(u"ayse@example.test"_s);
    AccountDevice device(server);
    SyncAccountController &controller = device.start();
    EXPECT_TRUE(device.await(controller.requestPasswordReset(u" ayse@example.test "_s)));
    EXPECT_EQ(device.state().phase, SyncAccountPhase::ready);
    EXPECT_FALSE(device.state().account);
    // Taken straight from the server's store, which stands in for the message a user would
    // receive.
    const QString code = server.store().passwordResetCode(u"ayse@example.test"_s);

    ASSERT_TRUE(device.await(controller.login(u"ayse@example.test"_s, kAccountPassword)));
    // Without this the login requests would still be logged and the emptiness check below would
    // fail.
    server.clearRequests();
    EXPECT_FALSE(device.await(controller.confirmPasswordReset(code, u"ayse@example.test"_s, u"yeni-parola-123"_s)));
    EXPECT_EQ(device.state().phase, SyncAccountPhase::failure);
    EXPECT_TRUE(server.requests().empty()) << "refused before anything is sent";

    ASSERT_TRUE(device.await(controller.logout()));
    // The same code still works, because the refused attempt never reached the server and could
    // not use it up.
    EXPECT_TRUE(device.await(controller.confirmPasswordReset(code, u"ayse@example.test "_s, u"yeni-parola-123"_s)));
    EXPECT_EQ(device.state().message, u"Parola yenilendi. Yeni parolanızla giriş yapın."_s);
    EXPECT_TRUE(device.await(controller.login(u"ayse@example.test"_s, u"yeni-parola-123"_s)));
}

} // namespace
} // namespace orvel::testing

namespace orvel::testing {
namespace {

// The order matters: the export needs the synced task, and the password change comes last because
// it signs the device out.
TEST_F(SignedInDeviceTest, AccountRequestsAndAPasswordChangeReachTheServer)
{
    AccountDevice &device = this->device();
    EXPECT_TRUE(device.await(controller->requestEmailVerification()));
    const QString code = server.store().emailVerificationCode(accountId);
    EXPECT_TRUE(device.await(controller->confirmEmailVerification(u" "_s + code + u" "_s)));
    EXPECT_EQ(device.state().phase, SyncAccountPhase::ready);

    const std::optional<std::vector<SyncAccountAuditEvent>> events = device.await(controller->loadAuditEvents());
    ASSERT_TRUE(events);
    EXPECT_FALSE(events->empty());

    // Written directly to the device's database, this task is the one local change to send, hence
    // the pushed count of 1 below.
    SqliteTaskRepository(device.db.database())
        .create(Task(TaskFields{.title = u"Fatura"_s, .createdAt = Instant::now(), .updatedAt = Instant::now()}));
    EXPECT_TRUE(device.await(controller->syncNowRequestedByUser()))
        << (device.state().failure ? device.state().failure->code().toStdString() : "");
    ASSERT_TRUE(device.state().lastResult);
    EXPECT_EQ(device.state().lastResult->pushed, 1);

    // The export holds what the account's devices sent.
    QTemporaryDir exports;
    const QString destination = exports.filePath(u"hesap.jsonl"_s);
    EXPECT_TRUE(device.await(controller->exportAccount(destination)));
    QFile exported(destination);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_TRUE(exported.readAll().contains("Fatura"));
    EXPECT_TRUE(device.await(controller->retryFailedChanges()));

    EXPECT_TRUE(device.await(controller->changePassword(kAccountPassword, u"yeni-parola-123"_s)));
    EXPECT_EQ(device.state().phase, SyncAccountPhase::signedOut);
    EXPECT_EQ(device.state().message, u"Bu cihazdaki oturum kapatıldı. Yerel verileriniz korunuyor."_s);
    EXPECT_EQ(device.session(), SyncSessionSnapshot{});
    // Logging in with the new password shows that the server really changed it, not just that the
    // local session closed.
    EXPECT_TRUE(device.await(controller->login(u"ayse@example.test"_s, u"yeni-parola-123"_s)));
}

} // namespace
} // namespace orvel::testing
