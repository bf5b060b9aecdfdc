#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <set>

class QPushButton;

namespace orvel {

// The short name of an ISO weekday: 1 "Pzt" … 7 "Paz"; empty outside 1..7.
QString weekdayShortName(int weekday);

// The seven filter chips "Pzt" … "Paz" of the ISO weekdays 1 to 7, keyed `keyPrefix` and the
// weekday, wrapped onto as many lines as the width needs. A tap reports the day and the state the
// chip asks for; the owner then sets what every chip shows, since a tap may change other chips too.
class WeekdayChips : public QWidget {
public:
    WeekdayChips(const QString &keyPrefix, std::function<void(int weekday, bool selected)> tapped,
                 QWidget *parent = nullptr);

    void setSelectedDays(const std::set<int> &weekdays);

protected:
    void changeEvent(QEvent *event) override;

private:
    void _applyStyle();

    std::array<QPushButton *, 7> _chips{};
};

} // namespace orvel
