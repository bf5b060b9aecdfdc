#pragma once

#include "core/database/restore/database_restore_outcome.h"
#include "core/database/restore/database_restore_receipt.h"

#include <mutex>
#include <optional>

namespace orvel {

// Made by the caller of a restore, one per attempt; tells where the restore stopped.
class DatabaseRestoreObservation {
public:
    DatabaseRestoreOutcome outcome() const
    {
        std::lock_guard lock(_mutex);
        return _outcome;
    }
    std::optional<DatabaseRestoreReceipt> receipt() const
    {
        std::lock_guard lock(_mutex);
        return _receipt;
    }

    // Moves a fresh observation to previousUnchanged; false when it was used before.
    bool tryStart()
    {
        std::lock_guard lock(_mutex);
        if (_outcome != DatabaseRestoreOutcome::notStarted)
            return false;
        _outcome = DatabaseRestoreOutcome::previousUnchanged;
        return true;
    }
    void setOutcome(DatabaseRestoreOutcome outcome)
    {
        std::lock_guard lock(_mutex);
        _outcome = outcome;
    }
    void setReceipt(DatabaseRestoreReceipt receipt)
    {
        std::lock_guard lock(_mutex);
        _receipt = std::move(receipt);
    }

private:
    mutable std::mutex _mutex;
    DatabaseRestoreOutcome _outcome = DatabaseRestoreOutcome::notStarted;
    std::optional<DatabaseRestoreReceipt> _receipt;
};

} // namespace orvel
