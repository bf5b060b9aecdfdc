#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/widget_screenshot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QStyleOptionComboBox optionOf(const QComboBox &box)
{
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = false;
    option.subControls = QStyle::SC_All;
    option.currentText = box.currentText();
    return option;
}

// The box around the pixels of `area` that stand far from `background`: the ink drawn there.
QRect inkIn(const QImage &image, const QRect &area, const QColor &background)
{
    QRect ink;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            const int distance = std::abs(pixel.red() - background.red()) +
                                 std::abs(pixel.green() - background.green()) +
                                 std::abs(pixel.blue() - background.blue());
            if (distance > 200)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The arrow sits inside the field's rounded frame, drawn on the field's own surface (the style's
// drop-down button drew a second, bevelled frame over the field's right edge).
TEST(ComboBoxLook, TheArrowStaysInsideItsFieldAndTheSelectedItemStaysReadable)
{
    for (const OrvelTheme *theme : {&OrvelTheme::dark(), &OrvelTheme::light()}) {
        const QString themeName = theme->isDark() ? u"dark"_s : u"light"_s;
        SCOPED_TRACE(themeName.toStdString());
        const testing::ScopedApplicationTheme applied(*theme);
        QWidget page;
        page.resize(260, 220);
        QComboBox box(&page);
        box.addItems({u"Günlük"_s, u"Haftalık"_s, u"Aylık"_s});
        box.setCurrentIndex(1);
        box.setGeometry(10, 10, 240, 34);
        page.show();
        QApplication::processEvents();

        const QStyleOptionComboBox option = optionOf(box);
        const QRect arrow = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &box);

        const QImage image = box.grab().toImage();
        // Just inside the right border, above the arrow, the field's own surface shows.
        const QColor inside = image.pixelColor(image.width() - 3, image.height() / 2 - 8);
        EXPECT_EQ(inside.name().toStdString(), theme->colors().surface.name().toStdString());
        // Inside the frame (a 1 px line with 8 px corners), an arrow is drawn.
        EXPECT_GE(inkIn(image, arrow.adjusted(0, 3, -3, -3), theme->colors().surface).width(), 6) << "no arrow";

        box.showPopup();
        QApplication::processEvents();
        QAbstractItemView *list = box.view();
        const QModelIndex selected = list->currentIndex();
        ASSERT_TRUE(selected.isValid());
        const QImage popup = list->viewport()->grab().toImage();
        const QRect row = list->visualRect(selected).intersected(popup.rect().adjusted(0, 0, -1, -1));
        // The selected row is tinted, and its text is drawn in the page's text colour or the
        // text-on-accent colour, never in a colour close to the tint.
        const QColor tint = popup.pixelColor(row.right() - 4, row.center().y());
        EXPECT_NE(tint.name().toStdString(), theme->colors().surface.name().toStdString());
        EXPECT_GE(inkIn(popup, row, tint).width(), 20) << "the selected item's text barely differs from its background";
        testing::saveScreenshotWith(page, *list->window(), u"combo-box-open-"_s + themeName);
        box.hidePopup();
    }
}

} // namespace
} // namespace orvel
