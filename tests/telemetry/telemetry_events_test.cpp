/*
 * Checks two lookups on event names: whether a name is in the fixed list, and which first-time
 * event belongs to an everyday one.
 */
#include "telemetry/telemetry_events.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

TEST(TelemetryEvents, OnlyTheFixedNamesCount)
{
    struct Case {
        QString name;
        bool listed;
    };
    // Matching is exact: a capital letter or a trailing space is enough to refuse a listed name,
    // and the empty name is refused too.
    const Case cases[] = {
        {u"app_open"_s, true},           {u"feedback_email_opened"_s, true}, // last, never recorded
        {u"very_slow_frame_count"_s, true}, {u"screen_device_inventory"_s, true},
        {u"first_value_minutes"_s, true}, {u"widget_opened_app"_s, true},
        {u"App_open"_s, false},           {u"app_open "_s, false},
        {u""_s, false},                   {u"screen_notes"_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(isTelemetryEvent(c.name), c.listed);
    }
}

TEST(TelemetryEvents, FirstValueEventsOfEverydayEvents)
{
    EXPECT_EQ(firstValueEventFor(u"task_completed"_s), u"first_task_completed"_s);
    EXPECT_EQ(firstValueEventFor(u"routine_completed"_s), u"first_routine_completed"_s);
    // The lookup does not chain: task_completed leads to first_task_completed, which leads to
    // nothing further.
    for (const QString &other : {u"first_editor_document"_s, u"task_created"_s, u"first_task_completed"_s})
        EXPECT_EQ(firstValueEventFor(other), std::nullopt) << other.toStdString();
}

} // namespace
} // namespace orvel
