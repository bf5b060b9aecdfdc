#pragma once

#include "application/common/command_result.h"
#include "application/common/stored_record.h"
#include "application/common/telemetry_reporter.h"

#include <QString>
#include <exception>
#include <type_traits>

namespace orvel {

// The text a user reads for a store error: the message of a state or argument error
// without prefix, the Turkish explanation of a refused synchronised renumbering, a Turkish
// sentence for an error of the database itself, whose own text (SQLite's, or a trigger's)
// goes to the store failure log instead, and the full text form of anything else.
QString repositoryErrorMessage(const std::exception_ptr &error);

// The error's text form ("Bad state: ...", "Invalid argument(s): ...", ...).
QString errorTextForm(const std::exception_ptr &error);

namespace detail {

// Runs the store action; on success calls `invalidate` with its value as stored (none for
// void) and succeeds, on any error of either fails with what `failureFor` builds from it, so
// no error escapes a command.
template <class T, class Action, class Invalidate, class FailureFor>
CommandResult<T> runCommand(Action &action, Invalidate &invalidate, FailureFor &&failureFor)
{
    if constexpr (std::is_void_v<T>) {
        try {
            action();
            invalidate();
        } catch (...) {
            return CommandFailure<T>{failureFor(std::current_exception())};
        }
        return CommandSuccess<T>{};
    } else {
        std::optional<T> value;
        try {
            value.emplace(asStoredRecord<T>(action()));
            invalidate(*value);
        } catch (...) {
            return CommandFailure<T>{failureFor(std::current_exception())};
        }
        return CommandSuccess<T>{std::move(*value)};
    }
}

} // namespace detail

// The shared executor: a store failure becomes a repository failure with `code`, and the
// telemetry event "error_shown" is recorded for it; invalidation runs only after success.
template <class T, class Action, class Invalidate>
CommandResult<T> executeRepositoryCommand(Action &&action, const QString &code, Invalidate &&invalidate)
{
    return detail::runCommand<T>(action, invalidate, [&](const std::exception_ptr &error) {
        TelemetryReporter::recordEvent(QStringLiteral("error_shown"));
        return ApplicationFailure{ApplicationFailureKind::repository, code, repositoryErrorMessage(error), error};
    });
}

} // namespace orvel
