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
// switch, both ways; a new colour replaces the old one.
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
}

} // namespace
} // namespace orvel
