#pragma once

#include "core/utils/instant.h"
#include "core/utils/json.h"

#include <QString>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace orvel::notes_wire {

// The field rules shared by the folder and document wires; each throws notesWireError().

// The object with exactly `keys`, "payload_version" the integer 1, within the budget.
void checkEnvelope(const Json &value, std::initializer_list<std::string_view> keys);
// 1 to 256 UTF-16 code units, none at or below U+0020 and no U+007F.
QString identity(const Json &value);
std::optional<QString> optionalIdentity(const Json &value);
// 1 to 200 code units, equal to its trimmed form, no control character.
QString name(const Json &value);

// The three times of a row: the update not before the creation, the trash time between both.
struct Times {
    Instant createdAt;
    Instant updatedAt;
    std::optional<Instant> trashedAt;
};
Times times(const Json &value);

// Puts "created_at", "updated_at" and "trashed_at" into `map` in the canonical form: UTC,
// milliseconds, microseconds when not zero, "Z".
void writeTimes(Json &map, const Times &times);
Json optionalText(const std::optional<QString> &text);

} // namespace orvel::notes_wire
