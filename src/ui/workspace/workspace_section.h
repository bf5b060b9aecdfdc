#pragma once

#include <QString>
#include <array>

namespace orvel {

// The sections of the workspace, numbered 0 to 11 in this order. A section's number is its form
// in keys ("app-sidebar-section-3") and messages; each section is shown by at most one tab.
enum class WorkspaceSection {
    categories,
    tasks,
    routines,
    today,
    calendar,
    inventory,
    contentProduction,
    budget,
    settings,
    focus,
    collaborations,
    notes,
};

// Every section in number order.
inline constexpr std::array workspaceSections = {
    WorkspaceSection::categories, WorkspaceSection::tasks,  WorkspaceSection::routines,
    WorkspaceSection::today,      WorkspaceSection::calendar, WorkspaceSection::inventory,
    WorkspaceSection::contentProduction, WorkspaceSection::budget, WorkspaceSection::settings,
    WorkspaceSection::focus,      WorkspaceSection::collaborations, WorkspaceSection::notes,
};

constexpr int workspaceSectionNumber(WorkspaceSection section) { return static_cast<int>(section); }

// Throws an ArgumentError named "section" for a value outside 0..11, as one cast from a
// number may be.
void checkWorkspaceSection(WorkspaceSection section);

// The fixed label of a section: its tab's title and its name in section menus. Checks the section.
QString workspaceSectionLabel(WorkspaceSection section);
// What a menu shows for a section: its label, or "Bölüm " and the number plus one for a value
// outside 0..11.
QString workspaceSectionTitle(WorkspaceSection section);

} // namespace orvel
