/*
 * Checks the HTTPS transport from both sides: what it puts on the wire, read from the requests a
 * local test server records, and which result or exception it makes of each answer. Answers are
 * scripted for a method and path, so status, headers, body, delays and cut connections can be
 * chosen freely. Many tests also count the requests, because a refused argument must send none and
 * an account change must not be sent twice. Calls with a made-up token reach the server's real
 * refusal unless a script answers first.
 */
#include "sync/config/sync_release_gate.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/failures/sync_failure_presentation.h"
#include "sync/transport/sync_server_fixture.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <typeindex>

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

using namespace std::chrono_literals;

// Builds a valid account answer of exactly totalSize bytes by filling plan_code with the letter p.
// The fixed parts take 119 bytes, so 200 gives 81 letters. A smaller total than 119 must not be
// passed, because the unsigned subtraction would wrap around to a huge count.
std::string accountBody(size_t totalSize)
{
    const std::string head = R"({"account_id":"a","has_credentials":true,"email_verified":true,"plan_code":")";
    const std::string tail = R"(","active_device_count":1,"device_limit":5})";
    return head + std::string(totalSize - head.size() - tail.size(), 'p') + tail;
}

// An empty expectation does not mean the same in each field. Without a message or status that
// value is not compared, whereas retryAfter is compared for each SyncHttpException, so leaving it
// empty demands that no wait is reported. An empty code is checked for one named case only.
struct AnswerCase {
    const char *name;
    ScriptedAnswer answer;
    std::type_index type;              // of the exception; typeid(void) when the call succeeds
    QString message = {};              // checked when not empty
    std::optional<int> status = {};
    std::optional<std::chrono::microseconds> retryAfter = {};
    std::optional<QString> code = {};
};

// With chunked set the body is sent without a declared length, so the client can notice an
// oversize answer only while reading.
ScriptedAnswer answer(int status, std::string body, std::vector<std::pair<std::string, std::string>> headers = {},
                      bool chunked = false)
{
    ScriptedAnswer scripted;
    scripted.status = status;
    scripted.body = std::move(body);
    scripted.headers = std::move(headers);
    scripted.chunked = chunked;
    return scripted;
}

TEST_F(SyncServerTest, MapsEveryAnswerToOneResultOrFailure)
{
    // One byte above the limit of 2 MiB, 2 x 1,048,576 = 2,097,152.
    const std::string tooLarge(2097153, 'x');
    // A byte order mark is not part of the answer's text, so a refusal counts from after it.
    QString notJsonAfterMark;
    try {
        parseJson(u"{nope"_s);
    } catch (const FormatError &error) {
        // The parser itself supplies the expected text for the same input without the mark. Any
        // position it names must come out the same when the mark stands in front.
        notJsonAfterMark = u"Sync yanıtı geçerli JSON değil: "_s + error.message();
    }
    // An HTTP date uses English day and month names, so the C locale formats it whatever the
    // machine's language. Two minutes in the past gives a negative wait, which is raised to 1 s.
    const QString pastDate =
        QLocale::c().toString(QDateTime::currentDateTimeUtc().addSecs(-120), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'"_s);
    // The expectations show the order of the checks: size, then UTF-8, then status, so a 401 with
    // an oversize or unreadable body is not reported as unauthorized. Retry-After counts for 429
    // and is held to 1 s .. 3,600 s: 86400 becomes 3,600 s. snapshot_required gets its own failure
    // when the cursor is a number; the text "17" leaves an ordinary 409. Blanks around texts and
    // codes are cut while the letters keep their case, and a detail list yields its first message
    // that is not blank.
    const AnswerCase cases[] = {
        {"401 with a server message", answer(401, R"({"detail":"Token süresi doldu"})"),
         typeid(SyncUnauthorizedException), u"Sync yetkilendirmesi geçersiz."_s, 401},
        {"401 with an oversize body", answer(401, tooLarge), typeid(SyncResponseTooLargeException),
         u"Sync yanıtı boyut sınırını aşıyor."_s},
        {"401 with invalid UTF-8", answer(401, "\xff\xfe"), typeid(SyncProtocolException),
         u"Sync yanıtı UTF-8 olarak okunamadı."_s},
        {"403", answer(403, R"({"detail":"hayır"})"), typeid(SyncForbiddenException), u"Sync isteği reddedildi."_s, 403},
        {"503 with Retry-After carries no wait", answer(503, "", {{"Retry-After", "10"}}), typeid(SyncHttpException),
         u"Sync sunucusu HTTP 503 döndürdü."_s, 503, std::nullopt},
        {"429 with Retry-After 86400", answer(429, "", {{"Retry-After", "86400"}}), typeid(SyncHttpException), {}, 429,
         3600s},
        {"429 with Retry-After 0", answer(429, "", {{"Retry-After", "0"}}), typeid(SyncHttpException), {}, 429, 1s},
        {"429 with Retry-After -5", answer(429, "", {{"Retry-After", "-5"}}), typeid(SyncHttpException), {}, 429, 1s},
        {"429 with Retry-After 3600", answer(429, "", {{"Retry-After", "3600"}}), typeid(SyncHttpException), {}, 429,
         3600s},
        {"429 with a past HTTP date", answer(429, "", {{"Retry-After", pastDate.toStdString()}}),
         typeid(SyncHttpException), {}, 429, 1s},
        {"429 with an unreadable Retry-After", answer(429, "", {{"Retry-After", "bald"}}), typeid(SyncHttpException),
         {}, 429, std::nullopt},
        {"declared length 2,097,153", answer(200, tooLarge), typeid(SyncResponseTooLargeException),
         u"Sync yanıtı boyut sınırını aşıyor."_s},
        {"chunked body reaching 2,097,153", answer(200, tooLarge, {}, true), typeid(SyncResponseTooLargeException),
         u"Sync yanıtı boyut sınırını aşıyor."_s},
        {"exactly 2,097,152 bytes", answer(200, accountBody(2097152)), typeid(void)},
        {"exactly 2,097,152 bytes, chunked", answer(200, accountBody(2097152), {}, true), typeid(void)},
        {"409 snapshot_required", answer(409, R"({"detail":{"code":"snapshot_required","change_floor_cursor":17}})"),
         typeid(SyncSnapshotRequiredException), u"Yerel Sync geçmişi için tam snapshot gerekli."_s},
        {"409 snapshot_required with a text cursor",
         answer(409, R"({"detail":{"code":"snapshot_required","message":"Snapshot","change_floor_cursor":"17"}})"),
         typeid(SyncHttpException), u"Snapshot"_s, 409, std::nullopt, u"snapshot_required"_s},
        {"409 snapshot_required without a cursor", answer(409, R"({"detail":{"code":"snapshot_required"}})"),
         typeid(SyncHttpException), u"Sync sunucusu HTTP 409 döndürdü."_s, 409},
        {"detail text with blanks", answer(400, R"({"detail":"  Geçersiz istek  "})"), typeid(SyncHttpException),
         u"Geçersiz istek"_s, 400, std::nullopt, std::nullopt},
        {"detail object with a padded mixed-case code",
         answer(409, R"({"detail":{"code":"  Entity_Conflict ","message":" Çakışma "}})"), typeid(SyncHttpException),
         u"Çakışma"_s, 409, std::nullopt, u"Entity_Conflict"_s},
        {"detail object without a message", answer(422, R"({"detail":{"code":"x","message":"  "}})"),
         typeid(SyncHttpException), u"Sync sunucusu HTTP 422 döndürdü."_s, 422, std::nullopt, std::nullopt},
        {"detail list", answer(422, R"({"detail":[{"msg":" "},7,{"msg":" alan eksik "}]})"), typeid(SyncHttpException),
         u"alan eksik"_s, 422},
        {"302 is not followed", answer(302, "", {{"Location", "https://127.0.0.1:1/elsewhere"}}),
         typeid(SyncHttpException), u"Sync sunucusu HTTP 302 döndürdü."_s, 302},
        {"empty 200", answer(200, ""), typeid(SyncProtocolException), u"Sync yanıtı boş."_s},
        {"not JSON", answer(200, "{nope"), typeid(SyncProtocolException)},
        {"200 with invalid UTF-8", answer(200, "{\"a\":\"\xc3\x28\"}"), typeid(SyncProtocolException),
         u"Sync yanıtı UTF-8 olarak okunamadı."_s},
        {"200 with an encoded surrogate", answer(200, "{\"a\":\"\xed\xa0\x80\"}"), typeid(SyncProtocolException),
         u"Sync yanıtı UTF-8 olarak okunamadı."_s},
        {"200 with an overlong encoding", answer(200, "{\"a\":\"\xc0\xaf\"}"), typeid(SyncProtocolException),
         u"Sync yanıtı UTF-8 olarak okunamadı."_s},
        {"200 after a byte order mark", answer(200, "\xEF\xBB\xBF" + accountBody(200)), typeid(void)},
        {"200 of a byte order mark only", answer(200, "\xEF\xBB\xBF"), typeid(SyncProtocolException),
         u"Sync yanıtı boş."_s},
        {"not JSON after a byte order mark", answer(200, "\xEF\xBB\xBF{nope"), typeid(SyncProtocolException),
         notJsonAfterMark},
        {"401 with invalid UTF-8 after a byte order mark", answer(401, "\xEF\xBB\xBF\xff"),
         typeid(SyncProtocolException), u"Sync yanıtı UTF-8 olarak okunamadı."_s},
    };
    for (const AnswerCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing before each case makes the count of one below meaningful: the transport neither
        // repeated the request nor followed the 302.
        server.clearRequests();
        server.script("GET", "/v1/auth/account", c.answer);
        const std::exception_ptr failure = failureOf([&] { transport->account(u"token"_s); });
        EXPECT_EQ(server.requests().size(), 1u);
        if (c.type == typeid(void)) {
            EXPECT_FALSE(failure);
            continue;
        }
        ASSERT_TRUE(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const OrvelError &error) {
            // typeid compares the exact class, so a more general or more special exception than
            // the expected one fails, which EXPECT_THROW would let pass for derived classes.
            EXPECT_EQ(std::type_index(typeid(error)), c.type) << error.message().toStdString();
            if (!c.message.isEmpty()) {
                EXPECT_EQ(error.message(), c.message);
            }
            // The rest of this message is the parser's own wording, so only the transport's prefix
            // is fixed.
            if (c.name == std::string("not JSON")) {
                EXPECT_TRUE(error.message().startsWith(u"Sync yanıtı geçerli JSON değil: "_s));
            }
            if (const auto *http = dynamic_cast<const SyncHttpException *>(&error)) {
                if (c.status) {
                    EXPECT_EQ(http->statusCode(), *c.status);
                }
                // Compared without a condition, which is how the 503 case proves that its
                // Retry-After header is ignored.
                EXPECT_EQ(http->retryAfter(), c.retryAfter);
                if (c.code || c.name == std::string("detail text with blanks")) {
                    EXPECT_EQ(http->code(), c.code);
                }
            }
        }
    }
}

TEST(SyncRetryAfter, AnHttpDateIsAWaitFromNow)
{
    const Instant now = Instant::utc(2026, 10, 21, 7, 26);
    // From 07:26 to 07:28 is 120 s; the blanks around the date are ignored.
    EXPECT_EQ(detail::parseRetryAfter(u" Wed, 21 Oct 2026 07:28:00 GMT "_s, now), std::chrono::seconds(120));
    // The date lies 2 h 2 min ahead, 7,320 s, and is cut to the longest wait of 3,600 s.
    EXPECT_EQ(detail::parseRetryAfter(u"Wed, 21 Oct 2026 09:28:00 GMT"_s, now), std::chrono::seconds(3600));
    EXPECT_EQ(detail::parseRetryAfter(u"  "_s, now), std::nullopt);
    EXPECT_EQ(detail::parseRetryAfter(std::nullopt, now), std::nullopt);
}

// A count of seconds is held to 1 s .. 3,600 s, also beyond what microseconds can count.
TEST(SyncRetryAfter, ACountOfSecondsIsHeldToAnHour)
{
    // The long values sit at the edge of a signed 64-bit count: 9223372036854 s still fit when
    // turned into microseconds, 9223372036855 s do not. The limit therefore has to be applied
    // before the conversion, or a huge wait could overflow into a negative one.
    const struct {
        const char *header;
        std::chrono::seconds wait;
    } cases[] = {
        {"120", std::chrono::seconds(120)},
        {"0", std::chrono::seconds(1)},
        {"-5", std::chrono::seconds(1)},
        {"3601", std::chrono::seconds(3600)},
        {"9223372036854", std::chrono::seconds(3600)},
        {"9223372036855", std::chrono::seconds(3600)},
        {"9223372036854775807", std::chrono::seconds(3600)},
        {"-9223372036855", std::chrono::seconds(1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(detail::parseRetryAfter(QString::fromLatin1(c.header), Instant::utc(2026, 10, 21)), c.wait);
    }
}

TEST_F(SyncServerTest, SyncRequestsCarryTheCapabilityHeaderAndAuthRequestsDoNot)
{
    // The sign-up requests are left in the record on purpose of the check below, so that
    // registration, which runs before any token exists, is held to the same header rules as the
    // later account calls.
    const SyncTokens tokens = signUp();
    transport->account(tokens.accessToken);
    transport->devices(tokens.accessToken);
    transport->pull(tokens.accessToken, 0, 500);
    transport->acknowledgePull(tokens.accessToken, 0);
    transport->push(tokens.accessToken, u"batch-1"_s, tokens.deviceId,
                    {{u"s-1"_s, u"task"_s, u"k"_s, u"upsert"_s, Instant::utc(2026, 8, 20), Json::object(), u"{}"_s}});
    const SyncSnapshotStart snapshot = transport->startSnapshot(tokens.accessToken);
    transport->snapshotPage(tokens.accessToken, snapshot.snapshotId, 10);

    // The header must list the capabilities in the gate's own order, joined by commas without
    // blanks.
    const std::string capabilities = SyncReleaseGate::capabilities().join(u',').toStdString();
    EXPECT_EQ(QString::fromStdString(capabilities).split(u',').size(), 20);
    int syncRequests = 0;
    for (const RecordedRequest &request : server.requests()) {
        SCOPED_TRACE(request.target);
        EXPECT_EQ(request.header("accept"), "application/json");
        EXPECT_EQ(request.header("content-type"), "application/json; charset=utf-8");
        if (request.target.rfind("/v1/sync/", 0) == 0) {
            ++syncRequests;
            EXPECT_EQ(request.header("x-orvel-sync-capabilities"), capabilities);
            EXPECT_EQ(request.header("authorization"), "Bearer " + tokens.accessToken.toStdString());
        } else {
            EXPECT_FALSE(request.header("x-orvel-sync-capabilities"));
        }
    }
    // Pull, acknowledge, push, snapshot start and snapshot page make five; the count also proves
    // that the branch for sync requests was taken at all.
    EXPECT_EQ(syncRequests, 5);
    EXPECT_EQ(server.requests().back().target, "/v1/sync/snapshot/" + snapshot.snapshotId.toStdString() + "?limit=10");

    // A request without a token sends no Authorization header.
    server.clearRequests();
    transport->requestPasswordReset(u"ayse@example.test"_s);
    EXPECT_FALSE(server.requests().at(0).header("authorization"));
}

TEST_F(SyncServerTest, RefusesOutOfRangeArgumentsWithoutARequest)
{
    // Limits run from 1 to 500 and cursors start at 0, so the cases sit just outside: 0, 501 and
    // -1. Texts made of blanks count as empty. The token is made up, which does not matter because
    // each call must fail before anything is sent.
    const struct {
        const char *name;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"limit 501", [&] { transport->pull(u"t"_s, 0, 501); }, u"Pull cursor/limit aralığı geçersiz."_s},
        {"limit 0", [&] { transport->pull(u"t"_s, 0, 0); }, u"Pull cursor/limit aralığı geçersiz."_s},
        {"cursor -1", [&] { transport->pull(u"t"_s, -1, 10); }, u"Pull cursor/limit aralığı geçersiz."_s},
        {"ack -1", [&] { transport->acknowledgePull(u"t"_s, -1); }, u"Uygulanmış pull cursor negatif olamaz."_s},
        {"empty push", [&] { transport->push(u"t"_s, u"r"_s, u"d"_s, {}); }, u"Push en az bir mutation içermeli."_s},
        {"blank snapshot id", [&] { transport->snapshotPage(u"t"_s, u"  "_s, 10); },
         u"Snapshot kimliği/limit aralığı geçersiz."_s},
        {"snapshot limit 501", [&] { transport->snapshotPage(u"t"_s, u"s"_s, 501); },
         u"Snapshot kimliği/limit aralığı geçersiz."_s},
        {"blank registration code", [&] { transport->confirmRegistration(u"r"_s, u"  "_s); },
         u"Kayıt doğrulama kimliği ve kodu boş olamaz."_s},
        {"blank export destination", [&] { transport->downloadAccountExport(u"t"_s, u" "_s); },
         u"Hesap dışa aktarma hedefi veya boyut sınırı geçersiz."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Reports the missing exception without leaving the loop, so the remaining cases still
            // run.
            ADD_FAILURE() << "no failure";
        } catch (const SyncConfigurationException &error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SyncServerTest, PushSendsTheOutboxPayloadTextsByteForByte)
{
    const SyncTokens tokens = signUp();
    server.clearRequests();
    // 120 ms are written as .120Z, while the 5 microseconds added for the second mutation need six
    // digits, .120005Z. The expected body below contains both forms.
    const Instant changedAt = Instant::utc(2026, 8, 20, 7, 5, 3, 120);
    // A mutation carries its payload twice, parsed and as text, and the text is what must be sent.
    // Key b before a and the number 1.0 show it: writing the parsed value again could reorder the
    // keys or change the number's form. The delete has no parsed payload and the text null.
    const std::vector<SyncMutation> mutations = {
        {u"s-1"_s, u"task"_s, u"k-1"_s, u"upsert"_s, changedAt, parseJson(u"{\"b\":1.0,\"a\":\"ğ\"}"_s),
         u"{\"b\":1.0,\"a\":\"ğ\"}"_s},
        {u"s-2"_s, u"tag"_s, u"k-2"_s, u"delete"_s, changedAt.addMicroseconds(5), std::nullopt, u"null"_s},
    };
    const SyncPushResult result = transport->push(tokens.accessToken, u"batch-1"_s, tokens.deviceId, mutations);
    EXPECT_EQ(result.acceptedSyncIds, (QStringList{u"s-1"_s, u"s-2"_s}));
    EXPECT_TRUE(result.ignoredSyncIds.isEmpty());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body,
              R"({"schema_version":1,"device_id":"device-a","client_request_id":"batch-1","mutations":[)"
              R"({"sync_id":"s-1","entity_type":"task","entity_key":"k-1","operation":"upsert",)"
              R"("client_changed_at":"2026-08-20T07:05:03.120Z","payload":{"b":1.0,"a":"ğ"}},)"
              R"({"sync_id":"s-2","entity_type":"tag","entity_key":"k-2","operation":"delete",)"
              R"("client_changed_at":"2026-08-20T07:05:03.120005Z","payload":null}]})");

    // Another device of the account pulls both changes, in order, with the server's event ids.
    const SyncTokens other =
        transport->pair(u"device-b"_s, u"Orvel Windows"_s, transport->createPairingCode(tokens.accessToken).code);
    const SyncPullResult pulled = transport->pull(other.accessToken, 0, 10);
    ASSERT_EQ(pulled.changes.size(), 2u);
    EXPECT_EQ(pulled.changes[0].payload, parseJson(u"{\"b\":1.0,\"a\":\"ğ\"}"_s));
    EXPECT_TRUE(pulled.changes[1].payload.is_null());
    EXPECT_EQ(pulled.changes[1].sourceDeviceId, u"device-a"_s);
    EXPECT_EQ(pulled.changes[1].sourceRequestId, u"batch-1"_s);
    // The next cursor is the event id of the last change on the page, and acknowledging it reports
    // the same value back.
    EXPECT_EQ(pulled.nextCursor, pulled.changes[1].serverEventId);
    EXPECT_EQ(transport->acknowledgePull(other.accessToken, pulled.nextCursor).appliedCursor, pulled.nextCursor);
}

// The reader moves each payload out of the answer instead of copying it: every change must still
// end with its own payload, and a fault after the moves must still refuse the page.
TEST_F(SyncServerTest, APulledPageKeepsEachPayloadWithItsOwnChange)
{
    // The id goes into sync id, entity key and event id alike, so a payload that ends up with the
    // wrong change can be told from its neighbours.
    const auto change = [](int id, const std::string &operation, const std::string &payload) {
        return R"({"sync_id":"s-)" + std::to_string(id) + R"(","entity_type":"tasks","entity_key":"s-)"
            + std::to_string(id) + R"(","operation":")" + operation + R"(","payload":)" + payload
            + R"(,"client_changed_at":"2026-08-20T07:05:03.120Z","server_event_id":)" + std::to_string(id)
            + R"(,"source_device_id":"d","source_request_id":"r"})";
    };
    // Nested lists, a fraction and an empty object have to survive the move. The delete placed
    // between the two payloads would reveal a shift by one position.
    const std::string first = R"({"title":"Bir","notes":{"list":[1,2.5,"ğ"],"empty":{}}})";
    const std::string third = R"({"title":"Üç","when":null})";
    const std::string changes = change(1, "upsert", first) + "," + change(2, "delete", "null") + ","
        + change(3, "upsert", third);

    // Both pages are alike except for the cursor, so the second one can fail for no other reason.
    const auto pageWithCursor = [&](const std::string &cursor) {
        return answer(200, R"({"schema_version":1,"changes":[)" + changes + R"(],"has_more":true,"next_cursor":)"
                               + cursor + "}");
    };
    server.script("GET", "/v1/sync/pull", pageWithCursor("3"));
    const SyncPullResult page = transport->pull(u"t"_s, 0, 10);
    ASSERT_EQ(page.changes.size(), 3u);
    EXPECT_EQ(page.changes[0].payload, parseJsonUtf8(first));
    EXPECT_TRUE(page.changes[1].payload.is_null());
    EXPECT_EQ(page.changes[2].payload, parseJsonUtf8(third));
    EXPECT_EQ(page.changes[2].syncId, u"s-3"_s);
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(page.nextCursor, 3);

    // The first script is removed before the next is set, so the request is answered by the page
    // with the negative cursor.
    server.clearScripts();
    server.script("GET", "/v1/sync/pull", pageWithCursor("-3"));
    try {
        transport->pull(u"t"_s, 0, 10);
        ADD_FAILURE() << "a negative next cursor was read";
    } catch (const FormatError &error) {
        EXPECT_EQ(error.message(), u"pull.next_cursor negatif olmayan tam sayı olmalı."_s);
    }
}

TEST_F(SyncServerTest, IdsTravelAsOnePathComponent)
{
    // Each of these characters would change the meaning of an address if sent as it is: the slash
    // and the dots move between path levels, ? starts the query and # the fragment. The dots are
    // encoded too, as %2E, so no step on the way can fold "..". In the query a blank becomes +
    // instead of %20.
    const QString id = u"a/../b?c#d e"_s;
    server.script("GET", "/v1/sync/snapshot/a%2F%2E%2E%2Fb%3Fc%23d%20e", answer(410, ""));
    EXPECT_THROW(transport->snapshotPage(u"t"_s, id, 10, u"x y/z"_s), SyncHttpException);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/v1/sync/snapshot/a%2F%2E%2E%2Fb%3Fc%23d%20e?limit=10&after_sync_id=x+y%2Fz");

    server.clearRequests();
    // Nothing is scripted here, so the server refuses the unknown token; the test is about the
    // encoded path in the next line.
    EXPECT_THROW(transport->revokeDevice(u"t"_s, u"dev/1"_s), SyncUnauthorizedException);
    EXPECT_EQ(server.requests().at(0).target, "/v1/auth/devices/dev%2F1");
}

TEST_F(SyncServerTest, NetworkFailuresBecomeConnectionAndTimeoutFailures)
{
    ScriptedAnswer drop;
    drop.drop = ScriptedAnswer::Drop::beforeApplying;
    server.script("GET", "/v1/auth/account", drop);
    EXPECT_THROW(transport->account(u"t"_s), SyncConnectionException);
    // The transport stays usable after a failure.
    EXPECT_THROW(transport->account(u"t"_s), SyncUnauthorizedException);

    ScriptedAnswer stall = answer(200, "{}");
    // The answer is held back for 5 s while this client waits 300 ms, so the timeout comes first
    // by a wide margin.
    stall.stall = 5s;
    server.script("GET", "/v1/auth/account", stall);
    const auto impatient = makeTransport(300ms);
    EXPECT_THROW(impatient->account(u"t"_s), SyncTimeoutException);
    // Lets go of the request the server is still holding, which the client has already given up.
    server.releaseStalls();

    QTemporaryDir other;
    int closedPort = 0;
    {
        // The server is started to obtain a port and destroyed at the end of the block, so nothing
        // should be listening there when the next transport connects.
        SyncTestServer gone(other.path());
        closedPort = gone.port();
    }
    OrvelSyncTransport unreachable(QUrl(u"https://127.0.0.1:%1"_s.arg(closedPort)), {server.certificatePem()});
    EXPECT_THROW(unreachable.account(u"t"_s), SyncConnectionException);
}

TEST_F(SyncServerTest, AnAccountChangeCutOffIsNotSentTwice)
{
    const SyncTokens tokens = signUp();
    server.clearRequests();
    ScriptedAnswer cutOff;
    // The password is changed on the server but the answer is lost. Because times is -1, a repeat
    // would be cut off as well and still be recorded, so the count of one proves that none was
    // sent. A refresh can be repeated under its request id; this call must not be.
    cutOff.drop = ScriptedAnswer::Drop::afterApplying;
    cutOff.times = -1;
    server.script("POST", "/v1/auth/password", cutOff);
    EXPECT_THROW(transport->changePassword(tokens.accessToken, u"parola-uzun-12"_s, u"yeni-parola-123"_s),
                 SyncConnectionException);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(SyncServerTest, ACompletedStatusOtherThanTheExpectedOneIsUnconfirmed)
{
    // The request was completed, but with a status the transport does not expect for a removal. It
    // cannot say whether the device is gone, so it reports the change as unconfirmed and not as
    // failed.
    server.script("DELETE", "/v1/auth/devices/d", answer(200, "{}"));
    EXPECT_THROW(transport->revokeDevice(u"t"_s, u"d"_s), SyncMutationUnconfirmedException);
    // An empty 2xx body is an empty object where it is allowed.
    server.script("PATCH", "/v1/auth/devices/current", answer(200, ""));
    EXPECT_NO_THROW(transport->updateCurrentDeviceName(u"t"_s, u"Ofis"_s));
}

TEST_F(SyncServerTest, ClosedTransportRefusesWithoutTouchingTheNetwork)
{
    // Closing twice must be harmless, and calls made afterwards fail before a connection is
    // opened.
    transport->close();
    transport->close();
    try {
        transport->account(u"t"_s);
        ADD_FAILURE();
    } catch (const SyncConfigurationException &error) {
        EXPECT_EQ(error.message(), u"Sync bağlantı taşıyıcısı kapatılmış."_s);
    }
    EXPECT_THROW(transport->downloadAccountExport(u"t"_s, dir.filePath(u"e.ndjson"_s)), SyncConfigurationException);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SyncServerTest, RefusesPlainHttpAndUserInformation)
{
    try {
        // The constructor refuses the address, so no transport exists that could send a token
        // unencrypted.
        OrvelSyncTransport(QUrl(u"http://127.0.0.1:1"_s));
        ADD_FAILURE();
    } catch (const SyncConfigurationException &error) {
        EXPECT_EQ(error.message(), u"Sync adresi HTTPS olmalı; HTTP yalnız açık test seçeneğiyle kullanılabilir."_s);
    }
    try {
        OrvelSyncTransport(QUrl(u"https://u:p@127.0.0.1:1"_s));
        ADD_FAILURE();
    } catch (const SyncConfigurationException &error) {
        EXPECT_EQ(error.message(), u"Sync adresinde kullanıcı bilgisi bulunamaz."_s);
    }
}

// A certificate the client refuses ends a request, and the account export too, as the
// transport's own failure with the client's text; it is presented as a failure of no known kind.
TEST_F(SyncServerTest, AServerWithoutTheTrustedCertificateIsRefused)
{
    // No certificate is passed here, unlike for the other transports built in this file, so the
    // test server's own one is not accepted.
    OrvelSyncTransport untrusting(QUrl(server.baseUrl()));
    const QString exported = dir.filePath(u"export.ndjson"_s);
    const struct {
        const char *name;
        std::function<void()> call;
    } calls[] = {
        {"a request", [&] { untrusting.account(u"t"_s); }},
        {"the account export", [&] { untrusting.downloadAccountExport(u"t"_s, exported); }},
    };
    for (const auto &c : calls) {
        SCOPED_TRACE(c.name);
        const std::exception_ptr failure = failureOf(c.call);
        ASSERT_TRUE(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const SyncClientException &error) {
            // text() puts the exception's name in front of the message, while message() holds the
            // message alone; the client's reason must be found in the latter.
            EXPECT_TRUE(error.text().startsWith(u"SyncException: Sync isteği tamamlanamadı: "_s)) << error.text().toStdString();
            EXPECT_TRUE(error.message().contains(u"certificate"_s)) << error.message().toStdString();
        } catch (const std::exception &error) {
            ADD_FAILURE() << "not the transport's failure: " << error.what();
        }
        EXPECT_EQ(SyncFailurePresentation::fromError(failure).code(), u"SYNC-UNKNOWN"_s);
    }
    // The handshake fails before any HTTP request is sent, so the server records none. The export
    // must also leave neither the target file nor its .part file behind.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(QFile::exists(exported));
    EXPECT_FALSE(QFile::exists(exported + u".part"_s));
}

TEST_F(SyncServerTest, APathPrefixStaysInFrontOfEveryRequest)
{
    // The trailing slash of the prefix must not be doubled: /api/ and /v1/auth/account join to
    // /api/v1/auth/account.
    OrvelSyncTransport prefixed(QUrl(server.baseUrl() + u"/api/"_s), {server.certificatePem()});
    // The test server answers the prefixed path with an HTTP failure, which is enough here because
    // the recorded target is what counts.
    EXPECT_THROW(prefixed.account(u"t"_s), SyncHttpException);
    EXPECT_EQ(server.requests().at(0).target, "/api/v1/auth/account");
}

} // namespace
} // namespace orvel::testing
