#pragma once

#include "core/utils/instant.h"
#include "domain/models/sync_outbox_diagnostics.h"
#include "sync/engine/sync_run_progress.h"
#include "sync/engine/sync_run_result.h"
#include "sync/failures/sync_failure_presentation.h"
#include "sync/transport/sync_wire_records.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

enum class SyncAccountPhase { loading, signedOut, ready, busy, failure };

enum class SyncAccountRecoveryKind {
    authentication,
    credentialUnconfirmed,
    credentialLocalTail,
    deletionUnconfirmed,
    deletionLocalTail,
};

// What the recovery panel shows while an account attempt waits for its outcome to be proven.
struct SyncAccountRecoveryInfo {
    SyncAccountRecoveryKind kind;
    QString message;
    bool allowLocalExit = false;

    bool operator==(const SyncAccountRecoveryInfo &) const = default;
};

// What the account screens show. Published as a new object each time; listeners hear every new
// object, so the state has no equality of its own.
struct SyncAccountState {
    SyncAccountPhase phase = SyncAccountPhase::loading;
    std::optional<SyncAccount> account;
    std::vector<SyncDevice> devices;
    qint64 pendingChanges = 0;
    SyncOutboxDiagnostics diagnostics;
    std::optional<Instant> lastSyncedAt;
    std::optional<SyncRunResult> lastResult;
    std::optional<QString> message;
    std::optional<SyncFailurePresentation> failure;
    std::optional<SyncRunProgress> progress;
    std::optional<SyncAccountRecoveryInfo> recovery;

    // The one line the status button and the account card show.
    QString syncSummary() const;
    // hh:mm:ss of the instant in local time.
    static QString clock(const Instant &at);
};

using SyncAccountStatePtr = std::shared_ptr<const SyncAccountState>;

// The shapes the controller publishes; each builds a new object, except the constants.
namespace syncAccountStates {

// The progress every account request and attempt shows while it runs.
SyncRunProgress preparingProgress();
SyncAccountStatePtr initial();
SyncAccountStatePtr ownerMismatch();
// Pending + failed + in flight.
qint64 pendingOf(const SyncOutboxDiagnostics &diagnostics);
SyncAccountStatePtr busy(const SyncAccountState &current, const SyncRunProgress &progress);
SyncAccountStatePtr ready(const SyncAccountState &current);
SyncAccountStatePtr readyWith(std::optional<SyncAccount> account, std::vector<SyncDevice> devices,
                              const SyncOutboxDiagnostics &diagnostics, std::optional<Instant> lastSyncedAt,
                              std::optional<SyncRunResult> lastResult);
SyncAccountStatePtr signedOut(std::optional<QString> message = std::nullopt,
                              std::optional<SyncFailurePresentation> failure = std::nullopt);
SyncAccountStatePtr failed(const SyncAccountState &current, const SyncFailurePresentation &failure,
                           std::optional<QString> message = std::nullopt);
SyncAccountStatePtr recovering(const SyncAccountRecoveryInfo &recovery);

} // namespace syncAccountStates

} // namespace orvel
