/*
 * Runs one repository action for a CreatorCommands method and supplies the success step, which
 * invalidates creator data for the given idea and reports usage.
 */
#pragma once

#include "application/common/command_executor.h"
#include "application/creator/creator_commands.h"

#include <type_traits>

namespace orvel {

// Shared by the command files of CreatorCommands.
template <class T, class Action>
CommandResult<T> CreatorCommands::_run(Action &&action, const QString &failureCode, std::optional<qint64> ideaId)
{
    const auto succeeded = [this, ideaId] {
        _invalidator.invalidateCreatorData(ideaId);
        _reportUsage();
    };
    // A void action yields no value, so its success step takes no argument; otherwise the stored
    // value is accepted and ignored.
    if constexpr (std::is_void_v<T>)
        return executeRepositoryCommand<void>(std::forward<Action>(action), failureCode, succeeded);
    else
        return executeRepositoryCommand<T>(std::forward<Action>(action), failureCode, [&](const T &) { succeeded(); });
}

} // namespace orvel
