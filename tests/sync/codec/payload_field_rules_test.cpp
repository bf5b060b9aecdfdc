/*
 * Checks the rules for single values: numbers, flags, instants, calendar dates, sync ids, texts
 * and relations. Most tests change one column of a golden row or one key of a golden payload, then
 * compare the value sent, the decoded map or the exact refusal message. The encoder is often more
 * lenient, since it reads what is stored locally, while the decoder accepts a narrow form. The
 * relation tests also read the resolver's log, so the order and number of lookups are part of what
 * is checked.
 */
#include "payload_test_support.h"

#include "core/errors/errors.h"
#include "core/utils/instant.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

TEST(PayloadFieldRules, IntegersAndRealsStayApartEndToEnd)
{
    // A stored integer 3 is sent as 3 and a stored real 3.0 as 3.0, so the SQLite type survives.
    // The last value is 2 to the power 53 plus 1, which a double cannot hold; it would come out
    // changed if integers passed through a real number.
    const struct {
        SqlValue stored;
        const char *sent;
    } sortOrders[] = {
        {SqlValue(3), "3"},
        {SqlValue(3.0), "3.0"},
        {SqlValue(-0.5), "-0.5"},
        {SqlValue(1e21), "1e+21"},
        {SqlValue(qint64(9007199254740993)), "9007199254740993"},
    };
    for (const auto &c : sortOrders) {
        SCOPED_TRACE(c.sent);
        EXPECT_EQ(writeJsonUtf8(encodeEdited("task occurrence", {{u"sort_order"_s, c.stored}})["sort_order"]), c.sent);
    }
    // The decoder reads any finite number as a real one.
    EXPECT_NE(decodedMap("task occurrence", {{"sort_order", "3"}}).find(R"("sort_order":3.0,)"), std::string::npos);

    // No conversion is tried: the text "3" is not a number, and the real 2.0 is not an integer
    // even though its value is whole.
    expectEncoderRefusals({
        {"task occurrence", {{u"sort_order"_s, SqlValue(std::nan(""))}}, u"tasks.sort_order sonlu bir sayı olmalı."_s},
        {"task occurrence", {{u"sort_order"_s, SqlValue(std::numeric_limits<double>::infinity())}},
         u"tasks.sort_order sonlu bir sayı olmalı."_s},
        {"task occurrence", {{u"sort_order"_s, SqlValue(u"3"_s)}}, u"tasks.sort_order sonlu bir sayı olmalı."_s},
        {"task occurrence", {{u"priority"_s, SqlValue(2.0)}}, u"tasks.priority tam sayı olmalı."_s},
        {"task occurrence", {{u"estimated_minutes"_s, SqlValue(u"30"_s)}},
         u"tasks.estimated_minutes tam sayı veya null olmalı."_s},
    });
    // The version must be the integer 1, so 1.0 and "1" fail as well as 2. The priority
    // 9223372036854775808 is one above the largest signed 64-bit integer and is refused instead of
    // wrapping round or becoming a real number.
    expectDecoderRefusals({
        {"task occurrence", {{"payload_version", "1.0"}}, u"tasks.payload_version yalnızca 1 olabilir."_s},
        {"task occurrence", {{"payload_version", R"("1")"}}, u"tasks.payload_version yalnızca 1 olabilir."_s},
        {"task occurrence", {{"payload_version", "2"}}, u"tasks.payload_version yalnızca 1 olabilir."_s},
        {"task occurrence", {{"priority", "2.0"}}, u"tasks.priority tam sayı olmalı."_s},
        {"task occurrence", {{"priority", "9223372036854775808"}}, u"tasks.priority tam sayı olmalı."_s},
        {"task occurrence", {{"sort_order", R"("3")"}}, u"tasks.sort_order sonlu bir sayı olmalı."_s},
        {"task occurrence", {{"estimated_minutes", "-1"}}, u"tasks.estimated_minutes negatif olamaz."_s},
    });
    // The smallest signed 64-bit integer still fits and keeps every digit.
    EXPECT_NE(decodedMap("task occurrence", {{"priority", "-9223372036854775808"}})
                  .find(R"("priority":-9223372036854775808,)"),
              std::string::npos);

    // A real number can only enter through a value built in code; the decoder still refuses it.
    Json payload = goldenJson("task occurrence");
    payload["sort_order"] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(decoderRefusalOf(u"tasks"_s, payload), u"tasks.sort_order sonlu bir sayı olmalı."_s);
    payload = goldenJson("saved filter");
    // The check goes down into the object, and the message gives the path of the nested key,
    // criteria.limit.
    payload["criteria"]["limit"] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(decoderRefusalOf(u"task_saved_filters"_s, payload),
              u"task_saved_filters.criteria.limit sonlu bir JSON sayısı olmalı."_s);
}

TEST(PayloadFieldRules, FlagsAreSqliteIntegersInRowsAndJsonBooleansInPayloads)
{
    // Only the integers 0 and 1 count as flags in a row. The real 1.0, the text "1" and null get
    // the same message as an integer out of range.
    const QString rowMessage = u"tasks.is_meaningful SQLite boolean değeri olarak yalnızca 0 veya 1 olabilir."_s;
    for (const SqlValue &stored : {SqlValue(2), SqlValue(-1), SqlValue(1.0), SqlValue(u"1"_s), SqlValue(nullptr)})
        EXPECT_EQ(encoderRefusal("task occurrence", {{u"is_meaningful"_s, stored}}), rowMessage) << stored.debugText().toStdString();
    // The 0 and 1 that a row must hold are refused here, so a column value copied straight into a
    // payload does not pass as a flag.
    const QString payloadMessage = u"tasks.is_meaningful JSON boolean olmalı; SQLite 0/1 değeri kabul edilmez."_s;
    for (const char *sent : {"0", "1", "null", R"("true")"})
        EXPECT_EQ(decoderRefusal("task occurrence", {{"is_meaningful", sent}}), payloadMessage) << sent;
}

TEST(PayloadFieldRules, EncoderReadsStoredInstantsLenientlyAndSendsUtcWithMilliseconds)
{
    // A text without zone is the machine's local time (Berlin or Istanbul as this runs).
    const auto localUtc = [](int year, int month, int day, int hour = 0, int minute = 0) {
        // The expected text is worked out from the same wall clock on the machine running the
        // test, so the cases without a zone hold wherever it runs.
        return Instant::local(year, month, day, hour, minute).toUtc().toIsoString().toStdString();
    };
    // Fractions are cut to six digits, not rounded: .1234567 becomes .123456. A comma works as the
    // decimal sign, and 07:00:00,5 at -0130 becomes 08:30:00.500. Values past their range roll
    // over: April 31 is May 1, and 23:60 on that day is midnight of May 2. The March and July
    // texts without a zone cover both winter and summer time where the zone has them.
    const struct {
        const char16_t *stored;
        std::string sent;
    } cases[] = {
        {u"2024-03-01T10:00:00+03:00", "2024-03-01T07:00:00.000Z"},
        {u"2024-03-01T07:00:00.123456Z", "2024-03-01T07:00:00.123456Z"},
        {u"2024-03-01T07:00:00.1234567Z", "2024-03-01T07:00:00.123456Z"},
        {u"2024-03-01T07:00:00,5 -0130", "2024-03-01T08:30:00.500Z"},
        {u"20240301T0700Z", "2024-03-01T07:00:00.000Z"},
        {u"2024-03-01T10:00:00.000", localUtc(2024, 3, 1, 10)},
        {u"2024-07-01T10:00:00", localUtc(2024, 7, 1, 10)},
        {u"2024-03-01", localUtc(2024, 3, 1)},
        {u"2024-04-31T23:60:00Z", "2024-05-02T00:00:00.000Z"},
        {u"+012024-03-01T00:00:00Z", "+012024-03-01T00:00:00.000Z"},
        {u"-0001-03-01T00:00:00Z", "-0001-03-01T00:00:00.000Z"},
        {u"+275760-09-13T00:00:00Z", "+275760-09-13T00:00:00.000Z"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sent);
        const Json payload = encodeEdited("task occurrence", {{u"created_at"_s, SqlValue(QString::fromUtf16(c.stored))}});
        EXPECT_EQ(payload["created_at"].get<std::string>(), c.sent);
    }
    const QString unreadable = u"tasks.created_at geçerli bir ISO 8601 tarih-saat olmalı."_s;
    // The last text is one millisecond after +275760-09-13T00:00:00Z, the latest instant accepted
    // above. The third shows that trailing words spoil an otherwise readable time.
    for (const char16_t *stored : {u"", u"dün", u"2024-03-01T07:00:00 Z foo", u"2024-03-01T7:00", u"+275760-09-13T00:00:00.001Z"})
        EXPECT_EQ(encoderRefusal("task occurrence", {{u"created_at"_s, SqlValue(QString::fromUtf16(stored))}}), unreadable);
    // The required column reports a wrong type separately, while the nullable one has a single
    // message for a wrong type and an unreadable text.
    EXPECT_EQ(encoderRefusal("task occurrence", {{u"created_at"_s, SqlValue(5)}}), u"tasks.created_at metin olmalı."_s);
    EXPECT_EQ(encoderRefusal("task occurrence", {{u"completed_at"_s, SqlValue(5)}}),
              u"tasks.completed_at geçerli bir ISO 8601 tarih-saat veya null olmalı."_s);
}

TEST(PayloadFieldRules, DecoderTakesOnlyTheStrictFormWithAnExplicitOffset)
{
    // The canonical form drops trailing zeros of the fraction, so .120 becomes .12 and .000
    // disappears, unlike the encoder's three digits at least. The moment in UTC must lie in the
    // years 1 to 9999: 23:59 on the first day at +23:59 is exactly the first midnight, and
    // 00:00:59.999999 on the last day at -23:59 is the last microsecond.
    const struct {
        const char *sent;
        const char *canonical;
    } accepted[] = {
        {"2024-03-01T10:00:00+03:00", "2024-03-01T07:00:00Z"},
        {"2024-03-01T07:00:00.123456Z", "2024-03-01T07:00:00.123456Z"},
        {"2024-03-01T07:00:00.120z", "2024-03-01T07:00:00.12Z"},
        {"2024-03-01T07:00:00.000-00:00", "2024-03-01T07:00:00Z"},
        {"2024-02-29T23:59:59-23:59", "2024-03-01T23:58:59Z"},
        {"0001-01-01T00:00:00-01:00", "0001-01-01T01:00:00Z"},
        {"0001-01-01T23:59:00+23:59", "0001-01-01T00:00:00Z"},
        {"9999-12-31T00:00:59.999999-23:59", "9999-12-31T23:59:59.999999Z"},
    };
    for (const auto &c : accepted) {
        SCOPED_TRACE(c.sent);
        // What is accepted reads back from its canonical form, as a staged page is read again.
        for (const char *sent : {c.sent, c.canonical}) {
            const std::string map = decodedMap("task occurrence", {{"created_at", ("\"" + std::string(sent) + "\"").c_str()}});
            EXPECT_NE(map.find("\"created_at\":\"" + std::string(c.canonical) + "\""), std::string::npos) << map;
        }
    }
    // Three messages separate the causes: a text of the wrong shape, a right shape with an
    // impossible date, time or year, and an offset out of range.
    const QString form = u"tasks.created_at ISO 8601 tarih-saat ve açık UTC offset içermeli."_s;
    const QString field = u"tasks.created_at geçerli değil."_s;
    const QString offset = u"tasks.created_at UTC offset geçerli değil."_s;
    // The shape is exact: a small t is refused although a small z was accepted above, and a
    // full-width digit is no digit. Nothing rolls over, so 24:00 and second 60 fail. The time
    // 00:01:00 at -23:59 on the last day falls on the first moment of year 10000, one microsecond
    // after the latest accepted one.
    const struct {
        const char *sent;
        QString message;
    } refused[] = {
        {R"("2024-03-01 10:00:00Z")", form},
        {R"("2024-03-01T10:00:00")", form},
        {R"("2024-03-01T10:00:00.1234567Z")", form},
        {R"("2024-03-01T10:00:00.Z")", form},
        {R"("2024-03-01T10:00:00+0300")", form},
        {R"("2024-03-01t10:00:00Z")", form},
        {R"("2024-03-01T10:00:00Z ")", form},
        {R"("２024-03-01T10:00:00Z")", form},
        {R"("2024-03-01")", form},
        {R"("2024-03-01T24:00:00Z")", field},
        {R"("2024-03-01T10:00:60Z")", field},
        {R"("2023-02-29T10:00:00Z")", field},
        {R"("0000-01-01T10:00:00Z")", field},
        // Wall clocks inside the years whose moment is outside them.
        {R"("0001-01-01T00:00:00+01:00")", field},
        {R"("9999-12-31T23:59:59.999999-23:59")", field},
        {R"("9999-12-31T00:01:00-23:59")", field},
        {R"("2024-03-01T10:00:00+24:00")", offset},
        {R"("2024-03-01T10:00:00-23:60")", offset},
        {"1709287200", u"tasks.created_at offset içeren ISO 8601 tarih-saat metni olmalı."_s},
    };
    for (const auto &c : refused)
        EXPECT_EQ(decoderRefusal("task occurrence", {{"created_at", c.sent}}), c.message) << c.sent;
    // A nullable field may be null, but a text in it has to meet the same shape as a required one.
    EXPECT_EQ(decoderRefusal("task occurrence", {{"completed_at", R"("2024-03-01")"}}),
              u"tasks.completed_at ISO 8601 tarih-saat ve açık UTC offset içermeli."_s);
}

TEST(PayloadFieldRules, CalendarDatesOnEachSide)
{
    // The encoder's leading-day rule (budget days), its exact rule (recurrence days) and the decoder's.
    const Json lenient = encodeEdited("budget entry", {{u"entry_date"_s, SqlValue(u" 2024-05-06T08:00:00Z"_s)}});
    // The leading space and the time of day are dropped, and the day is taken as written.
    EXPECT_EQ(lenient["entry_date"], "2024-05-06");
    // The encoder accepts year 0000, which counts as a leap year; the decoder refuses that year
    // below.
    EXPECT_EQ(encodeEdited("budget entry", {{u"entry_date"_s, SqlValue(u"0000-02-29"_s)}})["entry_date"], "0000-02-29");
    // The exact rule still trims blanks around the date, but allows nothing else beside it.
    EXPECT_EQ(encodeEdited("recurrence completion token", {{u"occurrence_date"_s, SqlValue(u" 2024-02-29 "_s)}})
                  ["occurrence_date"],
              "2024-02-29");
    const QString leading = u"budget_entries.entry_date geçerli bir takvim tarihi olmalı."_s;
    const QString exact = u"task_recurrence_completion_tokens.occurrence_date YYYY-MM-DD biçiminde geçerli bir tarih olmalı."_s;
    // Both rules refuse these. Unlike the stored instants, April 31 does not roll over to May 1
    // here, months and days need two digits, and Arabic-Indic digits do not count.
    for (const char16_t *stored : {u"2023-02-29", u"2024-04-31", u"2024-13-01", u"2024-00-10", u"2024-5-6", u"", u"٢٠٢٤-05-06"}) {
        SCOPED_TRACE(QString::fromUtf16(stored).toStdString());
        EXPECT_EQ(encoderRefusal("budget entry", {{u"entry_date"_s, SqlValue(QString::fromUtf16(stored))}}), leading);
        EXPECT_EQ(encoderRefusal("recurrence completion token",
                                 {{u"occurrence_date"_s, SqlValue(QString::fromUtf16(stored))}}),
                  exact);
    }
    // The same text that the leading-day rule accepted above, now refused because of the time
    // after the day.
    EXPECT_EQ(encoderRefusal("recurrence completion token",
                             {{u"occurrence_date"_s, SqlValue(u" 2024-05-06T08:00:00Z"_s)}}),
              exact);
    EXPECT_EQ(encoderRefusal("budget entry", {{u"entry_date"_s, SqlValue(20240506)}}), leading);

    // An impossible day, a wrong shape and a value that is not text have separate messages. A time
    // after the day is refused here, though the encoder drops it from a budget entry.
    expectDecoderRefusals({
        {"budget entry", {{"entry_date", R"("2023-02-29")"}}, u"budget_entries.entry_date geçerli değil."_s},
        {"budget entry", {{"entry_date", R"("0000-01-01")"}}, u"budget_entries.entry_date geçerli değil."_s},
        {"budget entry", {{"entry_date", R"("2024-5-6")"}}, u"budget_entries.entry_date YYYY-MM-DD biçiminde olmalı."_s},
        {"budget entry", {{"entry_date", R"("2025-03-03T10:00:00")"}},
         u"budget_entries.entry_date YYYY-MM-DD biçiminde olmalı."_s},
        {"budget entry", {{"entry_date", "null"}}, u"budget_entries.entry_date YYYY-MM-DD metni olmalı."_s},
        {"task occurrence", {{"planned_date", "20240304"}}, u"tasks.planned_date YYYY-MM-DD metni veya null olmalı."_s},
        {"task occurrence", {{"planned_date", R"("2025-03-03T00:00:00")"}},
         u"tasks.planned_date YYYY-MM-DD biçiminde olmalı."_s},
    });
    EXPECT_NE(decodedMap("budget entry", {{"entry_date", R"("2024-02-29")"}}).find(R"("entry_date":"2024-02-29")"),
              std::string::npos);
}

TEST(PayloadFieldRules, SyncIdsAreNonBlankTextsOfAtMost256CodeUnitsComparedExactly)
{
    // These are 256 UTF-16 code units but 257 bytes in UTF-8, because ğ takes two bytes. The id
    // passes, so the limit does not count bytes.
    const QString longest = u"x"_s.repeated(255) + u"ğ"_s;
    EXPECT_EQ(jsonText(encodeEdited("category", {{u"sync_id"_s, SqlValue(longest)}})["sync_id"].get<std::string>()),
              longest);
    // The leading space is kept, since ids are compared exactly and a trimmed one would be another
    // id.
    EXPECT_EQ(jsonText(encodeEdited("category", {{u"sync_id"_s, SqlValue(u" cat-3"_s)}})["sync_id"].get<std::string>()),
              u" cat-3"_s);
    const QString rowMessage = u"categories.sync_id zorunlu, boş olmayan ve en fazla 256 karakterlik metin olmalı."_s;
    // A no-break space and a byte order mark count as blank, so an id made of such characters is
    // refused like a missing text.
    for (const SqlValue &stored : {SqlValue(longest + u"x"_s), SqlValue(u" \u00a0\ufeff"_s), SqlValue(3), SqlValue(nullptr)})
        EXPECT_EQ(encoderRefusal("category", {{u"sync_id"_s, stored}}), rowMessage) << stored.debugText().toStdString();
    // A missing column is caught by the check of the whole row, so its message differs from that
    // of a null id.
    EXPECT_EQ(encoderRefusal("category", {{u"sync_id"_s, std::nullopt}}),
              u"categories satırında zorunlu alan eksik: sync_id."_s);

    const std::string longestSent = "\"" + jsonString(longest) + "\"";
    EXPECT_NO_THROW(decodedMap("category", {{"sync_id", longestSent.c_str()}}));
    EXPECT_NO_THROW(decodedMap("category", {{"sync_id", R"(" cat-3")"}}));
    const std::string tooLong = "\"" + jsonString(longest + u"x"_s) + "\"";
    // A single id may carry a leading space, as shown just above, but an entry of a list may not.
    // One entry that is not text, such as 4, makes the whole list fail.
    expectDecoderRefusals({
        {"category", {{"sync_id", tooLong.c_str()}}, u"categories.sync_id en fazla 256 karakter olabilir."_s},
        {"category", {{"sync_id", R"("\u00a0\ufeff")"}}, u"categories.sync_id boş veya yalnızca boşluk olamaz."_s},
        {"category", {{"sync_id", "3"}}, u"categories.sync_id metin olmalı."_s},
        {"category", {{"parent_sync_id", R"("")"}}, u"categories.parent_sync_id boş veya yalnızca boşluk olamaz."_s},
        // In a list an id must already be trimmed, and appear once.
        {"weekly goal", {{"category_sync_ids", R"([" cat-3"])"}},
         u"focus_weekly_goals.category_sync_ids geçerli sync_id değerleri içermeli."_s},
        {"weekly goal", {{"category_sync_ids", R"(["cat-3","cat-3"])"}},
         u"focus_weekly_goals.category_sync_ids tekrar eden sync_id içeremez."_s},
        {"weekly goal", {{"category_sync_ids", R"(["cat-3",4])"}},
         u"focus_weekly_goals.category_sync_ids en fazla 1000 sync_id metni içermeli."_s},
        {"weekly goal", {{"category_sync_ids", R"("cat-3")"}},
         u"focus_weekly_goals.category_sync_ids en fazla 1000 sync_id metni içermeli."_s},
    });
    // The decoder sorts the list by code unit, which puts the capital C first. Ids that differ
    // only in case are two ids, so they are not taken for a repeat.
    EXPECT_NE(decodedMap("weekly goal", {{"category_sync_ids", R"(["cat-4","Cat-3","cat-3"])"}})
                  .find(R"("category_sync_ids":["Cat-3","cat-3","cat-4"])"),
              std::string::npos);
}

TEST(PayloadFieldRules, TextsAreBoundedInUtf16CodeUnitsAndBlankOnlyWhereAllowed)
{
    // The emoji takes two UTF-16 code units, so 250 of them make exactly 500 and one more letter
    // makes 501.
    const QString fiveHundred = u"😀"_s.repeated(250);
    const std::string fits = "\"" + jsonString(fiveHundred) + "\"";
    const std::string tooLong = "\"" + jsonString(fiveHundred + u"a"_s) + "\"";
    EXPECT_NO_THROW(decodedMap("task occurrence", {{"title", fits.c_str()}}));
    expectDecoderRefusals({
        {"task occurrence", {{"title", tooLong.c_str()}}, u"tasks.title en fazla 500 karakter olabilir."_s},
        {"task occurrence", {{"title", R"(" \t\ufeff")"}}, u"tasks.title boş veya yalnızca boşluk olamaz."_s},
        {"task occurrence", {{"title", "null"}}, u"tasks.title metin olmalı."_s},
    });
    // A description may be blank, and its spaces come back untrimmed.
    EXPECT_NE(decodedMap("task occurrence", {{"description", R"("  ")"}}).find(R"("description":"  ")"),
              std::string::npos);
    // The encoder sends a long or blank title as it is stored.
    EXPECT_EQ(encodeEdited("task occurrence", {{u"title"_s, SqlValue(u"   "_s)}})["title"], "   ");
}

TEST(PayloadFieldRules, RelationsResolveLocalIdsOneAfterAnother)
{
    const GoldenPayload &goal = goldenPayload("weekly goal");
    MemorySyncIdResolver resolver = goldenResolver();
    // Gives category 1 the sync id that category 3 already has, so two different local ids lead to
    // one entry.
    resolver.set(u"categories"_s, 1, u"cat-3"_s);
    const Json payload = CanonicalPayloadCodec(resolver).encode(
        goal.entityType, editedRow(*goal.row, {{u"category_ids"_s, SqlValue(u"[4,1,3]"_s)}}));
    // Two local ids of one sync id give one entry.
    EXPECT_EQ(writeJsonUtf8(payload["category_sync_ids"]), R"(["cat-3","cat-4"])");
    using Asked = MemorySyncIdResolver::Key;
    // The stored list is [4,1,3], but the ids are asked for in ascending order. Category 3 is
    // asked for again afterwards for the goal's own category relation, so answers are not reused
    // between columns.
    const std::vector<Asked> expected = {{u"categories"_s, 1},        {u"categories"_s, 3},
                                         {u"categories"_s, 4},        {u"categories"_s, 3},
                                         {u"creator_platforms"_s, 5}};
    EXPECT_EQ(resolver.asked(), expected);

    const QString listMessage = u"focus_weekly_goals.category_ids en fazla 1000 pozitif tam sayı içermeli."_s;
    // Builds the list 1 to 1001, one entry above the limit.
    QString thousandAndOne = u"["_s;
    for (int id = 1; id <= 1001; ++id)
        thousandAndOne += QString::number(id) + (id < 1001 ? u","_s : u"]"_s);
    // A repeated local id is refused, unlike two local ids that share a sync id. An id the
    // resolver does not know stops the encoding; leaving it out would silently shorten the goal's
    // list.
    expectEncoderRefusals({
        {"weekly goal", {{u"category_ids"_s, SqlValue(u"[3,3]"_s)}},
         u"focus_weekly_goals.category_ids tekrar eden yerel ilişki içeremez."_s},
        {"weekly goal", {{u"category_ids"_s, SqlValue(u"[0]"_s)}}, listMessage},
        {"weekly goal", {{u"category_ids"_s, SqlValue(u"[3.0]"_s)}}, listMessage},
        {"weekly goal", {{u"category_ids"_s, SqlValue(u"{}"_s)}}, listMessage},
        {"weekly goal", {{u"category_ids"_s, SqlValue(thousandAndOne)}}, listMessage},
        {"weekly goal", {{u"category_ids"_s, SqlValue(u"[3,"_s)}},
         u"focus_weekly_goals.category_ids geçerli JSON dizisi olmalı."_s},
        {"weekly goal", {{u"category_ids"_s, SqlValue(u"[3,99]"_s)}},
         u"focus_weekly_goals.category_ids=99 için categories sync_id çözülemedi; yerel ilişki sessizce atlanamaz."_s},
        {"task occurrence", {{u"parent_id"_s, SqlValue(99)}},
         u"tasks.parent_id=99 için tasks sync_id çözülemedi; yerel id payload'a taşınmadı."_s},
        {"task occurrence", {{u"parent_id"_s, SqlValue(-1)}},
         u"tasks.parent_id yerel SQLite id değeri negatif olmayan tam sayı olmalı."_s},
    });

    // A null relation asks nothing; a local id of 0 is an id like any other.
    MemorySyncIdResolver zero = goldenResolver();
    zero.set(u"tasks"_s, 0, u"task-zero"_s);
    const GoldenPayload &task = goldenPayload("task without optional columns");
    const Json topLevel = CanonicalPayloadCodec(zero).encode(task.entityType, *task.row);
    // The platform is the only question, so the empty parent caused no lookup.
    EXPECT_EQ(zero.asked(), (std::vector<Asked>{{u"creator_platforms"_s, 5}}));
    EXPECT_TRUE(topLevel["parent_sync_id"].is_null());
    // The same row with parent 0 must give a sync id, which would fail if 0 were treated as no
    // parent.
    const Json child = CanonicalPayloadCodec(zero).encode(task.entityType, editedRow(*task.row, {{u"parent_id"_s, SqlValue(0)}}));
    EXPECT_EQ(child["parent_sync_id"], "task-zero");
}

TEST(PayloadFieldRules, AFailingResolverPassesItsErrorUnchanged)
{
    // An empty answer means that the id is unknown and leads to a refusal of the row. A thrown
    // error is a failed lookup, and it has to reach the caller as the StateError it was.
    CallbackLocalSyncIdResolver failing([](const QString &, qint64) -> std::optional<QString> {
        throw StateError(u"database is locked"_s);
    });
    const GoldenPayload &golden = goldenPayload("task occurrence");
    EXPECT_THROW(CanonicalPayloadCodec(failing).encode(golden.entityType, *golden.row), StateError);
}
