#include "qt_application_environment.h"

#include <QApplication>

namespace {

// The screens' tests run offscreen. CTest sets only the time zone for them (they run once per
// zone), so the platform is chosen here unless the caller chose one.
struct OffscreenApplication : QApplication {
    static int &offscreen(int &argc)
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
    OffscreenApplication(int &argc, char **argv) : QApplication(offscreen(argc), argv) {}
};

} // namespace

[[maybe_unused]] static const auto *const environment =
    orvel::testing::addQtApplicationEnvironment<OffscreenApplication>();
