/*
 * Builds the JSON map that reports an action's outcome, leaving the message key out instead of
 * sending null.
 */
#include "mobile/task_action/android_widget_task_completion_outcome.h"

namespace orvel {

Json AndroidWidgetTaskCompletionOutcome::toMap() const
{
    Json map = Json::object();
    map["handled"] = handled;
    map["changed"] = changed;
    map["retryable"] = retryable;
    if (message)
        map["message"] = jsonString(*message);
    return map;
}

} // namespace orvel
