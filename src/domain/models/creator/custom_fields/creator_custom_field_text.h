#pragma once

#include "core/utils/instant.h"

#include <QString>
#include <optional>

// The text forms shared by custom field definitions, options and values.
namespace orvel {

// Unicode code points: a surrogate pair counts once.
qsizetype unicodeCodePointCount(const QString &text);
// Whether the text holds U+0000..U+001F or U+007F..U+009F.
bool hasControlCharacter(const QString &text);

// An identifier: trimmed already, not empty, at most `limit` code points, no control
// character.
bool isCreatorFieldIdentifier(const QString &text, qsizetype limit);
// The trimmed text when it is 1 to 200 code points long.
std::optional<QString> creatorFieldDisplayText(const QString &text);

// Exactly "YYYY-MM-DDTHH:MM:SS", an optional fraction of 1 to 6 digits and "Z", with
// fields of a real date and time; nothing otherwise.
std::optional<Instant> parseCreatorFieldUtcInstant(const QString &text);
// Whether the instant's UTC year lies in 1..9999.
bool isCreatorFieldYearInRange(const Instant &instant);

} // namespace orvel
