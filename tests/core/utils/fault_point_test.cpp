/*
 * Checks that a named fault point does nothing until armed, then throws or ends the process.
 * Arming outlasts the call, so the fixture clears it after each test.
 */
#include "core/utils/fault_point.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace Qt::Literals::StringLiterals;

class FaultPointTest : public ::testing::Test {
protected:
    void TearDown() override { FaultPoints::clear(); }
};

TEST_F(FaultPointTest, ThrowsOnlyOnTheArmedHits)
{
    faultPoint("restore.step"); // unarmed: inert
    // Two throws after one skipped hit: hit 1 passes, hits 2 and 3 throw, hit 4 passes again.
    FaultPoints::arm(u"restore.step"_s, FaultAction::throwError, 2, 1);
    faultPoint("other.step");
    faultPoint("restore.step"); // skipped
    for (int hit = 0; hit < 2; ++hit) {
        try {
            faultPoint("restore.step");
            ADD_FAILURE() << "hit " << hit << " passed";
        } catch (const StateError &error) {
            EXPECT_EQ(error.message(), u"Fault point restore.step"_s);
        }
    }
    EXPECT_NO_THROW(faultPoint("restore.step"));
}

TEST_F(FaultPointTest, ExitEndsTheProcessAtThatStep)
{
    // The block runs in a child process; reaching abort would fail the exit code check.
    EXPECT_EXIT(
        {
            FaultPoints::arm(u"crash.here"_s, FaultAction::exitProcess);
            faultPoint("crash.before");
            faultPoint("crash.here");
            std::abort();
        },
        ::testing::ExitedWithCode(FaultPoints::exitCode), "");
}

} // namespace
} // namespace orvel
