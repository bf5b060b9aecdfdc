#include "core/utils/json.h"

#include "core/errors/errors.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>

using namespace orvel;

struct RealCase {
    double value;
    const char *text;
};

const RealCase kRealCases[] = {
    {1.0, "1.0"},       {100.0, "100.0"},   {0.5, "0.5"},       {1e21, "1e+21"},
    {1.5e-7, "1.5e-7"}, {-0.0, "-0.0"},     {0.1, "0.1"},       {123456789012345680000.0, "123456789012345680000.0"},
    {0.000001, "0.000001"}, {1e-7, "1e-7"}, {-2.5, "-2.5"},     {1.7976931348623157e308, "1.7976931348623157e+308"},
};

TEST(JsonWriter, WritesRealsInTheEcmaScriptForm)
{
    for (const auto &c : kRealCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatJsonReal(c.value), c.text);
    }
}

TEST(JsonWriter, KeepsIntegersAndRealsApartAndEscapesMinimally)
{
    Json value = {{"i", 2}, {"r", 2.0}, {"s", "a\"\\\b\t\n\f\r\x01/ç"}};
    EXPECT_EQ(writeJsonUtf8(value), "{\"i\":2,\"r\":2.0,\"s\":\"a\\\"\\\\\\b\\t\\n\\f\\r\\u0001/ç\"}");
}

TEST(JsonWriter, EscapesControlsAndLoneSurrogatesOnly)
{
    const std::string controls("\x00\x0b\x1f\x7f", 4);
    EXPECT_EQ(writeJsonUtf8(Json(controls)), "\"\\u0000\\u000b\\u001f\x7f\"");

    // A surrogate outside a pair is written as its escape; a pair is written as itself.
    const QString text = QString(QChar(0xd83d)) + u'a' + QChar(0xdc00) + QChar(0xde00) + QChar(0xd83d)
        + QChar(0xd83d) + QChar(0xde00);
    EXPECT_EQ(writeJson(Json(jsonString(text))), QStringLiteral("\"\\ud83da\\udc00\\ude00\\ud83d\U0001F600\""));
    EXPECT_EQ(jsonText(jsonString(text)), text);
    // A character of the surrogates' lead byte that is none (U+D7FF) stays itself between runs.
    const QString neighbours = QStringLiteral("ab") + QChar(0xd7ff) + QStringLiteral("\"c") + QChar(0xdc00);
    EXPECT_EQ(writeJson(Json(jsonString(neighbours))),
              QStringLiteral("\"ab") + QChar(0xd7ff) + QStringLiteral("\\\"c\\udc00\""));
    EXPECT_EQ(canonicalJsonSha256(QVariant(QString(QChar(0xdfff)))),
              sha256Hex(QByteArrayLiteral("\"\\udfff\"")));
}

// A U+FEFF is a character like any other: at the start of a text, doubled, and right after a
// lone surrogate's escape, where the reader starts a new run of UTF-8.
TEST(JsonText, KeepsEveryByteOrderMark)
{
    const QChar bom(0xfeff);
    const QString cases[] = {
        QString(bom) + QStringLiteral("abc"),
        QString(bom) + bom + QStringLiteral("abc"),
        QString(bom),
        QString(QChar(0xd83d)) + bom + QStringLiteral("x"),
        QStringLiteral("a") + QChar(0xdc00) + bom + bom,
    };
    for (const QString &text : cases) {
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());
        EXPECT_EQ(jsonText(jsonString(text)), text);
        EXPECT_EQ(jsonText(parseJsonUtf8(writeJsonUtf8(Json(jsonString(text)))).get<std::string>()), text);
    }
}

// Other characters of the same lead byte (U+D000..U+D7FF) do not hide a lone surrogate behind
// them, nor stand for one.
TEST(JsonText, TellsALoneSurrogateFromItsNeighbours)
{
    const QString cases[] = {
        QString(QChar(0xd7ff)) + QChar(0xdc00),
        QStringLiteral("a") + QChar(0xd000) + QStringLiteral("b") + QChar(0xd83d),
        QString(QChar(0xd7ff)) + QChar(0xd000),
        QString(QChar(0xd7ff)) + QChar(0xd83d) + QChar(0xde00),
    };
    for (const QString &text : cases) {
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());
        EXPECT_EQ(jsonText(jsonString(text)), text);
    }
}

// The count matches the written text byte for byte, escapes and multi-byte characters included.
TEST(JsonWriter, FitsInCountsTheBytesTheWriterWrites)
{
    const QString loneSurrogate(QChar(0xd800));
    const Json values[] = {
        Json::object(),
        {{"a", {1, 2.5, nullptr, true}}, {"b", "ç\"\n\x01"}},
        {{"s", jsonString(loneSurrogate + QStringLiteral("İ😀"))}},
    };
    for (const Json &value : values) {
        const std::size_t size = writeJsonUtf8(value).size();
        SCOPED_TRACE(size);
        EXPECT_TRUE(jsonUtf8FitsIn(value, size));
        EXPECT_FALSE(jsonUtf8FitsIn(value, size - 1));
    }
    EXPECT_THROW(jsonUtf8FitsIn(Json(std::nan("")), 100), FormatError);
}

TEST(CanonicalJson, SortsKeysByUtf16CodeUnits)
{
    Json value = Json::object();
    for (const char *key : {"ç", "aa", "Z", "a", "B"})
        value[key] = 1;
    // U+1F600 is the pair D83D DE00, so it sorts before U+FF21 although its code point
    // (and its UTF-8) is greater.
    Json wide = Json::object();
    wide["\uff21"] = 1;
    wide["\U0001F600"] = 2;
    // Objects inside lists and objects are sorted too, the ASCII ones by their bytes.
    Json nested = Json::object();
    nested["z"] = Json::array({Json{{"y", 1}, {"b", Json{{"d", 1.5}, {"c", nullptr}}}}, 2});
    nested["m"] = wide;
    struct Case {
        const char *name;
        Json value;
        std::string expected;
    };
    const Case cases[] = {
        {"mixed", value, "{\"B\":1,\"Z\":1,\"a\":1,\"aa\":1,\"ç\":1}"},
        {"wide", wide, "{\"\U0001F600\":2,\"\uff21\":1}"},
        {"nested", nested, "{\"m\":{\"\U0001F600\":2,\"\uff21\":1},\"z\":[{\"b\":{\"c\":null,\"d\":1.5},\"y\":1},2]}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writeCanonicalJson(c.value), QString::fromStdString(c.expected));
        EXPECT_EQ(writeCanonicalJsonUtf8(c.value), c.expected);
    }
}

TEST(CanonicalJson, DigestIgnoresInsertionOrderAndHashesCompactText)
{
    Json first = Json::object();
    first["b"] = 1;
    first["a"] = Json::array({true, nullptr});
    Json second = Json::object();
    second["a"] = Json::array({true, nullptr});
    second["b"] = 1;
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash("{\"a\":[true,null],\"b\":1}", QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(canonicalJsonSha256(first), expected);
    EXPECT_EQ(canonicalJsonSha256(second), expected);
    EXPECT_EQ(canonicalJsonSha256(Json(nullptr)),
              QString::fromLatin1(QCryptographicHash::hash("null", QCryptographicHash::Sha256).toHex()));
    EXPECT_NE(canonicalJsonSha256(Json{{"k", 2}}), canonicalJsonSha256(Json{{"k", 2.0}}));
}

// Published digests, across the one-block and two-block paddings, and a long text against Qt's
// own digest: every stored receipt was digested one way or the other.
TEST(Sha256Hex, GivesTheStandardDigestOfAnyLength)
{
    const struct {
        QByteArray bytes;
        const char *digest;
    } known[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto &k : known)
        EXPECT_EQ(sha256Hex(k.bytes), QString::fromLatin1(k.digest)) << k.bytes.toStdString();
    QByteArray text;
    for (int i = 0; i < 1000; ++i)
        text += QStringLiteral("ğ%1,").arg(i).toUtf8();
    EXPECT_EQ(sha256Hex(text), QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex()));
}

// Digests share one buffer: each must be of its own text, after a longer text, after a
// value refused halfway through its text, and after one too large for the buffer to be kept.
TEST(CanonicalJson, EachDigestIsOfItsOwnTextAlone)
{
    const auto digestOfText = [](const Json &value) {
        const std::string text = writeCanonicalJsonUtf8(value);
        return QString::fromLatin1(
            QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex());
    };
    const Json longText{{"z", std::string(3000, 'x') + "\"\n\xc3\xa7"}, {"a", -1.5e-7}};
    const Json small{{"b", 1}, {"a", "\xc4\x9f"}};
    const Json huge{{"h", std::string(std::size_t(2) << 20, 'y')}};
    EXPECT_EQ(canonicalJsonSha256(longText), digestOfText(longText));
    EXPECT_EQ(canonicalJsonSha256(small), digestOfText(small));
    EXPECT_THROW(canonicalJsonSha256(Json{{"a", std::string(500, 'q')}, {"b", std::nan("")}}), FormatError);
    EXPECT_EQ(canonicalJsonSha256(small), digestOfText(small));
    EXPECT_EQ(canonicalJsonSha256(huge), digestOfText(huge));
    EXPECT_EQ(canonicalJsonSha256(Json(7)), digestOfText(Json(7)));
}

TEST(CanonicalJson, RefusesWhatIsNotCanonical)
{
    const auto message = [](auto &&call) {
        try {
            call();
        } catch (const FormatError &error) {
            return error.message();
        }
        return QStringLiteral("no error");
    };
    EXPECT_EQ(message([] { canonicalJsonSha256(Json{{"x", Json::array({std::nan("")})}}); }),
              QStringLiteral("Canonical JSON sayısı sonlu olmalı."));
    EXPECT_EQ(message([] { canonicalJsonSha256(QVariant(std::numeric_limits<double>::infinity())); }),
              QStringLiteral("Canonical JSON sayısı sonlu olmalı."));
    QMap<int, QVariant> integerKeys{{1, QVariant(2)}};
    EXPECT_EQ(message([&] { canonicalJsonSha256(QVariant::fromValue(integerKeys)); }),
              QStringLiteral("Canonical JSON anahtarları metin olmalı."));
    EXPECT_EQ(message([] { canonicalJsonSha256(QVariant(QDateTime::currentDateTimeUtc())); }),
              QStringLiteral("Canonical JSON değeri desteklenmiyor: QDateTime."));
}

TEST(CanonicalJson, DynamicValuesHashLikeTheirJson)
{
    const QVariantMap map{{QStringLiteral("b"), 1}, {QStringLiteral("a"), QVariantList{true, QVariant()}}};
    Json json = Json::object();
    json["b"] = 1;
    json["a"] = Json::array({true, nullptr});
    EXPECT_EQ(canonicalJsonSha256(QVariant(map)), canonicalJsonSha256(json));

    // A hash hands its keys over in no order at all; the digest is still of the sorted text.
    QVariantHash hash;
    std::string sorted = "{";
    for (char key = 'a'; key <= 'z'; ++key) {
        hash.insert(QString(QChar::fromLatin1(key)), int(key));
        sorted += (key == 'a' ? "\"" : ",\"") + std::string(1, key) + "\":" + std::to_string(int(key));
    }
    sorted += "}";
    EXPECT_EQ(canonicalJsonSha256(QVariant(hash)), sha256Hex(QByteArray::fromStdString(sorted)));
}
