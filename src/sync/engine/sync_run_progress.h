#pragma once

#include <QString>

namespace orvel {

// The stages of one sync run, in the order a run passes them.
enum class SyncRunPhase { preparing, pulling, restoringSnapshot, pushing, finalizing };

// Where a running sync stands, as the account controller shows it.
struct SyncRunProgress {
    SyncRunPhase phase = SyncRunPhase::preparing;
    int pushedItems = 0;
    int pulledItems = 0;
    int appliedItems = 0;

    int completedStages() const;
    int remainingStages() const { return 4 - completedStages(); }
    // The one line the status shows, e.g. "Bulut kayıtları alınıyor · 40 kayıt · 3 aşama kaldı".
    QString summary() const;

    bool operator==(const SyncRunProgress &) const = default;
};

} // namespace orvel
