/*
 * Checks the bounds and refusals of tags, tag links, saved filters and saved searches in both
 * directions. A case changes a column or key of a golden example and compares the whole refusal
 * message. Some values pass the encoder and are refused only by the decoder, and those cases feed
 * the encoder's own output into the decoder.
 */
#include "payload_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

TEST(OrganizationPayloads, TagNamesAreBoundedOnBothSides)
{
    const QString fiveHundred(500, u'a');
    const Json sent = encodeEdited("tag", {{u"name"_s, SqlValue(fiveHundred)}});
    EXPECT_NO_THROW(CanonicalPayloadDecoder().decode(u"tags"_s, sent));
    // The encoder has one message for both name columns, whether the text is blank or too long;
    // the decoder below names the column and the reason separately.
    const QString tagMessage = u"tags.name ve normalized_name boş olamaz ve en fazla 500 karakter olabilir."_s;
    expectEncoderRefusals({
        {"tag", {{u"name"_s, SqlValue(fiveHundred + u"a"_s)}}, tagMessage},
        {"tag", {{u"normalized_name"_s, SqlValue(u" "_s)}}, tagMessage},
        {"tag", {{u"updated_at"_s, SqlValue(u"2024-03-01T08:59:59Z"_s)}}, u"tags.updated_at created_at öncesinde olamaz."_s},
        {"task tag link", {{u"task_id"_s, SqlValue(99)}},
         u"task_tag_links.task_id=99 için tasks sync_id çözülemedi; yerel id payload'a taşınmadı."_s},
    });
    // Decoder edits are given as JSON source, so the text brings its own quotes. Its 501 letters
    // are one above the limit that the 500-letter name just meets.
    const std::string tooLong = "\"" + std::string(501, 'a') + "\"";
    expectDecoderRefusals({
        {"tag", {{"name", tooLong.c_str()}}, u"tags.name en fazla 500 karakter olabilir."_s},
        {"tag", {{"normalized_name", R"(" ")"}}, u"tags.normalized_name boş veya yalnızca boşluk olamaz."_s},
        {"tag", {{"updated_at", R"("2024-03-01T08:59:59Z")"}}, u"tags.updated_at created_at değerinden önce olamaz."_s},
        {"task tag link", {{"tag_sync_id", "null"}}, u"task_tag_links.tag_sync_id metin olmalı."_s},
    });
    // A link whose id is not the identity of its ends is the applier's to refuse.
    EXPECT_NO_THROW(decodedMap("task tag link", {{"sync_id", R"("link-1")"}}));
}

TEST(OrganizationPayloads, SavedFiltersAndSearchesKeepWhatTheApplierChecks)
{
    // Criteria the filter model does not know pass the codec.
    EXPECT_EQ(writeJsonUtf8(encodeEdited("saved filter", {{u"criteria_json"_s, SqlValue(uR"({"colour":"red"})"_s)}})
                                ["criteria"]),
              R"({"colour":"red"})");
    // A search without a filter is sent with a null key, not with the key left out.
    EXPECT_TRUE(encodeEdited("saved search", {{u"filter_sync_id"_s, SqlValue(nullptr)}})["filter_sync_id"].is_null());
    // Equal instants are in order.
    EXPECT_NO_THROW(encodeEdited("saved filter", {{u"updated_at"_s, SqlValue(u"2024-03-01T09:00:00Z"_s)}}));
    // The blank filter id is refused although null passes, and the last case is one millisecond
    // too early, so order is compared below the second.
    expectEncoderRefusals({
        {"saved filter", {{u"criteria_json"_s, SqlValue(u"[]"_s)}}, u"task_saved_filters.criteria_json JSON nesnesi olmalı."_s},
        {"saved filter", {{u"criteria_json"_s, SqlValue(u"planned_date"_s)}},
         u"task_saved_filters.criteria_json geçerli JSON olmalı."_s},
        {"saved search", {{u"filter_sync_id"_s, SqlValue(u" "_s)}},
         u"task_saved_searches.filter_sync_id boş olmayan ve en fazla 256 karakterlik metin veya null olmalı."_s},
        {"saved search", {{u"updated_at"_s, SqlValue(u"2024-03-01T08:59:59.999Z"_s)}},
         u"task_saved_searches.updated_at created_at öncesinde olamaz."_s},
    });
    // The encoder must let these rows through for the comparison to be reached: a 10001-letter
    // query, a blank query and a 600-letter filter name become payloads, and the decoder's bounds
    // then refuse them.
    const struct {
        const char *golden;
        ColumnEdit edit;
        QString message;
    } passedThrough[] = {
        {"saved search", {u"query"_s, SqlValue(QString(10001, u'q'))}, u"task_saved_searches.query en fazla 10000 karakter olabilir."_s},
        {"saved search", {u"query"_s, SqlValue(u" "_s)}, u"task_saved_searches.query boş veya yalnızca boşluk olamaz."_s},
        {"saved filter", {u"name"_s, SqlValue(QString(600, u'n'))}, u"task_saved_filters.name en fazla 500 karakter olabilir."_s},
    };
    for (const auto &c : passedThrough) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(decoderRefusalOf(goldenPayload(c.golden).entityType, encodeEdited(c.golden, {c.edit})), c.message);
    }
    // Criteria travel as a JSON object. A JSON string that merely contains the text {} is refused,
    // although the local column holds its criteria as text.
    expectDecoderRefusals({
        {"saved filter", {{"criteria", R"("{}")"}}, u"task_saved_filters.criteria JSON nesnesi olmalı."_s},
        {"saved search", {{"updated_at", R"("2024-03-01T08:59:59.999Z")"}},
         u"task_saved_searches.updated_at created_at değerinden önce olamaz."_s},
    });
}
