#pragma once

#include "core/database/sqlite/sql_connection.h"
#include "core/utils/json.h"

#include <QString>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::testing {

struct PushBatch;

struct ServerRequest {
    std::string method;
    // The path's components, percent-decoded one by one.
    std::vector<std::string> segments;
    std::map<std::string, std::string> query;
    std::optional<std::string> bearerToken;
    // The request's own body, which outlives the call.
    std::string_view body;
};

struct ServerAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

// Pull pages answered wrongly on purpose: a change repeated right after itself, or a page that
// starts a few events before the cursor asked for.
struct PullPageFaults {
    quint32 seed = 1;
    double repeated = 0;
    double stale = 0;
};
struct PullPageFaultCounts {
    int repeated = 0;
    int stale = 0;
};

// The sync server's state in one SQLite file: accounts with their devices, sessions and audit
// events, registrations and one-time codes, the event log with increasing ids that devices pull
// from and push to, and snapshots. Safe to call from the server's threads.
class SyncServerStore {
public:
    explicit SyncServerStore(const QString &databasePath);

    ServerAnswer handle(const ServerRequest &request);

    // What a user would read in an e-mail.
    QString registrationCode(const QString &registrationId);
    // The code of the newest registration started for `email` (a screen shows no registration id).
    QString latestRegistrationCode(const QString &email);
    QString passwordResetCode(const QString &email);
    QString emailVerificationCode(const QString &accountId);
    // As if the address had changed since it was confirmed.
    void markEmailUnverified(const QString &email);

    void setAccessLifetime(std::chrono::seconds lifetime);
    // Pulls from below this cursor answer 409 snapshot_required.
    void setChangeFloor(qint64 cursor);
    void setPullPageFaults(std::optional<PullPageFaults> faults);
    PullPageFaultCounts pullPageFaultCounts() const;
    // Refresh requests the server carried out (replays of a known request id not counted).
    int refreshesCarriedOut() const;

private:
    struct Caller {
        QString accountId;
        QString deviceId;
    };
    std::optional<Caller> _authenticate(const ServerRequest &request);
    // `batch` is the body of a push, read in place of `body`.
    ServerAnswer _route(const ServerRequest &request, const Json &body, const PushBatch *batch);
    ServerAnswer _auth(const ServerRequest &request, const Json &body);
    ServerAnswer _telemetry(const ServerRequest &request);
    ServerAnswer _sync(const Caller &caller, const ServerRequest &request, const Json &body, const PushBatch *batch);
    Json _issueTokens(const QString &accountId, const QString &deviceId, const QString &deviceName);
    void _audit(const QString &accountId, const QString &eventType, const std::optional<QString> &deviceId);
    Json _account(const QString &accountId);
    // A statement of a push, a pull or a page, compiled once for every later request; its user
    // resets it (ResetOnExit) before the request ends, so it holds no read of the file.
    SqlStatement &_kept(const QString &sql);
    struct ResetOnExit {
        SqlStatement &statement;
        ~ResetOnExit() { statement.reset(); }
    };

    mutable std::mutex _mutex;
    SqlConnection _db;
    // After the connection: finalised before it closes.
    std::map<QString, SqlStatement> _keptStatements;
    std::chrono::seconds _accessLifetime{900};
    qint64 _changeFloor = 0;
    int _refreshes = 0;
    std::optional<PullPageFaults> _pageFaults;
    std::mt19937 _pageRandom;
    PullPageFaultCounts _pageFaultCounts;
};

} // namespace orvel::testing
