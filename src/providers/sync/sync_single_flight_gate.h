#pragma once

namespace orvel {

// At most one automatic sync at a time; a wake during a run becomes one follow-up.
class SyncSingleFlightGate {
public:
    // False, recording a follow-up, while a run is in progress.
    bool tryStart();
    void requestFollowUp();
    // Ends the run; whether a follow-up was asked for meanwhile. Throws StateError without a run.
    bool finish();
    bool running() const { return _running; }

private:
    bool _running = false;
    bool _followUpRequested = false;
};

} // namespace orvel
