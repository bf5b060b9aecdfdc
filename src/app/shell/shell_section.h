#pragma once

#include "ui/widgets/orvel_icons.h"
#include "ui/workspace/workspace_section.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// Where the sidebar lists a section.
enum class SidebarGroup { workspace, creator, footer };

// What the shell knows of a workspace section beyond its label.
struct ShellSection {
    WorkspaceSection section;
    SidebarGroup group;
    OrvelIcon icon;
    const char16_t *telemetryEvent; // null: opening it records nothing
};

// Every section in sidebar order: the workspace group, the creator group, then the footer.
const std::vector<ShellSection> &shellSections();

// The screen event of a section, none for the notes; checks the section.
std::optional<QString> screenTelemetryEvent(WorkspaceSection section);

// Records that the user opened the section's screen: once for every sidebar choice, also for
// the section already shown. Nothing for the notes or while the network is switched off.
void recordScreenTelemetry(WorkspaceSection section);

} // namespace orvel
