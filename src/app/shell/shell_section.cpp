/*
 * Holds one fixed table that ties workspace sections to their sidebar group, icon and screen
 * event, and looks up telemetry events in it. The sidebar walks the same table, so the order of
 * rows within a group is the order of its entries on screen.
 */
#include "app/shell/shell_section.h"

#include "application/common/telemetry_reporter.h"
#include "core/platform/network_switch.h"

#include <algorithm>

namespace orvel {

const std::vector<ShellSection> &shellSections()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // between calls.
    static const std::vector<ShellSection> sections = {
        {WorkspaceSection::categories, SidebarGroup::workspace, OrvelIcon::folder, u"screen_categories"},
        {WorkspaceSection::tasks, SidebarGroup::workspace, OrvelIcon::checklist, u"screen_tasks"},
        {WorkspaceSection::routines, SidebarGroup::workspace, OrvelIcon::flame, u"screen_routines"},
        {WorkspaceSection::today, SidebarGroup::workspace, OrvelIcon::today, u"screen_today"},
        {WorkspaceSection::focus, SidebarGroup::workspace, OrvelIcon::barChart, u"screen_focus"},
        {WorkspaceSection::calendar, SidebarGroup::workspace, OrvelIcon::monthCalendar, u"screen_calendar"},
        {WorkspaceSection::notes, SidebarGroup::workspace, OrvelIcon::stickyNote, nullptr},
        {WorkspaceSection::inventory, SidebarGroup::creator, OrvelIcon::inventory, u"screen_device_inventory"},
        {WorkspaceSection::contentProduction, SidebarGroup::creator, OrvelIcon::filmCreation, u"screen_creator"},
        {WorkspaceSection::collaborations, SidebarGroup::creator, OrvelIcon::handshake,
         u"screen_creator_collaborations"},
        {WorkspaceSection::budget, SidebarGroup::footer, OrvelIcon::wallet, u"screen_budget"},
        {WorkspaceSection::settings, SidebarGroup::footer, OrvelIcon::settings, u"screen_settings"},
    };
    return sections;
}

std::optional<QString> screenTelemetryEvent(WorkspaceSection section)
{
    checkWorkspaceSection(section);
    const auto &sections = shellSections();
    // The lookup relies on the table: a section that passes the check above needs a row in it.
    const auto found = std::ranges::find(sections, section, &ShellSection::section);
    if (!found->telemetryEvent)
        return std::nullopt;
    return QString::fromUtf16(found->telemetryEvent);
}

void recordScreenTelemetry(WorkspaceSection section)
{
    // Looked up before the network switch is asked, so the section is checked even while the
    // network is off.
    const std::optional<QString> event = screenTelemetryEvent(section);
    if (event && !isNetworkDisabled())
        TelemetryReporter::recordEvent(*event);
}

} // namespace orvel
