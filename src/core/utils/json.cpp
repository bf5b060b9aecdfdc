#include "core/utils/json.h"

#include "core/errors/errors.h"
#include "core/utils/json_detail.h"
#include "core/utils/text.h"

#include <QAssociativeIterable>
#include <QSequentialIterable>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <openssl/sha.h>

namespace orvel {
namespace {

using detail::isSurrogateSequence;
using detail::surrogateOfSequence;

// Shared by formatJsonReal and jsonOfVariant, so a non-finite number fails with the same text
// whichever of them meets it first.
const QString kNonFiniteMessage = QStringLiteral("Canonical JSON sayısı sonlu olmalı.");

// What the writer appends to besides a std::string: counts the bytes and stops the
// writer with LimitPassed at the first byte past its limit.
struct LimitPassed {};

class ByteCounter {
public:
    explicit ByteCounter(std::size_t limit) : _limit(limit) {}
    // One overload for each kind of piece the writer templates append. A writer that appends a new
    // kind needs a matching overload here.
    ByteCounter &operator+=(char) { return add(1); }
    ByteCounter &operator+=(const char *text) { return add(std::strlen(text)); }
    ByteCounter &operator+=(const std::string &text) { return add(text.size()); }
    ByteCounter &operator+=(std::string_view text) { return add(text.size()); }

private:
    ByteCounter &add(std::size_t bytes)
    {
        _count += bytes;
        // A piece is counted whole before the test, and a total equal to the limit still fits:
        // with a limit of 4, null passes and false throws.
        if (_count > _limit)
            throw LimitPassed();
        return *this;
    }

    std::size_t _limit;
    std::size_t _count = 0;
};

template <class Out>
void appendHex4(Out &out, unsigned value)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", value & 0xffffu);
    out += buffer;
}

// A byte the writer copies as it stands: no quote, backslash or control character, and not 0xED,
// the first byte of a kept surrogate's sequence. Runs of them go out in one append, which is
// most of every text.
bool isPlainByte(unsigned char c)
{
    return c >= 0x20 && c != '"' && c != '\\' && c != 0xed;
}

// Each round copies one run of plain bytes and then handles the single byte that ended it. For a"b
// the run a goes out, the quote is escaped, and the next round copies b. The continue statements
// in the switch belong to the for loop, so an escaped byte skips the code below the switch.
template <class Out>
void writeString(Out &out, const std::string &text)
{
    out += '"';
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        std::size_t plainEnd = i;
        while (plainEnd < size && isPlainByte(bytes[plainEnd]))
            ++plainEnd;
        if (plainEnd > i) {
            out += std::string_view(text.data() + i, plainEnd - i);
            // Now on the byte that ended the run, or at the end of the text, where there is no
            // byte left to read.
            i = plainEnd;
            if (i == size)
                break;
        }
        const unsigned char c = bytes[i];
        switch (c) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case 0x08: out += "\\b"; continue;
        case 0x09: out += "\\t"; continue;
        case 0x0a: out += "\\n"; continue;
        case 0x0c: out += "\\f"; continue;
        case 0x0d: out += "\\r"; continue;
        default: break;
        }
        if (c < 0x20) {
            appendHex4(out, c);
            continue;
        }
        if (isSurrogateSequence(bytes, i, size)) {
            appendHex4(out, surrogateOfSequence(bytes, i));
            // Two bytes here and one from the loop step over the whole three-byte sequence.
            i += 2;
            continue;
        }
        // Reached by a 0xED that begins an ordinary character, such as U+D55C (ED 95 9C). It is
        // copied alone and the bytes after it go out with the next plain run.
        out += static_cast<char>(c);
    }
    out += '"';
}

// The elements of an array, each written by `writeElement`.
template <class Out, class WriteElement>
void writeArray(Out &out, const Json &array, WriteElement &&writeElement)
{
    out += '[';
    bool first = true;
    for (const auto &element : array) {
        if (!first)
            out += ',';
        first = false;
        writeElement(out, element);
    }
    out += ']';
}

// Recurses through arrays and objects. Text already appended stays in `out` when a value deeper
// down throws, so a caller must not use `out` after a failure.
template <class Out>
void writeValue(Out &out, const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null: out += "null"; return;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Json::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); return;
    case Json::value_t::number_float: out += formatJsonReal(value.get<double>()); return;
    case Json::value_t::string: writeString(out, value.get_ref<const std::string &>()); return;
    case Json::value_t::array:
        writeArray(out, value, [](Out &into, const Json &element) { writeValue(into, element); });
        return;
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto &[key, element] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            writeString(out, key);
            out += ':';
            writeValue(out, element);
        }
        out += '}';
        return;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    throw FormatError(QStringLiteral("JSON value cannot be written."));
}

// Compares code units, not code points: U+1F600 begins with the unit 0xD83D and so sorts before
// U+FF5E, although its code point and its UTF-8 bytes are greater. A key that is a prefix of
// another sorts first.
bool utf16Less(const QString &a, const QString &b)
{
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

bool isAscii(const std::string &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The canonical text written straight from the value: each object's keys sorted as it is
// written, so no sorted copy of the whole tree is built first.
void writeCanonicalValue(std::string &out, const Json &value)
{
    switch (value.type()) {
    case Json::value_t::array:
        writeArray(out, value, writeCanonicalValue);
        return;
    case Json::value_t::object: {
        using Member = std::pair<const std::string, Json>;
        // Member has to be the container's exact element type. With any other pair type the loop
        // below would bind to a converted temporary, and the addresses kept in `sorted` would
        // dangle.
        const auto &members = value.get_ref<const Json::object_t &>();
        std::vector<const Member *> sorted;
        sorted.reserve(members.size());
        bool ascii = true;
        for (const Member &member : members) {
            sorted.push_back(&member);
            ascii = ascii && isAscii(member.first);
        }
        // ASCII bytes sort as their UTF-16 code units do; other keys are compared decoded.
        if (ascii) {
            std::sort(sorted.begin(), sorted.end(),
                      [](const Member *left, const Member *right) { return left->first < right->first; });
        } else {
            // Each key is decoded once up front instead of in every comparison of the sort.
            std::vector<std::pair<QString, const Member *>> keyed;
            keyed.reserve(sorted.size());
            for (const Member *member : sorted)
                keyed.emplace_back(jsonText(member->first), member);
            std::sort(keyed.begin(), keyed.end(),
                      [](const auto &left, const auto &right) { return utf16Less(left.first, right.first); });
            // Copied back so that both branches leave their order in `sorted`, which the writing
            // loop reads.
            for (std::size_t i = 0; i < keyed.size(); ++i)
                sorted[i] = keyed[i].second;
        }
        out += '{';
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (i > 0)
                out += ',';
            writeString(out, sorted[i]->first);
            out += ':';
            writeCanonicalValue(out, sorted[i]->second);
        }
        out += '}';
        return;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded:
        throw FormatError(QStringLiteral("Canonical JSON değeri desteklenmiyor: binary."));
    default:
        // Scalars as the plain writer writes them; its real form refuses NaN and infinities.
        writeValue(out, value);
        return;
    }
}

} // namespace

// Takes the shortest digits that read back as the same double and places the decimal point itself.
// Numbers from 1e-6 up to but not including 1e21 in size are written out in full, others with an
// exponent.
std::string formatJsonReal(double value)
{
    if (!std::isfinite(value))
        throw FormatError(kNonFiniteMessage);
    // Minus zero also equals 0, so only the sign bit tells the two apart.
    if (value == 0)
        return std::signbit(value) ? "-0.0" : "0.0";

    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    // scientific is [-]d[.ddd]e(+|-)XX: split into sign, digits and decimal exponent.
    std::string sign;
    std::size_t position = 0;
    if (scientific[0] == '-') {
        sign = "-";
        position = 1;
    }
    const std::size_t ePosition = scientific.find('e');
    std::string digits;
    for (std::size_t i = position; i < ePosition; ++i)
        if (scientific[i] != '.')
            digits += scientific[i];
    const int exponent = std::stoi(scientific.substr(ePosition + 1));
    // k is the count of digits and n the place of the decimal point, counted from the first digit.
    // 123.45 arrives as 1.2345e+02, giving digits 12345, k = 5 and n = 3.
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;

    std::string text;
    // A whole number, padded with zeros: 1500 has digits 15, k = 2 and n = 4. 1e20 has n = 21 and
    // still lands here; 1e21 does not.
    if (k <= n && n <= 21) {
        text = digits + std::string(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        text = digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        // 0.00025 has digits 25 and n = -3, so three zeros follow the point.
        text = "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    } else {
        // One digit before the point, and n - 1 is the exponent again: 1.5e-7 has n = -6 and is
        // written 1.5e-7.
        text = digits.substr(0, 1);
        if (k > 1)
            text += "." + digits.substr(1);
        text += (n - 1 >= 0) ? "e+" : "e-";
        text += std::to_string(std::abs(n - 1));
    }
    // Keeps a whole real distinct from an integer: 1500 becomes 1500.0, while 1e+21 already reads
    // as a real.
    if (text.find('.') == std::string::npos && text.find('e') == std::string::npos)
        text += ".0";
    return sign + text;
}

// Encodes the stretches between lone surrogates with Qt, and each lone surrogate by hand, since
// Qt's encoder would replace it and the original unit would be lost. jsonText reverses this.
std::string jsonString(const QString &text)
{
    std::string utf8;
    utf8.reserve(static_cast<std::size_t>(text.size()));
    const auto appendChunk = [&](qsizetype from, qsizetype to) {
        const QByteArray chunk = QStringView(text).mid(from, to - from).toUtf8();
        utf8.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
    };
    qsizetype chunkStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (!unit.isSurrogate())
            continue;
        // A proper pair stays in the chunk as one character. Stepping over its low half keeps that
        // half from being taken for a lone surrogate.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        appendChunk(chunkStart, i);
        detail::appendSurrogateSequence(utf8, unit.unicode());
        chunkStart = i + 1;
    }
    appendChunk(chunkStart, text.size());
    return utf8;
}

QString jsonText(const std::string &utf8)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    const std::size_t size = utf8.size();
    // Nearly every text holds no surrogate sequence: read it whole, into one allocation.
    const auto firstLead = static_cast<const unsigned char *>(std::memchr(bytes, 0xed, size));
    std::size_t i = firstLead ? std::size_t(firstLead - bytes) : size;
    // 0xED also begins ordinary characters, so finding one does not yet mean a surrogate sequence.
    while (i < size && !isSurrogateSequence(bytes, i, size))
        ++i;
    if (i == size)
        return textFromUtf8(QByteArrayView(utf8.data(), static_cast<qsizetype>(size)));
    QString text;
    // Enough for any result, as UTF-8 takes at least one byte for each UTF-16 unit.
    text.reserve(static_cast<qsizetype>(size));
    std::size_t chunkStart = 0;
    for (; i < size; ++i) {
        if (!isSurrogateSequence(bytes, i, size))
            continue;
        text += textFromUtf8(QByteArrayView(utf8.data() + chunkStart, static_cast<qsizetype>(i - chunkStart)));
        text += QChar(static_cast<char16_t>(surrogateOfSequence(bytes, i)));
        i += 2;
        chunkStart = i + 1;
    }
    text += textFromUtf8(QByteArrayView(utf8.data() + chunkStart, static_cast<qsizetype>(size - chunkStart)));
    return text;
}

void appendJsonText(std::string &out, const QString &text) { writeString(out, jsonString(text)); }

std::string writeJsonUtf8(const Json &value)
{
    std::string out;
    writeValue(out, value);
    return out;
}

// Runs the plain writer against a counter, so no text is built and a large value is left as soon
// as it passes the limit. A value that cannot be written still throws FormatError.
bool jsonUtf8FitsIn(const Json &value, std::size_t limit)
{
    ByteCounter counter(limit);
    try {
        writeValue(counter, value);
    } catch (const LimitPassed &) {
        return false;
    }
    return true;
}

QString writeJson(const Json &value)
{
    // Plain decoding is enough here, because writeString has already turned kept surrogates into
    // ASCII escapes.
    return QString::fromStdString(writeJsonUtf8(value));
}

namespace {

// A dynamic value as Json, refusing what has no canonical text; the writer sorts the keys.
Json jsonOfVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return static_cast<std::int64_t>(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Kept unsigned, so values above the signed 64-bit maximum do not turn negative.
        return static_cast<std::uint64_t>(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double real = value.toDouble();
        if (!std::isfinite(real))
            throw FormatError(kNonFiniteMessage);
        return real;
    }
    case QMetaType::QString:
        return jsonString(value.toString());
    default:
        break;
    }
    if (value.typeId() != QMetaType::QStringList && value.canConvert<QAssociativeIterable>()) {
        const QAssociativeIterable map = value.value<QAssociativeIterable>();
        Json object = Json::object();
        // All keys are checked before any value is converted, so a key that is not text is
        // reported ahead of an unsupported value.
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it.key().typeId() != QMetaType::QString)
                throw FormatError(QStringLiteral("Canonical JSON anahtarları metin olmalı."));
        }
        for (auto it = map.begin(); it != map.end(); ++it)
            object[jsonString(it.key().toString())] = jsonOfVariant(it.value());
        return object;
    }
    if (value.typeId() == QMetaType::QStringList || value.canConvert<QSequentialIterable>()) {
        Json list = Json::array();
        for (const QVariant &element : value.value<QSequentialIterable>())
            list.push_back(jsonOfVariant(element));
        return list;
    }
    throw FormatError(QStringLiteral("Canonical JSON değeri desteklenmiyor: ")
                      + QString::fromLatin1(value.typeName()) + QStringLiteral("."));
}

} // namespace

QString sha256Hex(const QByteArray &bytes)
{
    // OpenSSL's digest runs on the processor's SHA instructions where it has them, Qt's does not;
    // a sync digests every pushed row and every echo that comes back.
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size()), digest);
    // fromRawData only borrows `digest`; toHex makes its own copy, 64 lowercase characters, before
    // the array goes out of scope.
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char *>(digest), SHA256_DIGEST_LENGTH).toHex());
}

std::string writeCanonicalJsonUtf8(const Json &value)
{
    std::string out;
    writeCanonicalValue(out, value);
    return out;
}

QString writeCanonicalJson(const Json &value)
{
    return QString::fromStdString(writeCanonicalJsonUtf8(value));
}

QString canonicalJsonSha256(const Json &value)
{
    // One buffer a thread, kept between digests: a sync digests every row it pushes and every
    // echo, and a fresh text would grow through several allocations each time. A buffer grown
    // past a megabyte by one large value is let go rather than held.
    constexpr std::size_t kKeptBufferBytes = 1 << 20;
    thread_local std::string text;
    // Keeps the capacity, and also drops the partial text left behind when an earlier call on this
    // thread threw midway.
    text.clear();
    writeCanonicalValue(text, value);
    // The digest reads the buffer without copying it, so this has to come before the buffer may be
    // released below.
    const QString digest = sha256Hex(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
    if (text.capacity() > kKeptBufferBytes)
        std::string().swap(text);
    return digest;
}

QString canonicalJsonSha256(const QVariant &value)
{
    return canonicalJsonSha256(jsonOfVariant(value));
}

} // namespace orvel

// Stands outside orvel because an explicit instantiation must appear in a namespace that encloses
// the template.
template class nlohmann::basic_json<nlohmann::ordered_map>;
