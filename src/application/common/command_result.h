#pragma once

#include "application/common/application_failure.h"
#include "core/errors/errors.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvel {

template <class T>
struct CommandSuccess {
    T value;
};

template <>
struct CommandSuccess<void> {};

template <class T>
struct CommandFailure {
    ApplicationFailure failure;
};

// The outcome of a command: a CommandSuccess with the store's value or a CommandFailure.
// Commands never throw; screens ask for the failure and show its message.
template <class T>
class CommandResult {
public:
    CommandResult(CommandSuccess<T> success) : _outcome(std::move(success)) {}
    CommandResult(CommandFailure<T> failure) : _outcome(std::move(failure)) {}

    bool isSuccess() const { return std::holds_alternative<CommandSuccess<T>>(_outcome); }
    std::optional<ApplicationFailure> failure() const
    {
        if (const auto *failed = std::get_if<CommandFailure<T>>(&_outcome))
            return failed->failure;
        return std::nullopt;
    }
    // The value of a success; asking a failure for it is a programming error.
    template <class U = T>
        requires(!std::is_void_v<U>)
    const U &value() const
    {
        if (const auto *succeeded = std::get_if<CommandSuccess<T>>(&_outcome))
            return succeeded->value;
        throw StateError(QStringLiteral("A failed command has no value."));
    }

private:
    std::variant<CommandSuccess<T>, CommandFailure<T>> _outcome;
};

// The message a screen shows for a failed command; nothing for a success.
template <class T>
std::optional<QString> commandFailureMessage(const CommandResult<T> &result)
{
    if (const auto failure = result.failure())
        return failure->message;
    return std::nullopt;
}

// The command refused its input: nothing was stored, invalidated or reported.
template <class T>
CommandResult<T> validationFailure(const QString &code, const QString &message)
{
    return CommandFailure<T>{validationRefusal(code, message)};
}

} // namespace orvel
