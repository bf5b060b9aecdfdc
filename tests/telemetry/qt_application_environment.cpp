#include "qt_application_environment.h"

#include <QCoreApplication>

// The controller's start-up and the reporter's hand-over run on the event loop.
[[maybe_unused]] static const auto *const environment =
    orvel::testing::addQtApplicationEnvironment<QCoreApplication>();
