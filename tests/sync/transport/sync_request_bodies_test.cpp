/*
 * Pins the exact requests the transport sends, using a table with one row per call. For each row
 * the loop scripts an answer, makes the call and compares the single recorded request with the
 * expected method, target and body. Bodies are compared as text, so a reordered key or an added
 * space fails even when the JSON means the same.
 */
#include "sync/transport/sync_server_fixture.h"

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

// Shared answer for the login, pair and refresh rows, which must parse a full set of tokens for
// the call not to throw.
const char *kTokens = R"({"account_id":"a","device_id":"d","access_token":"t","access_expires_at":"2099-01-01T00:00:00Z",)"
                      R"("refresh_token":"r","refresh_expires_at":"2099-02-01T00:00:00Z"})";

TEST_F(SyncServerTest, EveryEndpointSendsItsMethodPathAndBodyKeysInOrder)
{
    const struct {
        const char *name;
        // The lambdas capture by reference and run later in the loop, so the table must stay
        // within the test that owns what they use.
        std::function<void()> call;
        std::string method;
        // The path as sent, after escaping: the registration id " r/1 " is trimmed and becomes
        // r%2F1, and the device id "d 1" becomes d%201. An unescaped slash would split the id into
        // two path segments.
        std::string target;
        // Left empty for calls that expect no content back; the loop derives the status from this.
        std::string answer;
        // Empty means that no body at all is sent, as for the purge and the verification request,
        // which is different from sending {}.
        std::string body;
    } cases[] = {
        {"startRegistration", [&] { transport->startRegistration(u"e@x.test"_s, u"p"_s, u"d"_s, u"n"_s, true, false); },
         "POST", "/v1/auth/registrations", R"({"registration_id":"r","expires_at":"2099-01-01T00:00:00Z"})",
         R"({"email":"e@x.test","password":"p","device_id":"d","device_name":"n","privacy_notice_version":"2026-08-20",)"
         R"("privacy_notice_acknowledged":true,"cross_border_transfer_notice_version":"2026-08-20",)"
         R"("cross_border_transfer_notice_acknowledged":false})"},
        {"confirmRegistration", [&] { transport->confirmRegistration(u" r/1 "_s, u" 123456 "_s); }, "POST",
         "/v1/auth/registrations/r%2F1/confirm", "", R"({"code":"123456"})"},
        {"login", [&] { transport->login(u"d"_s, u"n"_s, u"e@x.test"_s, u"p"_s); }, "POST", "/v1/auth/login", kTokens,
         R"({"email":"e@x.test","password":"p","device_id":"d","device_name":"n"})"},
        {"pair", [&] { transport->pair(u"d"_s, u"n"_s, u"123"_s); }, "POST", "/v1/auth/pair", kTokens,
         R"({"pairing_code":"123","device_id":"d","device_name":"n"})"},
        {"refresh", [&] { transport->refresh(u"id"_s, u"r"_s); }, "POST", "/v1/auth/refresh", kTokens,
         R"({"refresh_token":"r","client_request_id":"id"})"},
        {"updateCurrentDeviceName", [&] { transport->updateCurrentDeviceName(u"t"_s, u"Ofis"_s); }, "PATCH",
         "/v1/auth/devices/current", "", R"({"device_name":"Ofis"})"},
        {"purgeRevokedDevice", [&] { transport->purgeRevokedDevice(u"t"_s, u"d 1"_s); }, "DELETE",
         "/v1/auth/devices/d%201/purge", "", ""},
        {"claimAccount", [&] { transport->claimAccount(u"t"_s, u"e@x.test"_s, u"p"_s); }, "POST", "/v1/auth/claim", "",
         R"({"email":"e@x.test","password":"p"})"},
        {"changePassword", [&] { transport->changePassword(u"t"_s, u"old"_s, u"new"_s); }, "POST", "/v1/auth/password",
         "", R"({"current_password":"old","new_password":"new"})"},
        {"confirmPasswordReset", [&] { transport->confirmPasswordReset(u"c"_s, u"e@x.test"_s, u"new"_s); }, "POST",
         "/v1/auth/password-reset/confirm", "", R"({"email":"e@x.test","code":"c","new_password":"new"})"},
        {"requestEmailVerification", [&] { transport->requestEmailVerification(u"t"_s); }, "POST",
         "/v1/auth/email-verification/request", "", ""},
        {"confirmEmailVerification", [&] { transport->confirmEmailVerification(u"t"_s, u"c"_s); }, "POST",
         "/v1/auth/email-verification/confirm", "", R"({"code":"c"})"},
        {"deleteAccount", [&] { transport->deleteAccount(u"t"_s, u"p"_s); }, "DELETE", "/v1/auth/account", "",
         R"({"password":"p"})"},
        {"acknowledgePull", [&] { transport->acknowledgePull(u"t"_s, 42); }, "POST", "/v1/sync/pull/ack",
         R"({"applied_cursor":42})", R"({"applied_cursor":42})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Requests pile up on the server across rows, so without this the count of 1 below would
        // fail from the second row on.
        server.clearRequests();
        ScriptedAnswer scripted;
        // An empty answer goes out as 204, a filled one as 200.
        scripted.status = c.answer.empty() ? 204 : 200;
        scripted.body = c.answer;
        // Must come before the call, which would otherwise not meet the scripted answer.
        server.script(c.method, c.target, scripted);
        EXPECT_NO_THROW(c.call());
        const std::vector<RecordedRequest> requests = server.requests();
        // Exactly one request per call, so a hidden retry or extra lookup fails here. ASSERT
        // protects the indexing below, but it also leaves the test, so the remaining rows do not
        // run.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, c.method);
        EXPECT_EQ(requests[0].target, c.target);
        EXPECT_EQ(requests[0].body, c.body);
    }
}

} // namespace
} // namespace orvel::testing
