/*
 * Counts running operations and flags maintenance under one mutex, with one condition variable
 * waking both kinds of waiter.
 */
#include "core/database/handle/maintenance_gate.h"

namespace orvel {

MaintenanceGate::Operation::Operation(MaintenanceGate &gate) : _gate(gate)
{
    std::unique_lock lock(_gate._mutex);
    _gate._changed.wait(lock, [&] { return !_gate._maintenanceActive; });
    ++_gate._operationsInFlight;
}

MaintenanceGate::Operation::~Operation()
{
    std::lock_guard lock(_gate._mutex);
    if (--_gate._operationsInFlight == 0)
        _gate._changed.notify_all();
}

MaintenanceGate::Maintenance::Maintenance(MaintenanceGate &gate) : _gate(gate)
{
    std::unique_lock lock(_gate._mutex);
    _gate._changed.wait(lock, [&] { return !_gate._maintenanceActive; });
    // Raised before the count drains, so newly arriving operations wait instead of prolonging the
    // drain.
    _gate._maintenanceActive = true;
    // A thread still inside an Operation would wait here forever for its own count.
    _gate._changed.wait(lock, [&] { return _gate._operationsInFlight == 0; });
}

MaintenanceGate::Maintenance::~Maintenance()
{
    std::lock_guard lock(_gate._mutex);
    _gate._maintenanceActive = false;
    _gate._changed.notify_all();
}

} // namespace orvel
