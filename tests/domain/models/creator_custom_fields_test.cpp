/*
 * Checks custom fields from the definition of a field to the edits made on a record. Typed input
 * is first normalized into a canonical stored form, and stored values are then only validated, so
 * a spelling accepted from the user may be refused when it comes from storage. The strict JSON
 * readers refuse other shapes, and a value's sync id has to match the one derived from its field,
 * scope and record. The last tests cover merging option lists and reducing a form to the values
 * that really changed.
 */
#include "domain/models/creator/custom_fields/creator_custom_field_rules.h"
#include "domain/models/creator/custom_fields/creator_custom_field_snapshot.h"
#include "domain/models/creator/custom_fields/creator_custom_field_value.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// A singleSelect definition needs at least one option, so callers of that type must pass some. The
// update lies one day after the creation, because the reverse order is refused.
CreatorCustomFieldDefinition definition(CreatorCustomFieldType type, std::vector<CreatorCustomFieldOption> options = {},
                                        const QString &syncId = u"field-1"_s)
{
    return CreatorCustomFieldDefinition({.syncId = syncId,
                                         .scope = CreatorCustomFieldScope::idea,
                                         .fieldType = type,
                                         .name = u"Alan"_s,
                                         .options = std::move(options),
                                         .createdAt = Instant::utc(2024, 1, 1),
                                         .updatedAt = Instant::utc(2024, 1, 2)});
}

// The label comes from the id, so two options made with the same id differ at most in whether they
// are archived.
CreatorCustomFieldOption option(const QString &id, bool archived = false)
{
    return CreatorCustomFieldOption(id, u"Etiket "_s + id, archived);
}

// The message of the FormatError that `call` throws, or "" when it throws none.
template <class Call>
QString formatErrorOf(Call &&call)
{
    // Only FormatError is caught here. Any other exception leaves the helper and fails the test,
    // so a wrong error type cannot pass for a refusal or for success.
    try {
        call();
    } catch (const FormatError &error) {
        return error.message();
    }
    return {};
}

} // namespace

TEST(CreatorCustomFieldValueSyncId, IsTheDigestOfFieldScopeAndRecordJoinedByNul)
{
    // The digests of the UTF-8 bytes "f\0idea\0r" and "alan-ç\0inventory\0dev:kayıt", taken with sha256sum.
    EXPECT_EQ(creatorCustomFieldValueSyncId(u"f"_s, CreatorCustomFieldScope::idea, u"r"_s),
              u"creator-field-value:fc5f966b8b631b13991c67e00d5dc599cd4b53b5c694fcbc21798a570ca3b7bf"_s);
    // Letters outside ASCII show that the digest is taken over UTF-8 bytes, and the colon shows
    // that a record id may contain one.
    EXPECT_EQ(creatorCustomFieldValueSyncId(u"alan-ç"_s, CreatorCustomFieldScope::inventory, u"dev:kayıt"_s),
              u"creator-field-value:87d1463461eeeccf048898ee0746b098638beb6c591524c63d350f9e7a9ea66c"_s);

    for (const QString &bad : {QString(), u"a\u0007b"_s, QString(201, u'x')}) {
        SCOPED_TRACE(bad.size());
        try {
            creatorCustomFieldValueSyncId(bad, CreatorCustomFieldScope::idea, u"r"_s);
            // Without this line an id that was wrongly accepted would end the loop step with no
            // failure at all.
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.message(),
                      u"Kimlik boş olmamalı, 200 Unicode karakteri aşmamalı ve denetim karakteri içermemelidir."_s);
        }
    }
}

TEST(CreatorCustomFieldInput, NumbersBecomeCanonical)
{
    // An empty stored value has two meanings: with an empty error the input was blank and clears
    // the field, and with a message the input was refused.
    struct Case {
        const char16_t *input;
        std::optional<QString> stored;
        const char16_t *error;
    };
    // A plus sign, leading zeros and trailing fraction zeros are dropped, and a comma becomes a
    // point: "-0,500" gives "-0.5". A negative zero loses its sign. A separator needs digits after
    // it, and the digits must be ASCII.
    const Case cases[] = {
        {u"+007", u"7"_s, u""},       {u"-0,500", u"-0.5"_s, u""},  {u"-000", u"0"_s, u""},
        {u"3,10", u"3.1"_s, u""},     {u"01", u"1"_s, u""},         {u" 1,50 ", u"1.5"_s, u""},
        {u"   ", std::nullopt, u""},  {u"12.", std::nullopt, u"Özel alan sayısı geçersiz."},
        {u"1e3", std::nullopt, u"Özel alan sayısı geçersiz."},   {u"٣", std::nullopt, u"Özel alan sayısı geçersiz."},
    };
    const CreatorCustomFieldDefinition number = definition(CreatorCustomFieldType::number);
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
        // Declared outside the call so that it stays empty when the call throws, which is what the
        // table expects for refused input.
        std::optional<QString> stored;
        EXPECT_EQ(formatErrorOf([&] { stored = normalizeCreatorCustomFieldInput(number, QString::fromUtf16(c.input)); }),
                  QString::fromUtf16(c.error));
        EXPECT_EQ(stored, c.stored);
    }
    // The digits are all valid here, so the message shows that length is a rule of its own.
    EXPECT_EQ(formatErrorOf([&] { normalizeCreatorCustomFieldInput(number, QString(129, u'1')); }),
              u"Özel alan sayısı çok uzun."_s);
}

TEST(CreatorCustomFieldValue, StoredValuesMustFitTheirField)
{
    struct Case {
        CreatorCustomFieldType type;
        QString value;
        const char16_t *error;
    };
    // This character takes two UTF-16 units. The accepted text of 4000 of them has a QString size
    // of 8000, so the limit counts Unicode characters and not units.
    const QString emoji = u"😀"_s;
    // Nothing is normalized at this stage: "01" and "1.50", which input would turn into "1" and
    // "1.5", are refused. 30 February has the right shape but is no real day, while 29 February
    // exists in 2024. The archived option "old" remains valid, so records that already use it can
    // still be read.
    const Case cases[] = {
        {CreatorCustomFieldType::number, u"0"_s, u""},
        {CreatorCustomFieldType::number, u"-1.25"_s, u""},
        {CreatorCustomFieldType::number, u"10"_s, u""},
        {CreatorCustomFieldType::number, u"-0"_s, u"Özel alan sayısı kanonik değil."},
        {CreatorCustomFieldType::number, u"01"_s, u"Özel alan sayısı kanonik değil."},
        {CreatorCustomFieldType::number, u"1.50"_s, u"Özel alan sayısı kanonik değil."},
        {CreatorCustomFieldType::number, u"1e3"_s, u"Özel alan sayısı kanonik değil."},
        {CreatorCustomFieldType::date, u"2024-02-29"_s, u""},
        {CreatorCustomFieldType::date, u"2024-02-30"_s, u"Özel alan takvim tarihi geçersiz."},
        {CreatorCustomFieldType::date, u"2024-2-3"_s, u"Özel alan tarihi YYYY-AA-GG olmalıdır."},
        {CreatorCustomFieldType::text, emoji.repeated(4000), u""},
        {CreatorCustomFieldType::text, emoji.repeated(4001), u"Özel alan metni çok uzun."},
        {CreatorCustomFieldType::text, QString(), u"Özel alan değeri boş olamaz."},
        {CreatorCustomFieldType::singleSelect, u"old"_s, u""},
        {CreatorCustomFieldType::singleSelect, u"OLD"_s, u"Özel alan seçeneği bilinmiyor."},
    };
    for (const Case &c : cases) {
        // Keeps the trace short, since one of the values repeats the emoji 4001 times.
        SCOPED_TRACE(c.value.left(12).toStdString());
        const auto field = c.type == CreatorCustomFieldType::singleSelect
            ? definition(c.type, {option(u"new"_s), option(u"old"_s, true)})
            : definition(c.type);
        EXPECT_EQ(formatErrorOf([&] { validateCreatorCustomFieldValue(field, c.value); }), QString::fromUtf16(c.error));
    }
    // No value at all is valid, unlike the empty string in the table above.
    EXPECT_EQ(formatErrorOf([&] { validateCreatorCustomFieldValue(definition(CreatorCustomFieldType::date), std::nullopt); }),
              QString());
}

TEST(CreatorCustomFieldDefinition, TheStrictReaderRefusesEveryOtherShape)
{
    const CreatorCustomFieldDefinition field = definition(CreatorCustomFieldType::singleSelect, {option(u"a"_s)});
    const Json json = field.toJson();
    // The full text fixes the member order, the real form 0.0 of the sort order and the three
    // fraction digits of the times. A change in any of them alters what is stored or sent.
    EXPECT_EQ(writeJson(json),
              u"{\"sync_id\":\"field-1\",\"scope\":\"idea\",\"field_type\":\"singleSelect\",\"name\":\"Alan\","
              "\"options\":[{\"id\":\"a\",\"label\":\"Etiket a\",\"is_archived\":false}],\"sort_order\":0.0,"
              "\"is_archived\":false,\"created_at\":\"2024-01-01T00:00:00.000Z\","
              "\"updated_at\":\"2024-01-02T00:00:00.000Z\"}"_s);
    EXPECT_TRUE(CreatorCustomFieldDefinition::fromJson(json) == field);

    // Works on a copy, so each case differs from the valid JSON in one member.
    const auto changed = [&](const char *key, Json value) {
        Json copy = json;
        copy[key] = std::move(value);
        return copy;
    };
    Json extra = json;
    extra["extra"] = 1;
    struct Case {
        const char *name;
        Json json;
        const char16_t *error;
    };
    // Names and labels with outer spaces are refused, not trimmed. Times must be in UTC with fewer
    // than seven fraction digits. The "updated first" time has no fraction and is still read,
    // because the refusal comes from the date order and not from the time's form.
    const Case cases[] = {
        {"extra key", extra, u"Creator özel alan JSON alanları eksik veya desteklenmiyor."},
        {"name with a leading space", changed("name", " Alan"), u"Creator özel alan tanımı geçersiz."},
        {"unknown scope", changed("scope", "team"), u"Creator özel alan kapsam geçersiz."},
        {"unknown type", changed("field_type", "list"), u"Creator özel alan alan türü geçersiz."},
        {"local time", changed("created_at", "2024-01-01T00:00:00.000"), u"UTC zaman damgası geçersiz."},
        {"seven fraction digits", changed("created_at", "2024-01-01T00:00:00.0000000Z"), u"UTC zaman damgası geçersiz."},
        {"updated first", changed("updated_at", "2023-12-31T00:00:00Z"), u"Creator özel alan tanımı geçersiz."},
        {"no options", changed("options", Json::array()), u"Creator özel alan tanımı geçersiz."},
        {"option with a spaced label",
         changed("options", Json::array({Json{{"id", "a"}, {"label", "a "}, {"is_archived", false}}})),
         u"Creator özel alan seçeneği geçersiz."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatErrorOf([&] { CreatorCustomFieldDefinition::fromJson(c.json); }), QString::fromUtf16(c.error));
    }
}

TEST(CreatorCustomFieldValue, TheStrictReaderChecksTheDerivedSyncId)
{
    // The five extra microseconds make the writer use six fraction digits, where whole
    // milliseconds are written with three.
    const CreatorCustomFieldValue value({.fieldSyncId = u"f"_s,
                                         .scope = CreatorCustomFieldScope::idea,
                                         .targetSyncId = u"r"_s,
                                         .value = u"12"_s,
                                         .createdAt = Instant::utc(2024, 1, 1),
                                         .updatedAt = Instant::utc(2024, 1, 1, 0, 0, 0, 0, 5)});
    const Json json = value.toJson();
    EXPECT_EQ(json["updated_at"], "2024-01-01T00:00:00.000005Z");
    EXPECT_EQ(CreatorCustomFieldValue::fromJson(json).syncId(), value.syncId());
    // The reader derives the id again from the relation and does not take the stored one on faith.
    Json other = json;
    other["sync_id"] = "creator-field-value:0";
    EXPECT_EQ(formatErrorOf([&] { CreatorCustomFieldValue::fromJson(other); }),
              u"Özel alan değer kimliği ilişkisiyle uyuşmuyor."_s);
    // An empty target would also change the derived id, yet the message names the target, so that
    // check comes before the comparison of ids.
    Json badTarget = json;
    badTarget["target_sync_id"] = "";
    EXPECT_EQ(formatErrorOf([&] { CreatorCustomFieldValue::fromJson(badTarget); }),
              u"Creator özel alan değer kimliği geçersiz."_s);
    // The value is not part of the derived id, so the sync id still fits and the empty value
    // itself is what gets refused.
    Json empty = json;
    empty["value"] = "";
    EXPECT_EQ(formatErrorOf([&] { CreatorCustomFieldValue::fromJson(empty); }), u"Creator özel alan değeri geçersiz."_s);
}

TEST(CreatorCustomFieldOptions, AMergeKeepsEveryOptionOnceKnown)
{
    // The option of the first definition stays in front. Those known only to the second follow as
    // a, c, although they were given as c, a.
    const auto merged = mergeCreatorCustomFieldOptions(
        definition(CreatorCustomFieldType::singleSelect, {option(u"b"_s)}),
        definition(CreatorCustomFieldType::singleSelect, {option(u"c"_s), option(u"a"_s)}));
    std::vector<QString> ids;
    for (const CreatorCustomFieldOption &kept : merged.options())
        ids.push_back(kept.id());
    EXPECT_EQ(ids, (std::vector<QString>{u"b"_s, u"a"_s, u"c"_s}));
    // Both sides carry the same option and type, so the differing field id is the only reason to
    // refuse the merge.
    EXPECT_EQ(formatErrorOf([&] {
                  mergeCreatorCustomFieldOptions(definition(CreatorCustomFieldType::singleSelect, {option(u"b"_s)}),
                                                 definition(CreatorCustomFieldType::singleSelect, {option(u"b"_s)},
                                                            u"field-2"_s));
              }),
              u"Özel alanın kimliği, kayıt türü veya alan türü değiştirilemez."_s);
}

TEST(CreatorCustomFieldSnapshot, EditsHoldOnlyTheChangedValuesWithWhatTheyReplace)
{
    // The record starts with a value for field-1 and none for field-2; the edits below are
    // measured against this state.
    const CreatorCustomFieldSnapshot snapshot({definition(CreatorCustomFieldType::text),
                                               definition(CreatorCustomFieldType::number, {}, u"field-2"_s)},
                                              CreatorCustomFieldScope::idea, 4, u"dev:idea"_s,
                                              {{u"field-1"_s, u"eski"_s}});
    // Repeating the old value, or leaving an unset field unset, is no edit, so both lists stay
    // empty.
    const CreatorCustomFieldEdits none = snapshot.edits({{u"field-1"_s, u"eski"_s}, {u"field-2"_s, std::nullopt}});
    EXPECT_TRUE(none.newValues.empty());
    EXPECT_TRUE(none.replacedValues.empty());

    // Sets one field and clears the other. Both lists follow the order of the call, field-2 first,
    // so each new value lines up with the value it replaces; an empty entry means there was none.
    const CreatorCustomFieldEdits edits = snapshot.edits({{u"field-2"_s, u"3"_s}, {u"field-1"_s, std::nullopt}});
    EXPECT_EQ(edits.newValues, (CreatorCustomFieldValueList{{u"field-2"_s, u"3"_s}, {u"field-1"_s, std::nullopt}}));
    EXPECT_EQ(edits.replacedValues,
              (CreatorCustomFieldValueList{{u"field-2"_s, std::nullopt}, {u"field-1"_s, u"eski"_s}}));
    EXPECT_EQ(edits.recordSyncId, u"dev:idea"_s);
    // Edits expect values in stored form: "03" is refused here and not turned into "3".
    EXPECT_EQ(formatErrorOf([&] { snapshot.edits({{u"field-2"_s, u"03"_s}}); }), u"Özel alan sayısı kanonik değil."_s);
    // An unknown field raises ArgumentError, unlike a badly formed value, which raises
    // FormatError.
    EXPECT_THROW(snapshot.edits({{u"field-9"_s, u"x"_s}}), ArgumentError);
    EXPECT_THROW(CreatorCustomFieldSnapshot({}, CreatorCustomFieldScope::idea, 4, std::nullopt, {}), ArgumentError);
}
