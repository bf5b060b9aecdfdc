/*
 * Seven checkable buttons are laid out by a ChipFlowLayout and kept in `_chips`, with weekday d at
 * index d - 1. A click passes the day and the button's new checked state to the owner's callback,
 * and the owner answers through setSelectedDays. The colours sit in a style sheet built from the
 * palette, which is built again when the palette changes.
 */
#include "features/shared/widgets/weekday_chips.h"

#include "ui/theme/orvel_theme.h"
#include "features/shared/widgets/chip_flow_layout.h"

#include <QEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr double kChipSelectedTint = 0.24;

const std::array<QString, 7> kWeekdayShortNames = {u"Pzt"_s, u"Sal"_s, u"Çar"_s, u"Per"_s,
                                                   u"Cum"_s, u"Cmt"_s, u"Paz"_s};

} // namespace

QString weekdayShortName(int weekday)
{
    // Weekday 1 reads index 0 and 7 reads index 6; the range check comes first, so 0 or 8 never
    // reaches the array.
    return weekday >= 1 && weekday <= 7 ? kWeekdayShortNames[std::size_t(weekday - 1)] : QString();
}

WeekdayChips::WeekdayChips(const QString &keyPrefix, std::function<void(int weekday, bool selected)> tapped,
                           QWidget *parent)
    : QWidget(parent)
{
    auto *flow = new ChipFlowLayout(this);
    for (int day = 1; day <= 7; ++day) {
        auto *chip = new QPushButton(weekdayShortName(day), this);
        chip->setObjectName(keyPrefix + QString::number(day));
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        connect(chip, &QPushButton::clicked, this, [tapped, day](bool checked) { tapped(day, checked); });
        flow->addWidget(chip);
        _chips[day - 1] = chip;
    }
    _applyStyle();
}

void WeekdayChips::setSelectedDays(const std::set<int> &weekdays)
{
    // Days missing from the set are unchecked, so the set replaces the whole selection. The
    // callback hangs on clicked, which setChecked does not emit.
    for (int day = 1; day <= 7; ++day) {
        const QSignalBlocker blocker(_chips[day - 1]);
        _chips[day - 1]->setChecked(weekdays.count(day) > 0);
    }
}

void WeekdayChips::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        _applyStyle();
}

void WeekdayChips::_applyStyle()
{
    const OrvelTheme &theme = OrvelTheme::of(palette());
    const QColor selected = mixColors(theme.colors().surface, OrvelTheme::primary(), kChipSelectedTint);
    setStyleSheet(u"QPushButton { padding: 4px 12px; }"
                  " QPushButton:checked { background-color: %1; border-color: %2; }"_s.arg(
                      selected.name(), OrvelTheme::primary().name()));
}

} // namespace orvel
