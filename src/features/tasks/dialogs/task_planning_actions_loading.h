#pragma once

#include "providers/container/provider_container.h"
#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

// Gives `settled` the value of a future provider once it is no longer loading (its data or
// the error it ended with), exactly once. The provider is watched while it loads, so a
// provider that disposes itself when unwatched keeps its work going meanwhile.
template <class P, class Settled>
void whenProviderSettled(const ProviderContainer &container, const P &provider, Settled settled)
{
    using Value = decltype(container.read(provider));
    struct Wait {
        std::optional<ProviderSubscription> watching;
        Settled settled;
        bool done = false;
    };
    const auto wait = std::make_shared<Wait>(Wait{std::nullopt, std::move(settled)});
    const auto finish = [wait](const Value &value) {
        if (wait->done || value.isLoading())
            return;
        wait->done = true;
        // The container calls a copy of the listener, so ending the subscription here is safe;
        // it also breaks the cycle between the listener and the wait.
        const auto keep = wait;
        keep->watching.reset();
        keep->settled(value);
    };
    wait->watching.emplace(container.listen(provider, finish));
    finish(container.read(provider));
}

// Runs `done` once every part handed out by `part()` has run; parts may run at once, even
// before the last one is handed out, so the join opens only with `seal()`.
class TaskPlanningJoin : public std::enable_shared_from_this<TaskPlanningJoin> {
public:
    static std::shared_ptr<TaskPlanningJoin> create(std::function<void()> done)
    {
        return std::shared_ptr<TaskPlanningJoin>(new TaskPlanningJoin(std::move(done)));
    }
    std::function<void()> part()
    {
        ++_open;
        return [self = shared_from_this()] { self->_close(); };
    }
    void seal() { _close(); }

private:
    explicit TaskPlanningJoin(std::function<void()> done) : _done(std::move(done)) {}
    void _close()
    {
        if (--_open == 0)
            _done();
    }

    int _open = 1;
    std::function<void()> _done;
};

// The categories and (while the creator workspace is on) the platforms a series can be
// assigned to.
struct TaskAssignmentTargets {
    std::vector<Category> categories;
    std::vector<CreatorPlatform> platforms;
};

// Loads both together; `loaded` calls the function it gets to read them, which throws the
// error a load ended with.
void loadTaskAssignmentTargets(const ProviderContainer &container,
                               std::function<void(std::function<TaskAssignmentTargets()> targets)> loaded);

} // namespace orvel
