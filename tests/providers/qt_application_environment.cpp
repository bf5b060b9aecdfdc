#include "qt_application_environment.h"

#include <QCoreApplication>

// The containers deliver future values through the event loop, which needs an application.
[[maybe_unused]] static const auto *const environment =
    orvel::testing::addQtApplicationEnvironment<QCoreApplication>();
