#pragma once

#include "providers/sync/sync_connectivity.h"
#include "services/sync_account/sync_account_state.h"
#include "ui/widgets/orvel_icons.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <optional>

namespace orvel {

enum class SyncIndicatorKind { checking, signedOut, syncing, offline, pending, ready, synced, attention };

// What the sync status button and its dialog show for one account state.
struct SyncStatusPresentation {
    SyncIndicatorKind kind;
    QString title;
    QString detail;
    OrvelIcon icon;
    bool canSyncNow = false;

    // A missing hint (connectivity still unknown) counts as online.
    static SyncStatusPresentation fromState(const SyncAccountState &state, std::optional<SyncConnectivityHint> hint);
    bool operator==(const SyncStatusPresentation &) const = default;
};

// Error for attention, the accent for what moves or waits, muted for the rest.
ThemeInk syncStatusInk(SyncIndicatorKind kind);
QColor syncStatusColor(const QPalette &palette, SyncIndicatorKind kind);
// Whether the indicator carries a dot that asks for a look.
constexpr bool syncStatusHasBadge(SyncIndicatorKind kind)
{
    return kind == SyncIndicatorKind::attention || kind == SyncIndicatorKind::pending;
}

// How far the bar stands for each stage of a run.
double syncRunProgressValue(SyncRunPhase phase);

} // namespace orvel
