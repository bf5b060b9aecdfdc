#pragma once

#include "application/common/application_failure.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace orvel::testing {

// One call that a command must refuse before it reaches its store, with the code and the
// message it must refuse with.
template <class Commands>
struct ValidationCheck {
    const char *name;
    std::function<std::optional<ApplicationFailure>(Commands &)> run;
    const char *code;
    QString message;
};

// Runs every check of `checks` (an array or vector of ValidationCheck<Commands>) on
// `commands`: each must fail as a validation failure with its code and message, carrying no
// error.
template <class Commands, class Checks>
void expectValidationFailures(Commands &commands, const Checks &checks)
{
    for (const ValidationCheck<Commands> &check : checks) {
        SCOPED_TRACE(check.name);
        const std::optional<ApplicationFailure> failure = check.run(commands);
        if (!failure) {
            ADD_FAILURE() << "the call succeeded";
            continue;
        }
        EXPECT_EQ(failure->kind, ApplicationFailureKind::validation);
        EXPECT_EQ(failure->code, QString::fromLatin1(check.code));
        EXPECT_EQ(failure->message, check.message);
        EXPECT_FALSE(failure->error);
    }
}

} // namespace orvel::testing
