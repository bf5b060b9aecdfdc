/*
 * Answers the HTTP requests of a small sync server from one SQLite database, so that clients can
 * register, sign in, push and pull against it. handle is the way in: it takes the mutex, parses
 * the body, opens a transaction and lets _route pass the request to the account routes, the
 * telemetry stub or, once the bearer token is checked, the sync routes. Pushes append to the
 * events table, and pulls, snapshots and exports are read back from that log through one shared
 * change writer. The setters and code getters take the same mutex, so a test can call them while
 * requests are being served.
 */
#include "support/sync_server/sync_server_store.h"

#include "core/utils/instant.h"
#include "core/utils/uuid.h"
#include "support/sync_server/push_batch_reader.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

// Reported to the client in the account answer; _issueTokens does not consult it.
constexpr int kDeviceLimit = 5;

// The expiry checks compare these times as text inside SQL, so the stored value and the value it
// is compared with must both come from the same UTC formatter. A column filled in another format
// would sort wrongly without any error.
QString now() { return Instant::now().toUtc().toIsoString(); }
QString inSeconds(qint64 seconds) { return Instant::now().toUtc().addSeconds(seconds).toIsoString(); }

ServerAnswer json(int status, const Json &body) { return {status, writeJsonUtf8(body)}; }
ServerAnswer empty() { return {204, {}}; }
// Every refusal has the shape {"detail":{"code":...,"message":...}}: the code is the fixed part a
// program can test, the message is text for a person.
ServerAnswer error(int status, const char *code, const char *message)
{
    Json detail = Json::object();
    detail["code"] = code;
    detail["message"] = message;
    Json body = Json::object();
    body["detail"] = detail;
    return json(status, body);
}
ServerAnswer unauthorized() { return error(401, "unauthorized", "Oturum geçersiz."); }
ServerAnswer notFound() { return error(404, "not_found", "Bulunamadı."); }

// A missing key, a value that is not a string and a body that is not an object all give a null
// QString instead of an exception. The is_object test has to come first, because a request body
// may be any JSON value, such as a list or a number.
QString text(const Json &body, const char *key)
{
    return body.is_object() && body.contains(key) && body[key].is_string() ? jsonText(body[key].get<std::string>())
                                                                           : QString();
}

Json wire(const QString &value) { return Json(jsonString(value)); }

// The upper bound is exclusive, so the result lies between 100000 and 999999 and has six digits
// without any padding.
QString sixDigits() { return QString::number(QRandomGenerator::global()->bounded(100000, 1000000)); }
// The registration e-mail carries a 12-character code.
QString registrationCodeText() { return sixDigits() + sixDigits(); }

// IF NOT EXISTS lets a store open a database that already has these tables. AUTOINCREMENT keeps
// event ids from being reused after an account's rows are deleted, which matters because the ids
// serve as pull cursors. Registrations, refresh_requests, pairing_codes, push_requests and
// snapshots are filled by INSERTs without a column list, so adding or moving a column there means
// changing those statements too.
const char *kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (account_id TEXT PRIMARY KEY, email TEXT UNIQUE, password TEXT,
  email_verified INTEGER NOT NULL DEFAULT 0, email_code TEXT, reset_code TEXT);
CREATE TABLE IF NOT EXISTS devices (device_id TEXT PRIMARY KEY, account_id TEXT NOT NULL, device_name TEXT,
  first_seen_at TEXT NOT NULL, last_seen_at TEXT NOT NULL, revoked_at TEXT, applied_cursor INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sessions (access_token TEXT PRIMARY KEY, refresh_token TEXT UNIQUE NOT NULL,
  account_id TEXT NOT NULL, device_id TEXT NOT NULL, access_expires_at TEXT NOT NULL, refresh_expires_at TEXT NOT NULL,
  rotated INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS refresh_requests (client_request_id TEXT PRIMARY KEY, refresh_token TEXT NOT NULL,
  answer TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS registrations (registration_id TEXT PRIMARY KEY, email TEXT NOT NULL, password TEXT NOT NULL,
  device_id TEXT NOT NULL, device_name TEXT, code TEXT NOT NULL, expires_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS pairing_codes (code TEXT PRIMARY KEY, account_id TEXT NOT NULL, expires_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS audit_events (id INTEGER PRIMARY KEY AUTOINCREMENT, account_id TEXT NOT NULL,
  event_type TEXT NOT NULL, actor_device_id TEXT, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, account_id TEXT NOT NULL, sync_id TEXT NOT NULL,
  entity_type TEXT NOT NULL, entity_key TEXT NOT NULL, operation TEXT NOT NULL, payload TEXT NOT NULL,
  client_changed_at TEXT NOT NULL, source_device_id TEXT NOT NULL, source_request_id TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS events_by_entity ON events (account_id, sync_id, id);
CREATE TABLE IF NOT EXISTS push_requests (client_request_id TEXT PRIMARY KEY, answer TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS snapshots (snapshot_id TEXT PRIMARY KEY, account_id TEXT NOT NULL,
  snapshot_cursor INTEGER NOT NULL, expires_at TEXT NOT NULL);
)";

// `utf8` as a JSON string: quoted, with the quote, the backslash and the control characters
// escaped.
void appendJsonString(std::string &text, QByteArrayView utf8)
{
    static const char hex[] = "0123456789abcdef";
    text += '"';
    for (const char c : utf8) {
        // Where char is signed, the bytes of a non-ASCII UTF-8 character are negative and would
        // pass the test for control characters below; as unsigned values they are 0x80 or more and
        // are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 0x20) {
            text += "\\u00";
            text += hex[byte >> 4];
            text += hex[byte & 0xf];
        } else {
            text += c;
        }
    }
    text += '"';
}

// The log's events stand in the order of their ids, which a pull, an export and the newest event
// of an account follow without an index of their own: a test's server holds one account or a few.
constexpr const char16_t *kNewestEvent =
    u"SELECT coalesce((SELECT id FROM events WHERE +account_id = ? ORDER BY id DESC LIMIT 1), 0) AS top";

// The columns a change is written from, in the order appendChangeText reads them.
constexpr const char16_t *kChangeColumns = u"payload, operation, sync_id, entity_type, entity_key, client_changed_at, "
                                           u"id, source_device_id, source_request_id";

// A change as the wire carries it, written member by member from the current row of a statement
// that selects kChangeColumns, its payload spliced in as the log stores it: the text was checked
// as JSON when it was pushed, so reading it only to write it again would change nothing. Every
// page of a pull, of a snapshot and of an export is made of these.
void appendChangeText(std::string &text, const SqlStatement &row, bool withEventId)
{
    // A NULL column reads as an empty view, so it is written as an empty JSON string rather than
    // as null.
    const auto column = [&](int index) { return row.utf8Column(index).value_or(QByteArrayView()); };
    text += "{\"payload\":";
    // Goes in without quotes or escaping because it is JSON text already; the other text columns
    // are plain text and need appendJsonString.
    text.append(column(0).data(), column(0).size());
    // Column 0 was the payload, so the five names below take columns 1 to 5. Their order has to
    // match kChangeColumns, since nothing else ties a name to its column.
    int index = 1;
    for (const char *name : {"operation", "sync_id", "entity_type", "entity_key", "client_changed_at"}) {
        text += ",\"";
        text += name;
        text += "\":";
        appendJsonString(text, column(index++));
    }
    // Snapshot records are written without the event id; pulls and exports carry it.
    if (withEventId)
        text += ",\"server_event_id\":" + std::to_string(row.column(6).toInteger());
    text += ",\"source_device_id\":";
    appendJsonString(text, column(7));
    text += ",\"source_request_id\":";
    appendJsonString(text, column(8));
    text += '}';
}

// An answer object whose member `listKey` is the given text, a JSON list's items written as
// they are.
std::string withList(const Json &answer, const char *listKey, const std::string &items)
{
    std::string text = writeJsonUtf8(answer);
    // Takes off the closing brace so that one more member can follow: {"has_more":false} becomes
    // {"has_more":false,"changes":[...]}. The answer must therefore be an object with at least one
    // member, or the comma would follow the opening brace directly.
    text.pop_back();
    return text + ",\"" + listKey + "\":[" + items + "]}";
}

// A mutation joins the log unless the entity already holds a change made later. Asked and
// written apart: an INSERT that selects from its own table would copy its row into a temporary
// table first and open a statement journal, for every mutation.
constexpr const char16_t *kPushNewerChange =
    u"SELECT 1 FROM events WHERE account_id = ? AND sync_id = ? AND client_changed_at > ? LIMIT 1";
// The push route binds these nine places by number, 1 to 9, so the column order here and the bind
// calls there have to change together.
constexpr const char16_t *kPushInsert =
    u"INSERT INTO events (account_id, sync_id, entity_type, entity_key, operation, payload, client_changed_at, "
    u"source_device_id, source_request_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Decides which reader handle uses for the body. It has to accept every path that _sync treats as
// a push, longer ones included, because _sync takes the mutations from the batch and not from the
// parsed body.
bool isPush(const ServerRequest &request)
{
    const auto &s = request.segments;
    return request.method == "POST" && s.size() >= 3 && s[0] == "v1" && s[1] == "sync" && s[2] == "push";
}

} // namespace

SyncServerStore::SyncServerStore(const QString &databasePath) : _db(SqlConnection::open(databasePath))
{
    // Every request is one transaction, and nothing the server holds has to outlive the test's
    // process: its commits write their pages once, into the file the tests may read, and wait on
    // no disk. A log (WAL) would write each page twice, once into the log and again at its
    // checkpoint.
    _db.query(u"PRAGMA journal_mode = MEMORY"_s);
    _db.execute(u"PRAGMA synchronous = OFF"_s);
    // Runs after the two settings above, so creating the tables already benefits from them.
    _db.executeScript(QString::fromUtf8(kSchema));
}

// Applies to tokens issued from now on, because _issueTokens stores the finished expiry time with
// each session. A lifetime of 0 gives an access token that has expired by its first use, since
// _authenticate asks for an expiry later than the current time.
void SyncServerStore::setAccessLifetime(std::chrono::seconds lifetime)
{
    const std::lock_guard guard(_mutex);
    _accessLifetime = lifetime;
}

// A pull from below this cursor is told to take a snapshot instead. With a floor of 10, cursor 9
// is refused and cursor 10 is served.
void SyncServerStore::setChangeFloor(qint64 cursor)
{
    const std::lock_guard guard(_mutex);
    _changeFloor = cursor;
}

// Seeding the generator again makes the same sequence of requests meet the same faults, so a
// failing run can be repeated. The counts are not reset here, and passing no value turns the
// faults off.
void SyncServerStore::setPullPageFaults(std::optional<PullPageFaults> faults)
{
    const std::lock_guard guard(_mutex);
    _pageFaults = faults;
    if (faults)
        _pageRandom.seed(faults->seed);
}

PullPageFaultCounts SyncServerStore::pullPageFaultCounts() const
{
    const std::lock_guard guard(_mutex);
    return _pageFaultCounts;
}

// Counts the refreshes that issued new tokens. A repeated request answered from refresh_requests
// does not raise it, which lets a test tell the two apart.
int SyncServerStore::refreshesCarriedOut() const
{
    const std::lock_guard guard(_mutex);
    return _refreshes;
}

// Empty when the id is unknown, and also once the registration is confirmed, because confirming
// deletes its row.
QString SyncServerStore::registrationCode(const QString &registrationId)
{
    const std::lock_guard guard(_mutex);
    const auto rows = _db.query(u"SELECT code FROM registrations WHERE registration_id = ?"_s, {registrationId});
    return rows.empty() ? QString() : rows[0][u"code"_s].toText();
}

// One address can have several pending registrations, as registering checks it against accounts
// alone. The highest rowid picks the one inserted last.
QString SyncServerStore::latestRegistrationCode(const QString &email)
{
    const std::lock_guard guard(_mutex);
    const auto rows =
        _db.query(u"SELECT code FROM registrations WHERE email = ? ORDER BY rowid DESC LIMIT 1"_s, {email});
    return rows.empty() ? QString() : rows[0][u"code"_s].toText();
}

// The account holds one code at a time: a new request overwrites it and a successful reset clears
// it, after which this returns an empty text.
QString SyncServerStore::passwordResetCode(const QString &email)
{
    const std::lock_guard guard(_mutex);
    const auto rows = _db.query(u"SELECT reset_code FROM accounts WHERE email = ?"_s, {email});
    return rows.empty() || rows[0][u"reset_code"_s].isNull() ? QString() : rows[0][u"reset_code"_s].toText();
}

QString SyncServerStore::emailVerificationCode(const QString &accountId)
{
    const std::lock_guard guard(_mutex);
    const auto rows = _db.query(u"SELECT email_code FROM accounts WHERE account_id = ?"_s, {accountId});
    return rows.empty() || rows[0][u"email_code"_s].isNull() ? QString() : rows[0][u"email_code"_s].toText();
}

void SyncServerStore::markEmailUnverified(const QString &email)
{
    const std::lock_guard guard(_mutex);
    _db.execute(u"UPDATE accounts SET email_verified = 0 WHERE email = ?"_s, {email});
}

// The mutex is held from parsing to commit, so requests run one after another and the private
// methods can use the connection and the kept statements without locking. They must not call the
// public getters or setters, which take the same mutex. Refusals returned as answers are committed
// as well; an exception leaves before the commit.
ServerAnswer SyncServerStore::handle(const ServerRequest &request)
{
    const std::lock_guard guard(_mutex);
    const auto invalid = [] { return error(400, "invalid_json", "Geçersiz JSON."); };
    Json body = Json::object();
    std::optional<PushBatch> batch;
    // A push goes through its own reader and leaves `body` an empty object; other requests fill
    // `body` and leave `batch` unset. Both are read before the transaction opens, so malformed
    // JSON is refused without touching the database.
    if (isPush(request)) {
        // A push without a body counts as a batch of no mutations, not as malformed JSON. The
        // payloads in the batch are views of request.body, which stays in place until the route
        // has finished.
        batch = request.body.empty() ? PushBatch{} : readPushBatch(request.body);
        if (!batch)
            return invalid();
    } else if (!request.body.empty()) {
        try {
            body = parseJsonUtf8(std::string(request.body));
        } catch (const FormatError &) {
            return invalid();
        }
    }
    SqlTransaction transaction(_db);
    ServerAnswer answer = _route(request, body, batch ? &*batch : nullptr);
    transaction.commit();
    return answer;
}

// Prepares a statement on the first use of its SQL text and hands out the same one afterwards.
// Since it is shared between requests, each user has to reset it when done, which the callers
// leave to ResetOnExit.
SqlStatement &SyncServerStore::_kept(const QString &sql)
{
    auto found = _keptStatements.find(sql);
    if (found == _keptStatements.end())
        found = _keptStatements.emplace(sql, _db.prepare(sql)).first;
    return found->second;
}

// Finds the session behind the bearer token. The token must be unexpired and not rotated, and the
// join with devices also shuts out a revoked device, whose session rows are still there. A success
// has a side effect: it moves the device's last_seen_at forward.
std::optional<SyncServerStore::Caller> SyncServerStore::_authenticate(const ServerRequest &request)
{
    if (!request.bearerToken)
        return std::nullopt;
    const auto rows = _db.query(u"SELECT s.account_id, s.device_id FROM sessions s JOIN devices d ON d.device_id = "
                                u"s.device_id WHERE s.access_token = ? AND s.rotated = 0 AND s.access_expires_at > ? "
                                u"AND d.revoked_at IS NULL"_s,
                                {QString::fromStdString(*request.bearerToken), now()});
    if (rows.empty())
        return std::nullopt;
    _db.execute(u"UPDATE devices SET last_seen_at = ? WHERE device_id = ?"_s, {now(), rows[0][u"device_id"_s]});
    return Caller{rows[0][u"account_id"_s].toText(), rows[0][u"device_id"_s].toText()};
}

// The sync routes are authenticated here, before any of them runs. The auth routes are not,
// because registering, signing in and refreshing have to work without an access token; _auth makes
// that check itself for the rest.
ServerAnswer SyncServerStore::_route(const ServerRequest &request, const Json &body, const PushBatch *batch)
{
    const auto &s = request.segments;
    if (s.size() >= 2 && s[0] == "v1" && s[1] == "auth")
        return _auth(request, body);
    if (s.size() >= 3 && s[0] == "v1" && s[1] == "public" && s[2] == "telemetry")
        return _telemetry(request);
    if (s.size() >= 2 && s[0] == "v1" && s[1] == "sync") {
        const std::optional<Caller> caller = _authenticate(request);
        return caller ? _sync(*caller, request, body, batch) : unauthorized();
    }
    return notFound();
}

// The usage-statistics endpoint keeps nothing: it accepts an upload and a deletion request.
ServerAnswer SyncServerStore::_telemetry(const ServerRequest &request)
{
    const auto &s = request.segments;
    if (request.method == "POST" && s.size() == 3)
        return {201, R"({"accepted":true})"};
    if (request.method == "DELETE" && s.size() == 5 && s[3] == "windows" && !s[4].empty())
        return {204, ""};
    return notFound();
}

// A sign-in makes the device an active device of the account it signed in to, also after a
// revocation or when it belonged to another account before.
Json SyncServerStore::_issueTokens(const QString &accountId, const QString &deviceId, const QString &deviceName)
{
    // Read once, so that a new device has exactly the same first and last seen time.
    const QString at = now();
    // For a device that is already known, first_seen_at and applied_cursor keep their values
    // because the update does not name them. Clearing revoked_at is what lets its new token pass
    // _authenticate.
    _db.execute(u"INSERT INTO devices (device_id, account_id, device_name, first_seen_at, last_seen_at) VALUES "
                u"(?, ?, ?, ?, ?) ON CONFLICT (device_id) DO UPDATE SET account_id = excluded.account_id, "
                u"device_name = excluded.device_name, last_seen_at = excluded.last_seen_at, revoked_at = NULL"_s,
                {deviceId, accountId, deviceName, at, at});
    const QString accessToken = u"at-"_s + randomHex32();
    const QString accessExpiresAt = inSeconds(_accessLifetime.count());
    const QString refreshToken = u"rt-"_s + randomHex32();
    // 30 * 86400 = 2,592,000 seconds, thirty days; unlike the access lifetime, a test cannot
    // change it.
    const QString refreshExpiresAt = inSeconds(30 * 86400);
    // Adds a session and leaves the device's earlier ones alone; ending an old session is up to
    // the caller, as the refresh route does.
    _db.execute(u"INSERT INTO sessions (access_token, refresh_token, account_id, device_id, access_expires_at, "
                u"refresh_expires_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
                {accessToken, refreshToken, accountId, deviceId, accessExpiresAt, refreshExpiresAt});
    Json tokens = Json::object();
    tokens["account_id"] = wire(accountId);
    tokens["device_id"] = wire(deviceId);
    tokens["access_token"] = wire(accessToken);
    tokens["access_expires_at"] = wire(accessExpiresAt);
    tokens["refresh_token"] = wire(refreshToken);
    tokens["refresh_expires_at"] = wire(refreshExpiresAt);
    return tokens;
}

// The device is optional because a password reset is carried out without a signed-in device.
void SyncServerStore::_audit(const QString &accountId, const QString &eventType, const std::optional<QString> &deviceId)
{
    _db.execute(u"INSERT INTO audit_events (account_id, event_type, actor_device_id, created_at) VALUES (?, ?, ?, ?)"_s,
                {accountId, eventType, deviceId, now()});
}

// Takes the first row without a test, so the account must exist. Callers pass the id from an
// authenticated session, and deleting an account removes its sessions in the same transaction.
// Revoked devices are left out of the active count.
Json SyncServerStore::_account(const QString &accountId)
{
    const auto rows = _db.query(u"SELECT a.email, a.password, a.email_verified, (SELECT count(*) FROM devices d WHERE "
                                u"d.account_id = a.account_id AND d.revoked_at IS NULL) AS active FROM accounts a "
                                u"WHERE a.account_id = ?"_s,
                                {accountId});
    Json account = Json::object();
    account["account_id"] = wire(accountId);
    account["email"] = rows[0][u"email"_s].isNull() ? Json(nullptr) : wire(rows[0][u"email"_s].toText());
    account["has_credentials"] = !rows[0][u"password"_s].isNull();
    account["email_verified"] = rows[0][u"email_verified"_s].toInteger() != 0;
    account["plan_code"] = "free";
    account["active_device_count"] = rows[0][u"active"_s].toInteger();
    account["device_limit"] = kDeviceLimit;
    return account;
}

// Runs in two halves. The routes down to the password reset need no access token; every route
// after the _authenticate call can rely on `caller`. A route added to the wrong half would either
// be open to anyone or demand a token from a client that has none yet. An unknown route without a
// valid token therefore answers 401, not 404.
ServerAnswer SyncServerStore::_auth(const ServerRequest &request, const Json &body)
{
    const auto &s = request.segments;
    const std::string &m = request.method;
    const std::string route = s.size() > 2 ? s[2] : std::string();

    if (m == "POST" && route == "registrations" && s.size() == 3) {
        if (!_db.query(u"SELECT 1 FROM accounts WHERE email = ?"_s, {text(body, "email")}).empty())
            return error(409, "email_taken", "Bu e-posta zaten kayıtlı.");
        const QString id = newUuidV4();
        // 900 seconds, a quarter of an hour.
        const QString expires = inSeconds(900);
        _db.execute(u"INSERT INTO registrations VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                    {id, text(body, "email"), text(body, "password"), text(body, "device_id"),
                     text(body, "device_name"), registrationCodeText(), expires});
        Json answer = Json::object();
        answer["registration_id"] = wire(id);
        answer["expires_at"] = wire(expires);
        return json(201, answer);
    }
    if (m == "POST" && route == "registrations" && s.size() == 5 && s[4] == "confirm") {
        // An unknown id and an expired registration look the same to the client: both find no row
        // and answer 404.
        const auto rows = _db.query(u"SELECT * FROM registrations WHERE registration_id = ? AND expires_at > ?"_s,
                                    {QString::fromStdString(s[3]), now()});
        if (rows.empty())
            return notFound();
        // A wrong code leaves the registration in place, so the client can try again until it
        // expires.
        if (rows[0][u"code"_s].toText() != text(body, "code"))
            return error(400, "invalid_code", "Kod geçersiz.");
        const QString accountId = newUuidV4();
        // The address counts as verified from the start, since the code confirmed just above was
        // the one meant for it. No tokens are issued here; the client signs in through the login
        // route.
        _db.execute(u"INSERT INTO accounts (account_id, email, password, email_verified) VALUES (?, ?, ?, 1)"_s,
                    {accountId, rows[0][u"email"_s], rows[0][u"password"_s]});
        _db.execute(u"DELETE FROM registrations WHERE registration_id = ?"_s, {QString::fromStdString(s[3])});
        // The device comes from the stored registration, so the confirming request needs to carry
        // nothing but the code.
        _audit(accountId, u"account_registered"_s, rows[0][u"device_id"_s].toText());
        return empty();
    }
    if (m == "POST" && route == "login") {
        const auto rows = _db.query(u"SELECT account_id FROM accounts WHERE email = ? AND password = ?"_s,
                                    {text(body, "email"), text(body, "password")});
        // An unknown address and a wrong password give the same answer.
        if (rows.empty())
            return error(400, "invalid_credentials", "E-posta veya parola hatalı.");
        const QString accountId = rows[0][u"account_id"_s].toText();
        _audit(accountId, u"session_login"_s, text(body, "device_id"));
        return json(200, _issueTokens(accountId, text(body, "device_id"), text(body, "device_name")));
    }
    if (m == "POST" && route == "pair") {
        const auto rows = _db.query(u"SELECT account_id FROM pairing_codes WHERE code = ? AND expires_at > ?"_s,
                                    {text(body, "pairing_code"), now()});
        if (rows.empty())
            return error(400, "invalid_pairing_code", "Eşleştirme kodu geçersiz.");
        // Deleting the code makes it good for one device; the account and the new device then go
        // through _issueTokens like a login.
        _db.execute(u"DELETE FROM pairing_codes WHERE code = ?"_s, {text(body, "pairing_code")});
        const QString accountId = rows[0][u"account_id"_s].toText();
        _audit(accountId, u"device_paired"_s, text(body, "device_id"));
        return json(200, _issueTokens(accountId, text(body, "device_id"), text(body, "device_name")));
    }
    if (m == "POST" && route == "refresh") {
        const QString requestId = text(body, "client_request_id");
        const QString refreshToken = text(body, "refresh_token");
        // Looked up before the token is checked. A client that lost the first answer sends the
        // same request id and token again and gets the stored tokens word for word; by then its
        // refresh token is rotated, so the check below would turn it away with 401.
        const auto replay = _db.query(
            u"SELECT answer FROM refresh_requests WHERE client_request_id = ? AND refresh_token = ?"_s,
            {requestId, refreshToken});
        if (!replay.empty())
            return {200, replay[0][u"answer"_s].toText().toStdString()};
        const auto rows = _db.query(u"SELECT s.account_id, s.device_id, d.device_name FROM sessions s JOIN devices d "
                                    u"ON d.device_id = s.device_id WHERE s.refresh_token = ? AND s.rotated = 0 AND "
                                    u"s.refresh_expires_at > ? AND d.revoked_at IS NULL"_s,
                                    {refreshToken, now()});
        if (rows.empty())
            return unauthorized();
        // Marks the whole session, not just the refresh token: _authenticate asks for rotated = 0,
        // so the old access token stops working too, even before it expires.
        _db.execute(u"UPDATE sessions SET rotated = 1 WHERE refresh_token = ?"_s, {refreshToken});
        // The stored name is passed back in because _issueTokens overwrites device_name; an empty
        // one here would wipe the name at every refresh.
        const Json tokens = _issueTokens(rows[0][u"account_id"_s].toText(), rows[0][u"device_id"_s].toText(),
                                         rows[0][u"device_name"_s].isNull() ? QString() : rows[0][u"device_name"_s].toText());
        _db.execute(u"INSERT INTO refresh_requests VALUES (?, ?, ?)"_s,
                    {requestId, refreshToken, QString::fromStdString(writeJsonUtf8(tokens))});
        ++_refreshes;
        return json(200, tokens);
    }
    if (m == "POST" && route == "password-reset" && s.size() == 4) {
        // An address without an account updates no row and still answers 202, so the answer does
        // not tell whether the account exists. Any other fourth segment is taken as the
        // confirmation.
        if (s[3] == "request") {
            _db.execute(u"UPDATE accounts SET reset_code = ? WHERE email = ?"_s, {sixDigits(), text(body, "email")});
            return {202, {}};
        }
        // An account that has not asked for a reset holds NULL here, and in SQL NULL equals
        // nothing, so no submitted code can match it.
        const auto rows = _db.query(u"SELECT account_id FROM accounts WHERE email = ? AND reset_code = ?"_s,
                                    {text(body, "email"), text(body, "code")});
        if (rows.empty())
            return error(400, "invalid_code", "Kod geçersiz.");
        _db.execute(u"UPDATE accounts SET password = ?, reset_code = NULL WHERE email = ?"_s,
                    {text(body, "new_password"), text(body, "email")});
        // Ends every session of the account, access and refresh tokens alike, so each device has
        // to sign in again with the new password.
        _db.execute(u"UPDATE sessions SET rotated = 1 WHERE account_id = ?"_s, {rows[0][u"account_id"_s]});
        _audit(rows[0][u"account_id"_s].toText(), u"password_reset"_s, std::nullopt);
        return empty();
    }

    // From here on each route acts for the account and the device of this caller.
    const std::optional<Caller> caller = _authenticate(request);
    if (!caller)
        return unauthorized();
    if (route == "account" && s.size() == 3) {
        if (m == "GET")
            return json(200, _account(caller->accountId));
        if (m == "DELETE") {
            if (_db.query(u"SELECT 1 FROM accounts WHERE account_id = ? AND password = ?"_s,
                          {caller->accountId, text(body, "password")})
                    .empty())
                return error(400, "invalid_credentials", "Parola hatalı.");
            // The shared WHERE clause needs an account_id column in every table listed. A new
            // table that holds rows per account belongs in this list, or its rows would outlive
            // the account.
            for (const char16_t *table : {u"sessions", u"devices", u"events", u"audit_events", u"pairing_codes",
                                          u"snapshots", u"accounts"})
                _db.execute(u"DELETE FROM "_s + QString::fromUtf16(table) + u" WHERE account_id = ?"_s,
                            {caller->accountId});
            return empty();
        }
    }
    if (m == "GET" && route == "account" && s.size() == 4 && s[3] == "export") {
        // The unary plus keeps SQLite from using the index on account_id, so it walks the table by
        // id and the rows arrive in log order without a sort.
        SqlStatement &rows = _kept(u"SELECT "_s + QString::fromUtf16(kChangeColumns) +
                                   u" FROM events WHERE +account_id = ? ORDER BY id"_s);
        // The statement is used again by the next export. SQLite refuses to bind values to a
        // statement that was stepped and not reset, so the reset has to happen on every way out,
        // exceptions included.
        const ResetOnExit resetting{rows};
        rows.bind(1, caller->accountId);
        std::string lines;
        while (rows.step()) {
            appendChangeText(lines, rows, true);
            // One JSON object per line, each line ended by a line feed, the last one too; an
            // account without events gives an empty body.
            lines += '\n';
        }
        return {200, lines, "application/x-ndjson"};
    }
    if (m == "GET" && route == "devices" && s.size() == 3) {
        Json list = Json::array();
        // Revoked devices are listed as well, with their revoked_at. The device id settles the
        // order of devices first seen at the same time, so the list comes out the same each time.
        for (const SqlRow &row : _db.query(u"SELECT * FROM devices WHERE account_id = ? ORDER BY first_seen_at, "
                                           u"device_id"_s,
                                           {caller->accountId})) {
            Json device = Json::object();
            device["device_id"] = wire(row[u"device_id"_s].toText());
            device["device_name"] = row[u"device_name"_s].isNull() ? Json(nullptr) : wire(row[u"device_name"_s].toText());
            device["first_seen_at"] = wire(row[u"first_seen_at"_s].toText());
            device["last_seen_at"] = wire(row[u"last_seen_at"_s].toText());
            device["revoked_at"] = row[u"revoked_at"_s].isNull() ? Json(nullptr) : wire(row[u"revoked_at"_s].toText());
            device["is_current"] = row[u"device_id"_s].toText() == caller->deviceId;
            list.push_back(device);
        }
        return json(200, list);
    }
    if (m == "PATCH" && route == "devices" && s.size() == 4 && s[3] == "current") {
        _db.execute(u"UPDATE devices SET device_name = ? WHERE device_id = ?"_s,
                    {text(body, "device_name"), caller->deviceId});
        return empty();
    }
    if (m == "DELETE" && route == "devices" && s.size() >= 4) {
        const QString deviceId = QString::fromStdString(s[3]);
        const auto rows = _db.query(u"SELECT revoked_at FROM devices WHERE device_id = ? AND account_id = ?"_s,
                                    {deviceId, caller->accountId});
        // A device of another account answers like one that does not exist.
        if (rows.empty())
            return notFound();
        if (s.size() == 5 && s[4] == "purge") {
            // Purging deletes the row for good, so it is granted only after a revocation; an
            // active device has to be revoked first.
            if (rows[0][u"revoked_at"_s].isNull())
                return error(409, "device_not_revoked", "Cihaz kaldırılmamış.");
            _db.execute(u"DELETE FROM devices WHERE device_id = ?"_s, {deviceId});
            return empty();
        }
        // The IS NULL condition keeps the time of the first revocation when the request is
        // repeated. Session rows stay untouched, as _authenticate and the refresh route both
        // reject a revoked device.
        _db.execute(u"UPDATE devices SET revoked_at = ? WHERE device_id = ? AND revoked_at IS NULL"_s, {now(), deviceId});
        _audit(caller->accountId, u"device_revoked"_s, caller->deviceId);
        return empty();
    }
    if (m == "POST" && route == "pairing-code") {
        const QString code = sixDigits();
        const QString expires = inSeconds(600);
        // A new code can be equal to one still stored, perhaps an expired one. OR REPLACE lets the
        // new row take its place, where a plain INSERT would fail on the primary key.
        _db.execute(u"INSERT OR REPLACE INTO pairing_codes VALUES (?, ?, ?)"_s, {code, caller->accountId, expires});
        _audit(caller->accountId, u"pairing_code_created"_s, caller->deviceId);
        Json answer = Json::object();
        answer["pairing_code"] = wire(code);
        answer["expires_at"] = wire(expires);
        return json(201, answer);
    }
    if (m == "POST" && route == "claim") {
        // An account counts as claimed once it has a password.
        if (!_db.query(u"SELECT 1 FROM accounts WHERE account_id = ? AND password IS NOT NULL"_s, {caller->accountId})
                 .empty())
            return error(409, "already_claimed", "Hesap zaten sahiplenilmiş.");
        _db.execute(u"UPDATE accounts SET email = ?, password = ? WHERE account_id = ?"_s,
                    {text(body, "email"), text(body, "password"), caller->accountId});
        return empty();
    }
    if (m == "POST" && route == "password") {
        if (_db.query(u"SELECT 1 FROM accounts WHERE account_id = ? AND password = ?"_s,
                      {caller->accountId, text(body, "current_password")})
                .empty())
            return error(400, "invalid_credentials", "Parola hatalı.");
        // Sessions are left as they are, so the account's devices stay signed in; a password
        // reset, in contrast, ends them all.
        _db.execute(u"UPDATE accounts SET password = ? WHERE account_id = ?"_s,
                    {text(body, "new_password"), caller->accountId});
        _audit(caller->accountId, u"password_changed"_s, caller->deviceId);
        return empty();
    }
    if (m == "POST" && route == "email-verification" && s.size() == 4) {
        if (s[3] == "request") {
            _db.execute(u"UPDATE accounts SET email_code = ? WHERE account_id = ?"_s, {sixDigits(), caller->accountId});
            return {202, {}};
        }
        // The code must match on the caller's own account. It is cleared on success, so it works
        // once, and a new request replaces the previous code.
        if (_db.query(u"SELECT 1 FROM accounts WHERE account_id = ? AND email_code = ?"_s,
                      {caller->accountId, text(body, "code")})
                .empty())
            return error(400, "invalid_code", "Kod geçersiz.");
        _db.execute(u"UPDATE accounts SET email_verified = 1, email_code = NULL WHERE account_id = ?"_s,
                    {caller->accountId});
        _audit(caller->accountId, u"email_verified"_s, caller->deviceId);
        return empty();
    }
    if (m == "GET" && route == "audit-events") {
        Json list = Json::array();
        // Newest first and at most 50; older events stay in the table but are not reported.
        for (const SqlRow &row : _db.query(u"SELECT * FROM audit_events WHERE account_id = ? ORDER BY id DESC LIMIT 50"_s,
                                           {caller->accountId})) {
            Json event = Json::object();
            event["id"] = row[u"id"_s].toInteger();
            event["event_type"] = wire(row[u"event_type"_s].toText());
            event["actor_device_id"] =
                row[u"actor_device_id"_s].isNull() ? Json(nullptr) : wire(row[u"actor_device_id"_s].toText());
            event["details"] = Json::object();
            event["created_at"] = wire(row[u"created_at"_s].toText());
            list.push_back(event);
        }
        return json(200, list);
    }
    return notFound();
}

// The caller is authenticated already. `body` serves the acknowledgement and `batch` the push; the
// other routes read the path and the query.
ServerAnswer SyncServerStore::_sync(const Caller &caller, const ServerRequest &request, const Json &body,
                                    const PushBatch *batch)
{
    const auto &s = request.segments;
    const std::string &m = request.method;
    const std::string route = s.size() > 2 ? s[2] : std::string();
    // The fallback stands in only when the key is absent from the query.
    const auto queryNumber = [&](const char *key, qint64 fallback) {
        const auto found = request.query.find(key);
        return found == request.query.end() ? fallback : std::stoll(found->second);
    };

    if (m == "GET" && route == "pull" && s.size() == 3) {
        qint64 cursor = queryNumber("cursor", 0);
        const qint64 limit = queryNumber("limit", 100);
        // Draws lie in [0, 1) and are compared with `<`, so a rate of 0 never causes a fault and a
        // rate of 1 causes one at every draw.
        std::uniform_real_distribution<double> chance(0, 1);
        // The conditions before the draw matter for repeatability: without faults, or at cursor 0,
        // no random number is used up.
        if (_pageFaults && cursor > 0 && chance(_pageRandom) < _pageFaults->stale) {
            // Serves the page from one to five ids earlier, so the client may meet changes it has
            // already applied. The result is held at 0: cursor 3 with a step of 5 gives 0, not -2.
            cursor = std::max<qint64>(0, cursor - std::uniform_int_distribution<qint64>(1, 5)(_pageRandom));
            ++_pageFaultCounts.stale;
        }
        // Tested after the step back above, so a stale page can fall below the floor as well: with
        // a floor of 10, cursor 11 moved back by 3 becomes 8 and is answered with
        // snapshot_required.
        if (cursor < _changeFloor) {
            Json detail = Json::object();
            detail["code"] = "snapshot_required";
            detail["message"] = "Tam snapshot gerekli.";
            detail["change_floor_cursor"] = _changeFloor;
            Json answer = Json::object();
            answer["detail"] = detail;
            return json(409, answer);
        }
        SqlStatement &rows = _kept(u"SELECT "_s + QString::fromUtf16(kChangeColumns) +
                                   u" FROM events WHERE +account_id = ? AND id > ? ORDER BY id LIMIT ?"_s);
        const ResetOnExit resetting{rows};
        // Asks for one row more than the page holds, to learn whether anything follows without a
        // second query. With a limit of 2 and three matching rows, the third sets has_more and is
        // not written; with exactly two, has_more stays false.
        rows.bindAll({caller.accountId, cursor, limit + 1});
        std::string changes;
        // Starts at the requested cursor, so a page without changes hands it back and the client
        // stays where it is.
        qint64 next = cursor;
        qint64 read = 0;
        bool more = false;
        while (rows.step()) {
            if (read++ == limit) {
                more = true;
                break;
            }
            // Where this change's text will begin, worked out before the comma is added: at 0 in
            // an empty list, or at 41 when 40 characters are there and the comma takes position
            // 40.
            const std::size_t start = changes.size() + (changes.empty() ? 0 : 1);
            if (!changes.empty())
                changes += ',';
            appendChangeText(changes, rows, true);
            // Writes the same change twice in a row to test that applying it again does no harm.
            // The copy counts neither towards the limit nor for the cursor.
            if (_pageFaults && chance(_pageRandom) < _pageFaults->repeated) {
                changes += ',' + changes.substr(start);
                ++_pageFaultCounts.repeated;
            }
            // Follows the last change written, not the extra row, so the next pull begins with the
            // row that was held back.
            next = rows.column(6).toInteger();
        }
        Json answer = Json::object();
        answer["schema_version"] = 1;
        answer["has_more"] = more;
        answer["next_cursor"] = next;
        return {200, withList(answer, "changes", changes)};
    }
    if (m == "POST" && route == "pull" && s.size() == 4 && s[3] == "ack") {
        const qint64 applied = body.value("applied_cursor", qint64(0));
        // max() keeps an acknowledgement that arrives late from moving the device back: with 20
        // stored, an applied cursor of 15 leaves 20.
        _db.execute(u"UPDATE devices SET applied_cursor = max(applied_cursor, ?) WHERE device_id = ?"_s,
                    {applied, caller.deviceId});
        Json answer = Json::object();
        answer["applied_cursor"] = applied;
        return json(200, answer);
    }
    if (m == "POST" && route == "push" && batch) {
        const QByteArray requestId = QByteArray::fromStdString(batch->clientRequestId);
        // A batch sent again under the same request id gets its first answer back and adds nothing
        // to the log, so a client whose answer was lost can simply retry.
        const auto replay = _db.query(u"SELECT answer FROM push_requests WHERE client_request_id = ?"_s,
                                      {QString::fromUtf8(requestId)});
        if (!replay.empty())
            return {200, replay[0][u"answer"_s].toText().toStdString()};
        // Converted once, outside the loop; the arrays live until the route returns, so the views
        // bound from them hold for every mutation.
        const QByteArray accountId = caller.accountId.toUtf8();
        const QByteArray deviceId = caller.deviceId.toUtf8();
        const auto view = [](const auto &text) { return QByteArrayView(text.data(), qsizetype(text.size())); };
        SqlStatement &newer = _kept(QString::fromUtf16(kPushNewerChange));
        SqlStatement &insert = _kept(QString::fromUtf16(kPushInsert));
        const ResetOnExit resettingNewer{newer};
        const ResetOnExit resettingInsert{insert};
        std::string accepted;
        std::string ignored;
        for (const PushedMutation &mutation : batch->mutations) {
            newer.bindUtf8(1, accountId);
            newer.bindUtf8(2, view(mutation.syncId));
            newer.bindUtf8(3, view(mutation.clientChangedAt));
            // Only a strictly later change wins. If the log holds one made at 10:00:05, a mutation
            // from 10:00:03 is ignored, while one from 10:00:05 or 10:00:07 is accepted. Mutations
            // earlier in the same batch are in the log by now and count too.
            const bool superseded = newer.step();
            // Whether a row exists is all that is needed, and the statement has to be reset before
            // the next mutation binds its values.
            newer.reset();
            // An ignored mutation is reported by its sync id as well, so the client finds each one
            // it sent in one of the two lists.
            std::string &list = superseded ? ignored : accepted;
            if (!list.empty())
                list += ',';
            appendJsonString(list, view(mutation.syncId));
            if (superseded)
                continue;
            insert.bindUtf8(1, accountId);
            insert.bindUtf8(2, view(mutation.syncId));
            insert.bindUtf8(3, view(mutation.entityType));
            insert.bindUtf8(4, view(mutation.entityKey));
            insert.bindUtf8(5, view(mutation.operation));
            insert.bindUtf8(6, view(mutation.payload));
            insert.bindUtf8(7, view(mutation.clientChangedAt));
            insert.bindUtf8(8, deviceId);
            insert.bindUtf8(9, requestId);
            insert.step();
            insert.reset();
        }
        // Read after the inserts, so the cursor covers the events this push has just added; it is
        // 0 for an account without events.
        const qint64 top = _db.query(QString::fromUtf16(kNewestEvent),
                                     {caller.accountId})[0][u"top"_s]
                               .toInteger();
        const std::string text = "{\"accepted_sync_ids\":[" + accepted + "],\"ignored_sync_ids\":[" + ignored +
                                 "],\"next_cursor\":" + std::to_string(top) + "}";
        // Stored in the same transaction as the events. If the two were committed apart, a failure
        // in between could leave events without their answer, and a retry would add them a second
        // time.
        _db.execute(u"INSERT INTO push_requests VALUES (?, ?)"_s,
                    {QString::fromUtf8(requestId), QString::fromStdString(text)});
        return {200, text};
    }
    if (m == "POST" && route == "snapshot" && s.size() == 3) {
        const QString id = newUuidV4();
        // Fixes what the snapshot contains. Events logged later have higher ids, stay out of its
        // pages and reach the client through a pull from this cursor.
        const qint64 cursor = _db.query(QString::fromUtf16(kNewestEvent),
                                        {caller.accountId})[0][u"top"_s]
                                  .toInteger();
        const QString expires = inSeconds(3600);
        // The log only grows, so the snapshot is the newest event of each entity up to its cursor,
        // read page by page when asked; copying every record now would answer a large account's
        // request only after the client's time-out.
        _db.execute(u"INSERT INTO snapshots VALUES (?, ?, ?, ?)"_s, {id, caller.accountId, cursor, expires});
        Json answer = Json::object();
        answer["snapshot_cursor"] = cursor;
        answer["snapshot_id"] = wire(id);
        answer["expires_at"] = wire(expires);
        return json(201, answer);
    }
    if (m == "GET" && route == "snapshot" && s.size() == 4) {
        const QString id = QString::fromStdString(s[3]);
        // An unknown id, a snapshot of another account and an expired one all answer 410.
        const auto snapshot = _db.query(u"SELECT snapshot_cursor FROM snapshots WHERE snapshot_id = ? AND account_id = ? "
                                        u"AND expires_at > ?"_s,
                                        {id, caller.accountId, now()});
        if (snapshot.empty())
            return error(410, "snapshot_expired", "Snapshot süresi doldu.");
        const qint64 limit = queryNumber("limit", 100);
        const auto after = request.query.find("after_sync_id");
        const QString afterId = after == request.query.end() ? QString() : QString::fromStdString(after->second);
        const qint64 cursor = snapshot[0][u"snapshot_cursor"_s].toInteger();
        // The inner query picks each entity's newest event up to the snapshot's cursor. If an
        // entity has events 3 and 8 and the cursor is 5, the page carries event 3. Paging goes by
        // sync_id instead of an offset, so pushes between two pages neither shift nor repeat
        // records, and the events_by_entity index suits both the order and the search for the
        // highest id.
        SqlStatement &rows = _kept(u"SELECT "_s + QString::fromUtf16(kChangeColumns) +
                                   u" FROM events e WHERE account_id = ? AND sync_id > ? AND id = (SELECT max(id) "
                                        u"FROM events WHERE account_id = e.account_id AND sync_id = e.sync_id AND id <= "
                                        u"?) ORDER BY sync_id LIMIT ?"_s);
        const ResetOnExit resetting{rows};
        // One row beyond the limit, as in a pull, tells whether another page follows.
        rows.bindAll({caller.accountId, afterId, cursor, limit + 1});
        std::string records;
        std::optional<QString> last;
        qint64 read = 0;
        bool more = false;
        while (rows.step()) {
            if (read++ == limit) {
                more = true;
                break;
            }
            if (!records.empty())
                records += ',';
            appendChangeText(records, rows, false);
            // Column 2 is the sync_id. The last one written is where the next page goes on; the
            // extra row is left out, or it would be skipped.
            last = QString::fromUtf8(rows.utf8Column(2).value_or(QByteArrayView()));
        }
        Json answer = Json::object();
        answer["schema_version"] = 1;
        answer["has_more"] = more;
        answer["snapshot_id"] = wire(id);
        answer["snapshot_cursor"] = snapshot[0][u"snapshot_cursor"_s].toInteger();
        // Null only for a page without records. The last page that has some still names its final
        // sync id, so the end is told by has_more.
        answer["next_after_sync_id"] = last ? wire(*last) : Json(nullptr);
        return {200, withList(answer, "records", records)};
    }
    return notFound();
}

} // namespace orvel::testing
