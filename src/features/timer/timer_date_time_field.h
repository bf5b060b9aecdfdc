#pragma once

#include "core/utils/instant.h"

#include <QWidget>
#include <functional>

class QPushButton;

namespace orvel {

// A local date and time shown on two buttons side by side, the date ("<key>-date", 05.03.2025)
// and the time of day ("<key>-time", 09:07:03), in a frame with the label. It keeps no value of
// its own: a pick reports the new moment, and the owner shows it with `setValue`. The date is
// picked from 1 January 2000 up to 3,650 days ahead, or up to today once limited to the present;
// the time by hour and minute, keeping the seconds.
class TimerDateTimeField : public QWidget {
public:
    TimerDateTimeField(const QString &key, const QString &label, std::function<Instant()> now,
                       std::function<void(Instant)> changed, QWidget *parent = nullptr);

    void setValue(const Instant &value);
    void limitToPresent() { _upToPresent = true; }

private:
    void _pickDate();
    void _pickTime();

    std::function<Instant()> _now;
    std::function<void(Instant)> _changed;
    bool _upToPresent = false;
    Instant _value;
    QPushButton *_date;
    QPushButton *_time;
};

} // namespace orvel
