#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <set>

class QPushButton;

namespace orvel {

// The seven filter chips "Pzt" … "Paz" of the ISO weekdays 1 to 7, wrapped onto as many lines
// as the width needs. A tap reports the day and the state the chip asks for; the owner then sets
// what every chip shows, since a tap on a weekly rule changes other chips too.
class RecurrenceWeekdayChips : public QWidget {
public:
    explicit RecurrenceWeekdayChips(std::function<void(int weekday, bool selected)> tapped, QWidget *parent = nullptr);

    void setSelectedDays(const std::set<int> &weekdays);

protected:
    void changeEvent(QEvent *event) override;

private:
    void _applyStyle();

    std::array<QPushButton *, 7> _chips{};
};

} // namespace orvel
