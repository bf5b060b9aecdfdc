#pragma once

#include "core/platform/http_client.h"
#include "core/utils/json.h"
#include "sync/transport/sync_wire_records.h"

#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace orvel {

// What a test build may change about the transport: its own authority beside the system's, and
// shorter phases. Verification is never switched off.
struct SyncTransportSeam {
    QByteArray extraCaCertificates;
    std::chrono::milliseconds requestTimeout{15000};
};

// The one HTTPS client of the sync server. Every call blocks its thread (callers are off the UI
// thread) and either returns an answer read strictly or throws a member of the SyncException
// family (or a FormatError of a wire reader). Nothing is retried here. Tokens are passed in by
// each caller and never kept.
class OrvelSyncTransport {
public:
    static constexpr qint64 kResponseLimit = 2097152;
    static constexpr qint64 kExportLimit = 536870912;

    // Throws SyncConfigurationException for an address that is not https or carries user
    // information.
    explicit OrvelSyncTransport(const QUrl &baseUri, SyncTransportSeam seam = {});
    ~OrvelSyncTransport();
    OrvelSyncTransport(const OrvelSyncTransport &) = delete;
    OrvelSyncTransport &operator=(const OrvelSyncTransport &) = delete;

    // Later calls fail with "Sync bağlantı taşıyıcısı kapatılmış."; requests in flight finish.
    void close();

    // The capability header of every sync request: the released names joined by ",".
    static QString syncCapabilities();

    SyncRegistration startRegistration(const QString &email, const QString &password, const QString &deviceId,
                                       const QString &deviceName, bool privacyNoticeAcknowledged,
                                       bool crossBorderTransferNoticeAcknowledged);
    void confirmRegistration(const QString &registrationId, const QString &code);
    SyncTokens login(const QString &deviceId, const QString &deviceName, const QString &email,
                     const QString &password);
    SyncTokens pair(const QString &deviceId, const QString &deviceName, const QString &pairingCode);
    SyncTokens refresh(const QString &clientRequestId, const QString &refreshToken);
    SyncAccount account(const QString &accessToken);
    std::vector<SyncDevice> devices(const QString &accessToken);
    void updateCurrentDeviceName(const QString &accessToken, const QString &deviceName);
    void revokeDevice(const QString &accessToken, const QString &deviceId);
    void purgeRevokedDevice(const QString &accessToken, const QString &deviceId);
    SyncPairingCode createPairingCode(const QString &accessToken);
    void claimAccount(const QString &accessToken, const QString &email, const QString &password);
    void changePassword(const QString &accessToken, const QString &currentPassword, const QString &newPassword);
    void requestPasswordReset(const QString &email);
    void confirmPasswordReset(const QString &code, const QString &email, const QString &newPassword);
    void requestEmailVerification(const QString &accessToken);
    void confirmEmailVerification(const QString &accessToken, const QString &code);
    std::vector<SyncAccountAuditEvent> accountAuditEvents(const QString &accessToken);
    void deleteAccount(const QString &accessToken, const QString &password);
    // Streams the account's newline-delimited JSON export into `destination`; a failure leaves a
    // previous destination file as it was and no partial file.
    void downloadAccountExport(const QString &accessToken, const QString &destination);

    SyncPullResult pull(const QString &accessToken, qint64 cursor, int limit);
    SyncPullAckResult acknowledgePull(const QString &accessToken, qint64 appliedCursor);
    SyncPushResult push(const QString &accessToken, const QString &clientRequestId, const QString &deviceId,
                        const std::vector<SyncMutation> &mutations);
    SyncSnapshotStart startSnapshot(const QString &accessToken);
    SyncSnapshotPage snapshotPage(const QString &accessToken, const QString &snapshotId, int limit,
                                  const std::optional<QString> &afterSyncId = std::nullopt);

private:
    struct RequestOptions {
        std::optional<QString> accessToken = {};
        std::optional<Json> body = {};
        // Sent verbatim; wins over `body`.
        std::optional<QByteArray> encodedBody = {};
        bool allowEmptyResponse = false;
        // 2xx statuses that alone prove the operation was carried out.
        std::optional<std::set<int>> completedStatusCodes = {};
    };

    Json _requestJson(const QByteArray &method, const QString &path, const RequestOptions &options);
    QByteArray _uri(const QString &path) const;
    void _ensureOpen() const;

    QUrl _baseUri;
    SyncTransportSeam _seam;
    std::unique_ptr<HttpClient> _authClient;
    std::unique_ptr<HttpClient> _syncClient;
    std::atomic<bool> _closed = false;
};

namespace detail {

// The wait a Retry-After value asks for (seconds or an HTTP date, measured from `now`), clamped
// to 1 s .. 3,600 s; none when the value is absent or reads as neither.
std::optional<std::chrono::microseconds> parseRetryAfter(const std::optional<QString> &value, const Instant &now);

struct SyncServerError {
    QString message;
    std::optional<QString> code;
    std::optional<QString> categoryName;
};
// The message, code and category name of an error answer's body.
SyncServerError readServerError(const QString &body, int status);

} // namespace detail

} // namespace orvel
