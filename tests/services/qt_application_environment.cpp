#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The event-loop ticker runs QTimers, which need an application.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "orvel_services_tests";
        static char *argv[] = {name, nullptr};
        _application = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { _application.reset(); }

private:
    std::unique_ptr<QCoreApplication> _application;
};

[[maybe_unused]] const auto *const environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
