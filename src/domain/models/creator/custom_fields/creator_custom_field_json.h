#pragma once

#include "core/utils/json.h"

#include <QString>
#include <initializer_list>

// Pieces of the strict JSON readers and the argument messages of the custom field records.
namespace orvel {

// FormatError unless `json` is an object with exactly these keys.
void requireCreatorFieldJsonKeys(const Json &json, std::initializer_list<const char *> keys);
// Whether trimming would leave the text as it is.
bool hasNoSurroundingWhitespace(const QString &text);

// "<label> 1–<limit> Unicode karakter olmalı ve kenar boşluğu veya denetim karakteri içermemelidir."
QString creatorFieldIdentifierMessage(const QString &label, int limit);
// "<label> 1–200 Unicode karakter olmalıdır."
QString creatorFieldDisplayTextMessage(const QString &label);

} // namespace orvel
