#pragma once

#include <gtest/gtest.h>
#include <memory>

namespace orvel::testing {

// Gives a test executable the Qt application its event loop, timers or widgets need, for the
// whole run: `Application` is QCoreApplication or QApplication.
template <class Application>
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "orvel_tests";
        static char *argv[] = {name, nullptr};
        _application = std::make_unique<Application>(argc, argv);
    }
    void TearDown() override { _application.reset(); }

private:
    std::unique_ptr<Application> _application;
};

template <class Application>
::testing::Environment *addQtApplicationEnvironment()
{
    return ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment<Application>);
}

} // namespace orvel::testing
