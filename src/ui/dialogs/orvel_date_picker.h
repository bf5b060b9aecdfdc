#pragma once

#include "core/utils/instant.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace orvel {

// The caller's texts; each one not given is the Turkish default.
struct OrvelDatePickerTexts {
    std::optional<QString> cancelText{};
    std::optional<QString> confirmText{};
    std::optional<QString> helpText{};
};

// A calendar over the window of `context` between `firstDate` and `lastDate`, starting on
// `initialDate`; only the calendar days of the three count. `onPicked` gets the confirmed day,
// or nothing when the picker was dismissed (Escape, the cancel button).
QDialog *showOrvelDatePicker(QWidget *context, const Instant &initialDate, const Instant &firstDate,
                             const Instant &lastDate, std::function<void(std::optional<QDate>)> onPicked,
                             const OrvelDatePickerTexts &texts = {});

} // namespace orvel
