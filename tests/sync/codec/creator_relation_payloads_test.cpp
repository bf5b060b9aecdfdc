/*
 * Tests the platform-device link, whose encoder turns two local parent ids into sync ids and whose
 * decoder derives the relation id again from the parent sync ids it receives. Refusals are
 * compared by their full text, except in the last test, which expects a StateError for an unknown
 * entity.
 */
#include "payload_test_support.h"

#include "core/errors/errors.h"
#include "sync/codec/creator_relation_payload.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

const char *const kLink = "platform device link";

} // namespace

TEST(CreatorRelationPayloads, EncoderNeedsPositiveResolvableParents)
{
    expectEncoderRefusals({
        {kLink, {{u"platform_id"_s, SqlValue(0)}}, u"creator_platform_devices üst kayıt kimlikleri pozitif olmalı."_s},
        {kLink, {{u"device_id"_s, SqlValue(u"23"_s)}}, u"creator_platform_devices.device_id tam sayı olmalı."_s},
        {kLink, {{u"device_id"_s, SqlValue(99)}}, u"creator_platform_devices üst kayıt sync_id değerleri çözülemedi."_s},
        {kLink, {{u"sync_id"_s, std::nullopt}}, u"creator_platform_devices satırında zorunlu alan eksik: sync_id."_s},
    });
    // Device 23 now resolves to a single space, so the lookup succeeds and the relation id rule
    // refuses the parent, unlike 99 above, which resolves to nothing.
    MemorySyncIdResolver blank = goldenResolver();
    blank.set(u"creator_devices"_s, 23, u" "_s);
    EXPECT_EQ(encoderRefusalOf(u"creator_platform_devices"_s, *goldenPayload(kLink).row, blank),
              u"creator_platform_devices ilişki kimliği geçersiz: Creator ilişki üst kimlikleri boş olamaz."_s);
}

TEST(CreatorRelationPayloads, DecoderRecomputesTheIdFromTheParents)
{
    // Each parent alone stays below 256 characters, but together they hold 400, too many for the
    // derived id. The named strings must outlive the edits, which receive bare pointers from
    // c_str().
    const std::string longParent = "\"" + std::string(200, 'p') + "\"";
    const std::string longDevice = "\"" + std::string(200, 'd') + "\"";
    const QString invalid = u"creator_platform_devices ilişki kimliği geçersiz: "_s;
    // nullptr removes a key and the text null stores a JSON null, so one is reported as missing
    // and the other as not being text.
    expectDecoderRefusals({
        {kLink, {{"platform_sync_id", R"(" a:b")"}}, invalid + u"Creator ilişki üst kimlikleri kırpılmış olmalı."_s},
        {kLink, {{"device_sync_id", R"("ç:d")"}}, invalid + u"Creator ilişki üst kimlikleri ASCII olmalı."_s},
        {kLink, {{"platform_sync_id", longParent.c_str()}, {"device_sync_id", longDevice.c_str()}},
         invalid + u"Creator ilişki kimliği en fazla 256 karakter olabilir."_s},
        {kLink, {{"created_at", R"("2024-03-04T10:00:00Z")"}},
         u"creator_platform_devices payload allowlist dışı alan içeriyor: created_at."_s},
        {kLink, {{"payload_version", nullptr}}, u"creator_platform_devices payload zorunlu alanları eksik: payload_version."_s},
        {kLink, {{"device_sync_id", "null"}}, u"creator_platform_devices.device_sync_id metin olmalı."_s},
    });
}

TEST(CreatorRelationPayloads, AMapNeedsOneOfTheFiveLinkKinds)
{
    EXPECT_THROW(canonicalPayloadMap(CanonicalCreatorRelationFields{u"tasks"_s, u"x"_s, u"a"_s, u"b"_s}), StateError);
}
