#include "qt_application_environment.h"

#include <QApplication>

// Screens need a widget application; the tests run offscreen (QT_QPA_PLATFORM=offscreen).
[[maybe_unused]] static const auto *const environment =
    orvel::testing::addQtApplicationEnvironment<QApplication>();
