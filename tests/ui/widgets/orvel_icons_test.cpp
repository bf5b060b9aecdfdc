#include "ui/widgets/orvel_icons.h"

#include "ui/theme/kept_through_theme_switch.h"

#include <QImage>
#include <QPixmap>
#include <QToolButton>
#include <gtest/gtest.h>

namespace orvel {
namespace {

// The share of the inked pixels of either icon that both ink: 1 for the same drawing.
double sharedInk(OrvelIcon first, OrvelIcon second)
{
    const QImage a = orvelIconPixmap(first, Qt::black, 24).toImage();
    const QImage b = orvelIconPixmap(second, Qt::black, 24).toImage();
    int both = 0;
    int either = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool inA = a.pixelColor(x, y).alpha() > 96;
            const bool inB = b.pixelColor(x, y).alpha() > 96;
            both += inA && inB;
            either += inA || inB;
        }
    return either == 0 ? 1.0 : double(both) / either;
}

// Icons that sit side by side for opposite actions must not be told apart only by a detail.
TEST(OrvelIcons, OppositeActionsDoNotShareTheirShape)
{
    const struct {
        const char *name;
        OrvelIcon first;
        OrvelIcon second;
    } pairs[] = {
        {"restore a task / empty the trash", OrvelIcon::restoreFromTrash, OrvelIcon::deleteForever},
        {"restore a task / move it to the trash", OrvelIcon::restoreFromTrash, OrvelIcon::deleteBin},
        {"defer to the end / start the timer", OrvelIcon::deferToEnd, OrvelIcon::play},
    };
    for (const auto &pair : pairs) {
        SCOPED_TRACE(pair.name);
        EXPECT_LT(sharedInk(pair.first, pair.second), 0.25);
    }
}

// A drawing is kept and handed out again, but never for another icon, colour or size.
TEST(OrvelIcons, TheSameIconColourAndSizeShareOneDrawing)
{
    const QPixmap flame = orvelIconPixmap(OrvelIcon::flame, Qt::red, 20);
    EXPECT_EQ(orvelIconPixmap(OrvelIcon::flame, Qt::red, 20).cacheKey(), flame.cacheKey());
    QColor faded(Qt::red);
    faded.setAlphaF(0.5);
    for (const QPixmap &other : {orvelIconPixmap(OrvelIcon::timer, Qt::red, 20), orvelIconPixmap(OrvelIcon::flame, Qt::blue, 20),
                                 orvelIconPixmap(OrvelIcon::flame, faded, 20), orvelIconPixmap(OrvelIcon::flame, Qt::red, 24)})
        EXPECT_NE(other.toImage(), flame.toImage());
}

// Buttons refreshed on every keystroke keep the icon they show while neither its glyph nor its
// colour changes; anything else draws it again.
TEST(OrvelIcons, AShownIconIsSetAgainOnlyForAnotherGlyphOrColour)
{
    QToolButton button;
    OrvelShownIcon shown;
    const struct {
        const char *name;
        OrvelIcon icon;
        QColor color;
        bool setsIcon;
    } steps[] = {
        {"the first", OrvelIcon::play, Qt::black, true},
        {"the same again", OrvelIcon::play, Qt::black, false},
        {"another glyph", OrvelIcon::stop, Qt::black, true},
        {"another colour", OrvelIcon::stop, Qt::red, true},
        {"the same once more", OrvelIcon::stop, Qt::red, false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const qint64 before = button.icon().cacheKey();
        shown.show(button, step.icon, step.color);
        EXPECT_EQ(button.icon().cacheKey() != before, step.setsIcon);
    }

    OrvelIconButton iconButton(OrvelIcon::play, QStringLiteral("Başlat"));
    const qint64 drawn = iconButton.icon().cacheKey();
    iconButton.setIconKind(OrvelIcon::play);
    QPalette palette = iconButton.palette();
    palette.setColor(QPalette::Window, Qt::darkGray);
    iconButton.setPalette(palette);
    EXPECT_EQ(iconButton.icon().cacheKey(), drawn) << "the same glyph in the same colour";
    palette.setColor(QPalette::ButtonText, Qt::blue);
    iconButton.setPalette(palette);
    EXPECT_NE(iconButton.icon().cacheKey(), drawn) << "a theme's new button text colour";
}

// An icon label or button built in one theme and kept through a switch shows what one built in
// the new theme shows: an icon label given another icon, in the accent text that the two themes
// draw apart, and an icon button disabled once shown (as a window's back button is), whose icon
// the switch draws again while it is disabled.
TEST(OrvelIcons, LabelsAndButtonsKeptThroughAThemeSwitchShowTheNewTheme)
{
    testing::expectEachFollowsAThemeSwitch({
        {"an icon label", [] { return new OrvelIconLabel(OrvelIcon::history, ThemeInk::mutedText, 24); }},
        {"an icon label given another icon",
         [] {
             auto *label = new OrvelIconLabel(OrvelIcon::flame, ThemeInk::mutedText, 24);
             label->setIcon(OrvelIcon::globe, ThemeInk::accentText);
             return label;
         }},
        {"a disabled icon button", [] { return new OrvelIconButton(OrvelIcon::back, QStringLiteral("Geri")); },
         [](QWidget &button) { button.setEnabled(false); }},
    });
}

} // namespace
} // namespace orvel
