/*
 * Turns a press on the timer into a CommandResult. Each public method names one controller call
 * and hands it to _run, which fetches the controller, makes the call and lets runCommand turn a
 * throw into a failure. Nothing is kept between presses except the function that supplies the
 * controller.
 */
#include "services/focus_timer/focus_timer_commands.h"

#include "application/common/command_executor.h"
#include "services/focus_timer/focus_timer_controller.h"
#include "domain/models/creator/creator_platform.h"

using namespace Qt::StringLiterals;

namespace orvel {

CommandResult<void> FocusTimerCommands::toggleTask(const Task &task) const
{
    return _run([&](FocusTimerController &timer) { timer.toggleTask(task); });
}

CommandResult<void> FocusTimerCommands::toggleRoutine(const Routine &routine) const
{
    return _run([&](FocusTimerController &timer) { timer.toggleRoutine(routine); });
}

CommandResult<void> FocusTimerCommands::toggleCategory(const Category &category) const
{
    return _run([&](FocusTimerController &timer) { timer.toggleCategory(category); });
}

CommandResult<void> FocusTimerCommands::toggleCreatorIdea(const CreatorContentIdea &idea) const
{
    return _run([&](FocusTimerController &timer) { timer.toggleCreatorIdea(idea); });
}

CommandResult<void> FocusTimerCommands::toggleCreatorTask(const CreatorIdeaTask &block) const
{
    return _run([&](FocusTimerController &timer) { timer.toggleCreatorTask(block); });
}

CommandResult<void> FocusTimerCommands::toggleCreatorPlatform(const CreatorPlatform &platform) const
{
    return _run([&](FocusTimerController &timer) { timer.toggleCreatorPlatform(platform); });
}

CommandResult<void> FocusTimerCommands::stop() const
{
    return _run([](FocusTimerController &timer) { timer.stop(); });
}

CommandResult<void> FocusTimerCommands::_run(const std::function<void(FocusTimerController &)> &operation) const
{
    // Reaching the timer is part of the press: a timer that cannot be built fails it too.
    const auto press = [&] { operation(*_timer()); };
    // The executor takes an invalidation step, but the controller queues its own invalidator after
    // a stop that measured at least one second, so this one is empty.
    const auto nothingToInvalidate = [] {};
    // Unlike a store command's, a refused press is not counted as "error_shown".
    return detail::runCommand<void>(press, nothingToInvalidate, [](const std::exception_ptr &error) {
        // One code covers a timer that could not be built and an operation that threw. The
        // exception itself travels along, so the cause stays available to the caller.
        return ApplicationFailure{ApplicationFailureKind::repository, u"focus_timer_error"_s,
                                  repositoryErrorMessage(error), error};
    });
}

} // namespace orvel
