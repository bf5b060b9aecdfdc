/*
 * Tests encoding and decoding for platforms, their goals, goal progress events, production stages,
 * collaboration statuses and device categories. A test names a golden case, changes columns of its
 * row for the encoder or keys of its payload for the decoder, and compares the resulting JSON or
 * the exact refusal text. Row edits hold SQL values while payload edits hold JSON source text, so
 * a rule kept on both sides appears in two notations. The tests share just the constant case
 * names.
 */
#include "payload_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

// Names that select a golden row and its payload in the support helpers; the two expect functions
// below also print them on failure.
const char *const kPlatform = "platform";
const char *const kGoal = "platform goal";
const char *const kEvent = "goal progress event";
const char *const kStage = "seeded production stage";
const char *const kStatus = "collaboration status";
const char *const kCategory = "device category";

// The edited golden row encodes; the test fails with the refusal otherwise.
void expectEncodes(const char *golden, const std::vector<ColumnEdit> &edits)
{
    EXPECT_NO_THROW(encodeEdited(golden, edits)) << golden;
}

void expectDecodes(const char *golden, const std::vector<KeyEdit> &edits)
{
    EXPECT_NO_THROW(decodedMap(golden, edits)) << golden;
}

} // namespace

TEST(CreatorPlatformPayloads, PrioritiesTargetsAndDeltasKeepTheirBoundsOnBothSides)
{
    const QString priority = u"creator_platforms.priority 1..5 aralığında olmalı."_s;
    const QString target = u"creator_platform_goals.target_count pozitif ve güvenli sınırda olmalı."_s;
    const QString delta = u"creator_platform_goal_progress_events.delta sıfır olamaz ve güvenli sınırda olmalı."_s;
    // The refused values sit one step outside each range: 0 and 6 around 1..5, and 31536001 above
    // the largest accepted 31536000. A delta may be negative, so it is bounded by magnitude and
    // zero is refused separately.
    expectEncoderRefusals({
        {kPlatform, {{u"priority"_s, SqlValue(0)}}, priority},
        {kPlatform, {{u"priority"_s, SqlValue(6)}}, priority},
        {kGoal, {{u"target_count"_s, SqlValue(31536001)}}, target},
        {kGoal, {{u"target_count"_s, SqlValue(0)}}, target},
        {kEvent, {{u"delta"_s, SqlValue(0)}}, delta},
        {kEvent, {{u"delta"_s, SqlValue(-31536001)}}, delta},
    });
    expectDecoderRefusals({
        {kPlatform, {{"priority", "0"}}, priority},
        {kPlatform, {{"priority", "6"}}, priority},
        {kGoal, {{"target_count", "31536001"}}, target},
        {kEvent, {{"delta", "0"}}, delta},
        {kEvent, {{"delta", "31536001"}}, delta},
    });
    // The edges themselves pass. Delta is tried at its negative end when encoding and at its
    // positive end when decoding.
    expectEncodes(kPlatform, {{u"priority"_s, SqlValue(5)}});
    expectEncodes(kGoal, {{u"target_count"_s, SqlValue(31536000)}});
    expectEncodes(kEvent, {{u"delta"_s, SqlValue(-31536000)}});
    expectDecodes(kPlatform, {{"priority", "5"}});
    expectDecodes(kGoal, {{"target_count", "31536000"}});
    expectDecodes(kEvent, {{"delta", "31536000"}});
}

TEST(CreatorPlatformPayloads, GoalsNeedTheirPlatformAndTheRoutineKeyAndKeepProgressLocal)
{
    // Changing manual_progress leaves the payload equal to that of the untouched row, so the
    // column does not reach the wire.
    EXPECT_EQ(encodeEdited(kGoal, {{u"manual_progress"_s, SqlValue(99)}}), encodeEdited(kGoal, {}));
    // SqlValue() stores a null and std::nullopt takes the column away: a null routine is sent as
    // JSON null, but a row without the column is refused below.
    EXPECT_TRUE(encodeEdited(kGoal, {{u"routine_id"_s, SqlValue()}})["routine_sync_id"].is_null());
    expectEncoderRefusals({
        {kGoal, {{u"platform_id"_s, SqlValue()}}, u"creator_platform_goals.platform_id zorunlu bir ilişkidir."_s},
        {kGoal, {{u"routine_id"_s, std::nullopt}}, u"creator_platform_goals.routine_id alanı bulunamadı."_s},
        {kGoal, {{u"period"_s, SqlValue(u"daily"_s)}}, u"creator_platform_goals.period weekly veya monthly olmalı."_s},
        {kGoal, {{u"updated_at"_s, SqlValue(u"2024-04-30T23:59:59Z"_s)}},
         u"creator_platform_goals.updated_at created_at öncesinde olamaz."_s},
        {kEvent, {{u"goal_id"_s, SqlValue()}},
         u"creator_platform_goal_progress_events.goal_id zorunlu bir ilişkidir."_s},
        {kEvent, {{u"period_start"_s, SqlValue(u"2024-02-30"_s)}},
         u"creator_platform_goal_progress_events.period_start geçerli bir takvim tarihi olmalı."_s},
    });
    // The goal's order fault reads as the encoder's, not as the shared decoder rule.
    expectDecoderRefusals({
        {kGoal, {{"routine_sync_id", nullptr}}, u"creator_platform_goals payload zorunlu alanları eksik: routine_sync_id."_s},
        {kGoal, {{"updated_at", R"("2024-04-30T23:59:59Z")"}},
         u"creator_platform_goals.updated_at created_at öncesinde olamaz."_s},
        {kGoal, {{"period", R"("yearly")"}}, u"creator_platform_goals.period weekly veya monthly olmalı."_s},
        {kEvent, {{"period_start", R"("2024-5-06")"}},
         u"creator_platform_goal_progress_events.period_start YYYY-MM-DD biçiminde olmalı."_s},
    });
}

TEST(CreatorPlatformPayloads, StagesCategoriesAndStatusesCarryTheirSeedAndOrderRules)
{
    // A seed of 0 leaves the key out of the payload, so the encoder writes no false marker.
    EXPECT_FALSE(encodeEdited(kStage, {{u"package_seed"_s, SqlValue(0)}}).contains("package_seed"));
    // The decoder drops an explicit false in the same way. The whole text is compared, which also
    // pins key order, the real-number form 1.0 and the boolean is_archived.
    EXPECT_EQ(decodedMap(kStage, {{"package_seed", "false"}}),
              R"({"payload_version":1,"sync_id":"stage-1","name":"Kurgu","base_status":"completed","sort_order":1.0,"is_archived":false,"created_at":"2024-01-01T00:00:00Z","updated_at":"2024-01-01T00:00:00Z"})");
    const QString stageFault = u"Üretim aşaması geçersiz."_s;
    // Stages answer a blank name, an unknown base status and reversed dates with one general
    // message, while statuses and categories name the column. The 501-character name is one over
    // the limit of 500.
    expectEncoderRefusals({
        {kStage, {{u"package_seed"_s, SqlValue(2)}},
         u"creator_production_stages.package_seed SQLite boolean değeri olarak yalnızca 0 veya 1 olabilir."_s},
        {kStage, {{u"name"_s, SqlValue(u"  "_s)}}, stageFault},
        {kStage, {{u"base_status"_s, SqlValue(u"archived"_s)}}, stageFault},
        {kStage, {{u"updated_at"_s, SqlValue(u"2023-12-31T23:59:59Z"_s)}}, stageFault},
        {kStatus, {{u"updated_at"_s, SqlValue(u"2024-03-01T11:59:59Z"_s)}},
         u"creator_collaboration_statuses.updated_at created_at öncesinde olamaz."_s},
        {kStatus, {{u"name"_s, SqlValue(u""_s)}},
         u"creator_collaboration_statuses.name boş olamaz ve en fazla 500 karakter olabilir."_s},
        {kCategory, {{u"name"_s, SqlValue(u"n"_s.repeated(501))}},
         u"creator_device_categories.name boş olamaz ve en fazla 500 karakter olabilir."_s},
    });
    // On the decoding side the stage faults have separate wordings, and a numeric 1 is not taken
    // as true for the seed.
    expectDecoderRefusals({
        {kStage, {{"base_status", R"("archived")"}}, u"Üretim aşaması temel durumu geçersiz."_s},
        {kStage, {{"updated_at", R"("2023-12-31T23:59:59Z")"}},
         u"creator_production_stages.updated_at created_at değerinden önce olamaz."_s},
        {kStatus, {{"updated_at", R"("2024-03-01T11:59:59Z")"}},
         u"creator_collaboration_statuses.updated_at created_at değerinden önce olamaz."_s},
        {kCategory, {{"package_seed", "1"}},
         u"creator_device_categories.package_seed JSON boolean olmalı; SQLite 0/1 değeri kabul edilmez."_s},
    });
}
