#include "app/shell/shell_section.h"

#include "ui/workspace/workspace_sections.h"
#include "application/common/telemetry_reporter.h"
#include "core/platform/network_switch.h"

#include <algorithm>

namespace orvel {

const std::vector<ShellSection> &shellSections()
{
    static const std::vector<ShellSection> sections = {
        {0, SidebarGroup::workspace, OrvelIcon::folder, u"screen_categories"},
        {1, SidebarGroup::workspace, OrvelIcon::checklist, u"screen_tasks"},
        {2, SidebarGroup::workspace, OrvelIcon::flame, u"screen_routines"},
        {3, SidebarGroup::workspace, OrvelIcon::today, u"screen_today"},
        {9, SidebarGroup::workspace, OrvelIcon::barChart, u"screen_focus"},
        {4, SidebarGroup::workspace, OrvelIcon::monthCalendar, u"screen_calendar"},
        {11, SidebarGroup::workspace, OrvelIcon::stickyNote, nullptr},
        {5, SidebarGroup::creator, OrvelIcon::inventory, u"screen_device_inventory"},
        {6, SidebarGroup::creator, OrvelIcon::filmCreation, u"screen_creator"},
        {10, SidebarGroup::creator, OrvelIcon::handshake, u"screen_creator_collaborations"},
        {7, SidebarGroup::footer, OrvelIcon::wallet, u"screen_budget"},
        {8, SidebarGroup::footer, OrvelIcon::settings, u"screen_settings"},
    };
    return sections;
}

std::optional<QString> screenTelemetryEvent(int section)
{
    checkWorkspaceSection(section);
    const auto &sections = shellSections();
    const auto found = std::ranges::find(sections, section, &ShellSection::section);
    if (!found->telemetryEvent)
        return std::nullopt;
    return QString::fromUtf16(found->telemetryEvent);
}

void recordScreenTelemetry(int section)
{
    const std::optional<QString> event = screenTelemetryEvent(section);
    if (event && !isNetworkDisabled())
        TelemetryReporter::recordEvent(*event);
}

} // namespace orvel
