/*
 * Checks the rules of recurring task payloads in both directions, by editing a golden row or
 * payload and comparing the refusal text. Row edits run through the encoder and JSON edits through
 * the decoder, and each case edits its own copy, so cases do not affect one another. Encoder and
 * decoder word several shared rules differently, so each side has its own table of expected
 * messages.
 */
#include "payload_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

// The name must end in a null character, because fromUtf16 gets no length.
ColumnEdit frequency(const char16_t *name)
{
    return {u"frequency"_s, SqlValue(QString::fromUtf16(name))};
}

// Takes raw text rather than a list, so a case can store broken JSON such as "[1". The column is
// weekdays_json, but the payload key it feeds is weekdays.
ColumnEdit weekdays(const char16_t *json)
{
    return {u"weekdays_json"_s, SqlValue(QString::fromUtf16(json))};
}

} // namespace

// The date cases lean on the golden row's own dates. Its start_date is 2024-03-04: an end on
// 2024-03-03 is refused as earlier than the start, while an end on 2024-03-04 passes at the
// bottom. An end on 2024-03-05 clears the start but falls before the golden
// current_occurrence_date, so it meets the other message.
TEST(RecurrencePayloads, SeriesEncoderHoldsTheScheduleRules)
{
    // A weekly series with exactly one day must encode. This shows that the weekly refusals below
    // come from the number of days and not from the change of frequency.
    EXPECT_EQ(writeJsonUtf8(encodeEdited("recurrence series", {frequency(u"weekly"), weekdays(u"[3]")})["weekdays"]),
              "[3]");
    const char *series = "recurrence series";
    // Cases that leave the frequency alone run as selected_weekdays, the golden value, which is
    // why an empty list alone is refused. The list [1,2,3,4,5,6,7,1] also repeats a day, but its
    // eight items meet the length message, not the uniqueness one. The value 1.0 does not count as
    // an integer. Setting category_id alone is enough for a conflict, since the golden row is
    // already tied to a platform.
    expectEncoderRefusals({
        {series, {frequency(u"weekly"), weekdays(u"[]")},
         u"task_recurrence_series weekly için weekdays tam olarak bir ISO günü içermeli."_s},
        {series, {frequency(u"weekly"), weekdays(u"[1,3]")},
         u"task_recurrence_series weekly için weekdays tam olarak bir ISO günü içermeli."_s},
        {series, {weekdays(u"[]")}, u"task_recurrence_series selected_weekdays için weekdays boş olamaz."_s},
        {series, {frequency(u"daily"), weekdays(u"[1]")},
         u"task_recurrence_series daily/monthly sıklıklarında weekdays boş olmalı."_s},
        {series, {weekdays(u"[1,1]")}, u"task_recurrence_series.weekdays_json benzersiz 1..7 değerleri içermeli."_s},
        {series, {weekdays(u"[0]")}, u"task_recurrence_series.weekdays_json benzersiz 1..7 değerleri içermeli."_s},
        {series, {weekdays(u"[1,2,3,4,5,6,7,1]")},
         u"task_recurrence_series.weekdays_json en fazla 7 öğeli tam sayı listesi olmalı."_s},
        {series, {weekdays(u"[1.0]")}, u"task_recurrence_series.weekdays_json tam sayı listesi olmalı."_s},
        {series, {weekdays(u"[1")}, u"task_recurrence_series.weekdays_json geçerli JSON olmalı."_s},
        {series, {frequency(u"yearly")}, u"task_recurrence_series.frequency geçersiz."_s},
        {series, {{u"interval"_s, SqlValue(0)}}, u"task_recurrence_series.interval pozitif olmalı."_s},
        {series, {{u"priority"_s, SqlValue(6)}}, u"task_recurrence_series.priority 1..5 aralığında olmalı."_s},
        {series, {{u"task_status"_s, SqlValue(u"completed"_s)}},
         u"task_recurrence_series.task_status yalnızca active veya planned olabilir."_s},
        {series, {{u"title"_s, SqlValue(u" "_s)}},
         u"task_recurrence_series.title boş olamaz ve en fazla 500 karakter olabilir."_s},
        {series, {{u"description"_s, SqlValue(QString(100001, u'a'))}},
         u"task_recurrence_series.description en fazla 100000 karakter olabilir."_s},
        {series, {{u"due_offset_days"_s, SqlValue(-1)}}, u"task_recurrence_series.due_offset_days negatif olamaz."_s},
        {series, {{u"category_id"_s, SqlValue(3)}},
         u"task_recurrence_series aynı anda kategori ve Creator platformuna bağlanamaz."_s},
        {series, {{u"end_date"_s, SqlValue(u"2024-03-03"_s)}},
         u"task_recurrence_series.end_date start_date değerinden önce olamaz."_s},
        {series, {{u"end_date"_s, SqlValue(u"2024-03-05"_s)}},
         u"task_recurrence_series.current_occurrence_date tarih sınırları dışında olamaz."_s},
        {series, {{u"current_occurrence_date"_s, SqlValue(u"2024-03-03"_s)}},
         u"task_recurrence_series.current_occurrence_date tarih sınırları dışında olamaz."_s},
        {series, {{u"updated_at"_s, SqlValue(u"2024-03-01T07:59:59Z"_s)}},
         u"task_recurrence_series.updated_at created_at öncesinde olamaz."_s},
    });
    // The day bounds are inclusive.
    EXPECT_NO_THROW(encodeEdited(series, {{u"end_date"_s, SqlValue(u"2024-03-04"_s)},
                                          {u"current_occurrence_date"_s, SqlValue(u"2024-03-04"_s)}}));
}

// Values of the wrong JSON type get the same message as values out of range: frequency 3 is simply
// invalid, and task_status 1 is told which two names are allowed. Changing only the frequency to
// monthly fails because the golden weekdays are not empty.
TEST(RecurrencePayloads, SeriesDecoderHoldsTheScheduleRulesInItsOwnWords)
{
    const char *series = "recurrence series";
    // Each edit is parsed as JSON, so a text value needs its own quotes inside the raw string,
    // while 0 or [1,1] stands bare. Eight weekdays and the text "1,3" share one message here,
    // though the encoder has separate ones for length and type.
    expectDecoderRefusals({
        {series, {{"frequency", R"("weekly")"}, {"weekdays", "[]"}},
         u"task_recurrence_series weekly için tam olarak bir weekday olmalı."_s},
        {series, {{"frequency", R"("monthly")"}}, u"task_recurrence_series selected_weekdays dışındaki sıklıklarda weekdays boş olmalı."_s},
        {series, {{"weekdays", "[1,1]"}}, u"task_recurrence_series.weekdays benzersiz 1..7 değerleri içermeli."_s},
        {series, {{"weekdays", "[1,2,3,4,5,6,7,1]"}},
         u"task_recurrence_series.weekdays 1..7 tam sayılarından oluşan liste olmalı."_s},
        {series, {{"weekdays", R"("1,3")"}}, u"task_recurrence_series.weekdays 1..7 tam sayılarından oluşan liste olmalı."_s},
        {series, {{"frequency", "3"}}, u"task_recurrence_series.frequency geçersiz."_s},
        {series, {{"interval", "0"}}, u"task_recurrence_series.interval 1 veya daha büyük olmalı."_s},
        {series, {{"priority", "0"}}, u"task_recurrence_series.priority 1..5 aralığında olmalı."_s},
        {series, {{"task_status", "1"}}, u"task_recurrence_series.task_status yalnızca active veya planned olabilir."_s},
        {series, {{"end_date", R"("2024-03-05")"}},
         u"task_recurrence_series.current_occurrence_date tarih sınırları dışında olamaz."_s},
        {series, {{"updated_at", R"("2024-03-01T07:59:59Z")"}},
         u"task_recurrence_series.updated_at created_at değerinden önce olamaz."_s},
        {series, {{"category_sync_id", R"("cat-3")"}},
         u"task_recurrence_series aynı anda kategori ve Creator platformuna bağlanamaz."_s},
    });
    // An end on 2024-03-05 is refused above and 2024-03-06 passes, so the golden
    // current_occurrence_date is 2024-03-06 and may fall on the last day itself.
    EXPECT_NO_THROW(decodedMap(series, {{"end_date", R"("2024-03-06")"}}));
}

TEST(RecurrencePayloads, OverridesCarryTheirSnapshotObjectAndKnownScopes)
{
    // The column holds the text {}, and the payload must carry it as a JSON object, not as a
    // quoted string.
    const Json skip = encodeEdited("recurrence override", {{u"operation"_s, SqlValue(u"skip"_s)},
                                                           {u"snapshot_json"_s, SqlValue(u"{}"_s)}});
    EXPECT_EQ(writeJsonUtf8(skip["snapshot"]), "{}");
    // A snapshot key the applier refuses is no concern of the codec.
    EXPECT_NO_THROW(decodedMap("recurrence override", {{"snapshot", R"({"colour":"red"})"}}));
    // The text [] is valid JSON of the wrong kind and "{" is not JSON at all, so the two get
    // different messages. 2024-02-30 has the right shape but is no real day, which shows that the
    // calendar is checked as well as the format.
    expectEncoderRefusals({
        {"recurrence override", {{u"snapshot_json"_s, SqlValue(u"[]"_s)}},
         u"task_recurrence_overrides.snapshot_json JSON nesnesi olmalı."_s},
        {"recurrence override", {{u"snapshot_json"_s, SqlValue(u"{"_s)}},
         u"task_recurrence_overrides.snapshot_json geçerli JSON olmalı."_s},
        {"recurrence override", {{u"scope"_s, SqlValue(u"all"_s)}}, u"task_recurrence_overrides.scope geçersiz."_s},
        {"recurrence override", {{u"operation"_s, SqlValue(u"delete"_s)}},
         u"task_recurrence_overrides.operation geçersiz."_s},
        {"recurrence override", {{u"updated_at"_s, SqlValue(u"2024-03-05T19:59:59.999Z"_s)}},
         u"task_recurrence_overrides.updated_at created_at öncesinde olamaz."_s},
        {"recurrence completion token", {{u"occurrence_date"_s, SqlValue(u"2024-02-30"_s)}},
         u"task_recurrence_completion_tokens.occurrence_date YYYY-MM-DD biçiminde geçerli bir tarih olmalı."_s},
    });
    // The text "null" sets the key to JSON null, which is refused as not being text; a nullptr in
    // the edit would remove the key instead.
    expectDecoderRefusals({
        {"recurrence override", {{"snapshot", "[]"}}, u"task_recurrence_overrides.snapshot JSON nesnesi olmalı."_s},
        {"recurrence override", {{"scope", "1"}}, u"task_recurrence_overrides.scope geçersiz."_s},
        {"recurrence override", {{"operation", R"("Update")"}}, u"task_recurrence_overrides.operation geçersiz."_s},
        {"recurrence override", {{"series_sync_id", "null"}}, u"task_recurrence_overrides.series_sync_id metin olmalı."_s},
        {"recurrence override", {{"updated_at", R"("2024-03-05T19:59:59.999Z")"}},
         u"task_recurrence_overrides.updated_at created_at değerinden önce olamaz."_s},
        {"recurrence completion token", {{"occurrence_date", R"("2024-02-30")"}},
         u"task_recurrence_completion_tokens.occurrence_date geçerli değil."_s},
    });
}
