#pragma once

#include <QString>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvel {

// The JSON value of the system: keeps key order and keeps integers and reals apart.
using Json = nlohmann::ordered_json;

} // namespace orvel

// Instantiated once, in json.cpp, instead of again in every file that uses it.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace orvel {

// Compact JSON text in the system's exact form: no whitespace, reals in the
// ECMAScript Number form with ".0" added when it has neither "." nor "e"
// (1.0, 1.5e-7, 1e+21, -0.0), integers plain, minimal string escapes.
// Throws FormatError for a NaN or infinite number.
std::string writeJsonUtf8(const Json &value);
QString writeJson(const Json &value);
// Whether writeJsonUtf8(value) holds at most `limit` bytes, counted as the writer goes
// without keeping the text, and given up at the first byte past the limit. Throws as
// writeJsonUtf8 does.
bool jsonUtf8FitsIn(const Json &value, std::size_t limit);

// The ECMAScript Number-to-String text of a finite double, with ".0" appended when
// it contains neither "." nor "e".
std::string formatJsonReal(double value);

// The most arrays and maps the reader lets stand open inside each other; deeper text
// would only feed the recursive walks over a value (copy, compare, write) until the
// stack runs out.
inline constexpr int kJsonMaxDepth = 512;

// Reads JSON text (json_reader.cpp) into a value that keeps key order and keeps integers
// ("2") and reals ("2.0") apart; a repeated key keeps its first place and its last value.
// Everything writeJson writes reads back, a surrogate escape outside a pair included
// (kept in the jsonString form); a QString's own unpaired surrogates are kept too.
// Malformed text throws FormatError with the message of the library parser, position and
// "last read" included (a QString's unpaired surrogate shown as "?" there, as it always
// was); so does nesting deeper than kJsonMaxDepth, with a message of its own.
Json parseJson(const QString &text);
// An integer written beyond the 64-bit range reads as the nearest real, as the library parser
// read it, unless it is refused: then it throws FormatError as a real beyond the double range
// does, for text whose integers must stay what they were sent as.
enum class JsonWideIntegers { asReals, refused };
Json parseJsonUtf8(std::string_view text, JsonWideIntegers wideIntegers = JsonWideIntegers::asReals);

// The canonical text: writeJsonUtf8's form with every map's keys sorted by UTF-16 code
// units, recursively; non-finite numbers refused with "Canonical JSON sayısı sonlu olmalı."
std::string writeCanonicalJsonUtf8(const Json &value);
QString writeCanonicalJson(const Json &value);

// Lowercase hex SHA-256 of the UTF-8 of the canonical text.
QString canonicalJsonSha256(const Json &value);
// The same for a dynamic value: null, bool, integers, reals, text, lists and maps;
// a map key that is not text and any other value (a date-time, say) are refused.
QString canonicalJsonSha256(const QVariant &value);

// Lowercase hex SHA-256 of bytes.
QString sha256Hex(const QByteArray &bytes);

// QString <-> the UTF-8 held in a Json string. A UTF-16 surrogate that is not part of a
// pair is kept as its own three-byte sequence (plain UTF-8 would turn it into "?"), so it
// survives into the writer, which escapes it as \uXXXX, and back into a QString.
std::string jsonString(const QString &text);
QString jsonText(const std::string &utf8);
// The JSON string of `text` as writeJsonUtf8(Json(jsonString(text))) writes it, added to `out`.
void appendJsonText(std::string &out, const QString &text);

} // namespace orvel
