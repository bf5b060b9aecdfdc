#pragma once

#include "ui/workspace/desktop_workspace_location.h"
#include "ui/workspace/desktop_workspace_routes.h"
#include "ui/workspace/workspace_page_registry.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace orvel {

class WorkspaceFeatureSwitches;
class WorkspaceTab;

// The root page of a tab: the page of the tab's section, given the section's current location.
// It is built again when that location or a feature switch changes; a collaborations tab with a
// switch off shows "Bu bölüm Ayarlar’dan kapatıldı.", a section without a page shows nothing.
// The scope's routes, the registry and the switches must outlive the page.
class DesktopWorkspacePage : public QWidget {
public:
    DesktopWorkspacePage(const DesktopWorkspaceScope &scope, const WorkspacePageRegistry &registry,
                         WorkspaceFeatureSwitches &features, std::shared_ptr<WorkspaceTab> tab,
                         QWidget *parent = nullptr);
    ~DesktopWorkspacePage() override;

    // What the page shows now: the section's page, the placeholder, or null.
    QWidget *content() const { return _content; }

private:
    void _build();

    DesktopWorkspaceScope _scope;
    const WorkspacePageRegistry &_registry;
    WorkspaceFeatureSwitches &_features;
    std::shared_ptr<WorkspaceTab> _tab;
    int _locationsListener = 0;
    int _featuresListener = 0;
    bool _built = false;
    std::optional<DesktopWorkspaceLocation> _builtLocation;
    WorkspaceFeatures _builtFeatures;
    QWidget *_content = nullptr;
};

} // namespace orvel
