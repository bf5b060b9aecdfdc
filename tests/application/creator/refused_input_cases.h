#pragma once

#include "application/common/application_failure.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace orvel::testing {

// One refused input: the command, and the code and message it must answer with.
struct CheckCase {
    const char *name;
    std::function<std::optional<ApplicationFailure>()> run;
    const char16_t *code;
    QString message;
};

// Every case is refused as a validation failure with its code and message.
inline void expectValidationRefusals(const std::vector<CheckCase> &cases)
{
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ApplicationFailure> failure = c.run();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, ApplicationFailureKind::validation);
        EXPECT_EQ(failure->code, QString::fromUtf16(c.code));
        EXPECT_EQ(failure->message, c.message);
        EXPECT_FALSE(failure->error);
    }
}

} // namespace orvel::testing
