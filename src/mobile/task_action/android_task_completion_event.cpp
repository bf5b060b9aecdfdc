/*
 * Turns a widget's task request into a typed event, or into none when the header, the task id or
 * the expected time does not hold up.
 */
#include "mobile/task_action/android_task_completion_event.h"

#include "core/platform/channel_values.h"
#include "mobile/task_action/widget_event_header.h"

using namespace Qt::StringLiterals;

namespace orvel {

std::optional<AndroidTaskCompletionEvent> AndroidTaskCompletionEvent::tryParse(const Json &value)
{
    const auto eventId = widgetEventId(value, u"taskCompletion"_s, u"complete"_s);
    const auto expected = nonEmptyText(channelEntry(value, "expectedUpdatedAt"));
    const auto taskId = integerValue(channelEntry(value, "taskId"));
    // Missing text and text that is no instant both end as an empty optional, so one test below
    // refuses either.
    const auto expectedUpdatedAt = expected ? Instant::tryParse(*expected) : std::nullopt;
    if (!eventId || !taskId || *taskId < 1 || !expectedUpdatedAt)
        return std::nullopt;
    return AndroidTaskCompletionEvent(*eventId, *taskId, *expectedUpdatedAt);
}

} // namespace orvel
