#pragma once

#include "application/common/command_executor.h"

#include <QString>
#include <exception>

namespace orvel {

// The failure of the commands that leave every rule to their store (task recurrence and
// task organization): an argument or format error is a validation failure, anything else a
// repository failure; the message is the error's text form without its first "Bad state: "
// and then its first "Invalid argument(s): ", so a named argument keeps its prefix.
ApplicationFailure storeRuleFailure(const QString &code, const std::exception_ptr &error);

// Runs the store action as executeRepositoryCommand does, but fails with storeRuleFailure
// and records no "error_shown".
template <class T, class Action, class Invalidate>
CommandResult<T> executeStoreRuleCommand(Action &&action, const QString &code, Invalidate &&invalidate)
{
    return detail::runCommand<T>(action, invalidate,
                                 [&](const std::exception_ptr &error) { return storeRuleFailure(code, error); });
}

} // namespace orvel
