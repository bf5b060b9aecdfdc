/*
 * Holds the fixed vocabulary of usage events and answers questions about a name by exact,
 * case-sensitive comparison. The full set decides what is an event at all; a second set lists the
 * newer names, and the legacy vocabulary is the first without the second. The upload relies on
 * that split to choose what it sends again after a rejection.
 */
#include "telemetry/telemetry_events.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

const QSet<QString> &telemetryEvents()
{
    // Built on the first call and shared by later ones; initialisation of a local static is
    // thread-safe.
    static const QSet<QString> events = {
        u"app_open"_s, u"app_open_cold"_s, u"app_resume"_s, u"session_seconds"_s,
        u"startup_ms"_s, u"startup_sample"_s, u"frame_count"_s, u"slow_frame_count"_s,
        u"very_slow_frame_count"_s, u"app_error"_s, u"toolkit_error"_s, u"platform_error"_s,
        u"screen_categories"_s, u"screen_tasks"_s, u"screen_routines"_s, u"screen_today"_s,
        u"screen_focus"_s, u"screen_calendar"_s, u"screen_device_inventory"_s, u"screen_creator"_s,
        u"screen_budget"_s, u"screen_settings"_s, u"category_created"_s, u"task_created"_s,
        u"task_completed"_s, u"routine_created"_s, u"routine_completed"_s, u"timer_started"_s,
        u"focus_seconds"_s, u"creator_used"_s, u"budget_used"_s, u"search_used"_s,
        u"filter_used"_s, u"sync_panel_viewed"_s, u"signup_started"_s, u"signup_succeeded"_s,
        u"signup_failed"_s, u"pairing_started"_s, u"pairing_succeeded"_s, u"pairing_failed"_s,
        u"sync_started"_s, u"sync_succeeded"_s, u"sync_failed"_s, u"tour_started"_s,
        u"tour_completed"_s, u"tour_skipped"_s, u"first_task_completed"_s,
        u"first_routine_completed"_s, u"first_editor_document"_s, u"first_value_minutes"_s,
        u"widget_task_added"_s, u"widget_task_completed"_s, u"widget_opened_app"_s,
        u"error_shown"_s, u"feedback_telegram_opened"_s, u"feedback_email_opened"_s,
    };
    return events;
}

} // namespace

bool isLegacyTelemetryEvent(const QString &name)
{
    // A newer event has to be listed here as well as in the full set; in the full set alone it
    // would pass as legacy and stay in the fallback upload.
    static const QSet<QString> newer = {
        u"app_open_cold"_s, u"app_resume"_s, u"first_task_completed"_s, u"first_routine_completed"_s,
        u"first_editor_document"_s, u"first_value_minutes"_s, u"widget_task_added"_s, u"widget_task_completed"_s,
        u"widget_opened_app"_s, u"error_shown"_s, u"feedback_telegram_opened"_s, u"feedback_email_opened"_s,
    };
    return isTelemetryEvent(name) && !newer.contains(name);
}

bool isTelemetryEvent(const QString &name) { return telemetryEvents().contains(name); }

std::optional<QString> firstValueEventFor(const QString &name)
{
    // Both names given here are newer ones, so the fallback upload leaves them out.
    if (name == u"task_completed"_s)
        return u"first_task_completed"_s;
    if (name == u"routine_completed"_s)
        return u"first_routine_completed"_s;
    return std::nullopt;
}

} // namespace orvel
