#pragma once

#include <QSize>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace orvel::testing {

// A window of its own that holds `page` edge to edge, shown at `size`, active and exposed.
inline std::unique_ptr<QWidget> showInWindow(QWidget *page, QSize size)
{
    auto window = std::make_unique<QWidget>();
    window->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    window->resize(size);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

} // namespace orvel::testing
