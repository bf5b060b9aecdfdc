#pragma once

#include "ui/theme/application_restyle.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/shown_icons.h"

#include <QApplication>
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <memory>

namespace orvel::testing {

// A widget `build` makes, built and shown in one theme and kept through a live switch to the
// other, the switch made as the program makes it, against one built and shown in the other
// theme; `shown` is what happens to each once it is on the screen.
struct KeptThroughThemeSwitch {
    const char *name;
    std::function<QWidget *()> build;
    std::function<void(QWidget &)> shown = [](QWidget &) {};
};

// The window shown last has the focus: no picture is of a focused button's ring.
inline void dropFocus()
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
}

// Each widget, both ways: after the switch every icon it shows (itself, or its labels and buttons
// that show one) looks as in one built in the new theme, and not as it looked before.
inline void expectEachFollowsAThemeSwitch(std::initializer_list<KeptThroughThemeSwitch> widgets, QSize size = {320, 120})
{
    for (const OrvelTheme *from : {&OrvelTheme::dark(), &OrvelTheme::light()}) {
        const OrvelTheme &to = from->isDark() ? OrvelTheme::light() : OrvelTheme::dark();
        SCOPED_TRACE(to.isDark() ? "to dark" : "to light");
        for (const KeptThroughThemeSwitch &widget : widgets) {
            SCOPED_TRACE(widget.name);
            const ScopedApplicationTheme before(*from);
            QWidget *kept = widget.build();
            const std::unique_ptr<QWidget> window = showInWindow(kept, size);
            widget.shown(*kept);
            dropFocus();
            const std::map<QString, QImage> old = shownIcons(*window);
            restyleApplication(to.palette(), OrvelTheme::styleSheet());
            QWidget *fresh = widget.build();
            const std::unique_ptr<QWidget> freshWindow = showInWindow(fresh, size);
            widget.shown(*fresh);
            dropFocus();
            const std::map<QString, QImage> switched = shownIcons(*window);
            const std::map<QString, QImage> built = shownIcons(*freshWindow);
            ASSERT_FALSE(built.empty());
            ASSERT_EQ(switched.size(), built.size());
            for (const auto &[place, image] : built) {
                SCOPED_TRACE(place.toStdString());
                ASSERT_TRUE(switched.count(place));
                EXPECT_NE(switched.at(place), old.at(place)) << "unchanged by the switch";
                EXPECT_EQ(switched.at(place), image) << "drawn as the theme it came from";
            }
        }
    }
}

} // namespace orvel::testing
