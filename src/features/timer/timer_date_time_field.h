#pragma once

#include "core/utils/instant.h"

#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace orvel {

// A local date and time shown on two buttons side by side, the date ("<key>-date", 05.03.2025)
// and the time of day ("<key>-time", 09:07:03), in a frame with the label. It keeps no value of
// its own: a pick reports the new moment, and the owner shows it with `setValue`. The date is
// picked from 1 January 2000 up to the last date (3,650 days ahead when none is given); the
// time by hour and minute, keeping the seconds.
class TimerDateTimeField : public QWidget {
public:
    TimerDateTimeField(const QString &key, const QString &label, std::function<Instant()> now,
                       std::function<void(Instant)> changed, QWidget *parent = nullptr);

    void setValue(const Instant &value);
    void setLastDate(std::optional<Instant> lastDate) { _lastDate = lastDate; }

private:
    void _pickDate();
    void _pickTime();

    std::function<Instant()> _now;
    std::function<void(Instant)> _changed;
    std::optional<Instant> _lastDate;
    Instant _value;
    QPushButton *_date;
    QPushButton *_time;
};

} // namespace orvel
