/*
 * Checks how content ideas, idea blocks and devices are encoded from local rows and decoded from
 * the wire. The two directions differ in places, such as when a title is measured, so most rules
 * are tried on both. The block tests follow the text format and its style, which are separate keys
 * on the wire and one value after decoding. Encoder cases edit the columns of a golden row and
 * decoder cases edit the JSON of a golden payload.
 */
#include "payload_test_support.h"

#include "sync/codec/creator_idea_task_payload.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

// These four are names of golden payloads; the helpers look up the row and the payload by them, so
// they must match the golden list exactly.
const char *const kIdea = "content idea";
const char *const kStyledBlock = "idea block with style and table";
const char *const kTodoBlock = "plain root todo block";
const char *const kDevice = "device";

// The cast to a reference throws std::bad_cast if the decoder produced another class, which fails
// the test at once. The payload must outlive the fields that are read from it.
const CanonicalCreatorIdeaTaskFields &blockFields(const CanonicalInboundPayload &payload)
{
    return dynamic_cast<const CanonicalCreatorIdeaTaskPayload &>(payload).fields();
}

} // namespace

TEST(CreatorContentPayloads, IdeaTitlesAreTrimmedByTheEncoderAndMeasuredUntrimmedByTheDecoder)
{
    // Two blanks, 500 letters and one blank make 503 characters. The encoder trims first and then
    // measures, so exactly 500 remain and the title is accepted.
    const QString padded = u"  "_s + u"t"_s.repeated(500) + u" "_s;
    EXPECT_EQ(encodeEdited(kIdea, {{u"title"_s, SqlValue(padded)}})["title"], u"t"_s.repeated(500).toStdString());
    // One blank, 499 letters and one blank make 501 characters. The decoder measures before
    // trimming and refuses this, although the trimmed title would fit.
    const std::string blanksAround = "\" " + std::string(499, 't') + " \"";
    expectEncoderRefusals({
        {kIdea, {{u"title"_s, SqlValue(u"t"_s.repeated(501))}},
         u"creator_content_ideas.title boş olamaz ve en fazla 500 karakter olabilir."_s},
        {kIdea, {{u"title"_s, SqlValue(u"   "_s)}},
         u"creator_content_ideas.title boş olamaz ve en fazla 500 karakter olabilir."_s},
        {kIdea, {{u"markdown_body"_s, SqlValue(u"m"_s.repeated(100001))}},
         u"creator_content_ideas.markdown_body en fazla 100000 karakter olabilir."_s},
        {kIdea, {{u"status"_s, SqlValue(u"completed"_s)}}, u"creator_content_ideas.status geçersiz."_s},
        {kIdea, {{u"production_stage_sync_id"_s, SqlValue(u" "_s)}},
         u"creator_content_ideas.production_stage_sync_id boş olmayan ve en fazla 256 karakterlik metin veya null "
         u"olmalı."_s},
    });
    // is_critical must be a JSON boolean: the 1 that SQLite stores for true is refused on the
    // wire.
    expectDecoderRefusals({
        {kIdea, {{"title", blanksAround.c_str()}}, u"creator_content_ideas.title en fazla 500 karakter olabilir."_s},
        {kIdea, {{"status", R"("completed")"}}, u"creator_content_ideas.status geçersiz."_s},
        {kIdea, {{"is_critical", "1"}},
         u"creator_content_ideas.is_critical JSON boolean olmalı; SQLite 0/1 değeri kabul edilmez."_s},
    });
}

TEST(CreatorContentPayloads, AStageKeyThatArrivedAsNullIsGivenBackAsNull)
{
    // The stage key has to stay in the map with a null value. Dropping it would make a cleared
    // stage look the same as one that was not sent.
    EXPECT_EQ(decodedMap(kIdea, {{"production_stage_sync_id", "null"}}),
              R"({"payload_version":1,"production_stage_sync_id":null,"sync_id":"idea-21","title":"Video fikri","markdown_body":"# Başlık\n","status":"planned","planned_date":"2024-05-06","is_completed":false,"is_critical":true,"is_deleted":false,"created_at":"2024-05-01T07:00:00Z"})");
}

// The style sits in the format locally and beside it on the wire; decoding merges it back,
// so the block reads as the local columns wrote it.
TEST(CreatorContentPayloads, ABlocksStyleTravelsApartFromItsFormatAndIsMergedBackOnDecoding)
{
    const GoldenPayload &golden = goldenPayload(kStyledBlock);
    // Builds the expected format from the row's own columns, with the block's text beside them
    // because the ranges of a format are checked against its text.
    const DocumentTextFormat local = DocumentTextFormat::fromDatabaseValue(
        golden.row->value(u"text_format"_s), u"Merhaba dünya"_s, golden.row->value(u"text_style"_s));
    // An empty style would let the comparisons below pass without showing that anything was split
    // or merged.
    ASSERT_FALSE(local.style().isEmpty());
    const Json wire = encodeEdited(kStyledBlock, {});
    EXPECT_EQ(wire["text_format"]["version"], 1);
    // The style must not be sent twice: it is absent from text_format and found under text_style
    // alone.
    EXPECT_FALSE(wire["text_format"].contains("style"));
    EXPECT_EQ(wire["text_style"], local.style().toJson());

    const auto decoded = CanonicalPayloadDecoder().decode(golden.entityType, wire);
    EXPECT_EQ(blockFields(*decoded).textFormat, local);

    // Without its style key the block has the marks alone, and the map sends no style.
    const auto unstyled = CanonicalPayloadDecoder().decode(golden.entityType, editedPayload(wire, {{"text_style", nullptr}}));
    // The marks must survive the loss of the style, so the expected value is the local format with
    // an empty style.
    EXPECT_EQ(blockFields(*unstyled).textFormat, local.withStyle({}));
    EXPECT_FALSE(unstyled->toMap().contains("text_style"));
    EXPECT_TRUE(unstyled->toMap().contains("text_format"));

    // A style without marks: the format key is null and the style alone carries the block.
    const Json styleOnly =
        encodeEdited(kStyledBlock, {{u"text_format"_s, SqlValue()}, {u"table_data"_s, std::nullopt}});
    EXPECT_TRUE(styleOnly["text_format"].is_null());
    // The expected format has heading 0 and no runs, and takes just its style from the local one.
    EXPECT_EQ(blockFields(*CanonicalPayloadDecoder().decode(golden.entityType, styleOnly)).textFormat,
              DocumentTextFormat(0, {}, local.style()));
}

TEST(CreatorContentPayloads, BlockRulesHoldOnBothSides)
{
    // A version 2 format carries its style inside, which text_format does not accept here on
    // either side, since the style has a column and a wire key of its own.
    const QString version2 = uR"({"version":2,"heading":0,"runs":[],"style":{"version":1,"block":{"quote":true,"list":"none","align":"start","line_height":null,"space_before":0,"space_after":0},"runs":[]}})"_s;
    // The run ends at 20, but "Merhaba dünya" has 13 characters, so the range goes past the text.
    const QString pastTitle = uR"({"version":1,"heading":0,"runs":[{"start":0,"end":20,"marks":1}]})"_s;
    expectEncoderRefusals({
        {kStyledBlock, {{u"idea_id"_s, SqlValue()}}, u"creator_idea_tasks.idea_id zorunlu bir ilişkidir."_s},
        {kStyledBlock, {{u"idea_id"_s, SqlValue(99)}},
         u"creator_idea_tasks.idea_id=99 için creator_content_ideas sync_id çözülemedi; yerel id payload'a "
         u"taşınmadı."_s},
        {kStyledBlock, {{u"sync_id"_s, SqlValue(u"block-parent"_s)}}, u"creator_idea_tasks kendi parent kaydı olamaz."_s},
        {kStyledBlock, {{u"block_type"_s, SqlValue(u"todo"_s)}}, u"creator_idea_tasks.table_data geçersiz."_s},
        {kStyledBlock, {{u"is_completed"_s, SqlValue(1)}}, u"creator_idea_tasks.table_data geçersiz."_s},
        {kStyledBlock, {{u"table_data"_s, SqlValue(u"{}"_s)}}, u"creator_idea_tasks.table_data geçersiz."_s},
        {kTodoBlock, {{u"block_type"_s, SqlValue(u"paragraph"_s)}},
         u"creator_idea_tasks paragraph bloğu tamamlanmış olamaz."_s},
        {kStyledBlock, {{u"text_format"_s, SqlValue(version2)}},
         u"creator_idea_tasks.text_format: Metin biçimi sözleşmesi geçersiz."_s},
        {kStyledBlock, {{u"text_format"_s, SqlValue(pastTitle)}},
         u"creator_idea_tasks.text_format: Metin biçimi aralığı metinle eşleşmiyor."_s},
        {kStyledBlock, {{u"text_style"_s, SqlValue(7)}}, u"creator_idea_tasks.text_format: Metin stili JSON olmalı."_s},
        {kStyledBlock, {{u"block_type"_s, SqlValue(u"heading"_s)}}, u"creator_idea_tasks.block_type geçersiz."_s},
        {kStyledBlock, {{u"priority"_s, SqlValue(6)}}, u"creator_idea_tasks.priority 1..5 aralığında olmalı."_s},
        {kStyledBlock, {{u"title"_s, SqlValue(u"x"_s.repeated(10001))}},
         u"creator_idea_tasks.title en fazla 10000 karakter olabilir."_s},
        {kStyledBlock, {{u"planned_date"_s, SqlValue(u"2024-02-30"_s)}},
         u"creator_idea_tasks.planned_date geçerli bir takvim tarihi olmalı."_s},
    });
    // The decoder cases take C strings, so these two own the characters while the cases are read.
    const std::string version2Json = version2.toStdString();
    const std::string pastTitleJson = pastTitle.toStdString();
    // A nullptr edit removes the key, which is reported as a missing field, whereas the text
    // "null" keeps the key with a JSON null, which priority refuses as no integer. The self-parent
    // case works the other way round here: the parent key is set to the block's own id, block-22.
    expectDecoderRefusals({
        {kStyledBlock, {{"parent_task_sync_id", R"("block-22")"}}, u"creator_idea_tasks kendi parent kaydı olamaz."_s},
        {kStyledBlock, {{"parent_task_sync_id", nullptr}},
         u"creator_idea_tasks payload zorunlu alanları eksik: parent_task_sync_id."_s},
        {kStyledBlock, {{"block_type", R"("todo")"}}, u"creator_idea_tasks.table_data geçersiz."_s},
        {kStyledBlock, {{"is_completed", "true"}}, u"creator_idea_tasks.table_data geçersiz."_s},
        {kTodoBlock, {{"block_type", R"("paragraph")"}}, u"creator_idea_tasks paragraph bloğu tamamlanmış olamaz."_s},
        {kStyledBlock, {{"text_format", version2Json.c_str()}},
         u"creator_idea_tasks.text_format: Metin biçimi sözleşmesi geçersiz."_s},
        {kStyledBlock, {{"text_format", pastTitleJson.c_str()}},
         u"creator_idea_tasks.text_format: Metin biçimi aralığı metinle eşleşmiyor."_s},
        {kStyledBlock, {{"priority", "null"}}, u"creator_idea_tasks.priority tam sayı olmalı."_s},
        {kStyledBlock, {{"priority", "0"}}, u"creator_idea_tasks.priority 1..5 aralığında olmalı."_s},
        {kStyledBlock, {{"idea_sync_id", R"("")"}}, u"creator_idea_tasks.idea_sync_id boş veya yalnızca boşluk olamaz."_s},
    });
}

TEST(CreatorContentPayloads, ADeviceWithoutCategorySendsNullAndNamesAreTrimmed)
{
    // A device may lack a category, so an empty category_id is sent as null and not refused,
    // unlike the idea_id of a block.
    const Json payload = encodeEdited(kDevice, {{u"category_id"_s, SqlValue()}});
    EXPECT_TRUE(payload["category_sync_id"].is_null());
    // A name of blanks and a tab is empty once trimmed. A number in due_date is refused for its
    // type, before its shape as a date could matter.
    expectEncoderRefusals({
        {kDevice, {{u"name"_s, SqlValue(u" \t "_s)}}, u"creator_devices.name boş olamaz ve en fazla 500 karakter olabilir."_s},
        {kDevice, {{u"due_date"_s, SqlValue(3)}}, u"creator_devices.due_date metin veya null olmalı."_s},
    });
    // The decoder trims the name too, and the received date given here comes back unchanged beside
    // the golden due date.
    EXPECT_EQ(decodedMap(kDevice, {{"name", R"(" Işıklar ")"}, {"received_date", R"("2024-07-02")"}}),
              R"({"payload_version":1,"sync_id":"dev-23","name":"Işıklar","due_date":"2024-07-01","received_date":"2024-07-02","category_sync_id":"devcat-40","created_at":"2024-05-01T10:00:00Z"})");
    // The month must have two digits: "2024-7-01" is refused for its shape, although the day it
    // means exists.
    expectDecoderRefusals({
        {kDevice, {{"due_date", R"("2024-7-01")"}}, u"creator_devices.due_date YYYY-MM-DD biçiminde olmalı."_s},
    });
}
