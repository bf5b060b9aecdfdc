/*
 * Pins what the codec refuses for tasks, and for a few category payloads, down to the exact
 * message. Edits are laid over a named fixture record: the encoder's are typed SQL column values,
 * the decoder's are raw JSON text for a payload key. One test chains the two sides by feeding the
 * encoder's output to the decoder, and the last looks at the map a good payload decodes to.
 */
#include "payload_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

TEST(TaskPayloads, EncoderHoldsTheRelationRulesOfATask)
{
    // The first two rows break the series and date pair from opposite sides: a date cleared beside
    // a series, then a date set where there is no series. The two due_date rows differ as well:
    // 2024-02-30 has the right shape but is no calendar day, while the other is a real day with a
    // time behind it.
    expectEncoderRefusals({
        {"task occurrence", {{u"recurrence_occurrence_date"_s, SqlValue(nullptr)}},
         u"tasks recurrence_series_id ve recurrence_occurrence_date birlikte null veya birlikte dolu olmalı."_s},
        {"task without optional columns", {{u"recurrence_occurrence_date"_s, SqlValue(u"2024-03-04"_s)}},
         u"tasks recurrence_series_id ve recurrence_occurrence_date birlikte null veya birlikte dolu olmalı."_s},
        {"task occurrence", {{u"recurrence_series_id"_s, SqlValue(10)}},
         u"tasks.recurrence_series_id=10 için task_recurrence_series sync_id çözülemedi."_s},
        {"task occurrence", {{u"routine_id"_s, SqlValue(nullptr)}},
         u"tasks.routine_date yalnızca routine_id ile kullanılabilir."_s},
        {"task occurrence", {{u"due_date"_s, SqlValue(u"2024-02-30"_s)}},
         u"tasks.due_date YYYY-MM-DD biçiminde geçerli bir tarih olmalı."_s},
        {"task occurrence", {{u"due_date"_s, SqlValue(u"2024-03-08T10:00:00"_s)}},
         u"tasks.due_date YYYY-MM-DD biçiminde geçerli bir tarih olmalı."_s},
        {"task occurrence", {{u"description"_s, SqlValue(nullptr)}}, u"tasks.description metin olmalı."_s},
        {"task occurrence", {{u"status_before_archive"_s, SqlValue(1)}},
         u"tasks.status_before_archive metin veya null olmalı."_s},
    });
}

TEST(TaskPayloads, DecoderHoldsTheSameRulesAndChecksStatuses)
{
    // The text "null" is a JSON null that stays in the payload, while nullptr takes the key out,
    // hence the missing field message for is_deleted. A status of 1 fails as not being text;
    // "Active" is text but fails on its capital letter, as the stored form is "active".
    expectDecoderRefusals({
        {"task occurrence", {{"recurrence_series_sync_id", "null"}},
         u"tasks recurrence_series_sync_id ve recurrence_occurrence_date birlikte null veya birlikte dolu olmalı."_s},
        {"task occurrence", {{"routine_sync_id", "null"}},
         u"tasks.routine_date yalnızca routine_sync_id ile kullanılabilir."_s},
        {"task occurrence", {{"status", "1"}}, u"tasks.status geçerli bir durum metni olmalı."_s},
        {"task occurrence", {{"status", R"("Active")"}}, u"tasks.status desteklenmeyen durum: Active."_s},
        {"task occurrence", {{"status_before_archive", R"("done")"}},
         u"tasks.status_before_archive desteklenmeyen durum: done."_s},
        {"category", {{"is_deleted", nullptr}}, u"categories payload zorunlu alanları eksik: is_deleted."_s},
        {"category", {{"name", R"("  ")"}}, u"categories.name boş veya yalnızca boşluk olamaz."_s},
        {"category", {{"priority", "1.5"}}, u"categories.priority tam sayı olmalı."_s},
    });
}

// What the encoder passes through unchecked, the receiving decoder refuses.
TEST(TaskPayloads, ValuesSentAsStoredAreRefusedByTheReceiver)
{
    const struct {
        ColumnEdit edit;
        QString message;
    } cases[] = {
        {{u"status"_s, SqlValue(u"done"_s)}, u"tasks.status desteklenmeyen durum: done."_s},
        {{u"planned_date"_s, SqlValue(u"2025-03-03T00:00:00"_s)}, u"tasks.planned_date YYYY-MM-DD biçiminde olmalı."_s},
        {{u"routine_date"_s, SqlValue(u"2025-3-3"_s)}, u"tasks.routine_date YYYY-MM-DD biçiminde olmalı."_s},
        {{u"title"_s, SqlValue(QString(501, u'a'))}, u"tasks.title en fazla 500 karakter olabilir."_s},
        {{u"title"_s, SqlValue(u" "_s)}, u"tasks.title boş veya yalnızca boşluk olamaz."_s},
        {{u"estimated_minutes"_s, SqlValue(-5)}, u"tasks.estimated_minutes negatif olamaz."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The encoder has to return normally for a row to count, since an exception from it would
        // fail the test before the decoder is asked. The 501 character title is one past the
        // decoder's limit of 500.
        EXPECT_EQ(decoderRefusalOf(u"tasks"_s, encodeEdited("task occurrence", {c.edit})), c.message);
    }
}

TEST(TaskPayloads, OneOptionalKeyBringsAllThreeIntoTheMap)
{
    const std::string map = decodedMap("task payload without optional keys", {{"due_date", R"("2024-03-08")"}});
    // The closing brace in the search text ties these three keys to the end of the map in this
    // order, with the two that were not sent written as null.
    EXPECT_NE(map.find(R"("due_date":"2024-03-08","recurrence_series_sync_id":null,"recurrence_occurrence_date":null})"),
              std::string::npos)
        << map;
}
