#include "services/recovery/draft_write_schedule.h"

#include <exception>

namespace orvel {

DraftWriteSchedule::DraftWriteSchedule(UiDelay delay, std::chrono::milliseconds debounce,
                                       std::chrono::milliseconds maxWait, std::function<void()> due)
    : _delay(std::move(delay)), _debounce(debounce), _maxWait(maxWait), _due(std::move(due))
{
}

void DraftWriteSchedule::staged()
{
    ++_stagedSequence;
    _arm(_debounceGeneration, _debounce);
    if (!_maxWaitArmed) {
        _maxWaitArmed = true;
        _arm(_maxWaitGeneration, _maxWait);
    }
}

void DraftWriteSchedule::_arm(quint64 &generation, std::chrono::milliseconds after)
{
    const quint64 armed = ++generation;
    _delay(after, [this, &generation, armed, alive = std::weak_ptr<int>(_lifetime)] {
        if (!alive.expired() && armed == generation)
            _due();
    });
}

void DraftWriteSchedule::cancelTimers()
{
    ++_debounceGeneration;
    ++_maxWaitGeneration;
    _maxWaitArmed = false;
}

DraftWriteSchedule::Outcome DraftWriteSchedule::flush(const Write &write)
{
    cancelTimers();
    if (_writing)
        return Outcome::busy;
    if (_writtenSequence >= _stagedSequence)
        return Outcome::upToDate;
    _writing = true;
    Outcome outcome = Outcome::written;
    while (_writtenSequence < _stagedSequence) {
        const qint64 target = _stagedSequence;
        try {
            write(target);
            _writtenSequence = target;
        } catch (const std::exception &) {
            outcome = Outcome::failed;
            break;
        }
    }
    _writing = false;
    return outcome;
}

} // namespace orvel
