#pragma once

#include "domain/models/task.h"

namespace orvel {

// What completing an occurrence of a series gives back.
struct RecurrenceCompletionResult {
    Task task; // the completed occurrence task
};

} // namespace orvel
