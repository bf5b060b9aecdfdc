#pragma once

#include <QString>

namespace orvel {

// Whether an edit of an occurrence applies to that occurrence alone or to it and all later ones.
enum class RecurrenceOverrideScope { single, future };

// "single" or "future".
QString recurrenceOverrideScopeName(RecurrenceOverrideScope scope);

} // namespace orvel
