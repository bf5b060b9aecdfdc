/*
 * Decides when staged drafts are written and keeps the staged and written counters. staged() arms
 * two timers that end in the due callback; flush() writes on the spot, while beginWrite() and
 * finishWrite() enclose a write the caller runs elsewhere. Both ways share the writing flag, so
 * one write runs at a time.
 */
#include "services/recovery/draft_write_schedule.h"

#include <algorithm>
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
    // Raising the generation disarms earlier timers without recalling them: after two calls of
    // staged() the first debounce timer holds 1, finds 2 and does nothing.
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
    // The write may stage more: if 4 arrives while 3 is written, 3 is recorded and the next round
    // takes 4.
    while (const std::optional<qint64> target = beginWrite()) {
        try {
            write(*target);
            finishWrite(*target, true);
        } catch (const std::exception &) {
            finishWrite(*target, false);
            return Outcome::failed;
        }
    }
    return Outcome::written;
}

std::optional<qint64> DraftWriteSchedule::beginWrite()
{
    cancelTimers();
    if (_writing || _writtenSequence >= _stagedSequence)
        return std::nullopt;
    _writing = true;
    return _stagedSequence;
}

void DraftWriteSchedule::finishWrite(qint64 sequence, bool written)
{
    _writing = false;
    if (written)
        _writtenSequence = std::max(_writtenSequence, sequence);
}

} // namespace orvel
