#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

namespace orvel {

// A payload integer: a JSON number written without fraction or exponent that fits 64 bits
// signed (1.0 is a real number, not the integer 1).
bool isPayloadInteger(const Json &value);
qint64 payloadInteger(const Json &value); // of a value isPayloadInteger accepts

// An integer or a finite real number, and its value as a real number.
bool isFiniteNumber(const Json &value);
double payloadNumber(const Json &value);

// Text values between QString and the JSON value.
Json textValue(const QString &text);
Json nullableTextValue(const std::optional<QString> &text); // null for nothing
Json nullableIntegerValue(const std::optional<qint64> &number);
Json textListValue(const std::vector<QString> &texts);
QString textOf(const Json &value); // of a JSON string
// A local column's value as it is, for a reader that judges it: null, an integer, a real
// number, a text, or bytes (which no JSON reader accepts).
Json sqlValueJson(const SqlValue &value);

// An object's member, or null when the object lacks the key.
const Json &memberOf(const Json &object, const char *key);

// The two keys every payload begins with: "payload_version" 1 and "sync_id", in a map with
// room for the payload's `members` (by default those of the largest payload).
Json payloadHeader(const QString &syncId);
Json payloadHeader(const QString &syncId, std::size_t members);

// Why a value is not JSON-safe, as its message under `path` ("<path> sonlu bir JSON sayısı
// olmalı." for a non-finite number, ...), or nothing when it is: null, booleans, texts,
// integers, finite reals, lists and objects of them. List elements are checked under the
// list's own path, object entries under path + "." + key.
std::optional<QString> jsonSafetyFault(const Json &value, const QString &path);

// The UTF-8 bytes of a JSON-safe value's compact text, keys in their map order.
std::size_t jsonByteSize(const Json &value);

// Key names sorted by UTF-16 code units and joined with ", ".
QString joinedKeys(std::vector<QString> keys);

// Texts sorted by UTF-16 code units with repeats removed.
std::vector<QString> sortedUnique(std::vector<QString> texts);

} // namespace orvel
