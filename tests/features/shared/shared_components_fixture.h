#pragma once

#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/widget_screenshot.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace orvel::testing {

// A page in the program's look with the components under test in a column, shown, so that
// layouts have settled and screenshots show what a user would see.
class ComponentPage {
    ScopedApplicationTheme _theme; // first, so that the page is built in the theme
    int _width;

public:
    explicit ComponentPage(const OrvelTheme &theme, int width, int margin = 16) : _theme(theme), _width(width)
    {
        page.setAutoFillBackground(true);
        column = new QVBoxLayout(&page);
        column->setContentsMargins(margin, margin, margin, margin);
        column->setSpacing(16);
    }

    void add(QWidget *widget) { column->addWidget(widget); }

    // Shows the page `_width` wide and as tall as its column needs (at least `minHeight`).
    void show(int minHeight = 0)
    {
        column->addStretch(1);
        page.resize(_width, std::max(minHeight, page.heightForWidth(_width)));
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        QApplication::processEvents();
    }

    void screenshot(const QString &name)
    {
        QApplication::processEvents();
        EXPECT_TRUE(saveScreenshot(page, name));
    }

    QWidget page;
    QVBoxLayout *column;
};

} // namespace orvel::testing
