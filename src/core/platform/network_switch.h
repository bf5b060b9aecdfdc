#pragma once

namespace orvel {

// Whether the user switched every network feature off for this run: ORVEL_DISABLE_NETWORK,
// trimmed, is "1". Sync, telemetry, its consent screen and every other network feature ask
// this one function, so a value such as " 1" switches all of them off, not only some.
bool isNetworkDisabled();

} // namespace orvel
