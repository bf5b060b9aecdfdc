#pragma once

#include "application/common/command_result.h"

#include <functional>
#include <memory>

namespace orvel {

class Category;
class CreatorContentIdea;
class CreatorIdeaTask;
class CreatorPlatform;
class FocusTimerController;
class Routine;
class Task;

// The focus timer's operations as screens press them. Each answers a CommandResult whose
// failure carries the message the command executor gives a store error (a state error's text
// without "Bad state: "), so no screen catches what the timer throws.
class FocusTimerCommands {
public:
    // `timer` gives the controller at each call, so a timer built anew is the one pressed.
    explicit FocusTimerCommands(std::function<std::shared_ptr<FocusTimerController>()> timer)
        : _timer(std::move(timer))
    {
    }

    CommandResult<void> toggleTask(const Task &task) const;
    CommandResult<void> toggleRoutine(const Routine &routine) const;
    CommandResult<void> toggleCategory(const Category &category) const;
    CommandResult<void> toggleCreatorIdea(const CreatorContentIdea &idea) const;
    CommandResult<void> toggleCreatorTask(const CreatorIdeaTask &block) const;
    CommandResult<void> toggleCreatorPlatform(const CreatorPlatform &platform) const;
    CommandResult<void> stop() const;

private:
    CommandResult<void> _run(const std::function<void(FocusTimerController &)> &operation) const;

    std::function<std::shared_ptr<FocusTimerController>()> _timer;
};

} // namespace orvel
