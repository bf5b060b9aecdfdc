#pragma once

namespace orvel {

// How far a restore got.
enum class DatabaseRestoreOutcome {
    notStarted,        // not yet handed to a restore
    previousUnchanged, // stopped before the live file was touched; the old database is usable
    uncertain,         // neither committed nor rolled back; open and read are refused
    previousRestored,  // failed, and the previous database is back, verified and open
    restored,          // the backup is the live database; the receipt is set
};

} // namespace orvel
