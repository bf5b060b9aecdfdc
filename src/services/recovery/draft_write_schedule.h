#pragma once

#include "services/close/ui_delay.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// When a crash-recovery journal writes: a staged state `debounce` after the last change, and
// while changes keep coming at the latest `maxWait` after the first change not yet written. A
// write takes up, in the same loop, what is staged while it runs. Sequences only grow, and
// written <= staged at every step. UI thread only.
class DraftWriteSchedule {
public:
    // Writes the staged state as the given sequence; throws when it could not.
    using Write = std::function<void(qint64 sequence)>;
    enum class Outcome {
        upToDate, // nothing was staged since the last write
        written,  // everything staged is written
        failed,   // a write threw; what is staged stays for the next attempt
        busy,     // asked from inside the running write, which cannot be waited for
    };

    // `due` runs when a timer fires: the journal's own flush.
    DraftWriteSchedule(UiDelay delay, std::chrono::milliseconds debounce, std::chrono::milliseconds maxWait,
                       std::function<void()> due);

    // Counts a newly staged state and arms the timers.
    void staged();
    void cancelTimers();
    // Cancels the timers and writes until the written sequence reaches the staged one.
    Outcome flush(const Write &write);
    // A write the caller runs elsewhere: the sequence it must take, none while everything is
    // written or a write runs. The timers are cancelled as by flush; finishWrite ends it.
    std::optional<qint64> beginWrite();
    void finishWrite(qint64 sequence, bool written);
    bool isWriting() const { return _writing; }

    qint64 stagedSequence() const { return _stagedSequence; }
    qint64 writtenSequence() const { return _writtenSequence; }

private:
    void _arm(quint64 &generation, std::chrono::milliseconds after);

    UiDelay _delay;
    std::chrono::milliseconds _debounce;
    std::chrono::milliseconds _maxWait;
    std::function<void()> _due;
    // Lets a timer that fires after the schedule is gone do nothing.
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
    quint64 _debounceGeneration = 0;
    // The wait that no change restarts: armed by the first change after a write.
    quint64 _maxWaitGeneration = 0;
    bool _maxWaitArmed = false;
    bool _writing = false;
    qint64 _stagedSequence = 0;
    qint64 _writtenSequence = 0;
};

} // namespace orvel
