#include "core/errors/errors.h"
#include "core/utils/json.h"

#include <cstring>
#include <limits>
#include <gtest/gtest.h>
#include <random>

using namespace orvel;

namespace {

// Equal in kind as well as value: 2, 2u and 2.0 differ here, and so do 0.0 and -0.0.
bool sameJson(const Json &a, const Json &b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Json::value_t::number_float: {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case Json::value_t::array:
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameJson(a[i], b[i]))
                return false;
        return true;
    case Json::value_t::object: {
        if (a.size() != b.size())
            return false;
        auto left = a.items().begin();
        auto right = b.items().begin();
        for (; left != a.items().end(); ++left, ++right)
            if (left.key() != right.key() || !sameJson(left.value(), right.value()))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

// What the library parser made of the text: its value, or its error text.
struct Outcome {
    std::optional<Json> value;
    std::string error;
};

Outcome libraryOutcome(const std::string &text)
{
    try {
        return {Json::parse(text), {}};
    } catch (const Json::exception &error) {
        // The error text travels in a QString, as it always did.
        return {std::nullopt, QString::fromUtf8(error.what()).toStdString()};
    }
}

template <class Read>
Outcome readerOutcome(Read read)
{
    try {
        return {read(), {}};
    } catch (const FormatError &error) {
        return {std::nullopt, error.message().toStdString()};
    }
}

// A text with every kind of token, escapes, multi-byte text, a byte order mark, line
// breaks, numbers at the edges of the integer ranges and a repeated key.
const std::string kSeed = "\xEF\xBB\xBF{\"a\":[1,-2,3.5e-3,1E+2,-0,0.0,18446744073709551615,18446744073709551616,"
                          "-9223372036854775808,-9223372036854775809,1e-400,-1e-400,true,false,null],\n"
                          " \"s\":\"x\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e7\\u20AC\\ud83d\\ude00\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80\","
                          "\r\n\t\"b\":{\"b\":1,\"a\":[2],\"b\":{\"c\":3}},\"e\":{},\"l\":[[]]}";

std::string mutated(std::mt19937 &random)
{
    static const std::string segments[] = {"{", "}", "[", "]", ",", ":", "\"", "\\", "\\u", "\\ud83d", "\\udc00",
                                         "0", "-", ".", "e", "1e999", "tru", "null", "\n", " ", std::string(1, '\0'),
                                         "\x01", "\xED\xA0\x80", "\xF4\x90", "\xC3", "\xff", "\xEF\xBB"};
    const auto pick = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random); };
    std::string text = kSeed;
    const std::size_t edits = 1 + pick(3);
    for (std::size_t i = 0; i < edits && !text.empty(); ++i) {
        const std::size_t at = pick(text.size());
        switch (pick(4)) {
        case 0: text.erase(at, 1 + pick(8)); break;
        case 1: text.insert(at, segments[pick(std::size(segments))]); break;
        case 2: text[at] = static_cast<char>(pick(256)); break;
        default: text.insert(at, text.substr(at, pick(16))); break;
        }
    }
    return text;
}

// The value with each unpaired surrogate made "?", as converting a QString to UTF-8 made
// it before the library parser saw the text; a repeated key that this makes keeps its first
// place and takes its last value, as a repeated key in the text does.
Json surrogatesAsQuestionMarks(const Json &value)
{
    if (value.is_string())
        return jsonText(value.get<std::string>()).toStdString();
    if (value.is_array()) {
        Json list = Json::array();
        for (const Json &element : value)
            list.push_back(surrogatesAsQuestionMarks(element));
        return list;
    }
    if (value.is_object()) {
        Json map = Json::object();
        for (const auto &[key, element] : value.items())
            map[jsonText(key).toStdString()] = surrogatesAsQuestionMarks(element);
        return map;
    }
    return value;
}

// The reader must agree with the library on `text`, except where the library refused a
// lone surrogate escape.
void expectSameAsLibrary(const std::string &text, const Outcome &library, const Outcome &ours, int &compared)
{
    if (!library.value && library.error.find("surrogate U+") != std::string::npos)
        return;
    ++compared;
    if (library.value) {
        ASSERT_TRUE(ours.value) << ours.error << " for " << text;
        ASSERT_TRUE(sameJson(*ours.value, *library.value)) << ours.value->dump() << " for " << text;
    } else {
        ASSERT_FALSE(ours.value) << "accepted " << text << " refused with " << library.error;
        ASSERT_EQ(ours.error, library.error) << text;
    }
}

} // namespace

TEST(JsonReader, ReadsAndRefusesExactlyAsTheLibraryParser)
{
    std::mt19937 random(11);
    int compared = 0;
    int accepted = 0;
    for (int i = 0; i < 6000; ++i) {
        const std::string text = i == 0 ? kSeed : mutated(random);
        const Outcome library = libraryOutcome(text);
        accepted += library.value.has_value();
        expectSameAsLibrary(text, library, readerOutcome([&] { return parseJsonUtf8(text); }), compared);
        // A QString made from UTF-8 holds no lone surrogate: both entry points must agree.
        const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        expectSameAsLibrary(text, libraryOutcome(qtext.toStdString()), readerOutcome([&] { return parseJson(qtext); }),
                            compared);
        // With unpaired surrogates in the QString, refusals must read as they did when the
        // text reached the library parser through toStdString(), which made each one "?".
        QString lone = qtext;
        for (std::size_t k = 0, count = 1 + random() % 2; k < count; ++k)
            lone.insert(static_cast<qsizetype>(random() % (lone.size() + 1)), QChar(char16_t(0xd800 + random() % 0x800)));
        expectSameAsLibrary(lone.toStdString(), libraryOutcome(lone.toStdString()),
                            readerOutcome([&] { return surrogatesAsQuestionMarks(parseJson(lone)); }), compared);
        if (HasFatalFailure())
            return;
    }
    // Every cut of the seed ends the text inside each kind of token and container.
    for (std::size_t size = 0; size < kSeed.size(); ++size) {
        const std::string text = kSeed.substr(0, size);
        expectSameAsLibrary(text, libraryOutcome(text), readerOutcome([&] { return parseJsonUtf8(text); }), compared);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(compared, 15000);
    EXPECT_GT(accepted, 100);
}

TEST(JsonReader, RefusesMalformedTextWithTheLibraryMessage)
{
    struct Case {
        std::string text;
        const char *message;
    };
    const char *const prefix = "[json.exception.parse_error.101] parse error at line ";
    const Case cases[] = {
        {"", "1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        {"[1,]", "1, column 4: syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal"},
        {"{\"a\" 1}", "1, column 6: syntax error while parsing object separator - unexpected number literal; expected ':'"},
        {"{1:2}", "1, column 2: syntax error while parsing object key - unexpected number literal; expected string literal"},
        {"{\"a\":1,}", "1, column 8: syntax error while parsing object key - unexpected '}'; expected string literal"},
        {"[1 2]", "1, column 4: syntax error while parsing array - unexpected number literal; expected ']'"},
        {"{\"a\":1 \"b\":2}", "1, column 10: syntax error while parsing object - unexpected string literal; expected '}'"},
        {"{\"a\":", "1, column 6: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        {"tru", "1, column 4: syntax error while parsing value - invalid literal; last read: 'tru'"},
        {"[1]x", "1, column 4: syntax error while parsing value - invalid literal; last read: '1]x'; expected end of input"},
        {"-x", "1, column 2: syntax error while parsing value - invalid number; expected digit after '-'; last read: '-x'"},
        {"1.e5", "1, column 3: syntax error while parsing value - invalid number; expected digit after '.'; last read: '1.e'"},
        {"1e+", "1, column 4: syntax error while parsing value - invalid number; expected digit after exponent sign; "
                "last read: '1e+'"},
        {"01", "1, column 2: syntax error while parsing value - unexpected number literal; expected end of input"},
        {"\"abc", "1, column 5: syntax error while parsing value - invalid string: missing closing quote; last read: '\"abc'"},
        {"\"\\x\"", "1, column 3: syntax error while parsing value - invalid string: forbidden character after backslash; "
                    "last read: '\"\\x'"},
        {"\"\\u12g4\"", "1, column 6: syntax error while parsing value - invalid string: '\\u' must be followed by 4 hex "
                        "digits; last read: '\"\\u12g'"},
        // A lone surrogate no longer stops the reader, so the fault after it is reported as before.
        {"\"\\ud83d\\u12\"", "1, column 12: syntax error while parsing value - invalid string: '\\u' must be followed by 4 "
                             "hex digits; last read: '\"\\ud83d\\u12\"'"},
        {"\"a\x01\"", "1, column 3: syntax error while parsing value - invalid string: control character U+0001 (SOH) must "
                      "be escaped to \\u0001; last read: '\"a<U+0001>'"},
        {"\"\n\"", "2, column 0: syntax error while parsing value - invalid string: control character U+000A (LF) must be "
                   "escaped to \\u000A or \\n; last read: '\"<U+000A>'"},
        {"[\n\n  }", "3, column 3: syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal"},
        {"{\"a\":1}}", "1, column 8: syntax error while parsing value - unexpected '}'; expected end of input"},
        // Bytes that are not UTF-8 reach the message as U+FFFD, through the QString that carries it.
        {"\xEF\xBB{}", "1, column 3: syntax error while parsing value - invalid BOM; must be 0xEF 0xBB 0xBF if given; "
                       "last read: '\xEF\xBF\xBD\xEF\xBF\xBD{'"},
        {"[\"a\xC3(\"]", "1, column 5: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; "
                        "last read: '\"a\xEF\xBF\xBD('"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string expected = prefix + std::string(c.message);
        EXPECT_EQ(libraryOutcome(c.text).error, expected);
        EXPECT_EQ(readerOutcome([&] { return parseJsonUtf8(c.text); }).error, expected);
        // A QString holds such bytes as U+FFFD already, so it is compared with what the library
        // made of its UTF-8.
        const QString qtext = QString::fromStdString(c.text);
        EXPECT_EQ(readerOutcome([&] { return parseJson(qtext); }).error, libraryOutcome(qtext.toStdString()).error);
    }
    for (const char *overflow : {"1e400", "[-1e400]"}) {
        SCOPED_TRACE(overflow);
        EXPECT_EQ(readerOutcome([&] { return parseJsonUtf8(overflow); }).error, libraryOutcome(overflow).error);
        EXPECT_EQ(readerOutcome([&] { return parseJsonUtf8(overflow); }).error.rfind("[json.exception.out_of_range.406] "
                                                                                      "number overflow parsing '", 0), 0u);
    }
}

TEST(JsonReader, KeepsNumberKindsKeyOrderAndTheLastOfARepeatedKey)
{
    Json repeated = Json::object();
    repeated["b"] = Json::array({std::uint64_t(3)});
    repeated["a"] = std::uint64_t(2);
    std::string manyKeys = "{";
    Json many = Json::object();
    for (int i = 0; i < 20; ++i) {
        manyKeys += "\"k" + std::to_string(19 - i) + "\":" + std::to_string(i) + ",";
        many["k" + std::to_string(19 - i)] = std::uint64_t(i == 16 ? 99 : i);
    }
    manyKeys += "\"k3\":99}";
    // Members that hold maps, lists and long texts, more than a map starts with room for: they
    // must come through the map's growth whole.
    std::string nestedKeys = "{";
    Json nested = Json::object();
    for (int i = 0; i < 20; ++i) {
        const std::string text = "a text longer than a short string " + std::to_string(i);
        nestedKeys += (i > 0 ? ",\"n" : "\"n") + std::to_string(i) + "\":{\"list\":[" + std::to_string(i) + ",\"" + text
                      + "\"],\"map\":{\"text\":\"" + text + "\"}}";
        nested["n" + std::to_string(i)] = {{"list", Json::array({std::uint64_t(i), text})}, {"map", {{"text", text}}}};
    }
    nestedKeys += "}";
    struct Case {
        std::string text;
        Json expected;
    };
    const Case cases[] = {
        {"2", Json(std::uint64_t(2))},
        {"-2", Json(std::int64_t(-2))},
        {"2.0", Json(2.0)},
        {"-0", Json(std::int64_t(0))},
        {"-0.0", Json(-0.0)},
        {"18446744073709551615", Json(std::uint64_t(18446744073709551615ull))},
        {"18446744073709551616", Json(18446744073709551616.0)},
        {"-9223372036854775808", Json(std::numeric_limits<std::int64_t>::min())},
        {"-9223372036854775809", Json(-9223372036854775809.0)},
        {"1e-400", Json(0.0)},
        {"-1e-400", Json(-0.0)},
        {"4.9e-324", Json(4.9e-324)},
        {"{\"b\":1,\"a\":2,\"b\":[3]}", repeated},
        {manyKeys, many},
        {nestedKeys, nested},
        // As before, a NUL byte outside a string ends the text.
        {std::string("[1]\0x", 5), Json::array({std::uint64_t(1)})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(sameJson(parseJsonUtf8(c.text), c.expected)) << parseJsonUtf8(c.text).dump();
        EXPECT_TRUE(sameJson(Json::parse(c.text), c.expected));
    }
}

// Text whose integers must stay integers refuses one written beyond the 64-bit range, at any
// depth, with the library's overflow message; the range's ends and reals read as always.
TEST(JsonReader, RefusesIntegersBeyondSixtyFourBitsWhenAsked)
{
    const struct {
        const char *text;
        const char *number;
    } refused[] = {
        {"18446744073709551616", "18446744073709551616"},
        {"-9223372036854775809", "-9223372036854775809"},
        {"[1,{\"a\":99999999999999999999}]", "99999999999999999999"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readerOutcome([&] { return parseJsonUtf8(c.text, JsonWideIntegers::refused); }).error,
                  std::string("[json.exception.out_of_range.406] number overflow parsing '") + c.number + "'");
    }
    for (const char *text : {"18446744073709551615", "-9223372036854775808", "18446744073709551616.0", "1e19"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(sameJson(parseJsonUtf8(text, JsonWideIntegers::refused), parseJsonUtf8(text)));
    }
}

TEST(JsonReader, ReadsLoneSurrogatesBackAsTheWriterWroteThem)
{
    struct Case {
        const char *text;             // as the writer writes it
        std::u16string units;         // the text the value holds
    };
    const Case cases[] = {
        {"\"a\\ud83db\"", u"a\xd83d" u"b"},
        {"\"\\udc00\"", u"\xdc00"},
        {"\"ab\\ud83d\"", u"ab\xd83d"},
        {"\"\xF0\x9F\x98\x80\"", u"\xd83d\xde00"},
        {"\"\\ude00\\ud83d\"", u"\xde00\xd83d"},
        {"\"\\ud83d\xF0\x9F\x98\x80\\udfff\"", u"\xd83d\xd83d\xde00\xdfff"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString expected = QString::fromStdU16String(c.units);
        for (const Json &read : {parseJsonUtf8(c.text), parseJson(QString::fromUtf8(c.text))}) {
            ASSERT_TRUE(read.is_string());
            EXPECT_EQ(jsonText(read.get<std::string>()), expected);
            EXPECT_EQ(read.get<std::string>(), jsonString(expected));
            EXPECT_EQ(writeJsonUtf8(read), c.text);
        }
        const std::string asKey = "{" + std::string(c.text) + ":1}";
        EXPECT_EQ(writeJsonUtf8(parseJsonUtf8(asKey)), asKey);
    }
    // A pair written as two escapes reads as its character, as it always did.
    EXPECT_EQ(parseJsonUtf8("\"\\ud83d\\ude00\""), Json("\xF0\x9F\x98\x80"));
}

TEST(JsonReader, KeepsTheUnpairedSurrogatesOfAQString)
{
    const QString lone = QStringLiteral("[\"a") + QChar(0xd83d) + QStringLiteral("b\",\"") + QChar(0xdc00)
        + QStringLiteral("\"]");
    const Json read = parseJson(lone);
    EXPECT_EQ(jsonText(read[0].get<std::string>()), QStringLiteral("a") + QChar(0xd83d) + QStringLiteral("b"));
    EXPECT_EQ(jsonText(read[1].get<std::string>()), QString(QChar(0xdc00)));
    EXPECT_EQ(writeJson(read), QStringLiteral("[\"a\\ud83db\",\"\\udc00\"]"));

    // A raw high surrogate and an escaped low one make a pair in UTF-16, so they read as one character.
    EXPECT_EQ(parseJson(QStringLiteral("\"") + QChar(0xd83d) + QStringLiteral("\\ude00\"")), Json("\xF0\x9F\x98\x80"));

    // In an error message such a surrogate is one character, shown as "?", as before.
    const QString broken = QStringLiteral("[\"a") + QChar(0xd83d) + QStringLiteral("\x01\"]");
    EXPECT_EQ(readerOutcome([&] { return parseJson(broken); }).error,
              "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error while parsing value - "
              "invalid string: control character U+0001 (SOH) must be escaped to \\u0001; last read: '\"a?<U+0001>'");

    // UTF-8 input never holds the three-byte form: it stays ill-formed there.
    EXPECT_EQ(readerOutcome([] { return parseJsonUtf8("\"\xED\xA0\x80\""); }).error.rfind(
                  "[json.exception.parse_error.101] parse error at line 1, column 3: syntax error while parsing value - "
                  "invalid string: ill-formed UTF-8 byte; last read: '\"", 0),
              0u);
}

TEST(JsonReader, RefusesNestingDeeperThanTheBound)
{
    const auto arrays = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_EQ(parseJsonUtf8(arrays(kJsonMaxDepth)).size(), 1u);
    EXPECT_EQ(readerOutcome([&] { return parseJsonUtf8(arrays(kJsonMaxDepth + 1)); }).error,
              "JSON text nests deeper than 512 levels at line 1, column 513.");
    std::string maps;
    for (int i = 0; i <= kJsonMaxDepth; ++i)
        maps += "{\"a\":";
    EXPECT_EQ(readerOutcome([&] { return parseJson(QString::fromStdString(maps)); }).error,
              "JSON text nests deeper than 512 levels at line 1, column 2561.");
    // A million levels are refused at the bound, long before the end of the text.
    EXPECT_FALSE(readerOutcome([&] { return parseJsonUtf8(arrays(1000000)); }).value);
}
