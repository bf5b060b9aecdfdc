#include "qt_application_environment.h"

#include <QCoreApplication>

// The event-loop ticker runs QTimers and the timer posts its states, which need an application.
[[maybe_unused]] static const auto *const environment =
    orvel::testing::addQtApplicationEnvironment<QCoreApplication>();
