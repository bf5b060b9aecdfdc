/*
 * Checks the codec's rules for the time entry records of tasks, categories, platforms, routines
 * and creator ideas. Most rows edit one thing in a valid fixture record and expect one exact
 * refusal from the encoder or the decoder. Accepted values at or inside a limit are tested beside
 * the refused ones, so a limit that moves either way shows up. The platform shares of a routine
 * entry are also checked as a whole: their sum, their ids, their number and their order.
 */
#include "payload_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

// The list is handed over as column text and not as parsed JSON, which lets a test store broken
// input such as a lone bracket. The literal must be null-terminated, because fromUtf16 without a
// size reads up to the terminator.
ColumnEdit attributions(const char16_t *json)
{
    return {u"platform_attributions"_s, SqlValue(QString::fromUtf16(json))};
}

// {"platform_sync_id": "p<i>", ...} items whose seconds add up to 1800.
std::string inboundAttributions(int count)
{
    std::string list = "[";
    for (int i = 0; i < count; ++i) {
        // Item 0 carries all 1800 seconds and the others 0, so the sum does not depend on the
        // count, and the index keeps the ids distinct. A long list can then be refused for its
        // length alone.
        list += (i ? "," : "") + std::string(R"({"platform_sync_id":"p)") + std::to_string(i)
            + R"(","name":"P","priority":1,"seconds":)" + (i ? "0" : "1800") + "}";
    }
    return list + "]";
}

} // namespace

TEST(TimeEntryPayloads, SpansDurationsNotesAndSources)
{
    // The upper bound itself is accepted; one second more is refused in the table below.
    EXPECT_NO_THROW(encodeEdited("task time entry", {{u"duration_seconds"_s, SqlValue(31536000)}}));
    // The duration 60.0 is refused although it is a whole number, so the check goes by the type of
    // the stored value. A start that is no timestamp gets the same message as an end before the
    // start. Task 99 has no sync id, and the message says that the local id was not put into the
    // payload instead.
    expectEncoderRefusals({
        {"task time entry", {{u"ended_at"_s, SqlValue(u"2024-03-04T08:59:59Z"_s)}}, u"time_entries zaman aralığı geçersiz."_s},
        {"task time entry", {{u"started_at"_s, SqlValue(u"sabah"_s)}}, u"time_entries zaman aralığı geçersiz."_s},
        {"task time entry", {{u"duration_seconds"_s, SqlValue(31536001)}},
         u"time_entries.duration_seconds 0..31536000 aralığında olmalı."_s},
        {"task time entry", {{u"duration_seconds"_s, SqlValue(60.0)}}, u"time_entries.duration_seconds tam sayı olmalı."_s},
        {"task time entry", {{u"platform_id"_s, SqlValue(5)}},
         u"time_entries aynı anda kategori ve Creator platformu taşıyamaz."_s},
        {"task time entry", {{u"note"_s, SqlValue(QString(10001, u'n'))}}, u"time_entries.note en fazla 10000 karakter olabilir."_s},
        {"task time entry", {{u"source"_s, SqlValue(u"auto"_s)}}, u"time_entries.source geçersiz kronometre kayıt kaynağı."_s},
        {"task time entry", {{u"task_id"_s, SqlValue(99)}},
         u"time_entries.task_id=99 için tasks sync_id çözülemedi; yerel id payload'a taşınmadı."_s},
    });
    // The order of the source checks shows in the messages. "timer-and-more-17" has 17 characters
    // and is stopped by the limit of 16, while "auto" is short enough to reach the check for known
    // sources. The category and platform records need their own relation, so a null or blank id is
    // refused there.
    expectDecoderRefusals({
        {"task time entry", {{"ended_at", R"("2024-03-04T08:59:59Z")"}},
         u"time_entries.ended_at started_at değerinden önce olamaz."_s},
        {"task time entry", {{"duration_seconds", "-1"}}, u"time_entries.duration_seconds 0..31536000 aralığında olmalı."_s},
        {"task time entry", {{"platform_sync_id", R"("plat-5")"}},
         u"time_entries aynı anda kategori ve Creator platformu taşıyamaz."_s},
        {"task time entry", {{"source", R"("auto")"}}, u"time_entries.source geçersiz kronometre kayıt kaynağı."_s},
        {"task time entry", {{"source", R"("timer-and-more-17")"}}, u"time_entries.source en fazla 16 karakter olabilir."_s},
        {"task time entry", {{"source", R"("")"}}, u"time_entries.source boş veya yalnızca boşluk olamaz."_s},
        {"task time entry", {{"note", "null"}}, u"time_entries.note metin olmalı."_s},
        {"category time entry", {{"category_sync_id", "null"}}, u"category_time_entries.category_sync_id metin olmalı."_s},
        {"platform time entry", {{"platform_sync_id", R"(" ")"}},
         u"platform_time_entries.platform_sync_id boş veya yalnızca boşluk olamaz."_s},
    });
}

TEST(TimeEntryPayloads, PlatformSharesAddUpToTheDuration)
{
    // This fixture lasts 1800 seconds, which is the total the shares below have to reach.
    const char *entry = "routine time entry";
    const QString E = u"routine_time_entries"_s;
    // Rows aimed at another rule keep the sum at 1800 where they can: two shares of 900 leave only
    // the repeated platformId 5 to refuse. A single share of 1801 is refused as an invalid seconds
    // value and not as a wrong sum, so each share is held against the duration first. An object in
    // place of the array gets the item count message, and text that does not parse gets the JSON
    // one.
    expectEncoderRefusals({
        {entry, {attributions(uR"([{"platformId":5,"name":"Blog","priority":1,"seconds":0}])")},
         E + u".platform_attributions saniye toplamı duration_seconds ile eşleşmeli."_s},
        {entry, {attributions(uR"([{"platformId":5,"name":"A","priority":1,"seconds":900},{"platformId":5,"name":"B","priority":1,"seconds":900}])")},
         E + u".platform_attributions benzersiz pozitif platformId içermeli."_s},
        {entry, {attributions(uR"([{"platformId":0,"name":"A","priority":1,"seconds":1800}])")},
         E + u".platform_attributions benzersiz pozitif platformId içermeli."_s},
        {entry, {attributions(uR"([{"id":1,"platformId":5,"name":"A","priority":1,"seconds":1800}])")},
         E + u".platform_attributions strict yerel alan setini taşımalı."_s},
        {entry, {attributions(uR"([{"platformId":5,"name":"   ","priority":1,"seconds":1800}])")},
         E + u".platform_attributions.name boş olamaz ve en fazla 500 karakter olabilir."_s},
        {entry, {attributions(uR"([{"platformId":5,"name":"A","priority":6,"seconds":1800}])")},
         E + u".platform_attributions.priority 1..5 aralığında olmalı."_s},
        {entry, {attributions(uR"([{"platformId":5,"name":"A","priority":1,"seconds":1801}])")},
         E + u".platform_attributions.seconds geçersiz."_s},
        {entry, {attributions(uR"([{"platformId":99,"name":"A","priority":1,"seconds":1800}])")},
         E + u".platform_attributions platformId=99 için creator_platforms sync_id çözülemedi."_s},
        {entry, {attributions(u"[5]")}, E + u".platform_attributions öğeleri nesne olmalı."_s},
        {entry, {attributions(u"{}")}, E + u".platform_attributions en fazla 1000 öğe içermeli."_s},
        {entry, {attributions(u"[")}, E + u".platform_attributions geçerli JSON dizisi olmalı."_s},
    });
    // Inbound items are keyed by platform_sync_id, so one with the local platformId breaks the
    // strict field set. A leading blank makes an id invalid; it is not trimmed away. The string
    // behind c_str() is a temporary that lives until the end of this whole call, which is long
    // enough for the table to use it.
    expectDecoderRefusals({
        {entry, {{"platform_attributions", R"([{"platform_sync_id":"a:b","name":"A","priority":1,"seconds":1799}])"}},
         E + u".platform_attributions saniye toplamı duration_seconds ile eşleşmeli."_s},
        {entry, {{"platform_attributions", R"([{"platform_sync_id":" a:b","name":"A","priority":1,"seconds":1800}])"}},
         E + u".platform_attributions benzersiz geçerli platform_sync_id içermeli."_s},
        {entry, {{"platform_attributions", R"([{"platform_sync_id":"a:b","name":"A","priority":1,"seconds":900},{"platform_sync_id":"a:b","name":"B","priority":1,"seconds":900}])"}},
         E + u".platform_attributions benzersiz geçerli platform_sync_id içermeli."_s},
        {entry, {{"platform_attributions", R"([{"platformId":6,"name":"A","priority":1,"seconds":1800}])"}},
         E + u".platform_attributions strict alan setini taşımalı."_s},
        {entry, {{"platform_attributions", inboundAttributions(1001).c_str()}},
         E + u".platform_attributions en fazla 1000 öğe içermeli."_s},
    });
    // A list of 1000 is the longest one accepted; the 1001 items above differ from it only by one
    // more share of 0 seconds.
    const std::string thousand = inboundAttributions(1000);
    EXPECT_NO_THROW(decodedMap(entry, {{"platform_attributions", thousand.c_str()}}));
    // Any order in, sorted by platform sync id out.
    const std::string sorted = decodedMap(
        entry, {{"platform_attributions",
                 R"([{"platform_sync_id":"b","name":"B","priority":1,"seconds":800},{"platform_sync_id":"a","name":"A","priority":2,"seconds":1000}])"}});
    // Item "a" must arrive first with its own priority 2 and 1000 seconds, which shows that whole
    // items are moved and not just their ids. The shares 800 and 1000 again make 1800.
    EXPECT_NE(sorted.find(R"([{"platform_sync_id":"a","name":"A","priority":2,"seconds":1000},{"platform_sync_id":"b")"),
              std::string::npos)
        << sorted;
}

TEST(TimeEntryPayloads, ACreatorRecordOnAnIdeaTargetsThatIdea)
{
    // Once the target type is idea, target_id has to be the record's own idea: 25 is refused here
    // and 21 is accepted below. The idea and the target are both required, so clearing either one
    // is refused by name.
    expectEncoderRefusals({
        {"creator time entry", {{u"target_type"_s, SqlValue(u"idea"_s)}, {u"target_id"_s, SqlValue(25)}},
         u"creator_time_entries idea hedefi idea_sync_id ile eşleşmeli."_s},
        {"creator time entry", {{u"target_type"_s, SqlValue(u"note"_s)}},
         u"creator_time_entries.target_type idea veya task olmalı."_s},
        {"creator time entry", {{u"idea_id"_s, SqlValue(nullptr)}}, u"creator_time_entries.idea_id zorunlu bir ilişkidir."_s},
        {"creator time entry", {{u"target_id"_s, SqlValue(nullptr)}},
         u"creator_time_entries.target_id zorunlu bir ilişkidir."_s},
        {"creator time entry", {{u"target_title_snapshot"_s, SqlValue(QString(10001, u't'))}},
         u"creator_time_entries başlık snapshot alanları en fazla 10000 karakter olabilir."_s},
    });
    EXPECT_NO_THROW(encodeEdited("creator time entry", {{u"target_type"_s, SqlValue(u"idea"_s)}, {u"target_id"_s, SqlValue(21)}}));
    // Changing only the type to idea leaves the old target in place, which then no longer matches
    // idea_sync_id. "creator_idea" is over the limit of 4 characters and stops there, while "note"
    // has exactly 4 and gets as far as the check for idea or task.
    expectDecoderRefusals({
        {"creator time entry", {{"target_type", R"("idea")"}},
         u"creator_time_entries idea hedefi idea_sync_id ile eşleşmeli."_s},
        {"creator time entry", {{"target_type", R"("creator_idea")"}},
         u"creator_time_entries.target_type en fazla 4 karakter olabilir."_s},
        {"creator time entry", {{"target_type", R"("note")"}}, u"creator_time_entries.target_type idea veya task olmalı."_s},
        {"creator time entry", {{"idea_title_snapshot", "null"}}, u"creator_time_entries.idea_title_snapshot metin olmalı."_s},
    });
}
