/*
 * Turns account and sync operations into blocking HTTPS requests, and their answers into typed
 * records or typed exceptions. The public methods check or encode their arguments, build a path
 * and a JSON body and hand both to _requestJson, which picks a client by path, sends, and maps the
 * status and body. What it returns goes to a record's fromJson or, for operations without a
 * result, is dropped. Access tokens come in with the call and are not kept. Once close has set the
 * shared flag, _requestJson refuses new work.
 */
#include "sync/transport/orvel_sync_transport.h"

#include "core/platform/curl_http_client.h"
#include "core/utils/text.h"
#include "sync/config/sync_release_gate.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/transport/retry_after.h"

#include <QDateTime>
#include <string_view>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Limits connecting only, and is the same for both clients; the timeout for a request's phases
// comes from the seam in _requestJson.
constexpr auto kConnectTimeout = std::chrono::seconds(15);

// Decides three things in _requestJson: which client sends, whether a fresh connection is asked
// for, and whether the capability header goes along. The leading slash counts: _uri would accept
// "v1/sync/pull", but here it would pass for an account path.
bool isSyncPath(const QString &path) { return path.startsWith(u"/v1/sync/"_s); }

// One path component: every character but the unreserved ones escaped, dots too, so that no
// id can become a dot segment or reach beyond its component.
QString pathComponent(const QString &id) { return QString::fromLatin1(QUrl::toPercentEncoding(id, {}, ".")); }

// Encodes a query value in form style.
QString formComponent(const QString &text)
{
    // Spaces are left out of the escaping and then become '+'. That stays unambiguous because a
    // literal plus is already "%2B" by then: "a b+c" becomes "a+b%2Bc".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, " ").replace(' ', '+'));
}

// Starts from an explicit object, so that no fields give {} and not null. A key listed twice keeps
// its last value.
Json wireObject(std::initializer_list<std::pair<const char *, Json>> fields)
{
    Json json = Json::object();
    for (const auto &[key, value] : fields)
        json[key] = value;
    return json;
}

Json wireText(const QString &value) { return Json(jsonString(value)); }

// The answer's text, checked to be UTF-8 and read in place: a leading byte order mark is not
// part of it, as a decoder drops it.
std::string_view strictUtf8(const QByteArray &bytes)
{
    // The result points into `bytes`, which must outlive it and stay unchanged.
    QByteArrayView text(bytes);
    if (!text.isValidUtf8())
        throw FormatError(u"invalid UTF-8"_s);
    // The mark is three bytes long, so a body of five bytes holding it and "{}" leaves two. A body
    // of the mark alone becomes empty and is then treated as an empty answer.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    return {text.data(), std::size_t(text.size())};
}

// Each element of a list answer read as a record; anything but a list is refused with `refusal`.
template <class Record>
std::vector<Record> recordsOf(const Json &list, const QString &refusal)
{
    // An empty list is a valid answer and gives an empty vector; an object or null is refused.
    if (!list.is_array())
        throw SyncProtocolException(refusal);
    std::vector<Record> records;
    // Keeps the server's order. An exception from one element's fromJson abandons the whole list,
    // so no partial result is returned.
    for (const Json &element : list)
        records.push_back(Record::fromJson(element));
    return records;
}

// Blocks on one request and holds its whole body, refusing more than `limit` bytes: a declared
// length above it before any byte is read, an undeclared one at the chunk that crosses it.
struct BoundedAnswer {
    HttpResponseHead head;
    QByteArray body;
};

// Both refusals are thrown inside the callbacks, so this relies on send letting their exceptions
// through to the caller.
BoundedAnswer sendBounded(HttpClient &client, const HttpRequest &request, qint64 limit, const QString &tooLarge)
{
    BoundedAnswer answer;
    client.send(
        request,
        [&](const HttpResponseHead &head) {
            // A length equal to the limit is still accepted.
            if (head.contentLength && *head.contentLength > limit)
                throw SyncResponseTooLargeException(tooLarge);
            answer.head = head;
        },
        [&](QByteArrayView chunk) {
            // Checked before appending, so the body never grows past the limit, whatever length
            // was declared. With a limit of 10 and 8 bytes held, a chunk of 2 is taken and one of
            // 3 refused.
            if (answer.body.size() + chunk.size() > limit)
                throw SyncResponseTooLargeException(tooLarge);
            answer.body.append(chunk);
        });
    return answer;
}

} // namespace

namespace detail {

// Reads the header as a number of seconds first and as an HTTP date second. A missing, blank or
// unreadable value gives nullopt; anything else, a negative number included, passes through
// clampRetryAfter.
std::optional<std::chrono::microseconds> parseRetryAfter(const std::optional<QString> &value, const Instant &now)
{
    if (!value || isBlank(*value))
        return std::nullopt;
    const QString trimmed = trimEcma(*value);
    bool isNumber = false;
    // A number too large for 64 bits also fails here; it is then tried as a date, is none, and
    // ends as nullopt.
    qint64 seconds = trimmed.toLongLong(&isNumber);
    if (!isNumber) {
        // An HTTP date names its zone "GMT", which Qt's RFC 2822 reader only takes as "+0000".
        QString dateText = trimmed;
        // Only the three letters are cut and the space before them stays: "08:49:37 GMT" becomes
        // "08:49:37 +0000".
        if (dateText.endsWith(u" GMT"_s))
            dateText = dateText.chopped(3) + u"+0000"_s;
        const QDateTime date = QDateTime::fromString(dateText, Qt::RFC2822Date);
        if (!date.isValid())
            return std::nullopt;
        const qint64 waitMicroseconds = date.toMSecsSinceEpoch() * 1000 - now.microsecondsSinceEpoch();
        // A date already past, or less than a second ahead, means no wait. Longer waits lose their
        // fraction: 2,700,000 microseconds become 2 seconds.
        seconds = waitMicroseconds < 1000000 ? 0 : waitMicroseconds / 1000000;
    }
    return clampRetryAfter(std::chrono::seconds(seconds));
}

// Looks for a message under "detail", which may be a text, an object with "message", or a list of
// objects with "msg". Every other shape, and a body that is not JSON, gives the fallback, so the
// caller has a message in each case.
SyncServerError readServerError(const QString &body, int status)
{
    const SyncServerError fallback{u"Sync sunucusu HTTP "_s + QString::number(status) + u" döndürdü."_s, {}, {}};
    Json json;
    try {
        json = parseJson(body);
    } catch (const FormatError &) {
        return fallback;
    }
    if (!json.is_object() || !json.contains("detail"))
        return fallback;
    const Json &detail = json["detail"];
    // Gives nullopt for a blank text as well as for a non-text, so callers need a single test for
    // "no usable message".
    const auto trimmedText = [](const Json &value) -> std::optional<QString> {
        if (!value.is_string())
            return std::nullopt;
        const QString trimmed = trimEcma(jsonText(value.get<std::string>()));
        return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    };
    if (const auto message = trimmedText(detail))
        return {*message, {}, {}};
    if (detail.is_object()) {
        // A code counts only beside a usable message: without one the fallback is returned and the
        // code is dropped with the rest.
        const auto message = detail.contains("message") ? trimmedText(detail["message"]) : std::nullopt;
        if (!message)
            return fallback;
        SyncServerError error{*message, {}, {}};
        if (detail.contains("code") && detail["code"].is_string())
            error.code = trimEcma(jsonText(detail["code"].get<std::string>()));
        // The category name is read for this one code only. The comparison uses the code as
        // received, not the trimmed copy stored above.
        if (detail.contains("code") && detail["code"] == "creator_category_name_conflict"
            && detail.contains("category_name") && trimmedText(detail["category_name"])) {
            // trimmedText served only to rule out a blank name; the name itself is kept with its
            // outer spaces.
            const QString name = jsonText(detail["category_name"].get<std::string>());
            // Counts code points, not UTF-16 units: 300 characters outside the basic plane have a
            // size() of 600 but count as 300 and pass. A longer name is left out while the message
            // and code remain.
            if (name.toUcs4().size() <= 500)
                error.categoryName = name;
        }
        return error;
    }
    // The first element with a usable "msg" wins; elements without one are skipped, and later
    // messages are not collected.
    if (detail.is_array())
        for (const Json &element : detail)
            if (element.is_object() && element.contains("msg"))
                if (const auto message = trimmedText(element["msg"]))
                    return {*message, {}, {}};
    return fallback;
}

} // namespace detail

OrvelSyncTransport::OrvelSyncTransport(const QUrl &baseUri, SyncTransportSeam seam)
    : _baseUri(baseUri), _seam(std::move(seam))
{
    // Passwords and bearer tokens travel to this address, so plain HTTP is refused before any
    // client is built.
    if (_baseUri.scheme() != u"https"_s)
        throw SyncConfigurationException(
            u"Sync adresi HTTPS olmalı; HTTP yalnız açık test seçeneğiyle kullanılabilir."_s);
    // _uri strips only the path, query and fragment, so credentials left in the base would be
    // copied into each request's address.
    if (!_baseUri.userInfo().isEmpty())
        throw SyncConfigurationException(u"Sync adresinde kullanıcı bilgisi bulunamaz."_s);
    // The two clients differ only in their number of connections. With pools of their own, sync
    // transfers cannot use up the connections kept for account calls.
    const auto pooled = [&](int connections) {
        return std::make_unique<CurlHttpClient>(HttpClientOptions{connections, kConnectTimeout,
                                                                  std::chrono::seconds(30), _seam.extraCaCertificates});
    };
    _authClient = pooled(2);
    _syncClient = pooled(4);
}

OrvelSyncTransport::~OrvelSyncTransport() = default;

void OrvelSyncTransport::close()
{
    // The exchange lets exactly one caller go on, so repeated or concurrent calls do nothing. The
    // flag is set before the clients are closed, so that no new request gets past _ensureOpen
    // while they shut down. The client objects themselves stay in place until destruction.
    if (_closed.exchange(true))
        return;
    _authClient->close(false);
    _syncClient->close(false);
}

// The value of the capability header sent with each sync request, taken from a default gate and
// thus one without deferred capabilities.
QString OrvelSyncTransport::syncCapabilities() { return SyncReleaseGate().releasedCapabilityList(); }

// Tested once, as a request begins. A request already past this point is not stopped by the flag.
void OrvelSyncTransport::_ensureOpen() const
{
    if (_closed)
        throw SyncConfigurationException(u"Sync bağlantı taşıyıcısı kapatılmış."_s);
}

// Joins base and path as text, so the escapes written by pathComponent and formComponent leave
// here unchanged. A base path of "/api/" and "/v1/auth/login" give "/api/v1/auth/login".
QByteArray OrvelSyncTransport::_uri(const QString &path) const
{
    const qsizetype queryStart = path.indexOf(u'?');
    const QString pathPart = queryStart < 0 ? path : path.left(queryStart);
    QString prefix = _baseUri.path(QUrl::FullyEncoded);
    // The path brings its own slash, so the base's last one would be doubled. A bare "/" becomes
    // an empty prefix.
    if (prefix.endsWith(u'/'))
        prefix.chop(1);
    // Leaves the scheme and authority of the base; a query or fragment on the base is dropped.
    QString address = _baseUri.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::FullyEncoded)
        + prefix + (pathPart.startsWith(u'/') ? QString() : u"/"_s) + pathPart;
    if (queryStart >= 0)
        address += path.mid(queryStart);
    return address.toUtf8();
}

// The one way out to the server. The checks run in a fixed order: size, UTF-8, status, expected
// success code, empty body, JSON. A later check can therefore rely on the earlier ones, and
// failures leave as the sync exception types.
Json OrvelSyncTransport::_requestJson(const QByteArray &method, const QString &path, const RequestOptions &options)
{
    _ensureOpen();
    try {
        HttpClient &client = isSyncPath(path) ? *_syncClient : *_authClient;
        HttpRequest request;
        request.method = method;
        request.url = _uri(path);
        request.phaseTimeout = _seam.requestTimeout;
        // Sync requests and the refresh carry ids that make a repeat harmless; an account change
        // sent twice could fail the second time although the first one was carried out.
        request.freshConnection = method != "GET" && !isSyncPath(path) && path != u"/v1/auth/refresh"_s;
        request.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
        request.headers.emplace_back("Accept", "application/json");
        if (options.accessToken)
            request.headers.emplace_back("Authorization", "Bearer " + options.accessToken->toUtf8());
        // Account requests go without this header.
        if (isSyncPath(path))
            request.headers.emplace_back("X-Orvel-Sync-Capabilities", syncCapabilities().toUtf8());
        // A body already encoded, as push builds it, goes out untouched and takes precedence over
        // `body`. With neither set, the request has no body.
        if (options.encodedBody)
            request.body = *options.encodedBody;
        else if (options.body)
            request.body = QByteArray::fromStdString(writeJsonUtf8(*options.body));

        const BoundedAnswer answer =
            sendBounded(client, request, kResponseLimit, u"Sync yanıtı boyut sınırını aşıyor."_s);
        // A view into `answer`, which has to stay alive until the parsing below is done.
        const std::string_view body = strictUtf8(answer.body);
        const int status = answer.head.status;
        // 401 and 403 get types of their own, and the server's message for them is not read.
        if (status == 401)
            throw SyncUnauthorizedException();
        if (status == 403)
            throw SyncForbiddenException();
        // Only a 409 with both the snapshot code and an integer floor cursor asks for a snapshot;
        // the cursor's value is not passed on. With the code alone it falls through to the general
        // HTTP error below.
        if (status == 409) {
            try {
                const Json json = parseJsonUtf8(body);
                const Json *detail = json.is_object() && json.contains("detail") ? &json["detail"] : nullptr;
                // The null default makes a missing code compare unequal instead of failing.
                if (detail && detail->is_object() && detail->value("code", Json()) == "snapshot_required"
                    && detail->contains("change_floor_cursor") && (*detail)["change_floor_cursor"].is_number_integer())
                    throw SyncSnapshotRequiredException();
            } catch (const FormatError &) {
                // Not JSON: an ordinary 409.
            }
        }
        if (status < 200 || status >= 300) {
            const detail::SyncServerError error = detail::readServerError(textFromUtf8(QByteArrayView(body)), status);
            std::optional<std::chrono::microseconds> retryAfter;
            // The header is consulted for 429 only; for other statuses the exception carries no
            // wait.
            if (status == 429) {
                const auto header = answer.head.header("retry-after");
                retryAfter = detail::parseRetryAfter(header ? std::optional(QString::fromLatin1(*header)) : std::nullopt,
                                                     Instant::now());
            }
            throw SyncHttpException(status, error.message, retryAfter, error.code, error.categoryName);
        }
        // Reached only with a 2xx status. Where 204 is expected, a 202 does not prove the change
        // was made and is reported as unconfirmed.
        if (options.completedStatusCodes && !options.completedStatusCodes->contains(status))
            throw SyncMutationUnconfirmedException();
        // allowEmptyResponse excuses an empty body only: one with content must still parse as
        // JSON, even if the caller ignores it.
        if (body.empty()) {
            if (options.allowEmptyResponse)
                return Json::object();
            throw SyncProtocolException(u"Sync yanıtı boş."_s);
        }
        try {
            return parseJsonUtf8(body);
        } catch (const FormatError &error) {
            // Turned into a protocol error here, so that bad JSON does not reach the outer
            // FormatError handler and get reported as bad UTF-8.
            throw SyncProtocolException(u"Sync yanıtı geçerli JSON değil: "_s + error.message());
        }
    } catch (const SyncException &) {
        // Sync exceptions thrown above already say what happened and pass unchanged; the handlers
        // below translate the remaining types.
        throw;
    } catch (const HttpTimeoutError &) {
        throw SyncTimeoutException();
    } catch (const HttpConnectionError &) {
        throw SyncConnectionException();
    } catch (const HttpClientError &error) {
        // Handlers are tried from the top, so this one gets only what the timeout and connection
        // handlers did not take.
        throw SyncClientException(error.message());
    } catch (const FormatError &) {
        throw SyncProtocolException(u"Sync yanıtı UTF-8 olarak okunamadı."_s);
    }
}

SyncRegistration OrvelSyncTransport::startRegistration(const QString &email, const QString &password,
                                                       const QString &deviceId, const QString &deviceName,
                                                       bool privacyNoticeAcknowledged,
                                                       bool crossBorderTransferNoticeAcknowledged)
{
    // The notice versions are constants of this request, while the acknowledgements are sent as
    // given: a false is not refused here but goes to the server.
    const Json body = wireObject({{"email", wireText(email)},
                              {"password", wireText(password)},
                              {"device_id", wireText(deviceId)},
                              {"device_name", wireText(deviceName)},
                              {"privacy_notice_version", "2026-08-20"},
                              {"privacy_notice_acknowledged", privacyNoticeAcknowledged},
                              {"cross_border_transfer_notice_version", "2026-08-20"},
                              {"cross_border_transfer_notice_acknowledged", crossBorderTransferNoticeAcknowledged}});
    return SyncRegistration::fromJson(_requestJson("POST", u"/v1/auth/registrations"_s, {.body = body}));
}

void OrvelSyncTransport::confirmRegistration(const QString &registrationId, const QString &code)
{
    const QString id = registrationId.trimmed();
    const QString trimmedCode = code.trimmed();
    // Both are tested after trimming, so spaces alone count as empty. An empty id would otherwise
    // give the path "/v1/auth/registrations//confirm".
    if (id.isEmpty() || trimmedCode.isEmpty())
        throw SyncConfigurationException(u"Kayıt doğrulama kimliği ve kodu boş olamaz."_s);
    _requestJson("POST", u"/v1/auth/registrations/"_s + pathComponent(id) + u"/confirm"_s,
                 {.body = wireObject({{"code", wireText(trimmedCode)}}), .allowEmptyResponse = true});
}

SyncTokens OrvelSyncTransport::login(const QString &deviceId, const QString &deviceName, const QString &email,
                                     const QString &password)
{
    // The texts go out as given, without trimming, since spaces can be part of a password.
    const Json body = wireObject({{"email", wireText(email)},
                              {"password", wireText(password)},
                              {"device_id", wireText(deviceId)},
                              {"device_name", wireText(deviceName)}});
    return SyncTokens::fromJson(_requestJson("POST", u"/v1/auth/login"_s, {.body = body}));
}

SyncTokens OrvelSyncTransport::pair(const QString &deviceId, const QString &deviceName, const QString &pairingCode)
{
    // The pairing code stands in for email and password; the answer is read as the same SyncTokens
    // that login returns.
    const Json body = wireObject(
        {{"pairing_code", wireText(pairingCode)}, {"device_id", wireText(deviceId)}, {"device_name", wireText(deviceName)}});
    return SyncTokens::fromJson(_requestJson("POST", u"/v1/auth/pair"_s, {.body = body}));
}

// The refresh token travels in the body, without an Authorization header. A repeat needs the same
// clientRequestId, as the id is what makes repeating harmless.
SyncTokens OrvelSyncTransport::refresh(const QString &clientRequestId, const QString &refreshToken)
{
    const Json body = wireObject({{"refresh_token", wireText(refreshToken)}, {"client_request_id", wireText(clientRequestId)}});
    return SyncTokens::fromJson(_requestJson("POST", u"/v1/auth/refresh"_s, {.body = body}));
}

SyncAccount OrvelSyncTransport::account(const QString &accessToken)
{
    return SyncAccount::fromJson(_requestJson("GET", u"/v1/auth/account"_s, {.accessToken = accessToken}));
}

std::vector<SyncDevice> OrvelSyncTransport::devices(const QString &accessToken)
{
    return recordsOf<SyncDevice>(_requestJson("GET", u"/v1/auth/devices"_s, {.accessToken = accessToken}),
                                 u"devices yanıtı liste olmalı."_s);
}

void OrvelSyncTransport::updateCurrentDeviceName(const QString &accessToken, const QString &deviceName)
{
    // The path carries no device id, so the access token alone tells the server which device is
    // meant.
    _requestJson("PATCH", u"/v1/auth/devices/current"_s,
                 {.accessToken = accessToken, .body = wireObject({{"device_name", wireText(deviceName)}}),
                  .allowEmptyResponse = true});
}

void OrvelSyncTransport::revokeDevice(const QString &accessToken, const QString &deviceId)
{
    // The two options belong together: a 204 has no body, so without allowEmptyResponse the
    // expected success would end as a protocol error.
    _requestJson("DELETE", u"/v1/auth/devices/"_s + pathComponent(deviceId),
                 {.accessToken = accessToken, .allowEmptyResponse = true, .completedStatusCodes = std::set{204}});
}

void OrvelSyncTransport::purgeRevokedDevice(const QString &accessToken, const QString &deviceId)
{
    // No set of success codes is given, so any 2xx counts as done, unlike in revokeDevice.
    _requestJson("DELETE", u"/v1/auth/devices/"_s + pathComponent(deviceId) + u"/purge"_s,
                 {.accessToken = accessToken, .allowEmptyResponse = true});
}

SyncPairingCode OrvelSyncTransport::createPairingCode(const QString &accessToken)
{
    // An empty answer is refused here, because the code in it is the whole result.
    return SyncPairingCode::fromJson(_requestJson("POST", u"/v1/auth/pairing-code"_s, {.accessToken = accessToken}));
}

void OrvelSyncTransport::claimAccount(const QString &accessToken, const QString &email, const QString &password)
{
    _requestJson("POST", u"/v1/auth/claim"_s,
                 {.accessToken = accessToken, .body = wireObject({{"email", wireText(email)}, {"password", wireText(password)}}),
                  .allowEmptyResponse = true});
}

void OrvelSyncTransport::changePassword(const QString &accessToken, const QString &currentPassword,
                                        const QString &newPassword)
{
    // Returns normally only on 204. Being a non-GET account request, it also asks for a fresh
    // connection.
    _requestJson("POST", u"/v1/auth/password"_s,
                 {.accessToken = accessToken,
                  .body = wireObject({{"current_password", wireText(currentPassword)}, {"new_password", wireText(newPassword)}}),
                  .allowEmptyResponse = true,
                  .completedStatusCodes = std::set{204}});
}

void OrvelSyncTransport::requestPasswordReset(const QString &email)
{
    // Needs no access token, so it also works while signed out. The answer's content is dropped.
    _requestJson("POST", u"/v1/auth/password-reset/request"_s,
                 {.body = wireObject({{"email", wireText(email)}}), .allowEmptyResponse = true});
}

void OrvelSyncTransport::confirmPasswordReset(const QString &code, const QString &email, const QString &newPassword)
{
    // No token is sent either: the code and the email are all that identifies the request.
    _requestJson("POST", u"/v1/auth/password-reset/confirm"_s,
                 {.body = wireObject({{"email", wireText(email)}, {"code", wireText(code)}, {"new_password", wireText(newPassword)}}),
                  .allowEmptyResponse = true,
                  .completedStatusCodes = std::set{204}});
}

void OrvelSyncTransport::requestEmailVerification(const QString &accessToken)
{
    _requestJson("POST", u"/v1/auth/email-verification/request"_s,
                 {.accessToken = accessToken, .allowEmptyResponse = true});
}

void OrvelSyncTransport::confirmEmailVerification(const QString &accessToken, const QString &code)
{
    _requestJson("POST", u"/v1/auth/email-verification/confirm"_s,
                 {.accessToken = accessToken, .body = wireObject({{"code", wireText(code)}}), .allowEmptyResponse = true});
}

std::vector<SyncAccountAuditEvent> OrvelSyncTransport::accountAuditEvents(const QString &accessToken)
{
    // Asks for a fixed 50 events in a single request and follows no further pages.
    return recordsOf<SyncAccountAuditEvent>(
        _requestJson("GET", u"/v1/auth/audit-events?limit=50"_s, {.accessToken = accessToken}),
        u"Hesap hareketleri yanıtı liste olmalı."_s);
}

void OrvelSyncTransport::deleteAccount(const QString &accessToken, const QString &password)
{
    // The password goes in the body of the DELETE, which keeps it out of the address. Anything but
    // a 204 raises an exception.
    _requestJson("DELETE", u"/v1/auth/account"_s,
                 {.accessToken = accessToken, .body = wireObject({{"password", wireText(password)}}),
                  .allowEmptyResponse = true, .completedStatusCodes = std::set{204}});
}

SyncPullResult OrvelSyncTransport::pull(const QString &accessToken, qint64 cursor, int limit)
{
    // Cursor 0 is valid, and the limit runs from 1 to 500 inclusive. A bad value is refused before
    // anything is sent.
    if (cursor < 0 || limit < 1 || limit > 500)
        throw SyncConfigurationException(u"Pull cursor/limit aralığı geçersiz."_s);
    return SyncPullResult::fromJson(_requestJson(
        "GET", u"/v1/sync/pull?cursor=%1&limit=%2"_s.arg(cursor).arg(limit), {.accessToken = accessToken}));
}

// Reports a cursor whose changes the caller has applied; pull itself sends no such confirmation.
SyncPullAckResult OrvelSyncTransport::acknowledgePull(const QString &accessToken, qint64 appliedCursor)
{
    if (appliedCursor < 0)
        throw SyncConfigurationException(u"Uygulanmış pull cursor negatif olamaz."_s);
    return SyncPullAckResult::fromJson(
        _requestJson("POST", u"/v1/sync/pull/ack"_s,
                     {.accessToken = accessToken, .body = wireObject({{"applied_cursor", appliedCursor}})}));
}

SyncPushResult OrvelSyncTransport::push(const QString &accessToken, const QString &clientRequestId,
                                        const QString &deviceId, const std::vector<SyncMutation> &mutations)
{
    if (mutations.empty())
        throw SyncConfigurationException(u"Push en az bir mutation içermeli."_s);
    // The payload texts go out as the outbox holds them: never decoded and encoded again, and the
    // body is written in UTF-8 as it goes.
    std::size_t expected = 256;
    // Sizes the reservation only. Payload sizes of 1000 and 200 give 256 + 1756 + 556 = 2568; if
    // that is too low the string grows, and the content is the same.
    for (const SyncMutation &mutation : mutations)
        expected += 256 + std::size_t(mutation.payloadJson.size()) * 3 / 2;
    std::string batch;
    batch.reserve(expected);
    // The literals hold no quotes around the two ids, so appendJsonText has to write them along
    // with the escapes.
    batch += "{\"schema_version\":1,\"device_id\":";
    appendJsonText(batch, deviceId);
    batch += ",\"client_request_id\":";
    appendJsonText(batch, clientRequestId);
    batch += ",\"mutations\":[";
    for (const SyncMutation &mutation : mutations) {
        // Compares addresses, not contents, so a later mutation equal to the first still gets its
        // comma.
        if (&mutation != &mutations.front())
            batch += ',';
        mutation.appendCanonicalJsonUtf8(batch);
    }
    batch += "]}";
    // Passed as encodedBody, so _requestJson sends these bytes without parsing or writing them
    // again.
    return SyncPushResult::fromJson(_requestJson(
        "POST", u"/v1/sync/push"_s, {.accessToken = accessToken, .encodedBody = QByteArray::fromStdString(batch)}));
}

SyncSnapshotStart OrvelSyncTransport::startSnapshot(const QString &accessToken)
{
    // Sends an explicit {}; leaving `body` unset would send no body at all.
    return SyncSnapshotStart::fromJson(
        _requestJson("POST", u"/v1/sync/snapshot"_s, {.accessToken = accessToken, .body = Json::object()}));
}

SyncSnapshotPage OrvelSyncTransport::snapshotPage(const QString &accessToken, const QString &snapshotId, int limit,
                                                  const std::optional<QString> &afterSyncId)
{
    // The id is trimmed for this test only and sent as given. A blank one would name no snapshot
    // in the path.
    if (snapshotId.trimmed().isEmpty() || limit < 1 || limit > 500)
        throw SyncConfigurationException(u"Snapshot kimliği/limit aralığı geçersiz."_s);
    // Without afterSyncId the parameter is left out, not sent empty. Its encoding keeps an id such
    // as "a&b" in one piece, as "a%26b".
    QString query = u"limit="_s + QString::number(limit);
    if (afterSyncId)
        query += u"&after_sync_id="_s + formComponent(*afterSyncId);
    // pathComponent turns a '?' inside the id into "%3F", so the first '?' that _uri finds is the
    // real start of the query.
    return SyncSnapshotPage::fromJson(_requestJson(
        "GET", u"/v1/sync/snapshot/"_s + pathComponent(snapshotId) + u"?"_s + query, {.accessToken = accessToken}));
}

} // namespace orvel
