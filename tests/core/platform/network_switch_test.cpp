#include "core/platform/network_switch.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

struct SwitchCase {
    const char *value; // null: the variable is not set
    bool disabled;
};
const SwitchCase kSwitchCases[] = {
    {nullptr, false},
    {"", false},
    {"1", true},
    {" 1", true},   // a leading blank switches everything off, not only sync
    {"1 ", true},
    {" \t1\n", true},
    {"0", false},
    {"11", false},
    {"1 1", false},
    {"true", false},
    {"yes", false},
};

TEST(NetworkSwitch, OnlyATrimmedOneSwitchesTheNetworkOff)
{
    for (const SwitchCase &c : kSwitchCases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            qputenv("ORVEL_DISABLE_NETWORK", c.value);
        else
            qunsetenv("ORVEL_DISABLE_NETWORK");
        EXPECT_EQ(isNetworkDisabled(), c.disabled);
    }
    qunsetenv("ORVEL_DISABLE_NETWORK");
}

} // namespace
} // namespace orvel
