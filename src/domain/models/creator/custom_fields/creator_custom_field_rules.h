#pragma once

#include "domain/models/creator/custom_fields/creator_custom_field_definition.h"

#include <QString>
#include <optional>

namespace orvel {

// Whether a stored value fits its field; FormatError with the user's message otherwise.
// No value (nullopt) always fits.
void validateCreatorCustomFieldValue(const CreatorCustomFieldDefinition &definition,
                                     const std::optional<QString> &value);

// The stored form of what the user typed, or nothing for an empty input; numbers become
// canonical ("+007" → "7", "-0,500" → "-0.5"). FormatError for an input that cannot be
// stored.
std::optional<QString> normalizeCreatorCustomFieldInput(const CreatorCustomFieldDefinition &definition,
                                                        const QString &input);

// The incoming definition with the stored options it lacks appended (sorted by id), so an
// option once known is never dropped. FormatError when the two are not the same field.
CreatorCustomFieldDefinition mergeCreatorCustomFieldOptions(const CreatorCustomFieldDefinition &incoming,
                                                            const CreatorCustomFieldDefinition &stored);

} // namespace orvel
