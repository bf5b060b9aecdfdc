#pragma once

#include "core/utils/enum_table.h"
#include "domain/models/routine_completion_mode.h"
#include "domain/models/task_status.h"
#include "domain/recurrence/recurrence_frequency.h"
#include "domain/recurrence/recurrence_override_operation.h"
#include "domain/recurrence/recurrence_override_scope.h"
#include "sync/codec/payload_json.h"

#include <optional>

namespace orvel {

// The payloads' enumerations are the planner's own; their wire words are the stored codes.
using CanonicalTaskStatus = TaskStatus;
using CanonicalRecurrenceFrequency = RecurrenceFrequency;
using CanonicalRecurrenceScope = RecurrenceOverrideScope;
using CanonicalRecurrenceOperation = RecurrenceOverrideOperation;
using CanonicalRoutineCompletionMode = RoutineCompletionMode;

// The value a JSON text names exactly; nothing for another text or a value that is no text.
template <class Enum>
std::optional<Enum> enumOfText(const Json &value)
{
    return value.is_string() ? fromCode<Enum>(textOf(value)) : std::nullopt;
}

} // namespace orvel
