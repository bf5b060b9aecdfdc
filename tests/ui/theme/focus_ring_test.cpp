/*
 * Measures whether keyboard focus is visible on the controls the theme styles, by comparing
 * pictures rather than style settings. For both themes it builds the controls of kStyledControls
 * in a row on one card, grabs each control's area with the focus elsewhere and then on it, and
 * counts the pixels whose contrast between the two pictures is 3:1 or more. The pairs are also
 * painted into one sheet per theme, saved as a screenshot.
 */
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/theme/wcag_contrast.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/widget_screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Holds a function rather than a widget: the table is filled before main, when no QApplication
// exists yet, and both themes need new controls. The caller's layout gives the made widget its
// parent, which then owns it.
struct StyledControl {
    const char *name;
    std::function<QWidget *()> make;
};

const StyledControl kStyledControls[] = {
    {"filled dialog action", [] {
         auto *button = new QPushButton(u"Çöp kutusuna taşı"_s);
         styleFilledDialogAction(*button, true);
         return button;
     }},
    {"text dialog action", [] {
         auto *button = new QPushButton(u"Vazgeç"_s);
         styleTextDialogAction(*button);
         return button;
     }},
    {"button", [] { return new QPushButton(u"Yedekle"_s); }},
    {"checked segment", [] {
         auto *button = new QPushButton(u"Açık"_s);
         button->setCheckable(true);
         button->setChecked(true);
         // A style sheet of the control's own, laid over the application's: the focus has to show
         // on a filled accent background too.
         button->setStyleSheet(u"QPushButton:checked { background: %1; color: %2; }"_s.arg(
             OrvelTheme::primary().name(), OrvelTheme::onPrimary().name()));
         return button;
     }},
    {"icon button", [] { return new OrvelIconButton(OrvelIcon::close, u"Kapat"_s); }},
    {"check box", [] { return new QCheckBox(u"Orvel Creator"_s); }},
    {"drop-down", [] {
         auto *box = new QComboBox;
         box->addItems({u"Akıllı · Önerilen"_s, u"Her 15 dakikada"_s});
         return box;
     }},
    {"text field", [] { return new QLineEdit(u"Market"_s); }},
};

// Every kind of control the theme styles shows that it has the focus: between the control
// with and without it, as it shows on a card, at least a line around it changes by 3:1 or more.
TEST(FocusRing, EveryStyledControlShowsItsFocus)
{
    for (const OrvelTheme *theme : {&OrvelTheme::light(), &OrvelTheme::dark()}) {
        const QString themeName = theme->isDark() ? u"dark"_s : u"light"_s;
        // Set before the controls are built and, being declared before the card, undone only after
        // they are destroyed.
        const testing::ScopedApplicationTheme applied(*theme);
        QWidget card;
        card.setAutoFillBackground(true);
        card.setBackgroundRole(QPalette::Base);
        auto *row = new QHBoxLayout(&card);
        // Takes the focus while a control is pictured without it.
        auto *elsewhere = new QLineEdit;
        row->addWidget(elsewhere);
        std::vector<std::pair<const StyledControl *, QWidget *>> controls;
        for (const StyledControl &control : kStyledControls) {
            controls.emplace_back(&control, control.make());
            row->addWidget(controls.back().second);
        }
        card.show();
        // A widget has the focus only in the active window, so hasFocus() below depends on this
        // wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
        // Each control without and with the focus side by side, a row each, to look at.
        QPixmap sideBySide(2 * card.width(), 40 * int(controls.size()));
        sideBySide.fill(theme->colors().surface);
        QPainter pairs(&sideBySide);
        int shown = 0;
        for (const auto &[control, widget] : controls) {
            SCOPED_TRACE(themeName.toStdString() + ": " + control->name);
            elsewhere->setFocus(Qt::OtherFocusReason);
            // Grabbed from the card, not the widget, so the card's surface shows around the
            // rounded corners. Both grabs use the same geometry, which lets the loop below read
            // them at the same coordinates.
            const QImage without = card.grab(widget->geometry()).toImage();
            widget->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(widget->hasFocus());
            const QImage with = card.grab(widget->geometry()).toImage();

            int changed = 0;
            for (int y = 0; y < with.height(); ++y)
                for (int x = 0; x < with.width(); ++x)
                    changed += testing::contrastRatio(with.pixelColor(x, y), without.pixelColor(x, y)) >= 3.0;
            // Nine tenths of the box's perimeter: the corners are round.
            const int line = 2 * (widget->width() + widget->height()) * 9 / 10;
            // A control of 100 by 36 needs 244 changed pixels: 2 * 136 is 272, times 9 is 2448,
            // divided by 10 and rounded down. The multiplication has to come first, as 9 / 10
            // alone is 0 in integers.
            EXPECT_GE(changed, line) << "pixels changed by 3:1 or more; a line around it has " << line;
            // Rows are 40 pixels apart: the third control, with shown at 2, is drawn at y 84, its
            // focused picture one card width further right.
            pairs.drawImage(8, 40 * shown + 4, without);
            pairs.drawImage(card.width() + 8, 40 * shown + 4, with);
            ++shown;
        }
        // The painter must let go of the pixmap before it is saved.
        pairs.end();
        EXPECT_TRUE(testing::saveScreenshot(sideBySide, u"focus_rings_%1"_s.arg(themeName)));
    }
}

} // namespace
} // namespace orvel
