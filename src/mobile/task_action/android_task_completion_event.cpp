#include "mobile/task_action/android_task_completion_event.h"

#include "core/platform/channel_values.h"

using namespace Qt::StringLiterals;

namespace orvel {

std::optional<AndroidTaskCompletionEvent> AndroidTaskCompletionEvent::tryParse(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto eventId = nonEmptyText(channelEntry(value, "eventId"));
    const auto kind = nonEmptyText(channelEntry(value, "kind"));
    const auto action = nonEmptyText(channelEntry(value, "action"));
    const auto expected = nonEmptyText(channelEntry(value, "expectedUpdatedAt"));
    const auto taskId = integerValue(channelEntry(value, "taskId"));
    const auto expectedUpdatedAt = expected ? Instant::tryParse(*expected) : std::nullopt;
    if (!eventId || kind != u"taskCompletion"_s || action != u"complete"_s || !taskId || *taskId < 1
        || !expectedUpdatedAt)
        return std::nullopt;
    return AndroidTaskCompletionEvent(*eventId, *taskId, *expectedUpdatedAt);
}

} // namespace orvel
