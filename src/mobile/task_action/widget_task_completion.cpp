/*
 * Decides what a widget's completion request does to a task or a routine and reports it as an
 * outcome. Each function parses the request, compares what the widget showed with the current
 * data, and runs the command only if both agree. Reading and writing go through the callables
 * passed in. Stale or needless requests and state errors are settled for good, an unreadable
 * request is neither handled nor retried, and other failures ask for a retry.
 */
#include "mobile/task_action/widget_task_completion.h"

#include "core/errors/errors.h"
#include "core/utils/date_key.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using Outcome = AndroidWidgetTaskCompletionOutcome;

// Settled for good, with the widget refreshed or nothing to do.
Outcome settled(std::optional<QString> message = std::nullopt) { return {true, false, false, std::move(message)}; }

bool isStateError(const std::exception_ptr &error)
{
    // A failure without an exception is no state error, so commandFailure marks it as retryable.
    if (!error)
        return false;
    // An exception_ptr does not reveal its type, so it is rethrown here and caught by type.
    try {
        std::rethrow_exception(error);
    } catch (const StateError &) {
        return true;
    } catch (...) {
        return false;
    }
}

// A failed command: the application's refusal (a state error) is final, anything else may pass.
Outcome commandFailure(const ApplicationFailure &failure, const QString &fallback)
{
    // The command's own message is preferred; the fallback only fills in for an empty one.
    const QString message = failure.message.isEmpty() ? fallback : failure.message;
    if (isStateError(failure.error))
        return settled(message);
    return {false, false, true, message};
}

// Runs the guarded part of an action: a thrown state error is a final refusal with its own
// message, anything else is worth a retry.
template <class Action>
Outcome guarded(Action &&action, const QString &retryMessage)
{
    try {
        return action();
    } catch (const StateError &error) {
        return settled(error.message());
    } catch (...) {
        // Not handled but retryable, so the same request may come again; what was thrown is not
        // passed on, only the given message.
        return {false, false, true, retryMessage};
    }
}

// A request is either an event already parsed or raw JSON, which is parsed here; none means the
// JSON was no valid request.
template <class Event>
std::optional<Event> eventOf(const std::variant<Event, Json> &request)
{
    if (const auto *event = std::get_if<Event>(&request))
        return *event;
    return Event::tryParse(std::get<Json>(request));
}

} // namespace

AndroidWidgetTaskCompletionOutcome processAndroidWidgetTaskCompletion(const AndroidTaskCompletionRequest &request,
                                                                      const WidgetTaskCompleter &complete,
                                                                      const WidgetTaskLoader &loadTask)
{
    const auto event = eventOf(request);
    // Neither handled nor retryable: the same request would fail to parse again.
    if (!event)
        return {false, false, false, u"Geçersiz widget görevi."_s};
    return guarded(
        [&]() -> Outcome {
            const std::optional<Task> task = loadTask(event->taskId());
            // Comes before the time check, so a request repeated after its task was completed ends
            // quietly, whatever the task's time is now.
            if (!task || task->status() == TaskStatus::completed || task->status() == TaskStatus::archived)
                return settled();
            // Compares moments rather than text, so the same instant written with another offset
            // still matches.
            if (!task->updatedAt().isAtSameMomentAs(event->expectedUpdatedAt()))
                return settled(u"Görev değişmiş; widget yenilendi."_s);
            const CommandResult<Task> result = complete(event->taskId());
            if (const auto failure = result.failure())
                return commandFailure(*failure, u"Görev tamamlanamadı."_s);
            return {true, true, false};
        },
        u"Görev tamamlanamadı; tekrar denenecek."_s);
}

AndroidWidgetTaskCompletionOutcome processAndroidWidgetRoutineCompletion(
    const AndroidRoutineCompletionRequest &request, const WidgetRoutineCount &countOn,
    const WidgetRoutineFinder &findRoutine, const WidgetRoutineIncrementer &increment, const Instant &now)
{
    const auto event = eventOf(request);
    if (!event)
        return {false, false, false, u"Geçersiz widget rutini."_s};
    // The day is taken in local time. A request for 2024-05-01 handled just after midnight on
    // 2024-05-02 is settled without adding to either day.
    const Instant today = now.toLocal();
    if (event->routineDate() != dateKey(today))
        return settled(u"Gün değişti; widget yenilendi."_s);
    return guarded(
        [&]() -> Outcome {
            const std::optional<Routine> routine = findRoutine(event->targetId());
            if (!routine || routine->isArchived() || !routine->isDueOn(today))
                return settled();
            const RoutineCompletionTargetSnapshot target = routine->completionTargetFor(today);
            // Only routines counted by repetitions can be incremented from here; other modes are
            // left as they are.
            if (target.mode() != RoutineCompletionMode::repetitions)
                return settled();
            const qint64 count = countOn(event->targetId(), today);
            // Keeps a repeated request from counting twice: if the widget showed 2 and the first
            // request made it 3, the repeat still expects 2 and stops here.
            if (count != event->expectedCount())
                return settled(u"Rutin değişmiş; widget yenilendi."_s);
            // With a target of 3, a count of 2 goes on to the increment and a count of 3 has
            // nothing left to add.
            if (count >= target.target())
                return settled();
            const CommandResult<void> result = increment(event->targetId(), today);
            if (const auto failure = result.failure())
                return commandFailure(*failure, u"Rutin işaretlenemedi."_s);
            return {true, true, false};
        },
        u"Rutin işaretlenemedi; tekrar denenecek."_s);
}

} // namespace orvel
