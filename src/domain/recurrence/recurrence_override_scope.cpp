/*
 * Gives the scope its text, where a value other than `future` becomes "single".
 */
#include "domain/recurrence/recurrence_override_scope.h"

namespace orvel {

QString recurrenceOverrideScopeName(RecurrenceOverrideScope scope)
{
    return scope == RecurrenceOverrideScope::future ? QStringLiteral("future") : QStringLiteral("single");
}

} // namespace orvel
