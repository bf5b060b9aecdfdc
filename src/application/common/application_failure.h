#pragma once

#include <QString>
#include <exception>

namespace orvel {

enum class ApplicationFailureKind {
    validation, // the input was refused before (or, for some commands, by) the store
    repository, // the store operation failed
};

// Why a command did not succeed: a fixed snake_case code for diagnostics and the Turkish
// message the user reads. `error` is the caught error, absent when the command itself
// refused the input.
struct ApplicationFailure {
    ApplicationFailureKind kind;
    QString code;
    QString message;
    std::exception_ptr error{};
};

// The command refused its input before asking the store.
inline ApplicationFailure validationRefusal(const QString &code, const QString &message)
{
    return ApplicationFailure{ApplicationFailureKind::validation, code, message};
}

} // namespace orvel
