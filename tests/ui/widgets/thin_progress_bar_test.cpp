#include "ui/widgets/thin_progress_bar.h"

#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

namespace orvel {
namespace {

// The colour painted halfway up the bar at `x`.
QColor colourAt(ThinProgressBar &bar, int x)
{
    QImage image(bar.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    bar.render(&image);
    return image.pixelColor(x, bar.height() / 2);
}

// The done share runs from the left to the value's place within the range, whatever the range
// starts at; a value beyond the range fills the bar and none leaves the groove empty.
TEST(ThinProgressBar, FillsTheShareOfItsRangeThatIsDone)
{
    const struct {
        const char *name;
        int minimum, maximum, value;
        int doneUpTo; // of 200 px; every pixel from there on is the groove's
    } cases[] = {
        {"a quarter", 0, 1000, 250, 50},
        {"a range that starts above zero", 100, 300, 150, 50},
        {"nothing done", 0, 10, 0, 0},
        {"all done", 0, 10, 10, 200},
    };
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(230, 150, 40));
    palette.setColor(QPalette::Base, Qt::white);
    for (const auto &c : cases) {
        ThinProgressBar bar;
        bar.setPalette(palette);
        bar.resize(200, 6);
        bar.setRange(c.minimum, c.maximum);
        bar.setValue(c.value);
        for (const int x : {4, c.doneUpTo - 4, c.doneUpTo + 4, 196}) {
            if (x < 4 || x > 196)
                continue;
            const QColor expected = x < c.doneUpTo ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
            EXPECT_EQ(colourAt(bar, x), expected) << c.name << " at x " << x;
        }
    }
}

} // namespace
} // namespace orvel
