/*
 * Checks the three steps that a map of counts per day goes through: decoding stored JSON, adding
 * counts in memory, and encoding a trimmed copy for storage. Results are mostly compared as
 * compact JSON text, so the order of days and events is checked along with the numbers. Decoding
 * also serves the other two tests, once to build the starting map and once to read back what
 * encoding wrote.
 */
#include "telemetry/telemetry_counter_map.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

struct DecodeCase {
    const char *name;
    // Without a value it stands for a missing row, which is a different input from text that fails
    // to parse, though both decode to an empty map.
    std::optional<QString> stored;
    const char *expected; // the decoded map as compact JSON
};

TEST(TelemetryCounterMap, DecodesOnlyWhatIsAValidMap)
{
    const DecodeCase cases[] = {
        {"no row", std::nullopt, "{}"},
        {"not JSON", u"{nope"_s, "{}"},
        {"an array", uR"([{"2024-05-01":{"app_open":1}}])"_s, "{}"},
        {"a number", u"7"_s, "{}"},
        {"a day that is not an object is an empty day", uR"({"2024-05-01":[1],"2024-05-02":{"app_open":2}})"_s,
         R"({"2024-05-01":{},"2024-05-02":{"app_open":2}})"},
        {"a count that is not a number empties the whole map",
         uR"({"2024-05-01":{"app_open":1},"2024-05-02":{"task_created":"3"}})"_s, "{}"},
        {"a null count empties the whole map", uR"({"2024-05-01":{"app_open":null}})"_s, "{}"},
        {"fractions are truncated", uR"({"2024-05-01":{"app_open":2.9,"task_created":-1.5}})"_s,
         R"({"2024-05-01":{"app_open":2,"task_created":-1}})"},
        {"a count beyond 64 bits empties the map", uR"({"2024-05-01":{"app_open":1e30}})"_s, "{}"},
        {"order kept as stored", uR"({"2024-05-03":{"b":1,"a":2},"2024-05-01":{"c":3}})"_s,
         R"({"2024-05-03":{"b":1,"a":2},"2024-05-01":{"c":3}})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeTelemetryCounterMap(c.stored).dump(), c.expected);
    }
}

TEST(TelemetryCounterMap, AdditionsStopAtTheCapAndKeepFirstCountedOrder)
{
    // Starts ten below the cap: 9999990 + 20 would be 10000010 and is held at 10000000. The
    // 50'000'000 for a new day is cut to the same cap, so a single large addition is limited like
    // a running total.
    TelemetryCounterMap map = decodeTelemetryCounterMap(uR"({"2024-05-02":{"task_created":9999990}})"_s);
    addTelemetryCount(map, u"2024-05-01"_s, u"focus_seconds"_s, 50'000'000);
    addTelemetryCount(map, u"2024-05-02"_s, u"task_created"_s, 20);
    addTelemetryCount(map, u"2024-05-02"_s, u"app_open"_s, 1);
    addTelemetryCount(map, u"2024-05-02"_s, u"app_open"_s, 2);
    EXPECT_EQ(map.dump(), R"({"2024-05-02":{"task_created":10000000,"app_open":3},)"
                          R"("2024-05-01":{"focus_seconds":10000000}})");
}

TEST(TelemetryCounterMap, WritingKeepsTheEightLatestDaysInTheirOrder)
{
    TelemetryCounterMap map = TelemetryCounterMap::object();
    // First counted out of calendar order: the dropped day is the smallest key, not the first.
    for (const char *day : {"2024-05-05", "2024-05-01", "2024-05-09", "2024-05-02", "2024-05-08", "2024-05-03",
                            "2024-05-07", "2024-05-04", "2024-05-06"})
        addTelemetryCount(map, QString::fromLatin1(day), u"app_open"_s, 1);
    // Nine days go in and eight come back. 2024-05-01 was inserted second and is the one dropped,
    // while the rest keep their insertion order.
    const TelemetryCounterMap written = decodeTelemetryCounterMap(encodeTrimmedTelemetryCounterMap(map));
    std::vector<std::string> days;
    for (const auto &[day, counts] : written.items())
        days.push_back(day);
    EXPECT_EQ(days, (std::vector<std::string>{"2024-05-05", "2024-05-09", "2024-05-02", "2024-05-08",
                                              "2024-05-03", "2024-05-07", "2024-05-04", "2024-05-06"}));
    // Eight days are already within the limit, so a second round of trimming and decoding must
    // change nothing.
    EXPECT_EQ(decodeTelemetryCounterMap(encodeTrimmedTelemetryCounterMap(written)), written);
}

} // namespace
} // namespace orvel
