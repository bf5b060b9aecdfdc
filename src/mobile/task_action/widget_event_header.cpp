#include "mobile/task_action/widget_event_header.h"

#include "core/platform/channel_values.h"

namespace orvel {

std::optional<QString> widgetEventId(const Json &value, const QString &kind, const QString &action)
{
    // A missing or blank text is an empty optional, which equals no given text, so it fails here
    // like a wrong one.
    if (nonEmptyText(channelEntry(value, "kind")) != kind || nonEmptyText(channelEntry(value, "action")) != action)
        return std::nullopt;
    return nonEmptyText(channelEntry(value, "eventId"));
}

} // namespace orvel
