/*
 * Checks that a smart filter reads, compares and writes the same whichever way it is made, from
 * JSON text or from C++ fields. Text passes through parseJsonUtf8 and SmartFilter::fromJson, and
 * the result is judged through its getters, toJson or canonicalJson. A table of refused inputs
 * pins the error class and exact text, and rows holding two faults also pin which check comes
 * first. The remaining tests build filters, sets and date ranges directly, to cover the
 * constructors' own checks, equality and hashing. The tests share only constant data, so their
 * order does not matter.
 */
#include "domain/models/smart_filter.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Tells the two refusals apart: format is JSON of the wrong shape, type or spelling, while
// argument is a readable value that breaks a rule, such as a repeated priority or a range that
// ends before it starts.
enum class Kind { format, argument };

struct ReadFault {
    const char *json;
    // Compared inside the catch handlers, so the right text on the wrong error class still fails.
    Kind kind;
    // The whole message, not a part of it: rewording an error means changing its row here.
    const char *message;
};

// Several rows fix a boundary or an order. A values object with the mode ANY reports the list, so
// the list check comes before the mode lookup. 2.0 and 2e0 are refused although they equal 2,
// because only an integer spelling counts. 2025-3-01 and full-width digits fail on shape, while
// 2025-02-29 has the right shape and fails on the calendar, 2025 being no leap year.
const ReadFault kReadFaults[] = {
    // Keys are checked before any value is read, so the bad priority never gets read.
    {R"({"priority":"bad","Priority":{"mode":"any","values":[1]}})", Kind::format, "Unknown filter criterion: Priority"},
    {R"({"tags":[]})", Kind::format, "Unknown filter criterion: tags"},
    {R"({"priority":5})", Kind::format, "Filter set must be an object"},
    {R"({"status":null})", Kind::format, "Filter set must be an object"},
    {R"({"priority":{"mode":"any","values":[1],"x":1}})", Kind::format, "Filter set must contain only mode and values"},
    {R"({"priority":{"values":[1]}})", Kind::format, "Filter set must contain only mode and values"},
    {R"({"priority":{"mode":"any","value":[1]}})", Kind::format, "Filter set must contain only mode and values"},
    {R"({"priority":{"mode":"ANY","values":{}}})", Kind::format, "Filter set values must be a list"},
    {R"({"priority":{"mode":"ANY","values":[1]}})", Kind::format, "Unknown filter set mode: ANY"},
    {R"({"priority":{"mode":2,"values":[1]}})", Kind::format, "Unknown filter set mode: 2"},
    {R"({"priority":{"mode":"any","values":[]}})", Kind::argument, "must not be empty"},
    {R"({"priority":{"mode":"any","values":[2,2]}})", Kind::argument, "must not contain duplicates"},
    // Every element is read before the set's own checks.
    {R"({"priority":{"mode":"any","values":[2,2,9]}})", Kind::format, "Priority must be an integer from 1 to 5"},
    {R"({"priority":{"mode":"all","values":[2.0]}})", Kind::format, "Priority must be an integer from 1 to 5"},
    {R"({"priority":{"mode":"all","values":[2e0]}})", Kind::format, "Priority must be an integer from 1 to 5"},
    {R"({"priority":{"mode":"all","values":["2"]}})", Kind::format, "Priority must be an integer from 1 to 5"},
    {R"({"priority":{"mode":"all","values":[6]}})", Kind::format, "Priority must be an integer from 1 to 5"},
    {R"({"priority":{"mode":"all","values":[0]}})", Kind::format, "Priority must be an integer from 1 to 5"},
    {R"({"priority":{"mode":"all","values":[true]}})", Kind::format, "Priority must be an integer from 1 to 5"},
    {R"({"status":{"mode":"none","values":[1]}})", Kind::format, "Status must be a string"},
    {R"({"status":{"mode":"none","values":["done"]}})", Kind::format, "Unknown task status: done"},
    {R"({"status":{"mode":"none","values":["Active"]}})", Kind::format, "Unknown task status: Active"},
    {R"({"category":{"mode":"any","values":[" \t"]}})", Kind::format, "Category ID must be a non-blank string"},
    {R"({"category":{"mode":"any","values":[3]}})", Kind::format, "Category ID must be a non-blank string"},
    {R"({"platform":{"mode":"any","values":[""]}})", Kind::format, "Platform ID must be a non-blank string"},
    {R"({"tag_all":"Work"})", Kind::format, "tag_all must be a list of strings"},
    {R"({"tag_any":null})", Kind::format, "tag_any must be a list of strings"},
    {R"({"tag_none":["a",1]})", Kind::format, "tag_none must be a list of strings"},
    {R"({"planned_date":null})", Kind::format, "Date range must be an object"},
    {R"({"due_date":["2025-03-01"]})", Kind::format, "Date range must be an object"},
    {R"({"due_date":{"from":"2025-03-01","until":"2025-04-01"}})", Kind::format, "Unknown date range bound: until"},
    {R"({"due_date":{"from":"2025-3-01"}})", Kind::format, "Date range bound must be a string"},
    {R"({"due_date":{"to":"2025-03-01T00:00"}})", Kind::format, "Date range bound must be a string"},
    {R"({"due_date":{"to":"２０２５-03-01"}})", Kind::format, "Date range bound must be a string"},
    {R"({"due_date":{"from":20250301}})", Kind::format, "Date range bound must be a string"},
    {R"({"due_date":{"from":"2025-02-29"}})", Kind::format, "Invalid date range bound: 2025-02-29"},
    {R"({"due_date":{"from":"2025-13-01"}})", Kind::format, "Invalid date range bound: 2025-13-01"},
    {R"({"due_date":{"to":"2025-04-00"}})", Kind::format, "Invalid date range bound: 2025-04-00"},
    {R"({"planned_date":{}})", Kind::argument, "A date range needs at least one bound"},
    {R"({"planned_date":{"from":null,"to":null}})", Kind::argument, "A date range needs at least one bound"},
    {R"({"planned_date":{"from":"2025-03-02","to":"2025-03-01"}})", Kind::argument,
     "Date range start must not be after its end"},
    // Criteria are read in a fixed order, whatever the order of the keys.
    {R"({"tag_all":5,"planned_date":7})", Kind::format, "Date range must be an object"},
    {R"({"tag_any":["a","a"]})", Kind::argument, "tagAny must not contain duplicates"},
    {R"({"tag_none":["x"," "]})", Kind::argument, "tagNone cannot contain blanks"},
    {R"({"tag_all":["a"],"tag_any":["b","a"]})", Kind::argument, "Tag all and any values must not overlap"},
    {R"({"tag_all":["a"],"tag_none":["a"]})", Kind::argument, "A tag cannot be both included and excluded"},
    {R"({"tag_any":["b"],"tag_none":["b"]})", Kind::argument, "A tag cannot be both included and excluded"},
    {R"([])", Kind::format, "Filter criteria must be an object"},
};

// Goes through the reader and the writer in one step. A refused text is not caught here, so its
// exception fails the calling test.
QString canonicalOf(const char *json)
{
    return SmartFilter::fromJson(parseJsonUtf8(json)).canonicalJson();
}

// Takes a callable so that the throwing expression runs inside the try block and not while the
// arguments are evaluated. The name defaults to empty because the SmartFilter and DateRange errors
// tested here carry none, whereas those of FilterSet name their parameter. An exception of another
// class is not caught and fails the test.
template <class Build>
void expectArgumentError(Build build, const char *message, const char *name = "")
{
    try {
        build();
        // Records a failure without throwing, so it cannot end up in the handler below.
        ADD_FAILURE() << "accepted";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.message(), QString::fromLatin1(message));
        EXPECT_EQ(error.name(), QString::fromLatin1(name));
    }
}

} // namespace

TEST(SmartFilter, StrictReaderRefusesMalformedCriteria)
{
    for (const auto &fault : kReadFaults) {
        SCOPED_TRACE(fault.json);
        // Parsed before the try block: an error from the JSON parser itself must not pass for the
        // refusal under test.
        const Json json = parseJsonUtf8(fault.json);
        try {
            SmartFilter::fromJson(json);
            // Not fatal, so the rows after an accepted one are still checked.
            ADD_FAILURE() << "criteria accepted";
        } catch (const FormatError &error) {
            EXPECT_EQ(fault.kind, Kind::format);
            EXPECT_EQ(error.message(), QString::fromUtf8(fault.message));
        } catch (const ArgumentError &error) {
            EXPECT_EQ(fault.kind, Kind::argument);
            EXPECT_EQ(error.message(), QString::fromUtf8(fault.message));
        }
    }
}

TEST(SmartFilter, ReadsEveryCriterion)
{
    // The keys are deliberately out of criterion order and the priorities and statuses unsorted,
    // so that the writer's ordering further down has something to prove.
    const SmartFilter filter = SmartFilter::fromJson(parseJsonUtf8(
        R"({"tag_none":["x"],"planned_date":{"from":"2025-03-01","to":"2025-03-31"},"due_date":{"to":"2024-02-29"},)"
        R"("priority":{"mode":"all","values":[5,1]},"status":{"mode":"any","values":["completed","active"]},)"
        R"("category":{"mode":"none","values":[" 12 "]},"platform":{"mode":"any","values":["yt"]},)"
        R"("tag_all":["Work","work"],"tag_any":["Home"]})"));
    // Fatal on purpose, since the lines below dereference both ranges.
    ASSERT_TRUE(filter.plannedDate() && filter.dueDate());
    EXPECT_EQ(filter.plannedDate()->from(), localMidnight(QDate(2025, 3, 1)));
    // The end bound is the midnight that opens 31 March, not the last moment of that day. Code
    // that compares times with it has to allow for the rest of the day.
    EXPECT_EQ(filter.plannedDate()->to(), localMidnight(QDate(2025, 3, 31)));
    // A range may be open on one side; the missing bound stays empty and is left out again when
    // written.
    EXPECT_EQ(filter.dueDate()->from(), std::nullopt);
    // 29 February is accepted here because 2024 is a leap year; the fault table refuses the same
    // day in 2025.
    EXPECT_EQ(filter.dueDate()->to(), localMidnight(QDate(2024, 2, 29)));
    // Read as 5, 1 and compared with 1, 5: set equality ignores the order.
    EXPECT_EQ(filter.priority(), FilterSet<qint64>(FilterSetMode::all, {1, 5}));
    EXPECT_EQ(filter.status(), FilterSet<TaskStatus>(FilterSetMode::any, {TaskStatus::active, TaskStatus::completed}));
    // Ids stay untrimmed; tags compare exactly, so Work and work are two tags.
    EXPECT_EQ(filter.category(), FilterSet<QString>(FilterSetMode::none, {QStringLiteral(" 12 ")}));
    EXPECT_EQ(filter.platform()->values(), std::vector<QString>{QStringLiteral("yt")});
    EXPECT_EQ(filter.tagAll(), (std::vector<QString>{QStringLiteral("Work"), QStringLiteral("work")}));
    EXPECT_EQ(filter.tagAny(), std::vector<QString>{QStringLiteral("Home")});
    EXPECT_EQ(filter.tagNone(), std::vector<QString>{QStringLiteral("x")});

    // The writer keeps the criterion order and sorts values by their text.
    EXPECT_EQ(writeJsonUtf8(filter.toJson()),
              R"({"planned_date":{"from":"2025-03-01","to":"2025-03-31"},"due_date":{"to":"2024-02-29"},)"
              R"("priority":{"mode":"all","values":[1,5]},"status":{"mode":"any","values":["active","completed"]},)"
              R"("category":{"mode":"none","values":[" 12 "]},"platform":{"mode":"any","values":["yt"]},)"
              R"("tag_all":["Work","work"],"tag_any":["Home"],"tag_none":["x"]})");
    // Reading back what was written must give the same filter, compared here by canonical text.
    EXPECT_EQ(SmartFilter::fromJson(filter.toJson()).canonicalJson(), filter.canonicalJson());
}

// The canonical text sorts the keys by name, so category comes before planned_date, while toJson
// puts planned_date first. Two filters with the same criteria therefore give the same string,
// whatever order their keys and values came in.
TEST(SmartFilter, CanonicalJsonIsIndependentOfOrder)
{
    // Values are sorted as text, which puts the id 10 before 9.
    const QString expected = QStringLiteral(
        R"({"category":{"mode":"any","values":["10","9"]},"planned_date":{"from":"2025-03-01"},)"
        R"("priority":{"mode":"any","values":[1,3]},"status":{"mode":"none","values":["archived","planned"]},)"
        R"("tag_none":["Work","x"]})");
    // Besides the keys and values, the order of mode and values inside status is swapped here, and
    // that must not show in the result either.
    EXPECT_EQ(canonicalOf(R"({"priority":{"mode":"any","values":[3,1]},"status":{"values":["planned","archived"],"mode":"none"},)"
                          R"("category":{"mode":"any","values":["9","10"]},"planned_date":{"from":"2025-03-01"},)"
                          R"("tag_none":["x","Work"]})"),
              expected);
    // Built without JSON, this filter has to reach the same text. The start at 17:45 is cut to its
    // day and is written as 2025-03-01, and criteria that are not named write no key.
    const SmartFilter built({
        .plannedDate = DateRange(Instant::local(2025, 3, 1, 17, 45), std::nullopt),
        .priority = FilterSet<qint64>(FilterSetMode::any, {1, 3}),
        .status = FilterSet<TaskStatus>(FilterSetMode::none, {TaskStatus::archived, TaskStatus::planned}),
        .category = FilterSet<QString>(FilterSetMode::any, {QStringLiteral("10"), QStringLiteral("9")}),
        .tagNone = {QStringLiteral("Work"), QStringLiteral("x")},
    });
    EXPECT_EQ(built.canonicalJson(), expected);

    // A filter without criteria is valid and is written as an empty object, whether it was read or
    // default-built.
    EXPECT_EQ(canonicalOf("{}"), QStringLiteral("{}"));
    EXPECT_EQ(SmartFilter().canonicalJson(), QStringLiteral("{}"));
    // An empty tag list means no criterion and its key disappears, unlike an empty values list,
    // which is an error. In the text, the quote, the backslash and the control character are
    // escaped, while é stays as it is.
    EXPECT_EQ(canonicalOf(R"({"tag_all":[],"tag_none":["a\"b\\c\u0001é"]})"),
              QStringLiteral(R"({"tag_none":["a\"b\\c\u0001é"]})"));
}

// Filters built in code never pass the JSON reader, so the constructor has to enforce the rules
// itself. Where a call breaks more than one rule, the expected message shows which check runs
// first.
TEST(SmartFilter, ConstructorChecksTheCriteria)
{
    // The names are decoded as Latin-1, so only use it for characters in that range.
    const auto tags = [](std::initializer_list<const char *> names) {
        std::vector<QString> list;
        for (const char *name : names)
            list.push_back(QString::fromLatin1(name));
        return list;
    };
    // Both lists are bad, and the duplicate in tagAll is reported before the blank in tagAny.
    expectArgumentError([&] { SmartFilter({.tagAll = tags({"a", "a"}), .tagAny = tags({" "})}); },
                        "tagAll must not contain duplicates");
    expectArgumentError([&] { SmartFilter({.tagAll = tags({"\t"})}); }, "tagAll cannot contain blanks");
    // The set itself accepts 6, as it knows nothing of priorities; the limit of 1 to 5 belongs to
    // the filter. The JSON reader refuses the same number earlier, with a FormatError and another
    // text.
    expectArgumentError([&] { SmartFilter({.priority = FilterSet<qint64>(FilterSetMode::any, {1, 6})}); },
                        "Priority values must be between 1 and 5");
    expectArgumentError([&] { SmartFilter({.category = FilterSet<QString>(FilterSetMode::any, {QStringLiteral(" ")})}); },
                        "Category IDs cannot be blank");
    // U+0085, the next-line control character, counts as white space, so an id made only of it is
    // blank.
    expectArgumentError([&] { SmartFilter({.platform = FilterSet<QString>(FilterSetMode::any, {QStringLiteral("\u0085")})}); },
                        "Platform IDs cannot be blank");
    // The tag sits in all three lists, which breaks both overlap rules; the clash between all and
    // any is reported before the exclusion.
    expectArgumentError([&] { SmartFilter({.tagAll = tags({"a"}), .tagAny = tags({"a"}), .tagNone = tags({"a"})}); },
                        "Tag all and any values must not overlap");

    // These come from the set's own constructor, before a filter exists, hence the parameter name
    // in the error.
    expectArgumentError([] { FilterSet<qint64>(FilterSetMode::all, {}); }, "must not be empty", "values");
    expectArgumentError([] { FilterSet<QString>(FilterSetMode::all, {QStringLiteral("a"), QStringLiteral("a")}); },
                        "must not contain duplicates", "values");
    expectArgumentError([] { DateRange(std::nullopt, std::nullopt); }, "A date range needs at least one bound");
    // The two times are only 61 minutes or less apart, but as days the start is 2 March and the
    // end 1 March, so the range is refused.
    expectArgumentError([] { DateRange(Instant::local(2025, 3, 2), Instant::local(2025, 3, 1, 23, 59)); },
                        "Date range start must not be after its end");
}

// A bound is reduced to its day before it is checked, compared, hashed or written, so the time of
// day it was given with must not show in any of these.
TEST(SmartFilter, DateRangeBoundsAreLocalCalendarDays)
{
    // Same day at different times is a one-day range once reduced to the day.
    const DateRange oneDay(Instant::local(2025, 3, 1, 18), Instant::local(2025, 3, 1, 8));
    // The start at 18:00 lies after the end at 08:00. The constructor accepts them only because
    // both become midnight of 1 March before the order is checked.
    EXPECT_EQ(oneDay.from(), localMidnight(QDate(2025, 3, 1)));
    EXPECT_EQ(oneDay, DateRange(localMidnight(QDate(2025, 3, 1)), localMidnight(QDate(2025, 3, 1))));
    // A UTC value gives its own (UTC) calendar day.
    const DateRange utcBound(Instant::utc(2025, 3, 1, 23, 30), std::nullopt);
    // At 23:30 UTC it is already 2 March in zones an hour or more ahead. Taking the day from the
    // value itself keeps 1 March, whatever zone the test runs in.
    EXPECT_EQ(utcBound.from(), localMidnight(QDate(2025, 3, 1)));
    EXPECT_EQ(writeJsonUtf8(utcBound.toJson()), R"({"from":"2025-03-01"})");
    // The same day as a start and as an end makes two different ranges.
    EXPECT_NE(utcBound, DateRange(std::nullopt, localMidnight(QDate(2025, 3, 1))));
    // Equal ranges must hash alike, so the hash has to use the reduced day and not the 23:00
    // passed in.
    EXPECT_EQ(oneDay.hash(), DateRange(localMidnight(QDate(2025, 3, 1)), Instant::local(2025, 3, 1, 23)).hash());
}

// Order is ignored when sets are compared, but mode and content both count.
TEST(SmartFilter, FilterSetsCompareAsSets)
{
    const FilterSet<QString> ab(FilterSetMode::any, {QStringLiteral("a"), QStringLiteral("b")});
    const FilterSet<QString> ba(FilterSetMode::any, {QStringLiteral("b"), QStringLiteral("a")});
    EXPECT_EQ(ab, ba);
    // Equal sets need equal hashes to work as keys in a hashed container, so the hash may not
    // depend on the order of the values.
    EXPECT_EQ(ab.hash(), ba.hash());
    // The set keeps the order it was given, so its equality and hash cannot simply rely on the
    // stored sequence.
    EXPECT_EQ(ba.values().front(), QStringLiteral("b"));
    EXPECT_NE(ab, FilterSet<QString>(FilterSetMode::all, {QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_NE(ab, FilterSet<QString>(FilterSetMode::any, {QStringLiteral("a")}));
    // The sizes match and one value is shared, so a comparison by size or by a single common
    // element would fail here.
    EXPECT_NE(ab, FilterSet<QString>(FilterSetMode::any, {QStringLiteral("a"), QStringLiteral("c")}));
}
