#pragma once

#include <QDialog>
#include <QTime>
#include <QWidget>
#include <functional>
#include <optional>

namespace orvel {

// An hour and a minute field over the window of `context`, filled from `initialTime`.
// `onPicked` gets the confirmed time of day, or nothing when the picker was dismissed
// (Escape, the cancel button); a time that is not one keeps the picker open with a message.
QDialog *showOrvelTimePicker(QWidget *context, const QTime &initialTime,
                             std::function<void(std::optional<QTime>)> onPicked);

} // namespace orvel
