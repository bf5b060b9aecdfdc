/*
 * Shows one moment as a date button and a time button, each opening its own picker. A pick
 * replaces its part of the moment last set and is sent to the owner's callback; the button texts
 * change when the owner answers with setValue. The owner therefore decides whether a pick is
 * accepted, and has to set a first value before the pickers have a sensible start.
 */
#include "features/timer/timer_date_time_field.h"

#include "features/shared/texts/planner_date_text.h"
#include "features/shared/document/text_styles.h"
#include "features/timer/timer_texts.h"
#include "ui/dialogs/orvel_date_picker.h"
#include "ui/dialogs/orvel_time_picker.h"
#include "ui/widgets/orvel_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// 3,650 × 86,400 s; ten years of 365 days, with leap days not counted.
constexpr qint64 kDefaultReachSeconds = 315'360'000; // 3,650 days

} // namespace

TimerDateTimeField::TimerDateTimeField(const QString &key, const QString &label, std::function<Instant()> now,
                                       std::function<void(Instant)> changed, QWidget *parent)
    : QWidget(parent), _now(std::move(now)), _changed(std::move(changed)),
      _date(new QPushButton(orvelIcon(OrvelIcon::event, palette().color(QPalette::ButtonText)), {})),
      _time(new QPushButton(orvelIcon(OrvelIcon::schedule, palette().color(QPalette::ButtonText)), {}))
{
    setObjectName(key);
    _date->setObjectName(key + u"-date"_s);
    _time->setObjectName(key + u"-time"_s);
    auto *caption = new QLabel(label);
    caption->setFont(smallBodyFont(caption->font()));
    caption->setForegroundRole(QPalette::PlaceholderText);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton *button : {_date, _time}) {
        button->setMinimumHeight(40);
        buttons->addWidget(button, 1);
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption);
    column->addLayout(buttons);
    connect(_date, &QPushButton::clicked, this, [this] { _pickDate(); });
    connect(_time, &QPushButton::clicked, this, [this] { _pickTime(); });
}

void TimerDateTimeField::setValue(const Instant &value)
{
    // Kept in local time because the pickers read its hour and day and rebuild the result with
    // Instant::local.
    _value = value.toLocal();
    _date->setText(formatDate(_value.date()));
    _time->setText(formatTimerTime(_value));
}

void TimerDateTimeField::_pickDate()
{
    const QPointer<TimerDateTimeField> alive(this);
    // The clock is asked at each click, so the last day moves on if the field stays open past
    // midnight.
    const Instant last = _upToPresent ? _now() : _now().addSeconds(kDefaultReachSeconds);
    showOrvelDatePicker(this, _value, Instant::local(2000, 1, 1), last, [alive](std::optional<QDate> picked) {
        if (!picked || !alive)
            return;
        // Read when the pick arrives, so it joins the value shown by then. With 05.03.2025
        // 09:07:03 set, picking 7 March reports 07.03.2025 09:07:03.
        const Instant old = alive->_value;
        alive->_changed(
            Instant::local(picked->year(), picked->month(), picked->day(), old.hour(), old.minute(), old.second()));
    });
}

// No upper limit applies here, even after limitToPresent; an owner that refuses future moments
// must check them itself. With 09:07:03 set, picking 10:30 reports 10:30:03 on the same day.
void TimerDateTimeField::_pickTime()
{
    const QPointer<TimerDateTimeField> alive(this);
    showOrvelTimePicker(this, QTime(_value.hour(), _value.minute()), [alive](std::optional<QTime> picked) {
        if (!picked || !alive)
            return;
        const Instant old = alive->_value;
        alive->_changed(Instant::local(old.year(), old.month(), old.day(), picked->hour(), picked->minute(), old.second()));
    });
}

} // namespace orvel
