/*
 * Runs a callback for column indexes 0 to count - 1, one per scheduler step, with at most one run
 * held at a time.
 */
#include "features/creator/workspace/creator_column_warmup.h"

#include <memory>
#include <utility>

namespace orvel {

void CreatorColumnWarmup::start(int count, std::function<bool()> isCurrent, std::function<void(int index)> warm)
{
    cancel();
    if (count <= 0)
        return;
    // Shared, so copies of the step keep one counter; with count 3 the third step warms index 2
    // and returns true.
    auto next = std::make_shared<int>(0);
    _ticket = _scheduler.schedule({
        .isCurrent = std::move(isCurrent),
        .step =
            [warm = std::move(warm), next, count] {
                warm((*next)++);
                return *next >= count;
            },
        .onComplete = {},
        .onCancel = {},
        // A column that cannot be warmed is left to its keystroke, which reports why.
        .onError = [](std::exception_ptr) {},
    });
}

void CreatorColumnWarmup::cancel()
{
    if (EditorPreparationTicketHandle ticket = std::exchange(_ticket, nullptr))
        ticket->cancel();
}

} // namespace orvel
