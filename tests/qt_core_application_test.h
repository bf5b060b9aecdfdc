#pragma once

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace orvel::testing {

// A suite whose tests need an event loop in an executable that has no application of its own:
// the suite makes one for its run unless one exists.
class QtCoreApplicationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "orvel_tests";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            application = std::make_unique<QCoreApplication>(argc, argv);
    }
    static void TearDownTestSuite() { application.reset(); }

    static inline std::unique_ptr<QCoreApplication> application;
};

} // namespace orvel::testing
