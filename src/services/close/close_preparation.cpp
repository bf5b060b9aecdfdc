/*
 * Turns a close check and the editors' flushes into one asynchronous yes or no. The check runs
 * first and can refuse before anything is written; then all flushes start, and the last answer
 * reports whether every one succeeded.
 */
#include "services/close/close_preparation.h"

#include <memory>

namespace orvel {
namespace {

// The answers still awaited from the flushes of one preparation.
struct FlushTally {
    std::size_t remaining = 0;
    bool allWritten = true;
    std::function<void(bool)> done;
};

void flushAll(const std::vector<EditorFlush> &flushes, std::function<void(bool)> done)
{
    if (flushes.empty()) {
        done(true);
        return;
    }
    // The count is complete before the first flush starts, so immediate answers cannot finish
    // early: with two flushes it goes from 2 to 1, then 0.
    const auto tally = std::make_shared<FlushTally>(FlushTally{flushes.size(), true, std::move(done)});
    for (const EditorFlush &flush : flushes) {
        // A flush that answers twice counts once.
        flush([tally, answered = std::make_shared<bool>(false)](bool written) {
            if (*answered)
                return;
            *answered = true;
            tally->allWritten = tally->allWritten && written;
            if (--tally->remaining == 0)
                tally->done(tally->allWritten);
        });
    }
}

} // namespace

AsyncAnswer closePreparation(CloseCheck closeCheck, std::vector<EditorFlush> flushes)
{
    return [closeCheck = std::move(closeCheck), flushes = std::move(flushes)](std::function<void(bool)> done) {
        if (closeCheck) {
            const std::optional<bool> mayClose = closeCheck();
            // Only an explicit false refuses; no check or no answer goes on to the flushes.
            if (mayClose.has_value() && !*mayClose) {
                done(false);
                return;
            }
        }
        flushAll(flushes, std::move(done));
    };
}

} // namespace orvel
