#pragma once

#include "ui/workspace/desktop_workspace_location.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QWidget;

namespace orvel {

struct DesktopWorkspaceScope;
class WorkspaceTab;

// The two feature switches that gate the creator sections.
struct WorkspaceFeatures {
    bool creator = false;
    bool collaboration = false;
    bool operator==(const WorkspaceFeatures &other) const = default;
};

// The shell's gate: the inventory and the content production need the creator feature, the
// collaborations both switches.
bool isWorkspaceSectionEnabled(WorkspaceSection section, WorkspaceFeatures features);

// What a tab of the collaborations shows while one of its switches is off.
QString workspaceSectionDisabledText();

// What a section's page is built from; built again whenever the location or a switch changes.
class WorkspacePageRegistry;
struct WorkspaceSectionPageContext {
    const DesktopWorkspaceScope &scope;
    const WorkspacePageRegistry &pages; // the window's, for a page that opens another section
    std::shared_ptr<WorkspaceTab> tab;
    std::optional<DesktopWorkspaceLocation> location; // the section's current one, if any
    WorkspaceFeatures features;
};
using WorkspaceSectionPageFactory = std::function<QWidget *(const WorkspaceSectionPageContext &context)>;

enum class WorkspaceSectionContent {
    page,        // the registered page
    disabled,    // the collaborations with a switch off: workspaceSectionDisabledText()
    unavailable, // no page registered: the section is not offered at all
};

// The page of each section. A section whose page does not exist yet has none and is not
// offered; the program's table is desktopWorkspacePages(), tests register their own pages.
class WorkspacePageRegistry {
public:
    // Checks the section; replaces an earlier page of it.
    void add(WorkspaceSection section, WorkspaceSectionPageFactory factory);
    // Null when the section has no page.
    const WorkspaceSectionPageFactory *factory(WorkspaceSection section) const;

    // Whether the sidebar, the menus and the picker offer the section: it has a page and
    // its switches are on.
    bool isOffered(WorkspaceSection section, WorkspaceFeatures features) const;
    // What a tab of the section shows. Only the collaborations follow the switches here: the
    // inventory and the content production show their pages whatever the switches say.
    WorkspaceSectionContent contentFor(WorkspaceSection section, WorkspaceFeatures features) const;

private:
    std::map<WorkspaceSection, WorkspaceSectionPageFactory> _pages;
};

} // namespace orvel
