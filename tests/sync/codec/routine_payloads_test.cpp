/*
 * Checks routine payloads in both directions: the target history, the weekday list, the completion
 * mode and target, and the day of a completion token. Rows hold the lists as JSON text, which the
 * encoder checks and sends as arrays. The decoder checks them again and also normalizes, filling
 * in an empty history and sorting the weekdays.
 */
#include "payload_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

// Stores the text unparsed, so that a broken value such as "[" reaches the encoder's own JSON
// check.
ColumnEdit storedHistory(const char16_t *json)
{
    return {u"completion_target_history"_s, SqlValue(QString::fromUtf16(json))};
}

} // namespace

// The encoder does not fill in an empty history; only the decoded map gains an entry, here
// duration 1800 from 2024-01-15. A payload with [] therefore differs from its own canonical map.
TEST(RoutinePayloads, AnEmptyHistoryTravelsEmptyAndReadsAsTheRoutinesOwnTarget)
{
    const Json sent = encodeEdited("routine", {storedHistory(u"[]")});
    EXPECT_EQ(writeJsonUtf8(sent["completion_target_history"]), "[]");
    EXPECT_EQ(writeJsonUtf8(CanonicalPayloadDecoder().decode(u"routines"_s, sent)->toMap()["completion_target_history"]),
              R"([{"effective_date":"2024-01-15","mode":"duration","target":1800}])");
    // A later entry for a day replaces an earlier one.
    const Json replaced = encodeEdited(
        "routine", {storedHistory(uR"([{"effective_date":"2024-02-01","mode":"repetitions","target":1},)"
                                  uR"({"effective_date":"2024-02-01","mode":"repetitions","target":3}])")});
    // Two entries for 2024-02-01 carry targets 1 and 3, and only 3 is sent, so the order of the
    // stored list decides which one counts.
    EXPECT_EQ(writeJsonUtf8(replaced["completion_target_history"]),
              R"([{"effective_date":"2024-02-01","mode":"repetitions","target":3}])");
}

// The golden routine itself is in duration mode, yet the repetitions entry with target 3 in the
// test above encodes. The 60 minimum therefore applies only to entries whose own mode is duration,
// as 59 shows here.
TEST(RoutinePayloads, HistoryEntriesAreCheckedAgainstTheirOwnMode)
{
    const char *routine = "routine";
    // An extra key and a missing mode give different messages on this side. An impossible day,
    // 2024-02-30, and an unpadded month, 2024-2-01, share one. An object instead of a list meets
    // the message about the limit of 1000 entries, while text that does not parse has its own.
    expectEncoderRefusals({
        {routine, {storedHistory(uR"([{"effective_date":"2024-02-01","mode":"duration","target":59}])")},
         u"routines.completion_target_history hedefi duration için 60..31536000 aralığında olmalı."_s},
        {routine, {storedHistory(uR"([{"effective_date":"2024-02-01","mode":"duration","target":60,"id":1}])")},
         u"routines.completion_target_history kaydı geçersiz."_s},
        {routine, {storedHistory(uR"([{"effective_date":"2024-02-01","target":60}])")},
         u"routines.completion_target_history modu geçersiz."_s},
        {routine, {storedHistory(uR"([{"effective_date":"2024-02-30","mode":"duration","target":60}])")},
         u"routines.completion_target_history tarihi YYYY-MM-DD olmalı."_s},
        {routine, {storedHistory(uR"([{"effective_date":"2024-2-01","mode":"duration","target":60}])")},
         u"routines.completion_target_history tarihi YYYY-MM-DD olmalı."_s},
        {routine, {storedHistory(uR"([{"effective_date":"2024-02-01","mode":"duration","target":"60"}])")},
         u"routines.completion_target_history hedefi tam sayı olmalı."_s},
        {routine, {storedHistory(u"[1]")}, u"routines.completion_target_history kaydı geçersiz."_s},
        {routine, {storedHistory(u"{}")}, u"routines.completion_target_history en fazla 1000 kayıt içermeli."_s},
        {routine, {storedHistory(u"[")}, u"routines.completion_target_history geçerli JSON dizisi olmalı."_s},
    });
    // The decoder reports an extra key and a missing mode alike, as invalid fields, so its mode
    // message needs a mode that is present but unknown, such as daily. The target 60.0 is refused
    // although it equals 60 in value.
    expectDecoderRefusals({
        {routine, {{"completion_target_history", R"([{"effective_date":"2024-02-01","mode":"duration","target":59}])"}},
         u"routines.completion_target_history hedefi duration için 60..31536000 aralığında olmalı."_s},
        {routine, {{"completion_target_history", R"([{"effective_date":"2024-02-01","mode":"duration","target":60,"id":1}])"}},
         u"routines.completion_target_history alanları geçersiz."_s},
        {routine, {{"completion_target_history", R"([{"effective_date":"2024-02-01","target":60}])"}},
         u"routines.completion_target_history alanları geçersiz."_s},
        {routine, {{"completion_target_history", R"([{"effective_date":"2024-02-01","mode":"daily","target":60}])"}},
         u"routines.completion_target_history.mode geçersiz."_s},
        {routine, {{"completion_target_history", R"([{"effective_date":"2024-02-01","mode":"duration","target":60.0}])"}},
         u"routines.completion_target_history.target tam sayı olmalı."_s},
        {routine, {{"completion_target_history", R"([{"effective_date":"2024-02-30","mode":"duration","target":60}])"}},
         u"routines.completion_target_history tarihi YYYY-MM-DD olmalı."_s},
        {routine, {{"completion_target_history", R"(["x"])"}}, u"routines.completion_target_history kaydı geçersiz."_s},
        {routine, {{"completion_target_history", "null"}},
         u"routines.completion_target_history en fazla 1000 kayıt içermeli."_s},
    });
}

TEST(RoutinePayloads, WeekdaysModesAndTargets)
{
    const char *routine = "routine";
    // Unlike the series messages, these two texts are the same in the encoder and the decoder, so
    // both tables below share them.
    const QString distinct = u"routines.scheduled_weekdays benzersiz 1..7 değerleri içermeli."_s;
    const QString integers = u"routines.scheduled_weekdays tam sayı dizisi olmalı."_s;
    // A routine may have no weekdays, whereas a selected_weekdays series may not.
    EXPECT_EQ(writeJsonUtf8(encodeEdited(routine, {{u"scheduled_weekdays"_s, SqlValue(u"[]"_s)}})["scheduled_weekdays"]),
              "[]");
    // The upper end of the duration range is itself allowed.
    EXPECT_EQ(encodeEdited(routine, {{u"completion_target"_s, SqlValue(31536000)}})["completion_target"], 31536000);
    // The repetitions case must change the mode too, since 10001 lies within the golden duration
    // range of 60..31536000. For platform_ids [5,99] the message names only 99: an id without a
    // sync id stops the whole encode instead of being dropped from the list.
    expectEncoderRefusals({
        {routine, {{u"scheduled_weekdays"_s, SqlValue(u"[1,1]"_s)}}, distinct},
        {routine, {{u"scheduled_weekdays"_s, SqlValue(u"[0]"_s)}}, distinct},
        {routine, {{u"scheduled_weekdays"_s, SqlValue(u"[1,2,3,4,5,6,7,1]"_s)}}, distinct},
        {routine, {{u"scheduled_weekdays"_s, SqlValue(u"[1.0]"_s)}}, integers},
        {routine, {{u"scheduled_weekdays"_s, SqlValue(u"{}"_s)}}, integers},
        {routine, {{u"scheduled_weekdays"_s, SqlValue(u"1,2"_s)}}, u"routines.scheduled_weekdays geçerli JSON dizisi olmalı."_s},
        {routine, {{u"completion_target"_s, SqlValue(59)}},
         u"routines.completion_target duration için 60..31536000 aralığında olmalı."_s},
        {routine, {{u"completion_mode"_s, SqlValue(u"repetitions"_s)}, {u"completion_target"_s, SqlValue(10001)}},
         u"routines.completion_target repetitions için 1..10000 aralığında olmalı."_s},
        {routine, {{u"completion_mode"_s, SqlValue(u"daily"_s)}}, u"routines.completion_mode geçersiz."_s},
        {routine, {{u"title"_s, SqlValue(u" "_s)}}, u"routines.title boş olamaz ve en fazla 500 karakter olabilir."_s},
        {routine, {{u"is_archived"_s, SqlValue(2)}},
         u"routines.is_archived SQLite boolean değeri olarak yalnızca 0 veya 1 olabilir."_s},
        {routine, {{u"platform_ids"_s, SqlValue(u"[5,99]"_s)}},
         u"routines.platform_ids=99 için creator_platforms sync_id çözülemedi; yerel ilişki sessizce atlanamaz."_s},
    });
    // The two sides take different booleans: a row holds 0 or 1, while a payload needs true or
    // false, so 1 is refused here.
    expectDecoderRefusals({
        {routine, {{"scheduled_weekdays", "[7,7]"}}, distinct},
        {routine, {{"scheduled_weekdays", R"(["1"])"}}, integers},
        {routine, {{"completion_mode", "null"}}, u"routines.completion_mode geçersiz."_s},
        {routine, {{"completion_mode", R"("repetitions")"}, {"completion_target", "10001"}},
         u"routines.completion_target repetitions için 1..10000 aralığında olmalı."_s},
        {routine, {{"is_archived", "1"}}, u"routines.is_archived JSON boolean olmalı; SQLite 0/1 değeri kabul edilmez."_s},
    });
    // decodedMap returns text, so the sorted list is looked for as a substring.
    EXPECT_NE(decodedMap(routine, {{"scheduled_weekdays", "[7,1,3]"}}).find(R"("scheduled_weekdays":[1,3,7])"),
              std::string::npos);
}

// The encoder passes 2024-3-4 through unchanged, and the decoder then refuses that very payload
// because the month and day are not padded. A change that makes the encoder strict or rewrites the
// day would break this test.
TEST(RoutinePayloads, ACompletionDayIsSentAsStoredAndReadStrictly)
{
    const Json sent = encodeEdited("routine completion token", {{u"date"_s, SqlValue(u"2024-3-4"_s)}});
    EXPECT_EQ(sent["date"], "2024-3-4");
    EXPECT_EQ(decoderRefusalOf(u"routine_completion_tokens"_s, sent),
              u"routine_completion_tokens.date YYYY-MM-DD biçiminde olmalı."_s);
}
