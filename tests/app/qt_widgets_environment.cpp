#include "qt_application_environment.h"

#include <QApplication>

// Widgets need an application; the tests run offscreen (QT_QPA_PLATFORM=offscreen).
[[maybe_unused]] static const auto *const environment = orvel::testing::addQtApplicationEnvironment<QApplication>();
