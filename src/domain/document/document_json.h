#pragma once

#include "core/utils/json.h"

#include <QString>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace orvel {

// Strict readers of the document values share these tests of a parsed JSON value.

// The value as a 64-bit integer when it was written as one (no fraction, no
// exponent); none for any other value, a real with an integral value included.
std::optional<qint64> jsonInteger(const Json &value);

// Whether the value is a map whose keys are exactly the given ones.
bool jsonHasExactKeys(const Json &value, std::initializer_list<std::string_view> keys);

// The map's entry, or null when the key is missing.
const Json &jsonEntry(const Json &map, std::string_view key);

// A JSON string value as text; the caller has checked is_string().
inline QString jsonQString(const Json &value) { return jsonText(value.get_ref<const std::string &>()); }

// A text as a JSON string value.
inline Json jsonStringValue(const QString &text) { return Json(jsonString(text)); }

} // namespace orvel
