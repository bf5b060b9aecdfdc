#pragma once

#include <QString>
#include <optional>

namespace orvel {

// Whether `name` is one of the fixed usage events; nothing else is ever counted.
bool isTelemetryEvent(const QString &name);

// Whether `name` is one of the events an older server knows: the usage events without the
// newer resume, first-value, widget, error and feedback ones. The upload falls back to them.
bool isLegacyTelemetryEvent(const QString &name);
// The first-value event an everyday event stands for ("task_completed" gives
// "first_task_completed"); none for every other name.
std::optional<QString> firstValueEventFor(const QString &name);

} // namespace orvel
