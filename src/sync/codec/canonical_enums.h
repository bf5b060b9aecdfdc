#pragma once

#include "domain/models/enum_names.h"
#include "domain/models/routine_completion_mode.h"
#include "domain/models/task_status.h"
#include "domain/recurrence/recurrence_frequency.h"
#include "domain/recurrence/recurrence_override_operation.h"
#include "domain/recurrence/recurrence_override_scope.h"
#include "sync/codec/payload_json.h"

namespace orvel {

// The payloads' enumerations are the planner's own; these tables hold their wire words.
using CanonicalTaskStatus = TaskStatus;
using CanonicalRecurrenceFrequency = RecurrenceFrequency;
using CanonicalRecurrenceScope = RecurrenceOverrideScope;
using CanonicalRecurrenceOperation = RecurrenceOverrideOperation;
using CanonicalRoutineCompletionMode = RoutineCompletionMode;

inline const EnumNames<CanonicalTaskStatus, 4> kCanonicalTaskStatusNames = {{
    {TaskStatus::active, QStringLiteral("active")},
    {TaskStatus::planned, QStringLiteral("planned")},
    {TaskStatus::completed, QStringLiteral("completed")},
    {TaskStatus::archived, QStringLiteral("archived")},
}};

inline const EnumNames<CanonicalRecurrenceFrequency, 4> kCanonicalRecurrenceFrequencyNames = {{
    {RecurrenceFrequency::daily, QStringLiteral("daily")},
    {RecurrenceFrequency::weekly, QStringLiteral("weekly")},
    {RecurrenceFrequency::monthly, QStringLiteral("monthly")},
    {RecurrenceFrequency::selectedWeekdays, QStringLiteral("selected_weekdays")},
}};

inline const EnumNames<CanonicalRecurrenceScope, 2> kCanonicalRecurrenceScopeNames = {{
    {RecurrenceOverrideScope::single, QStringLiteral("single")},
    {RecurrenceOverrideScope::future, QStringLiteral("future")},
}};

inline const EnumNames<CanonicalRecurrenceOperation, 3> kCanonicalRecurrenceOperationNames = {{
    {RecurrenceOverrideOperation::update, QStringLiteral("update")},
    {RecurrenceOverrideOperation::skip, QStringLiteral("skip")},
    {RecurrenceOverrideOperation::stop, QStringLiteral("stop")},
}};

inline const EnumNames<CanonicalRoutineCompletionMode, 2> kCanonicalRoutineCompletionModeNames = {{
    {RoutineCompletionMode::repetitions, QStringLiteral("repetitions")},
    {RoutineCompletionMode::duration, QStringLiteral("duration")},
}};

// The value a JSON text names exactly; nothing for another text or a value that is no text.
template <class Enum, std::size_t N>
std::optional<Enum> enumOfText(const EnumNames<Enum, N> &names, const Json &value)
{
    return value.is_string() ? enumByName(names, textOf(value)) : std::nullopt;
}

} // namespace orvel
