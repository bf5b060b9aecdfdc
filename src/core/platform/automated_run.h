#pragma once

namespace orvel {

// Whether this run is an automated one (a test runner's): ORVEL_AUTOMATED_RUN is "true" in any
// letter case. Every part that behaves otherwise in such a run asks this one function.
bool isAutomatedRun();

} // namespace orvel
