#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Widgets need an application; the tests run offscreen (QT_QPA_PLATFORM=offscreen).
class QtWidgetsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "orvel_app_tests";
        static char *argv[] = {name, nullptr};
        _application = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { _application.reset(); }

private:
    std::unique_ptr<QApplication> _application;
};

[[maybe_unused]] const auto *const environment = ::testing::AddGlobalTestEnvironment(new QtWidgetsEnvironment);

} // namespace
