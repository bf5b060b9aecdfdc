/*
 * Takes two golden records, a field definition and a field value, spoils one column or JSON key at
 * a time, and checks the exact message the codec refuses with. Encoder edits replace SQL columns
 * of the stored row, while decoder edits replace keys of the wire JSON. Accepted cases stand
 * beside the refused ones to pin each limit from both sides.
 */
#include "payload_test_support.h"

#include "sync/codec/payload_json.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

// Both names must equal the labels of cases in the golden list, since the edits below start from
// those records.
const char *const kDefinition = "single select field definition";
const char *const kValue = "idea field value";

const QString kInvalidDefinition = u"Creator özel alan tanımı geçersiz."_s;
const QString kInvalidValue = u"Creator özel alan değeri geçersiz."_s;
const QString kValueIdMismatch = u"Özel alan değer kimliği ilişkisiyle uyuşmuyor."_s;

// Builds the options column as JSON text: options(2, true) gives two entries with id "o0" but
// labels ending in 0 and 1, so only the id is a duplicate.
QString options(int count, bool repeatFirstId = false)
{
    QStringList entries;
    for (int i = 0; i < count; ++i) {
        const int id = repeatFirstId ? 0 : i;
        entries << uR"({"id":"o%1","label":"Seçenek %2","is_archived":false})"_s.arg(id).arg(i);
    }
    return u"["_s + entries.join(u","_s) + u"]"_s;
}

// Decoder edits are raw JSON, so a string has to arrive quoted and escaped.
std::string jsonTextOf(const QString &text)
{
    return writeJsonUtf8(textValue(text));
}

} // namespace

TEST(CreatorCustomFieldPayloads, DefinitionsAreRefusedInTheRecordsOwnWordsOnBothSides)
{
    expectEncoderRefusals({
        {kDefinition, {{u"field_type"_s, SqlValue(u"text"_s)}}, kInvalidDefinition},
        {kDefinition, {{u"options_json"_s, SqlValue(u"[]"_s)}}, kInvalidDefinition},
        {kDefinition, {{u"options_json"_s, SqlValue(options(201))}}, kInvalidDefinition},
        {kDefinition, {{u"options_json"_s, SqlValue(options(2, true))}}, kInvalidDefinition},
        {kDefinition, {{u"name"_s, SqlValue(u"Öncelik "_s)}}, kInvalidDefinition},
        {kDefinition, {{u"scope"_s, SqlValue(u"task"_s)}}, u"Creator özel alan kapsam geçersiz."_s},
        {kDefinition, {{u"sort_order"_s, SqlValue(u"1"_s)}},
         u"creator_custom_field_definitions.sort_order sonlu bir sayı olmalı."_s},
    });
    // 200 options is the largest list accepted; 201 is refused above.
    EXPECT_NO_THROW(encodeEdited(kDefinition, {{u"options_json"_s, SqlValue(options(200))}}));

    // A JSON syntax error of the options column keeps the reader's own words.
    QString syntaxError;
    try {
        parseJson(u"[{"_s);
    } catch (const FormatError &error) {
        syntaxError = error.message();
    }
    // Had the parser not thrown, the expected message would be empty, so the test stops here.
    ASSERT_FALSE(syntaxError.isEmpty());
    expectEncoderRefusals({{kDefinition, {{u"options_json"_s, SqlValue(u"[{"_s)}}, syntaxError}});

    // The shared decoder rule would take an offset; the record's timestamps must be UTC.
    expectDecoderRefusals({
        {kDefinition, {{"created_at", R"("2024-04-01T10:00:00.000+03:00")"}}, u"UTC zaman damgası geçersiz."_s},
        {kDefinition, {{"options", "[]"}}, kInvalidDefinition},
        {kDefinition, {{"field_type", R"("text")"}}, kInvalidDefinition},
        {kDefinition, {{"extra", "1"}}, u"creator_custom_field_definitions payload allowlist dışı alan içeriyor: extra."_s},
        {kDefinition, {{"payload_version", "2"}}, u"creator_custom_field_definitions.payload_version yalnızca 1 olabilir."_s},
    });
}

// The golden value has idea 21 as its only owner: adding device 23 makes two, a null idea leaves
// none, and idea 99 resolves to no record. Scope and target both count towards the value's id, so
// changing either on the wire breaks the match.
TEST(CreatorCustomFieldPayloads, AValueBelongsToExactlyTheOwnerOfItsScope)
{
    expectEncoderRefusals({
        {kValue, {{u"device_id"_s, SqlValue(23)}}, u"Özel alan tam bir üst kayda ait olmalı."_s},
        {kValue, {{u"idea_id"_s, SqlValue()}}, u"Özel alan tam bir üst kayda ait olmalı."_s},
        {kValue, {{u"idea_id"_s, SqlValue(99)}}, u"Özel alan üst kayıt kimliği çözülemedi."_s},
        {kValue, {{u"idea_id"_s, SqlValue(-1)}},
         u"creator_custom_field_values.idea_id yerel SQLite id değeri negatif olmayan tam sayı olmalı."_s},
        {kValue, {{u"scope"_s, SqlValue(u"device"_s)}}, u"Özel alan kayıt türü geçersiz."_s},
        // The same value of another idea has another id.
        {kValue, {{u"idea_id"_s, SqlValue(25)}}, kValueIdMismatch},
    });
    expectDecoderRefusals({
        {kValue, {{"target_sync_id", R"("idea-25")"}}, kValueIdMismatch},
        {kValue, {{"scope", R"("collaboration")"}}, kValueIdMismatch},
    });
}

TEST(CreatorCustomFieldPayloads, AValueIsNullOrOneToFourThousandCodePoints)
{
    // A character outside the BMP counts once although it takes two UTF-16 units.
    const QString face = u"😀"_s;
    expectEncoderRefusals({
        {kValue, {{u"value_text"_s, SqlValue(u""_s)}}, kInvalidValue},
        {kValue, {{u"value_text"_s, SqlValue(face.repeated(4001))}}, kInvalidValue},
    });
    // 4000 faces are 8000 UTF-16 units, so a limit on QString::size() would wrongly refuse this
    // value.
    EXPECT_EQ(encodeEdited(kValue, {{u"value_text"_s, SqlValue(face.repeated(4000))}})["value"],
              face.repeated(4000).toStdString());
    EXPECT_TRUE(encodeEdited(kValue, {{u"value_text"_s, SqlValue()}})["value"].is_null());
    const std::string tooLong = jsonTextOf(face.repeated(4001));
    // The updated_at edit lies one second before the record's created_at of 2024-04-02T00:00:00Z.
    expectDecoderRefusals({
        {kValue, {{"value", R"("")"}}, kInvalidValue},
        {kValue, {{"value", tooLong.c_str()}}, kInvalidValue},
        {kValue, {{"updated_at", R"("2024-04-01T23:59:59Z")"}}, kInvalidValue},
    });
}
