#include "qt_application_environment.h"

#include "app/startup/orvel_application.h"

// Widgets need an application, the program's own; the tests run offscreen (QT_QPA_PLATFORM=offscreen).
[[maybe_unused]] static const auto *const environment =
    orvel::testing::addQtApplicationEnvironment<orvel::OrvelApplication>();
