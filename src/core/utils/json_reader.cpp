// parseJson and parseJsonUtf8 (declared in json.h).
//
// The reader scans exactly as the nlohmann parser it replaces: the same texts are
// accepted with the same values, and malformed text is refused with the same message,
// position and "last read" text, because stored texts and the errors that name them
// must not change with the reader. It departs from that parser only where our own
// writer's output demands it: a \u escape of a surrogate outside a pair reads as that
// surrogate, and nesting is bounded by kJsonMaxDepth.

#include "core/errors/errors.h"
#include "core/utils/json.h"
#include "core/utils/json_detail.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvel {
namespace {

enum class Token {
    uninitialized,
    literalTrue,
    literalFalse,
    literalNull,
    string,
    unsignedNumber,
    integerNumber,
    realNumber,
    beginArray,
    beginObject,
    endArray,
    endObject,
    nameSeparator,
    valueSeparator,
    parseError,
    endOfInput,
    literalOrValue,
};

const char *tokenName(Token token)
{
    switch (token) {
    case Token::uninitialized: return "<uninitialized>";
    case Token::literalTrue: return "true literal";
    case Token::literalFalse: return "false literal";
    case Token::literalNull: return "null literal";
    case Token::string: return "string literal";
    case Token::unsignedNumber:
    case Token::integerNumber:
    case Token::realNumber: return "number literal";
    case Token::beginArray: return "'['";
    case Token::beginObject: return "'{'";
    case Token::endArray: return "']'";
    case Token::endObject: return "'}'";
    case Token::nameSeparator: return "':'";
    case Token::valueSeparator: return "','";
    case Token::parseError: return "<parse error>";
    case Token::endOfInput: return "end of input";
    case Token::literalOrValue: return "'[', '{', or a literal";
    }
    return "unknown token";
}

std::string controlCharacterMessage(int c)
{
    static const char *const names[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF",
                                        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    char code[16];
    std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(c));
    std::string message = std::string("invalid string: control character U+") + code + " (" + names[c]
        + ") must be escaped to \\u" + code;
    const char *shortEscape = c == 0x08 ? "\\b" : c == 0x09 ? "\\t" : c == 0x0a ? "\\n" : c == 0x0c ? "\\f"
        : c == 0x0d ? "\\r" : nullptr;
    if (shortEscape)
        message += std::string(" or ") + shortEscape;
    return message;
}

// Joins each surrogate sequence of a high surrogate that is directly followed by one of
// a low surrogate into the four-byte form of their character, as a pair of escapes reads.
void joinSurrogatePairs(std::string &utf8)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    const std::size_t size = utf8.size();
    std::size_t out = 0;
    for (std::size_t i = 0; i < size;) {
        if (i + 6 <= size && detail::isSurrogateSequence(bytes, i, size) && bytes[i + 1] < 0xb0
            && detail::isSurrogateSequence(bytes, i + 3, size) && bytes[i + 4] >= 0xb0) {
            const unsigned code = 0x10000u + ((detail::surrogateOfSequence(bytes, i) - 0xd800u) << 10)
                + (detail::surrogateOfSequence(bytes, i + 3) - 0xdc00u);
            utf8[out++] = static_cast<char>(0xf0 | (code >> 18));
            utf8[out++] = static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            utf8[out++] = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            utf8[out++] = static_cast<char>(0x80 | (code & 0x3f));
            i += 6;
            continue;
        }
        utf8[out++] = utf8[i++];
    }
    utf8.resize(out);
}

constexpr int kEnd = -1;

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

// The library's lexer, read position and line and column counting included: an error
// names the position after the character that broke the text (an end of text counts as
// one more character), and "last read" is what was read since the token began.
class JsonLexer {
public:
    JsonLexer(std::string_view text, bool rawSurrogates) : _text(text), _rawSurrogates(rawSurrogates) {}

    Token scan()
    {
        if (!_started) {
            _started = true;
            if (!skipByteOrderMark())
                return fail("invalid BOM; must be 0xEF 0xBB 0xBF if given");
        }
        do
            get();
        while (_current == ' ' || _current == '\t' || _current == '\n' || _current == '\r');

        switch (_current) {
        case '[': return Token::beginArray;
        case ']': return Token::endArray;
        case '{': return Token::beginObject;
        case '}': return Token::endObject;
        case ':': return Token::nameSeparator;
        case ',': return Token::valueSeparator;
        case 't': return scanLiteral("true", Token::literalTrue);
        case 'f': return scanLiteral("false", Token::literalFalse);
        case 'n': return scanLiteral("null", Token::literalNull);
        case '"': return scanString();
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9': return scanNumber();
        // The library reads a NUL byte outside a string as the end of the text.
        case '\0':
        case kEnd: return Token::endOfInput;
        default: return fail("invalid literal");
        }
    }

    std::string &string() { return _buffer; }
    std::uint64_t unsignedValue() const { return _unsigned; }
    std::int64_t integerValue() const { return _integer; }
    double realValue() const { return _real; }
    // Whether the last real was written as an integer, one beyond the 64-bit range.
    bool realWasInteger() const { return _realWasInteger; }
    const std::string &errorMessage() const { return _error; }

    std::string position() const
    {
        return " at line " + std::to_string(_line + 1) + ", column " + std::to_string(_column);
    }

    // The text read since the token began, control characters shown as <U+XXXX> and a
    // QString's unpaired surrogate as the "?" that its conversion to UTF-8 used to give.
    std::string lastRead() const
    {
        const auto *bytes = reinterpret_cast<const unsigned char *>(_text.data());
        std::string result;
        for (std::size_t i = _tokenStart; i < tokenEnd(); ++i) {
            const unsigned char c = bytes[i];
            if (_rawSurrogates && detail::isSurrogateSequence(bytes, i, _text.size())) {
                result += '?';
                i += 2;
            } else if (c <= 0x1f) {
                char escaped[9];
                std::snprintf(escaped, sizeof escaped, "<U+%.4X>", static_cast<unsigned>(c));
                result += escaped;
            } else {
                result += static_cast<char>(c);
            }
        }
        return result;
    }

private:
    int get()
    {
        ++_column;
        if (_ungot)
            _ungot = false;
        else
            _current = _index < _text.size() ? static_cast<unsigned char>(_text[_index++]) : kEnd;
        if (_current == '\n') {
            ++_line;
            _column = 0;
        }
        return _current;
    }

    // Like the library, an unread line feed leaves the column at 0.
    void unget()
    {
        _ungot = true;
        if (_column == 0) {
            if (_line > 0)
                --_line;
        } else {
            --_column;
        }
    }

    std::size_t tokenEnd() const { return _index - (_ungot && _current != kEnd ? 1 : 0); }

    // The current character, already read, begins a token.
    void beginToken() { _tokenStart = _index - 1; }

    Token fail(std::string message)
    {
        _error = std::move(message);
        return Token::parseError;
    }

    bool skipByteOrderMark()
    {
        if (get() == 0xef)
            return get() == 0xbb && get() == 0xbf;
        unget();
        return true;
    }

    Token scanLiteral(std::string_view literal, Token token)
    {
        for (std::size_t i = 1; i < literal.size(); ++i)
            if (get() != literal[i])
                return fail("invalid literal");
        return token;
    }

    // Reads the four hex digits after "\u"; -1 when one is missing.
    int codepoint()
    {
        int value = 0;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const int c = get();
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else
                return -1;
            value += digit << shift;
        }
        return value;
    }

    void appendCodepoint(unsigned code)
    {
        if (code < 0x80) {
            _buffer += static_cast<char>(code);
        } else if (code < 0x800) {
            _buffer += static_cast<char>(0xc0 | (code >> 6));
            _buffer += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            _buffer += static_cast<char>(0xe0 | (code >> 12));
            _buffer += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            _buffer += static_cast<char>(0x80 | (code & 0x3f));
        }
    }

    // Adds the lead byte and reads one continuation byte per range.
    bool nextBytesInRange(std::initializer_list<int> ranges)
    {
        _buffer += static_cast<char>(_current);
        for (auto range = ranges.begin(); range != ranges.end(); range += 2) {
            const int c = get();
            if (c < range[0] || c > range[1]) {
                _error = "invalid string: ill-formed UTF-8 byte";
                return false;
            }
            _buffer += static_cast<char>(c);
        }
        return true;
    }

    bool readEscape()
    {
        switch (get()) {
        case '"': _buffer += '"'; return true;
        case '\\': _buffer += '\\'; return true;
        case '/': _buffer += '/'; return true;
        case 'b': _buffer += '\b'; return true;
        case 'f': _buffer += '\f'; return true;
        case 'n': _buffer += '\n'; return true;
        case 'r': _buffer += '\r'; return true;
        case 't': _buffer += '\t'; return true;
        case 'u': {
            const int code = codepoint();
            if (code < 0) {
                _error = "invalid string: '\\u' must be followed by 4 hex digits";
                return false;
            }
            // Each surrogate is kept on its own; a high one directly followed by a low
            // one is joined into their character when the string ends.
            if (code >= 0xd800 && code <= 0xdfff) {
                detail::appendSurrogateSequence(_buffer, static_cast<unsigned>(code));
                _surrogates = true;
            } else {
                appendCodepoint(static_cast<unsigned>(code));
            }
            return true;
        }
        default:
            _error = "invalid string: forbidden character after backslash";
            return false;
        }
    }

    bool readMultibyte(int lead)
    {
        if (lead >= 0xc2 && lead <= 0xdf)
            return nextBytesInRange({0x80, 0xbf});
        if (lead == 0xe0)
            return nextBytesInRange({0xa0, 0xbf, 0x80, 0xbf});
        if (lead == 0xed) {
            // A QString's unpaired surrogate arrives in its three-byte form. Positions count
            // it as one character, as they did when it reached the parser as "?".
            if (!_rawSurrogates)
                return nextBytesInRange({0x80, 0x9f, 0x80, 0xbf});
            if (!nextBytesInRange({0x80, 0xbf, 0x80, 0xbf}))
                return false;
            if (static_cast<unsigned char>(_buffer[_buffer.size() - 2]) >= 0xa0) {
                _surrogates = true;
                _column -= 2;
            }
            return true;
        }
        if (lead >= 0xe1 && lead <= 0xef)
            return nextBytesInRange({0x80, 0xbf, 0x80, 0xbf});
        if (lead == 0xf0)
            return nextBytesInRange({0x90, 0xbf, 0x80, 0xbf, 0x80, 0xbf});
        if (lead >= 0xf1 && lead <= 0xf3)
            return nextBytesInRange({0x80, 0xbf, 0x80, 0xbf, 0x80, 0xbf});
        if (lead == 0xf4)
            return nextBytesInRange({0x80, 0x8f, 0x80, 0xbf, 0x80, 0xbf});
        _error = "invalid string: ill-formed UTF-8 byte";
        return false;
    }

    Token scanString()
    {
        beginToken();
        _buffer.clear();
        _surrogates = false;
        while (true) {
            // Plain ASCII is taken in runs; a run holds no line feed, so only the column moves.
            if (!_ungot) {
                std::size_t end = _index;
                while (end < _text.size()) {
                    const auto c = static_cast<unsigned char>(_text[end]);
                    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
                        break;
                    ++end;
                }
                if (end != _index) {
                    _buffer.append(_text.data() + _index, end - _index);
                    _column += end - _index;
                    _index = end;
                }
            }
            const int c = get();
            if (c == kEnd)
                return fail("invalid string: missing closing quote");
            if (c == '"') {
                if (_surrogates)
                    joinSurrogatePairs(_buffer);
                return Token::string;
            }
            if (c == '\\') {
                if (!readEscape())
                    return Token::parseError;
            } else if (c < 0x20) {
                return fail(controlCharacterMessage(c));
            } else if (c < 0x80) {
                _buffer += static_cast<char>(c);
            } else if (!readMultibyte(c)) {
                return Token::parseError;
            }
        }
    }

    Token scanNumber()
    {
        beginToken();
        Token type = Token::unsignedNumber;
        int c = _current;
        if (c == '-') {
            type = Token::integerNumber;
            c = get();
            if (!isDigit(c))
                return fail("invalid number; expected digit after '-'");
        }
        if (c == '0') {
            c = get();
        } else {
            do
                c = get();
            while (isDigit(c));
        }
        if (c == '.') {
            type = Token::realNumber;
            if (!isDigit(get()))
                return fail("invalid number; expected digit after '.'");
            do
                c = get();
            while (isDigit(c));
        }
        if (c == 'e' || c == 'E') {
            type = Token::realNumber;
            c = get();
            if (c == '+' || c == '-') {
                if (!isDigit(get()))
                    return fail("invalid number; expected digit after exponent sign");
            } else if (!isDigit(c)) {
                return fail("invalid number; expected '+', '-', or digit after exponent");
            }
            do
                c = get();
            while (isDigit(c));
        }
        unget();
        return convertNumber(type);
    }

    // Integers that do not fit read as reals, as in the library.
    Token convertNumber(Token type)
    {
        const char *first = _text.data() + _tokenStart;
        const char *last = _text.data() + tokenEnd();
        if (type == Token::unsignedNumber && std::from_chars(first, last, _unsigned).ec == std::errc())
            return Token::unsignedNumber;
        if (type == Token::integerNumber && std::from_chars(first, last, _integer).ec == std::errc())
            return Token::integerNumber;
        _realWasInteger = type != Token::realNumber;
        // from_chars rounds as strtod does but leaves the value alone where strtod gives
        // zero or infinity; that rare case goes to strtod itself, with the locale's
        // decimal point as the library hands it over.
        if (std::from_chars(first, last, _real).ec == std::errc::result_out_of_range) {
            std::string number(first, last);
            const lconv *locale = std::localeconv();
            const char point = locale && locale->decimal_point ? *locale->decimal_point : '.';
            for (char &character : number)
                if (character == '.')
                    character = point;
            _real = std::strtod(number.c_str(), nullptr);
        }
        return Token::realNumber;
    }

    std::string_view _text;
    bool _rawSurrogates;
    std::size_t _index = 0;
    int _current = kEnd;
    bool _ungot = false;
    bool _started = false;
    std::size_t _line = 0;
    std::size_t _column = 0;
    std::size_t _tokenStart = 0;
    std::string _buffer;
    bool _surrogates = false;
    std::uint64_t _unsigned = 0;
    std::int64_t _integer = 0;
    double _real = 0;
    bool _realWasInteger = false;
    std::string _error;
};

// A repeated key keeps its first place and takes its last value, as the library's
// object[key] does; entries are appended while reading and settled once the map closes.
void settleRepeatedKeys(Json::object_t &object)
{
    const std::size_t size = object.size();
    if (size < 2)
        return;
    const auto entry = object.begin();
    bool repeated = false;
    if (size <= 16) {
        for (std::size_t i = 1; i < size && !repeated; ++i)
            for (std::size_t j = 0; j < i && !repeated; ++j)
                repeated = entry[i].first == entry[j].first;
    } else {
        std::unordered_set<std::string_view> seen;
        seen.reserve(size);
        for (const auto &[key, value] : object)
            if (!seen.insert(key).second) {
                repeated = true;
                break;
            }
    }
    if (!repeated)
        return;
    std::unordered_map<std::string_view, std::size_t> lastIndex;
    for (std::size_t i = 0; i < size; ++i)
        lastIndex[entry[i].first] = i;
    Json::object_t settled;
    for (std::size_t i = 0; i < size; ++i) {
        const auto last = lastIndex.find(entry[i].first);
        if (last == lastIndex.end())
            continue;
        settled.emplace_back(entry[i].first, std::move(entry[last->second].second));
        lastIndex.erase(last);
    }
    object.swap(settled);
}

// A map's members have a const key, so a vector growing on its own copies every value read
// so far, nested maps and lists included; here the values move and only the keys are copied.
void growMoving(Json::object_t &object)
{
    Json::object_t grown;
    grown.reserve(std::max<std::size_t>(8, object.capacity() * 2));
    for (auto &[key, value] : object)
        grown.emplace_back(key, std::move(value));
    object.swap(grown);
}

// The library parser's loop: a stack of the open arrays and maps instead of recursion.
class JsonParser {
public:
    JsonParser(std::string_view text, bool rawSurrogates, JsonWideIntegers wideIntegers = JsonWideIntegers::asReals)
        : _lexer(text, rawSurrogates), _wideIntegers(wideIntegers)
    {
    }

    Json parse()
    {
        next();
        bool closed = false;
        while (true) {
            if (!closed) {
                switch (_token) {
                case Token::beginObject:
                    open(Json::object());
                    if (next() == Token::endObject) {
                        _open.pop_back();
                        break;
                    }
                    readKey();
                    next();
                    continue;
                case Token::beginArray:
                    open(Json::array());
                    if (next() == Token::endArray) {
                        _open.pop_back();
                        break;
                    }
                    continue;
                case Token::realNumber:
                    if (!std::isfinite(_lexer.realValue())
                        || (_lexer.realWasInteger() && _wideIntegers == JsonWideIntegers::refused))
                        throw FormatError(QString::fromUtf8("[json.exception.out_of_range.406] number overflow parsing '"
                                                            + _lexer.lastRead() + "'"));
                    place(_lexer.realValue());
                    break;
                case Token::literalFalse: place(false); break;
                case Token::literalTrue: place(true); break;
                case Token::literalNull: place(nullptr); break;
                case Token::integerNumber: place(_lexer.integerValue()); break;
                case Token::unsignedNumber: place(_lexer.unsignedValue()); break;
                case Token::string: place(std::move(_lexer.string())); break;
                case Token::parseError: syntaxError(Token::uninitialized, "value");
                default: syntaxError(Token::literalOrValue, "value");
                }
            }
            closed = false;
            if (_open.empty())
                break;
            if (_open.back()->is_array()) {
                if (next() == Token::valueSeparator) {
                    next();
                    continue;
                }
                if (_token != Token::endArray)
                    syntaxError(Token::endArray, "array");
                _open.pop_back();
                closed = true;
                continue;
            }
            if (next() == Token::valueSeparator) {
                next();
                readKey();
                next();
                continue;
            }
            if (_token != Token::endObject)
                syntaxError(Token::endObject, "object");
            settleRepeatedKeys(_open.back()->get_ref<Json::object_t &>());
            _open.pop_back();
            closed = true;
        }
        if (next() != Token::endOfInput)
            syntaxError(Token::endOfInput, "value");
        return std::move(_result);
    }

private:
    Token next() { return _token = _lexer.scan(); }

    Json *place(Json value)
    {
        if (_open.empty()) {
            _result = std::move(value);
            return &_result;
        }
        Json &container = *_open.back();
        if (container.is_array()) {
            auto &array = container.get_ref<Json::array_t &>();
            array.push_back(std::move(value));
            return &array.back();
        }
        Json &slot = container.get_ref<Json::object_t &>().back().second;
        slot = std::move(value);
        return &slot;
    }

    void open(Json container)
    {
        if (_open.size() == static_cast<std::size_t>(kJsonMaxDepth))
            throw FormatError(QString::fromUtf8("JSON text nests deeper than " + std::to_string(kJsonMaxDepth)
                                                + " levels" + _lexer.position() + "."));
        _open.push_back(place(std::move(container)));
    }

    // The current token must be a key, followed by ':'.
    void readKey()
    {
        if (_token != Token::string)
            syntaxError(Token::string, "object key");
        Json::object_t &object = _open.back()->get_ref<Json::object_t &>();
        if (object.size() == object.capacity())
            growMoving(object);
        object.emplace_back(std::move(_lexer.string()), nullptr);
        if (next() != Token::nameSeparator)
            syntaxError(Token::nameSeparator, "object separator");
    }

    [[noreturn]] void syntaxError(Token expected, const char *context)
    {
        std::string message = std::string("syntax error while parsing ") + context + " - ";
        if (_token == Token::parseError)
            message += _lexer.errorMessage() + "; last read: '" + _lexer.lastRead() + "'";
        else
            message += std::string("unexpected ") + tokenName(_token);
        if (expected != Token::uninitialized)
            message += std::string("; expected ") + tokenName(expected);
        throw FormatError(QString::fromUtf8("[json.exception.parse_error.101] parse error" + _lexer.position() + ": "
                                            + message));
    }

    JsonLexer _lexer;
    JsonWideIntegers _wideIntegers;
    Token _token = Token::uninitialized;
    Json _result;
    std::vector<Json *> _open;
};

} // namespace

Json parseJsonUtf8(std::string_view text, JsonWideIntegers wideIntegers)
{
    return JsonParser(text, false, wideIntegers).parse();
}

Json parseJson(const QString &text)
{
    return JsonParser(jsonString(text), true).parse();
}

} // namespace orvel
