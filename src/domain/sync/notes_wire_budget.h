#pragma once

#include "core/errors/errors.h"
#include "core/utils/json.h"

#include <cstddef>

namespace orvel {

// The most bytes the compact UTF-8 JSON of a note folder or note document payload may take.
inline constexpr std::size_t kNotesWireBudgetBytes = 1048576;

// The one refusal of a note folder or note document payload.
FormatError notesWireError();

// Passes a payload that is plain JSON (finite numbers, no unpaired surrogate in a key or
// a text) and whose compact UTF-8 JSON, keys and punctuation included, fits the budget;
// notesWireError() otherwise. The bytes are counted, never built.
void validateNotesWireBudget(const Json &payload);

} // namespace orvel
