/*
 * Tests the payloads whose rows keep JSON in a text column: workflow packages, applications of
 * package items, and collaborations with their details. For packages and applications the outer
 * columns repeat parts of that JSON, so encoder tests change one copy and expect the disagreement
 * to be refused. Decoder tests change one place in a golden payload, mostly through a JSON
 * pointer, and compare the full message. The helpers work on copies, so cases cannot affect one
 * another.
 */
#include "payload_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

const char *const kPackage = "workflow package";
const char *const kApplication = "workflow application";
const char *const kCollaboration = "collaboration";

// The golden payload with the value at a JSON pointer replaced.
Json payloadWith(const char *golden, const char *pointer, const Json &value)
{
    Json payload = goldenJson(golden);
    payload[Json::json_pointer(pointer)] = value;
    return payload;
}

// The golden row with the value at a pointer into its JSON column replaced.
std::vector<ColumnEdit> columnWith(const char *golden, const QString &column, const char *pointer, const Json &value)
{
    // The column holds JSON as text, so it is parsed, changed at one place and written back. The
    // row's other columns keep their values, which is how the inner and outer sync_id come to
    // differ.
    Json json = parseJson(goldenPayload(golden).row->value(column).toText());
    json[Json::json_pointer(pointer)] = value;
    return {{column, SqlValue(writeJson(json))}};
}

// Builds items with distinct ids item-0, item-1 and so on, so a refused list fails for its length
// and not for a repeated id.
Json inventoryItems(int count)
{
    Json items = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string id = "item-" + std::to_string(i);
        items.push_back({{"id", id}, {"kind", "inventoryCategory"}, {"name", "Kategori " + std::to_string(i)},
                         {"base_status", nullptr}, {"template", nullptr}, {"source_sync_id", nullptr}});
    }
    return items;
}

} // namespace

TEST(CreatorWorkflowPayloads, PackagesHoldAtMostAHundredItemsAndAgreeWithTheirSummary)
{
    const Json hundred = payloadWith(kPackage, "/package/items", inventoryItems(100));
    EXPECT_NO_THROW(CanonicalPayloadDecoder().decode(u"creator_workflow_packages"_s, hundred));
    EXPECT_EQ(decoderRefusalOf(u"creator_workflow_packages"_s, payloadWith(kPackage, "/package/items", inventoryItems(101))),
              u"Paket en fazla 100 benzersiz öğe içerebilir."_s);

    const QString summaryFault = u"Paket liste bilgileri içeriğiyle uyuşmuyor."_s;
    // item_count, name and updated_at must match what package_json says; a difference of one
    // millisecond in updated_at is enough. These faults share the summary message, while a column
    // that is not text is refused under its own name.
    expectEncoderRefusals({
        {kPackage, {{u"item_count"_s, SqlValue(2)}}, summaryFault},
        {kPackage, {{u"name"_s, SqlValue(u"Başka"_s)}}, summaryFault},
        {kPackage, {{u"updated_at"_s, SqlValue(u"2024-06-02T07:00:00.001Z"_s)}}, summaryFault},
        {kPackage, {{u"package_json"_s, SqlValue(7)}}, u"creator_workflow_packages.package_json metin olmalı."_s},
    });
    // A package row's refusals are the decoder's, in the encoder's exception.
    expectEncoderRefusals({{kPackage, columnWith(kPackage, u"package_json"_s, "/sync_id", "pkg-2"),
                            u"Paket kimliği üst kayıtla eşleşmiyor."_s}});
}

TEST(CreatorWorkflowPayloads, PackageItemsAndTheirTemplatesFollowTheRecordRules)
{
    const QString entity = u"creator_workflow_packages"_s;
    // A template item may have no source, but a source that is present must name the embedded
    // template, as the first case shows.
    EXPECT_NO_THROW(CanonicalPayloadDecoder().decode(entity, payloadWith(kPackage, "/package/items/2/source_sync_id", nullptr)));
    const struct {
        const char *pointer;
        Json value;
        QString message;
    } cases[] = {
        {"/package/items/2/source_sync_id", "creator-template:00000000-0000-0000-0000-000000000000",
         u"Şablon kaynağı gömülü şablon kimliğiyle eşleşmiyor."_s},
        {"/package/items/0/base_status", "idea", u"Yalnız üretim aşamasının temel durumu olur."_s},
        {"/package/items/2/name", "Başka şablon", u"Paket şablonu veya adı geçersiz."_s},
        {"/package/items/2/template/name", " Video şablonu", u"Paket şablonu veya adı geçersiz."_s},
        {"/package/items/2/template/blocks/0/priority", 6,
         u"creator_workspace_documents.document.template.blocks metadata geçersiz."_s},
        {"/package/items/1", 5, u"Paket öğesi geçersiz."_s},
        {"/package/items", Json::object(), u"Paket öğeleri geçersiz."_s},
        {"/package", Json::array(), u"Paket JSON nesnesi olmalı."_s},
        {"/package/sync_id", "pkg-2", u"Paket kimliği üst kayıtla eşleşmiyor."_s},
        {"/package/created_at", "2024-06-01T07:00:00",
         u"creator_workflow_packages.created_at ISO 8601 tarih-saat ve açık UTC offset içermeli."_s},
        {"/package/updated_at", "2024-05-31T07:00:00Z", u"Güncelleme tarihi oluşturulma tarihinden önce olamaz."_s},
    };
    for (const auto &c : cases) {
        // The cases share one assertion, so the pointer is traced to tell which of them failed.
        SCOPED_TRACE(c.pointer);
        EXPECT_EQ(decoderRefusalOf(entity, payloadWith(kPackage, c.pointer, c.value)), c.message);
    }
}

TEST(CreatorWorkflowPayloads, ApplicationsAreNamedByTheirItemAndTargetAndAgreeWithTheirSummary)
{
    const QString entity = u"creator_workflow_applications"_s;
    // The row's item_id and created_at are checked against the stored application, and its sync_id
    // against an id worked out from the application's parts.
    expectEncoderRefusals({
        {kApplication, {{u"item_id"_s, SqlValue(u"item-1"_s)}}, u"Uygulama geçmişi özet bilgileri uyuşmuyor."_s},
        {kApplication, {{u"created_at"_s, SqlValue(u"2024-06-03T07:00:01Z"_s)}},
         u"Uygulama geçmişi özet bilgileri uyuşmuyor."_s},
        {kApplication, {{u"sync_id"_s, SqlValue(u"creator-package-application:0"_s)}},
         u"Uygulama kimliği paket/öğe/hedef ile eşleşmiyor."_s},
    });
    EXPECT_EQ(decoderRefusalOf(entity, payloadWith(kApplication, "/application/item_name", "İki\nsatır")),
              u"Uygulama geçmişi alanı geçersiz."_s);
    // The kind template is a known one but changes the derived id, so the id check refuses it. The
    // kind device is refused earlier, as a kind, before the id is compared.
    EXPECT_EQ(decoderRefusalOf(entity, payloadWith(kApplication, "/application/kind", "template")),
              u"Uygulama kimliği paket/öğe/hedef ile eşleşmiyor."_s);
    EXPECT_EQ(decoderRefusalOf(entity, payloadWith(kApplication, "/application/kind", "device")),
              u"Uygulama geçmişi türü veya tarihi geçersiz."_s);
    EXPECT_EQ(decoderRefusalOf(entity, payloadWith(kApplication, "/application/applied_at", "2024-06-03T07:00:00")),
              u"creator_workflow_applications.applied_at ISO 8601 tarih-saat ve açık UTC offset içermeli."_s);
    EXPECT_EQ(decoderRefusalOf(entity, payloadWith(kApplication, "/application/created_target", 1)),
              u"Uygulama geçmişi geçersiz."_s);
    // The names are not part of the id.
    EXPECT_NO_THROW(CanonicalPayloadDecoder().decode(entity, payloadWith(kApplication, "/application/item_name", "Montaj")));
}

TEST(CreatorWorkflowPayloads, CollaborationDetailsAreReadStrictlyBehindTheirPrefix)
{
    const QString prefix = u"creator_collaborations.details: "_s;
    // An empty details object is filled out to all seven keys: notes becomes an empty string and
    // the other six null.
    const Json empty = encodeEdited(kCollaboration, {{u"details_json"_s, SqlValue(u"{}"_s)}});
    EXPECT_EQ(writeJsonUtf8(empty["details"]),
              R"({"contact_name":null,"organization":null,"notes":"","due_date":null,"amount":null,"currency_code":null,"payment_status":null})");
    // A missing column differs from an empty object: the payload then has no details key.
    EXPECT_FALSE(encodeEdited(kCollaboration, {{u"details_json"_s, std::nullopt}}).contains("details"));
    // Faults inside details carry the prefix, faults of the row itself do not. 10.5 is well formed
    // and fails for want of a currency, 010 fails for its leading zero, and 1.234 for its third
    // decimal.
    expectEncoderRefusals({
        {kCollaboration, {{u"details_json"_s, SqlValue(5)}}, prefix + u"details_json metin olmalı."_s},
        {kCollaboration, {{u"details_json"_s, SqlValue(uR"({"amount":"10.5"})"_s)}},
         prefix + u"currency_code is required when amount is provided"_s},
        {kCollaboration, {{u"details_json"_s, SqlValue(uR"({"amount":"010","currency_code":"TRY"})"_s)}},
         prefix + u"amount must be a non-negative decimal with up to 12 whole digits and 2 decimal digits"_s},
        {kCollaboration, {{u"details_json"_s, SqlValue(uR"({"amount":"1.234","currency_code":"TRY"})"_s)}},
         prefix + u"amount must be a non-negative decimal with up to 12 whole digits and 2 decimal digits"_s},
        {kCollaboration, {{u"updated_at"_s, SqlValue(u"2024-03-01T11:59:59Z"_s)}},
         u"creator_collaborations.updated_at created_at öncesinde olamaz."_s},
        {kCollaboration, {{u"title"_s, SqlValue(u" "_s)}},
         u"creator_collaborations.title boş olamaz ve en fazla 500 karakter olabilir."_s},
    });
    // The two sides word the order fault differently.
    expectDecoderRefusals({
        {kCollaboration, {{"details", "null"}}, prefix + u"Creator collaboration details must be an object"_s},
        {kCollaboration, {{"details", R"({"fee":"1"})"}}, prefix + u"Unknown creator collaboration details field: fee"_s},
        {kCollaboration, {{"details", R"({"notes":null})"}}, prefix + u"notes must be a string"_s},
        {kCollaboration, {{"updated_at", R"("2024-03-01T11:59:59Z")"}},
         u"creator_collaborations.updated_at created_at değerinden önce olamaz."_s},
    });
    // An empty due_date is read as null, whereas notes stays an empty string, and paid is accepted
    // without an amount.
    EXPECT_EQ(decodedMap("collaboration without details", {{"details", R"({"due_date":"","payment_status":"paid"})"}}),
              R"({"payload_version":1,"sync_id":"collab-25","title":"Eski","status_sync_id":null,"details":{"contact_name":null,"organization":null,"notes":"","due_date":null,"amount":null,"currency_code":null,"payment_status":"paid"},"created_at":"2024-03-01T12:00:00Z","updated_at":"2024-03-01T12:00:00Z"})");
}
