/*
 * Checks how a creator workflow package, and the record of one applied package item, travel
 * through JSON and a database row, and which inputs they refuse with which message. Small builders
 * make valid JSON; the tests then change a copy and compare the exact FormatError text. A row
 * repeats parts of its content as plain columns, so a row with one column changed on its own must
 * be refused when read back. The fixed ids and dates in the builders depend on each other, and
 * changing one can alter which rule a case runs into.
 */
#include "domain/models/creator/workflow/creator_workflow_application.h"
#include "domain/models/creator/workflow/creator_workflow_package.h"

#include "domain/document/document_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::document_test;
using namespace Qt::StringLiterals;

namespace {

// Must stay equal to the id written inside templateJson, because a template item's source is
// matched against the id of its embedded template.
const char *const kTemplateId = "0f8fad5b-d9cb-469f-a165-70867728950e";

Json templateJson()
{
    return json(R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"Plan","created_at":"2024-05-01T10:00:00.000Z",)"
                R"("updated_at":"2024-05-01T10:00:00.000Z","blocks":[]})");
}

// Arguments left at their default become JSON null, so an item has the same six members whatever
// its kind. Their order counts as well, since the round trip test compares the written text.
Json itemJson(const char *id, const char *kind, Json baseStatus = nullptr, Json templateValue = nullptr,
              Json source = nullptr)
{
    return Json{{"id", id},           {"kind", kind},           {"name", "Kurgu"},
                {"base_status", baseStatus}, {"template", templateValue}, {"source_sync_id", source}};
}

// The update falls one day after the creation, so moving updated_at back to April is enough to
// break the date order.
Json packageJson(Json items)
{
    return Json{{"version", 1},
                {"sync_id", "pkg-1"},
                {"name", "Başlangıç"},
                {"items", std::move(items)},
                {"created_at", "2024-05-01T10:00:00.000Z"},
                {"updated_at", "2024-05-02T10:00:00.000Z"}};
}

// The order is fixed: the round trip test reads the production stage at index 1 and the template
// at index 2, and expects a count of 3.
Json validItems()
{
    return Json::array({itemJson("a", "inventoryCategory"), itemJson("b", "productionStage", "production"),
                        itemJson("c", "template", nullptr, templateJson(),
                                 std::string("creator-template:") + kTemplateId)});
}

} // namespace

TEST(CreatorWorkflowPackage, RoundTripsItsJsonAndRow)
{
    const Json source = packageJson(validItems());
    const CreatorWorkflowPackage package = CreatorWorkflowPackage::fromJson(source);
    EXPECT_EQ(package.toJson(), source);
    EXPECT_EQ(package.items()[1].baseStatus(), CreatorContentStatus::production);
    EXPECT_EQ(package.items()[2].template_()->name(), u"Plan"_s);

    const SqlRow row = package.toDatabaseMap();
    EXPECT_EQ(row.columns(), (std::vector<QString>{u"sync_id"_s, u"name"_s, u"item_count"_s, u"package_json"_s,
                                                   u"created_at"_s, u"updated_at"_s}));
    EXPECT_EQ(row[u"item_count"_s], SqlValue(qint64(3)));
    // This compares text, not parsed JSON, so the builders must list their members in the order
    // toJson writes them.
    EXPECT_EQ(row[u"package_json"_s], SqlValue(writeJson(source)));
    EXPECT_EQ(CreatorWorkflowPackage::fromDatabaseMap(row), package);
    // Changes the name column alone while package_json still carries the old name. Reading must
    // notice that the two disagree rather than pick one of them.
    SqlRow renamed = row;
    renamed.set(u"name"_s, u"Başka"_s);
    EXPECT_EQ(thrownMessage<FormatError>([&] { CreatorWorkflowPackage::fromDatabaseMap(renamed); }),
              u"Paket liste bilgileri içeriğiyle uyuşmuyor."_s);
}

TEST(CreatorWorkflowPackage, RefusesPackagesOutsideTheRules)
{
    // Takes the JSON by value, so the caller's object stays as it was. An existing key is
    // overwritten and an unknown one is added, which is how the "extra" case gets its surplus
    // member.
    const auto withMember = [](Json json, const char *key, Json value) {
        json[key] = std::move(value);
        return json;
    };
    // Ids 0 to 99 go into the first array and id 100 into the second, which then gets the first
    // hundred put in front. The result is 101 items with distinct ids, so the count alone causes
    // the refusal, although duplicates share the same message.
    Json hundredItems = Json::array(), hundredAndOne = Json::array();
    for (int i = 0; i < 101; ++i)
        (i < 100 ? hundredItems : hundredAndOne).push_back(itemJson(std::to_string(i).c_str(), "inventoryCategory"));
    hundredAndOne.insert(hundredAndOne.begin(), hundredItems.begin(), hundredItems.end());
    EXPECT_NO_THROW(CreatorWorkflowPackage::fromJson(packageJson(hundredItems)));

    struct Case {
        Json json;
        const char *message;
    };
    // The message shows which rule fired, so a case should break no earlier rule by accident. The
    // name limit depends on the kind: 201 characters are too many for a template, while other
    // kinds fail at 501. A base status is required for a production stage and refused elsewhere.
    const Case cases[] = {
        {withMember(packageJson(validItems()), "extra", 1), "Paket alanları eksik veya desteklenmiyor."},
        {withMember(packageJson(validItems()), "version", 2), "Çalışma düzeni paketi geçersiz."},
        {packageJson(hundredAndOne), "Paket en fazla 100 benzersiz öğe içerebilir."},
        {packageJson(Json::array({itemJson("a", "inventoryCategory"), itemJson("a", "inventoryCategory")})),
         "Paket en fazla 100 benzersiz öğe içerebilir."},
        {withMember(packageJson(validItems()), "name", " "),
         "Paket adı 1–200 karakter olmalı ve satır sonu içermemeli."},
        {withMember(packageJson(validItems()), "sync_id", "a\nb"),
         "Paket kimliği 1–256 karakter olmalı ve satır sonu içermemeli."},
        {withMember(packageJson(validItems()), "updated_at", "2024-04-01T00:00:00Z"),
         "Güncelleme tarihi oluşturulma tarihinden önce olamaz."},
        // Item errors come before the package's own.
        {withMember(packageJson(Json::array({itemJson("a", "stage")})), "name", ""), "Paket öğesi türü geçersiz."},
        {packageJson(Json::array({itemJson("a", "productionStage")})), "Yalnız üretim aşamasının temel durumu olur."},
        {packageJson(Json::array({itemJson("a", "inventoryCategory", "idea")})),
         "Yalnız üretim aşamasının temel durumu olur."},
        {packageJson(Json::array({itemJson("a", "productionStage", "archived")})), "Temel üretim durumu geçersiz."},
        {packageJson(Json::array({itemJson("a", "template")})), "Belge şablonu içeriği eksik veya beklenmiyor."},
        {packageJson(Json::array({itemJson("a", "template", nullptr, templateJson(), "creator-template:other")})),
         "Şablon kaynağı gömülü şablon kimliğiyle eşleşmiyor."},
        {packageJson(Json::array({withMember(itemJson("a", "template", nullptr, templateJson()), "name",
                                             std::string(201, 'n'))})),
         "Öğe adı 1–200 karakter olmalı ve satır sonu içermemeli."},
        {packageJson(Json::array({withMember(itemJson("a", "inventoryCategory"), "name", std::string(501, 'n'))})),
         "Öğe adı 1–500 karakter olmalı ve satır sonu içermemeli."},
        {packageJson(Json::array({withMember(itemJson("a", "inventoryCategory"), "id", 7)})),
         "Paket öğesi alanları geçersiz."},
        {packageJson(Json::array({withMember(itemJson("a", "template", nullptr, Json::object()), "kind", "template")})),
         "Creator template has invalid fields"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(thrownMessage<FormatError>([&] { CreatorWorkflowPackage::fromJson(c.json); }), q(c.message));
    }
    // The accepting side of the limits: a 500-character name on a production stage, and a template
    // whose source is null. A source is therefore optional, and has to match only when it is
    // given.
    EXPECT_NO_THROW(CreatorWorkflowPackage::fromJson(
        packageJson(Json::array({withMember(itemJson("a", "productionStage", "idea"), "name", std::string(500, 'n')),
                                 itemJson("b", "template", nullptr, templateJson())}))));
}

TEST(CreatorWorkflowPackage, AcceptsExactlyOneMebibyteOfJson)
{
    // Each character of the title is plain ASCII that JSON does not escape, so one more character
    // makes the package exactly one byte larger.
    const auto packageWithTitle = [](std::size_t length) {
        Json withBlock = templateJson();
        withBlock["blocks"].push_back(json(R"({"depth":0,"title":"","is_completed":false,)"
                                           R"("created_at":"2024-05-01T10:00:00.000Z","block_type":"paragraph",)"
                                           R"("priority":3,"planned_date":null})"));
        withBlock["blocks"][0]["title"] = std::string(length, 't');
        return packageJson(Json::array({itemJson("t", "template", nullptr, withBlock)}));
    };
    // The empty title already pays for its quotes, so the rest of the 1048576 bytes can go to
    // characters. If the empty package took 600 bytes, the fitting title would have 1047976
    // characters, and one more would be refused.
    const std::size_t emptySize = writeJsonUtf8(packageWithTitle(0)).size();
    const std::size_t fitting = 1048576 - emptySize;
    EXPECT_NO_THROW(CreatorWorkflowPackage::fromJson(packageWithTitle(fitting)));
    EXPECT_EQ(thrownMessage<FormatError>([&] { CreatorWorkflowPackage::fromJson(packageWithTitle(fitting + 1)); }),
              u"Paket 1 MB sınırını aşıyor."_s);
}

TEST(CreatorWorkflowApplication, DerivesItsSyncIdFromPackageItemKindAndTarget)
{
    // The time is given at offset +03:00, so 13:00 becomes 10:00 in UTC when it is written back.
    const Json source = json(R"({"package_sync_id":"pkg-1","item_id":"b","target_sync_id":"dev:1","kind":"productionStage",)"
                             R"("package_name":"Başlangıç","item_name":"Kurgu","applied_at":"2024-05-01T13:00:00+03:00",)"
                             R"("created_target":true})");
    const CreatorWorkflowApplication application = CreatorWorkflowApplication::fromJson(source);
    EXPECT_EQ(application.toJson().at("applied_at"), "2024-05-01T10:00:00.000Z");
    // The digest covers the compact JSON array of package, item, kind and target in this order.
    // Changing the order or the spacing would give already stored applications a different id.
    EXPECT_EQ(application.syncId(),
              u"creator-package-application:"_s + sha256Of(R"(["pkg-1","b","productionStage","dev:1"])"));
    // Display names stay out of the digest, so renaming a package keeps the id of its
    // applications.
    Json renamed = source;
    renamed["package_name"] = "Yeni ad";
    EXPECT_EQ(CreatorWorkflowApplication::fromJson(renamed).syncId(), application.syncId());

    const SqlRow row = application.toDatabaseMap();
    EXPECT_EQ(row[u"sync_id"_s], SqlValue(application.syncId()));
    EXPECT_EQ(row[u"created_at"_s], SqlValue(u"2024-05-01T10:00:00.000Z"_s));
    EXPECT_EQ(CreatorWorkflowApplication::fromDatabaseMap(row), application);
    // Only the item_id column moves from b to c, so it no longer agrees with the rest of the row.
    SqlRow moved = row;
    moved.set(u"item_id"_s, u"c"_s);
    EXPECT_EQ(thrownMessage<FormatError>([&] { CreatorWorkflowApplication::fromDatabaseMap(moved); }),
              u"Uygulama geçmişi özet bilgileri uyuşmuyor."_s);

    struct Case {
        const char *key;
        Json value;
        const char *message;
    };
    // A time needs an offset, and the UTC mark must be a capital Z. The number 1 does not pass for
    // true, and a name of spaces counts as blank.
    const Case cases[] = {
        {"applied_at", "2024-05-01T10:00:00z", "Uygulama geçmişi türü veya tarihi geçersiz."},
        {"applied_at", "2024-05-01T10:00:00", "Uygulama geçmişi türü veya tarihi geçersiz."},
        {"kind", "stage", "Uygulama geçmişi türü veya tarihi geçersiz."},
        {"created_target", 1, "Uygulama geçmişi geçersiz."},
        {"item_id", "  ", "Uygulama geçmişi alanı geçersiz."},
        {"item_name", std::string(501, 'n'), "Uygulama geçmişi alanı geçersiz."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        Json changed = source;
        changed[c.key] = c.value;
        EXPECT_EQ(thrownMessage<FormatError>([&] { CreatorWorkflowApplication::fromJson(changed); }), q(c.message));
    }
}
