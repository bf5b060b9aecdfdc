#pragma once

#include "features/routines/routine_schedule_settings.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace orvel {

// Asks for a routine's weekdays and daily target under `title` ("Rutin ayarları", "Yeni rutin
// ayarları"). `onResult` gets the settings for "Kaydet", or nothing when the user backed out or
// dismissed the dialog. It only collects input: the caller runs the command.
QDialog *showRoutineScheduleDialog(QWidget *context, RoutineCompletionMode mode, qint64 target,
                                   const std::vector<qint64> &platformIds, const std::vector<int> &weekdays,
                                   const QString &title,
                                   std::function<void(std::optional<RoutineScheduleSettings>)> onResult);

} // namespace orvel
