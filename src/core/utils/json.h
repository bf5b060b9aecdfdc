#pragma once

#include <QString>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <string>

namespace orvel {

// The JSON value of the system: keeps key order and keeps integers and reals apart.
using Json = nlohmann::ordered_json;

// Compact JSON text in the system's exact form: no whitespace, reals in the
// ECMAScript Number form with ".0" added when it has neither "." nor "e"
// (1.0, 1.5e-7, 1e+21, -0.0), integers plain, minimal string escapes.
// Throws FormatError for a NaN or infinite number.
std::string writeJsonUtf8(const Json &value);
QString writeJson(const Json &value);

// The ECMAScript Number-to-String text of a finite double, with ".0" appended when
// it contains neither "." nor "e".
std::string formatJsonReal(double value);

// Parses JSON text; throws FormatError on malformed text.
Json parseJson(const QString &text);
Json parseJsonUtf8(const std::string &text);

// The canonical form: map keys sorted by UTF-16 code units, recursively; non-finite
// numbers refused with "Canonical JSON sayısı sonlu olmalı."
Json canonicalJsonValue(const Json &value);
// The same for a dynamic value: null, bool, integers, reals, text, lists and maps;
// a map key that is not text and any other value (a date-time, say) are refused.
Json canonicalJsonValue(const QVariant &value);

// Lowercase hex SHA-256 of the UTF-8 of the canonical compact text.
QString canonicalJsonSha256(const Json &value);
QString canonicalJsonSha256(const QVariant &value);

// Lowercase hex SHA-256 of bytes.
QString sha256Hex(const QByteArray &bytes);

// QString <-> the UTF-8 held in a Json string. A UTF-16 surrogate that is not part of a
// pair is kept as its own three-byte sequence (plain UTF-8 would turn it into "?"), so it
// survives into the writer, which escapes it as \uXXXX, and back into a QString.
std::string jsonString(const QString &text);
QString jsonText(const std::string &utf8);

} // namespace orvel
