#include "ui/widgets/meaning_text_color.h"

#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A label written in the accent reads in the theme in place and keeps doing so through a theme
// switch, both ways; a new colour replaces the old one, and one written in the theme's own error
// colour takes the error colour of each theme it is switched to.
TEST(MeaningTextColor, FollowsTheThemeItIsShownIn)
{
    auto light = std::make_unique<testing::ScopedApplicationTheme>(OrvelTheme::light());
    QLabel figure(u"58 sn"_s);
    setMeaningTextColor(figure, OrvelTheme::primary());
    EXPECT_EQ(figure.palette().color(QPalette::WindowText), OrvelTheme::light().accentText());
    {
        const testing::ScopedApplicationTheme dark(OrvelTheme::dark());
        EXPECT_EQ(figure.palette().color(QPalette::WindowText), OrvelTheme::primary()) << "the amber reads on the dark";
        setMeaningTextColor(figure, QColor(0x4CAF50));
        EXPECT_EQ(figure.palette().color(QPalette::WindowText), QColor(0x4CAF50));
    }
    EXPECT_EQ(figure.palette().color(QPalette::WindowText), OrvelTheme::light().asText(QColor(0x4CAF50)))
        << "back on the light theme, in the green that reads there";

    setMeaningTextColor(figure, OrvelTheme::light().error());
    {
        const testing::ScopedApplicationTheme dark(OrvelTheme::dark());
        EXPECT_EQ(figure.palette().color(QPalette::WindowText), OrvelTheme::dark().error())
            << "the theme's error colour is the dark theme's own on the dark";
    }
    EXPECT_EQ(figure.palette().color(QPalette::WindowText), OrvelTheme::light().error());
}

} // namespace
} // namespace orvel
