#pragma once

#include "core/utils/clock.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace orvel {

// The answers of the reschedule sheet.
enum class TodayRescheduleChoice { today, tomorrow, pickDate };

// Asks where a task or an idea goes: the sheet "Yeniden planla" over `title` offers "Bugüne
// taşı", "Yarına taşı" and "Tarih seç"; the last opens a date picker from today to the 31st of
// December ten years on, starting on the next calendar day. Today is the clock's day when the
// sheet answers. `onChosen` gets the day; it is not called when the sheet is dismissed, the
// picker cancelled or `context` is gone.
void chooseTodayRescheduleDate(QWidget *context, const QString &title, Clock clock,
                               std::function<void(QDate)> onChosen);

// The day an answer other than `pickDate` stands for.
QDate todayRescheduleDay(TodayRescheduleChoice choice, const QDate &today);

} // namespace orvel
