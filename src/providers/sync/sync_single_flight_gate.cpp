/*
 * Two flags collapse wakes that arrive during a run: however many tryStart calls are refused
 * meanwhile, finish returns true once and clears the request for the next run.
 */
#include "providers/sync/sync_single_flight_gate.h"

#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {

bool SyncSingleFlightGate::tryStart()
{
    if (_running) {
        _followUpRequested = true;
        return false;
    }
    _running = true;
    return true;
}

void SyncSingleFlightGate::requestFollowUp()
{
    // Outside a run the request is dropped, since no finish would report it.
    if (_running)
        _followUpRequested = true;
}

bool SyncSingleFlightGate::finish()
{
    if (!_running)
        throw StateError(u"Çalışmayan Sync çevrimi tamamlanamaz."_s);
    _running = false;
    const bool followUp = _followUpRequested;
    _followUpRequested = false;
    return followUp;
}

} // namespace orvel
