#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/theme/wcag_contrast.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::contrastRatio;

constexpr double kText = 4.5;     // text against what it is drawn on
constexpr double kBoundary = 3.0; // the edge that shows where a control is

struct Pair {
    const char *name;
    QColor foreground;
    QColor background;
    double required;
};

std::vector<Pair> pairsOf(const OrvelTheme &theme)
{
    const ThemeColors &c = theme.colors();
    const QColor primary = OrvelTheme::primary();
    // The tints the style sheet and the rows lay under text.
    const QColor hover = mixColors(c.surface, primary, 0.07);
    const QColor focus = mixColors(c.surface, primary, 0.16);
    const QColor chip = mixColors(c.surface, primary, 0.10);
    return {
        {"text on the page", c.text, c.background, kText},
        {"text on a card", c.text, c.surface, kText},
        {"secondary text on the page", c.mutedText, c.background, kText},
        {"secondary text on a card", c.mutedText, c.surface, kText},
        {"accent text on the page", theme.accentText(), c.background, kText},
        {"accent text on a card", theme.accentText(), c.surface, kText},
        {"accent text on an assigned chip", theme.accentText(), chip, kText},
        {"text on the accent (filled buttons, selection)", OrvelTheme::onPrimary(), primary, kText},
        {"error on the page", theme.error(), c.background, kText},
        {"error on a card", theme.error(), c.surface, kText},
        {"text on a hovered item", c.text, hover, kText},
        {"text on a pressed or focused button", c.text, focus, kText},
        {"field and check box frame on the page", c.controlOutline, c.background, kBoundary},
        {"field and check box frame on a card", c.controlOutline, c.surface, kBoundary},
        {"hovered field frame on a card", c.mutedText, c.surface, kBoundary},
        {"focused field frame on a card", theme.accentText(), c.surface, kBoundary},
    };
}

TEST(ThemeContrast, EveryPairReachesItsRatioInBothThemes)
{
    for (const OrvelTheme *theme : {&OrvelTheme::dark(), &OrvelTheme::light()}) {
        const char *themeName = theme->isDark() ? "dark" : "light";
        for (const Pair &pair : pairsOf(*theme)) {
            const double ratio = contrastRatio(pair.foreground, pair.background);
            std::printf("| %s | %s | %s on %s | %.2f:1 | %.1f:1 |\n", themeName, pair.name,
                        qPrintable(pair.foreground.name()), qPrintable(pair.background.name()), ratio, pair.required);
            EXPECT_GE(ratio, pair.required) << themeName << ": " << pair.name;
        }
    }
}

// The colours with a meaning that screens write text in, as text on the light theme: each
// reads at 4.5:1 on the cards and the pages, in the same hue (the accent as the accent text),
// and one that already reads stays itself. The dark theme keeps them all.
TEST(ThemeContrast, ColoursWithAMeaningReadAsTextOnTheLightTheme)
{
    const struct {
        const char *name;
        QColor color;
    } meanings[] = {
        {"the accent (figures, amounts of income, the weekly goal's live line)", QColor(0xE6A34A)},
        {"green (income, a balance of zero or more)", QColor(0x4CAF50)},
        {"purple 700 (subscriptions)", QColor(0x7B1FA2)},
        {"the light theme's error", QColor(0xBA1A1A)},
    };
    const OrvelTheme &light = OrvelTheme::light();
    const ThemeColors &c = light.colors();
    for (const auto &meaning : meanings) {
        SCOPED_TRACE(meaning.name);
        const QColor text = light.asText(meaning.color);
        const double before = std::min(contrastRatio(meaning.color, c.surface), contrastRatio(meaning.color, c.background));
        const double after = std::min(contrastRatio(text, c.surface), contrastRatio(text, c.background));
        std::printf("| light | %s | %s -> %s | %.2f:1 -> %.2f:1 |\n", meaning.name, qPrintable(meaning.color.name()),
                    qPrintable(text.name()), before, after);
        EXPECT_GE(after, kText);
        if (before >= kText) {
            EXPECT_EQ(text, meaning.color) << "a colour that reads stays";
        }
        EXPECT_LT(std::abs(text.hslHueF() - meaning.color.hslHueF()), 0.02) << "the same hue";
        EXPECT_EQ(OrvelTheme::dark().asText(meaning.color), meaning.color);
    }
    EXPECT_EQ(light.asText(OrvelTheme::primary()), light.accentText());
}

// A field is framed in the control outline and, focused, in the accent text colour, not in the
// divider colour or the light amber; the one style sheet takes both from the theme's palette.
TEST(ThemeContrast, FieldsAreFramedInTheControlOutline)
{
    for (const OrvelTheme *theme : {&OrvelTheme::dark(), &OrvelTheme::light()}) {
        SCOPED_TRACE(theme->isDark() ? "dark" : "light");
        const testing::ScopedApplicationTheme applied(*theme);
        QWidget window;
        auto *field = new QLineEdit(&window);
        field->setGeometry(10, 10, 200, 32);
        window.resize(220, 52);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const auto frameAt = [field] { return field->grab().toImage().pixelColor(field->width() / 2, 0); };
        window.setFocus();
        EXPECT_EQ(frameAt(), theme->colors().controlOutline);
        field->setFocus();
        EXPECT_EQ(frameAt(), theme->accentText());
    }
}

// What the style draws for a check box on a card: its frame reaches 3:1 against the card
// (Fusion alone draws it in a shade of the page that vanishes on the dark theme).
TEST(ThemeContrast, ACheckBoxFrameStandsOutOnACard)
{
    for (const OrvelTheme *theme : {&OrvelTheme::dark(), &OrvelTheme::light()}) {
        SCOPED_TRACE(theme->isDark() ? "dark" : "light");
        const testing::ScopedApplicationTheme applied(*theme);
        for (const bool checked : {false, true}) {
            QImage image(24, 24, QImage::Format_ARGB32);
            image.fill(theme->colors().surface);
            QStyleOptionButton option;
            option.rect = QRect(4, 4, 16, 16);
            option.palette = QApplication::palette();
            option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
            QPainter painter(&image);
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
            painter.end();
            // The middle of the frame's top and left edges.
            for (const QPoint edge : {QPoint(12, 4), QPoint(4, 12)})
                EXPECT_GE(contrastRatio(image.pixelColor(edge), theme->colors().surface), kBoundary)
                    << "checked " << checked << " at " << edge.x() << "," << edge.y() << ": "
                    << qPrintable(image.pixelColor(edge).name());
        }
    }
}

} // namespace
} // namespace orvel
