#pragma once

#include <QString>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace orvel {

// The faults tests arm and the code under test consumes. A fault bites the calls of
// its kind (`point`) whose subject contains `match` (every subject when empty), after
// letting `skip` of them pass, `count` times; its `payload` tells the caller how to
// fail. Inert, and without a lock, unless something is armed. Thread-safe.
class FaultRegistry {
public:
    struct Fault {
        QString point;
        QString match;
        int payload = 0;
        int count = 1;
        int skip = 0;
    };

    void arm(Fault fault);
    // Drops every armed fault of `point`.
    void disarm(const QString &point);
    void clear();

    bool armed() const { return armed_.load(); }
    // Consumes one count of the first armed fault of `point` that matches `subject`
    // and returns its payload.
    std::optional<int> take(const QString &point, const QString &subject = {});

private:
    void updateArmedLocked() { armed_.store(!faults_.empty()); }

    std::mutex mutex_;
    std::vector<Fault> faults_;
    std::atomic<bool> armed_{false};
};

} // namespace orvel
