#pragma once

#include <condition_variable>
#include <mutex>

namespace orvel {

// The gate between the operations of one handle and its maintenance (close, restore,
// failed-restore recovery). Maintenance waits until every operation that passed the
// gate has finished; an operation that arrives meanwhile waits until the maintenance
// ends and then goes on (it does not fail).
class MaintenanceGate {
public:
    // One operation, from passing the gate until it ends, with a result or an error.
    class Operation {
    public:
        explicit Operation(MaintenanceGate &gate);
        ~Operation();
        Operation(const Operation &) = delete;
        Operation &operator=(const Operation &) = delete;

    private:
        MaintenanceGate &_gate;
    };

    // One maintenance, from the moment no operation is in flight until it ends.
    class Maintenance {
    public:
        explicit Maintenance(MaintenanceGate &gate);
        ~Maintenance();
        Maintenance(const Maintenance &) = delete;
        Maintenance &operator=(const Maintenance &) = delete;

    private:
        MaintenanceGate &_gate;
    };

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _operationsInFlight = 0;
    bool _maintenanceActive = false;
};

} // namespace orvel
