/*
 * Serves the widget's two completion actions over a method channel. The queue passes each call to
 * _handleAction, which picks the action, opens the database and returns the action's outcome map;
 * the queue's second callback then ends the call on the database session. The actions only supply
 * lambdas that read and write through the container, while the rules live in the process
 * functions. A refusal by those rules is therefore still a successful call, with the refusal told
 * in the map.
 */
#include "mobile/task_action/widget_task_action_host.h"

#include "core/errors/errors.h"
#include "mobile/channel/awaited_provider.h"
#include "mobile/channel/widget_telemetry.h"
#include "mobile/task_action/widget_task_completion.h"
#include "providers/command_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

WidgetTaskActionHost::WidgetTaskActionHost(std::shared_ptr<MethodChannel> channel, Options options)
    : _channel(std::move(channel)), _clock(std::move(options.clock)),
      _database(std::move(options.databaseFactory), u"widget-task-action"_s, u"Widget database owner yayımlanmadı."_s,
                std::move(options.bindings)),
      _calls([this](const MethodCall &call) { return _handleAction(call); },
             [this](bool anotherWaits) { _database.endCall(anotherWaits); })
{
}

WidgetTaskActionHost::~WidgetTaskActionHost() { _channel->setMethodCallHandler({}); }

void WidgetTaskActionHost::run(MethodReply answered)
{
    // Installed before "bridgeReady" goes out, so a call the native side sends on hearing it
    // already finds a handler.
    _channel->setMethodCallHandler([this](const MethodCall &call) { _calls.enqueue(call); });
    try {
        _channel->invokeMethod(u"bridgeReady"_s, {}, [answered](const MethodResult &result) {
            if (answered)
                answered(result);
        });
    } catch (const std::exception &error) {
        // A throw from the invocation reaches the caller as an error result, in the same way as an
        // answer would.
        if (answered)
            answered(MethodResult::error(u"error"_s, describeError(error)));
    }
}

MethodResult WidgetTaskActionHost::_handleAction(const MethodCall &call)
{
    using Action = Json (WidgetTaskActionHost::*)(ProviderContainer &, const Json &);
    // Chosen before the database is opened, so an unsupported method is turned down without
    // touching it.
    Action action = nullptr;
    if (call.method == u"completeTask"_s)
        action = &WidgetTaskActionHost::_completeTask;
    else if (call.method == u"completeRoutine"_s)
        action = &WidgetTaskActionHost::_completeRoutine;
    else
        return MethodResult::notImplemented(u"Unsupported widget task action."_s);

    // A failed opening is the call's error; the owner has cleaned up after itself.
    ProviderContainer &container = _database.open();
    return MethodResult::success((this->*action)(container, call.arguments));
}

Json WidgetTaskActionHost::_completeTask(ProviderContainer &container, const Json &arguments)
{
    // The task is loaded first and the status set only if the checks pass; the lambdas borrow the
    // container, which is needed no longer than this call.
    const AndroidWidgetTaskCompletionOutcome outcome = processAndroidWidgetTaskCompletion(
        arguments,
        [&](qint64 taskId) { return container.read(taskCommandsProvider)->setStatus(taskId, TaskStatus::completed); },
        [&](qint64 taskId) { return *awaitProvider(container, taskByIdProvider(taskId)); });
    // Recorded only for a real change, so a repeated or stale request does not count as a
    // completion.
    if (outcome.changed)
        recordWidgetEvent(container, u"widget_task_completed"_s);
    return outcome.toMap();
}

Json WidgetTaskActionHost::_completeRoutine(ProviderContainer &container, const Json &arguments)
{
    // Read once and used for both the counts and the day check, so the two cannot fall on
    // different days when midnight passes in between.
    const Instant now = _clock();
    // Loaded before the guarded part: a failure here is the call's error.
    const auto routines = awaitProvider(container, routinesProvider);
    const auto counts = awaitProvider(container, routineCompletionCountsOnDateProvider(now));
    const AndroidWidgetTaskCompletionOutcome outcome = processAndroidWidgetRoutineCompletion(
        arguments,
        [&](qint64 routineId, const Instant &) {
            // A routine without an entry has no completions that day, so it counts as 0 and can
            // match an expected count of 0.
            const auto found = counts->find(routineId);
            return found == counts->end() ? qint64(0) : found->second;
        },
        [&](qint64 routineId) -> std::optional<Routine> {
            // The id is wrapped in an optional to compare with Routine::id; a routine without an
            // id never matches.
            const auto found = std::ranges::find(*routines, std::optional(routineId), &Routine::id);
            if (found == routines->end())
                return std::nullopt;
            return *found;
        },
        [&](qint64 routineId, const Instant &day) {
            return container.read(routineCommandsProvider)->changeCompletion(routineId, day, true);
        },
        now);
    return outcome.toMap();
}

} // namespace orvel
