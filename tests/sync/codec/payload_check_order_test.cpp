/*
 * Fixes which check speaks first when a row or payload breaks several rules at once. The cases
 * combine two or more faults and expect the message of only one, so moving a check in the codec
 * changes the result here. Encoder and decoder differ in their order: unknown columns come first
 * when encoding, missing keys first when decoding. The last test sets the byte limit of JSON
 * object fields at its exact boundary.
 */
#include "payload_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

TEST(PayloadCheckOrder, EncoderReportsUnknownColumnsBeforeMissingOnes)
{
    // The unknown columns are passed as b then a, but the message lists a_extra, b_extra, so names
    // are reported sorted and not in the order given. A null value does not excuse an unknown
    // column.
    const ColumnEdit unknownB{u"b_extra"_s, SqlValue(1)};
    const ColumnEdit unknownA{u"a_extra"_s, SqlValue(nullptr)};
    // An empty optional removes the column from the row, which differs from storing SQL null in
    // it.
    const ColumnEdit noTitle{u"title"_s, std::nullopt};
    const ColumnEdit noDescription{u"description"_s, std::nullopt};
    expectEncoderRefusals({
        {"task occurrence", {unknownB, unknownA, noTitle, noDescription},
         u"tasks satırında allowlist dışı alan var: a_extra, b_extra."_s},
        {"task occurrence", {noTitle, noDescription}, u"tasks satırında zorunlu alan eksik: description, title."_s},
        // Optional columns may be missing; required ones may hold null where their rule allows.
        {"task occurrence", {{u"due_date"_s, std::nullopt}, {u"completed_at"_s, std::nullopt}},
         u"tasks satırında zorunlu alan eksik: completed_at."_s},
        // A link row has no local id of its own.
        {"platform device link", {{u"id"_s, SqlValue(1)}},
         u"creator_platform_devices satırında allowlist dışı alan var: id."_s},
    });
}

TEST(PayloadCheckOrder, DecoderReportsMissingKeysBeforeUnknownOnes)
{
    // In a decoder edit a null pointer removes the key, while the text "null" sets it to JSON
    // null. The first case has both kinds of fault and reports only the missing keys.
    expectDecoderRefusals({
        {"task occurrence", {{"b_extra", "1"}, {"a_extra", "null"}, {"title", nullptr}, {"description", nullptr}},
         u"tasks payload zorunlu alanları eksik: description, title."_s},
        {"task occurrence", {{"b_extra", "1"}, {"a_extra", "null"}},
         u"tasks payload allowlist dışı alan içeriyor: a_extra, b_extra."_s},
        {"task occurrence", {{"payload_version", nullptr}}, u"tasks payload zorunlu alanları eksik: payload_version."_s},
        {"budget category", {{"normalized_name", R"("gıda")"}},
         u"budget_categories payload allowlist dışı alan içeriyor: normalized_name."_s},
    });
    // Anything but an object gets the same message, before single keys are considered.
    for (const char *notAnObject : {"[]", "null", R"("tasks")", "1"})
        EXPECT_EQ(decoderRefusalOf(u"tasks"_s, parseJsonUtf8(notAnObject)), u"tasks payload JSON nesnesi olmalı."_s)
            << notAnObject;
}

TEST(PayloadCheckOrder, TheFirstFailingCheckWins)
{
    expectEncoderRefusals({
        // The local id before any field.
        {"task occurrence", {{u"id"_s, SqlValue(-1)}, {u"created_at"_s, SqlValue(u"dün"_s)}},
         u"tasks.id yerel SQLite id değeri negatif olmayan tam sayı olmalı."_s},
        // Relations and their pair rules before the plain fields.
        {"task occurrence", {{u"platform_id"_s, SqlValue(5)}, {u"title"_s, SqlValue(7)}},
         u"tasks aynı anda kategori ve Creator platformuna bağlanamaz."_s},
        // Fields in the entity's order: the sync id before the title.
        {"task occurrence", {{u"title"_s, SqlValue(7)}, {u"sync_id"_s, SqlValue(u" "_s)}},
         u"tasks.sync_id zorunlu, boş olmayan ve en fazla 256 karakterlik metin olmalı."_s},
    });
    expectDecoderRefusals({
        // The task's pair rules come before the envelope.
        {"task occurrence", {{"platform_sync_id", R"("plat-5")"}, {"payload_version", "2"}},
         u"tasks aynı anda kategori ve Creator platformuna bağlanamaz."_s},
        {"task occurrence", {{"payload_version", "2"}, {"sync_id", R"(" ")"}},
         u"tasks.payload_version yalnızca 1 olabilir."_s},
        {"task occurrence", {{"sync_id", R"(" ")"}, {"title", "7"}}, u"tasks.sync_id boş veya yalnızca boşluk olamaz."_s},
        // A link checks its parents and its identity before its version.
        {"platform device link", {{"payload_version", "2"}, {"device_sync_id", R"("c:e")"}},
         u"creator_platform_devices.sync_id üst kayıtlarla eşleşmiyor."_s},
    });
}

TEST(PayloadCheckOrder, AnUnknownEntityTypeIsRefusedOnEachSideInItsOwnWords)
{
    // Shared with the end of the test, where its empty log shows that the encoder refused the type
    // before asking for a sync id.
    MemorySyncIdResolver resolver;
    try {
        CanonicalPayloadCodec(resolver).encode(u"foo"_s, SqlRow{{u"sync_id"_s, u"x"_s}});
        ADD_FAILURE() << "foo encoded";
    } catch (const CanonicalPayloadCodecException &error) {
        // The encoder's message names the type it was given; the decoder's below does not. The
        // text form puts the exception's class name in front of the message.
        EXPECT_EQ(error.message(), u"Desteklenmeyen Sync varlık türü: foo."_s);
        EXPECT_EQ(error.toString(), u"CanonicalPayloadCodecException: Desteklenmeyen Sync varlık türü: foo."_s);
    }
    // The type is checked before the payload is looked at.
    try {
        CanonicalPayloadDecoder().decode(u"foo"_s, parseJsonUtf8("[]"));
        ADD_FAILURE() << "foo decoded";
    } catch (const CanonicalPayloadDecoderException &error) {
        EXPECT_EQ(error.message(), u"Desteklenmeyen Sync varlık türü."_s);
        EXPECT_EQ(error.toString(), u"CanonicalPayloadDecoderException: Desteklenmeyen Sync varlık türü."_s);
    }
    EXPECT_TRUE(resolver.asked().empty());
}

namespace {

// A JSON object of exactly `bytes` UTF-8 bytes in its compact text, multi-byte letters
// counted by their length: {"k":"ğaaa…"}.
QString objectTextOfSize(int bytes)
{
    // The fixed part takes 10 bytes: six up to the opening quote of the value, two for ğ and two
    // for the closing quote and brace. For 100000 bytes that leaves 99990 letters.
    return u"{\"k\":\"ğ"_s + QString(bytes - 10, u'a') + u"\"}"_s;
}

} // namespace

TEST(PayloadCheckOrder, AJsonObjectFieldOfExactly100000BytesPassesAndOneByteMoreFails)
{
    // Guards the helper itself, since a wrong size would make the boundary checks below
    // meaningless.
    ASSERT_EQ(objectTextOfSize(100000).toUtf8().size(), 100000);
    const Json passing = encodeEdited("saved filter", {{u"criteria_json"_s, SqlValue(objectTextOfSize(100000))}});
    EXPECT_EQ(writeJsonUtf8(passing["criteria"]).size(), 100000u);
    EXPECT_NO_THROW(CanonicalPayloadDecoder().decode(u"task_saved_filters"_s, passing));

    // This text has 100001 bytes but only 100000 UTF-16 code units, because ğ is one unit and two
    // bytes. A limit counted in characters would let it through.
    const QString tooLarge = objectTextOfSize(100001);
    EXPECT_EQ(encoderRefusal("saved filter", {{u"criteria_json"_s, SqlValue(tooLarge)}}),
              u"task_saved_filters.criteria_json en fazla 100000 byte olabilir."_s);
    EXPECT_EQ(encoderRefusal("recurrence override", {{u"snapshot_json"_s, SqlValue(tooLarge)}}),
              u"task_recurrence_overrides.snapshot_json en fazla 100000 byte olabilir."_s);
    // The encoder refuses such a row, so the oversized payload has to be made by replacing the key
    // in one that passed.
    Json inbound = passing;
    inbound["criteria"] = parseJson(tooLarge);
    EXPECT_EQ(decoderRefusalOf(u"task_saved_filters"_s, inbound),
              u"task_saved_filters.criteria en fazla 100000 byte olabilir."_s);
    Json snapshot = goldenJson("recurrence override");
    snapshot["snapshot"] = parseJson(tooLarge);
    EXPECT_EQ(decoderRefusalOf(u"task_recurrence_overrides"_s, snapshot),
              u"task_recurrence_overrides.snapshot en fazla 100000 byte olabilir."_s);
}
