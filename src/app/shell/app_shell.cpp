/*
 * Builds a window's frame once and from then on only feeds its sidebar. A change in the workspace
 * controller, the feature switches or the widget's size leads to _refresh, which derives a new
 * SidebarState and leaves it to the sidebar to decide how much to redo. A choice in the sidebar
 * goes the other way, through _select to the controller.
 */
#include "app/shell/app_shell.h"

#include "features/update/update_banner.h"

#include "app/shell/shell_section.h"
#include "app/shell/sidebar.h"
#include "ui/workspace/desktop_workspace_controller.h"
#include "ui/workspace/workspace_feature_switches.h"
#include "ui/workspace/workspace_page_stack.h"
#include "core/platform/build_info.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kCompactBelowWidth = 1200;
constexpr int kDenseBelowHeight = 760;

QLabel *versionLabel(QWidget *parent)
{
    auto *label = new QLabel(buildVersionText(), parent);
    label->setObjectName(u"app-version-label"_s);
    QFont small = label->font();
    small.setPixelSize(10);
    label->setFont(small);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setContentsMargins(0, 1, 12, 3);
    return label;
}

} // namespace

AppShellLayout appShellLayoutFor(QSize available, bool split)
{
    // Both limits are exclusive: 1200 by 760 is neither compact nor dense, 1199 by 759 is both. A
    // split window is compact at any width.
    return {.compact = available.width() < kCompactBelowWidth || split, .dense = available.height() < kDenseBelowHeight};
}

AppShell::AppShell(const ProviderContainer &container, const DesktopWorkspaceScope &scope,
                   const WorkspacePageRegistry &pages, WorkspaceFeatureSwitches &features,
                   DesktopWorkspaceViewInputs viewInputs, TimerDockActions timerActions, QWidget *parent)
    : QWidget(parent), _scope(scope), _features(features)
{
    setObjectName(u"app-shell"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // No layout has run yet, so this first state rests on a provisional size; resizeEvent corrects
    // it once the real size is known.
    _sidebar = new Sidebar(pages, new TimerDock(container, std::move(timerActions)), _sidebarState(),
                           [this](WorkspaceSection section) { _select(section); }, this);
    row->addWidget(_sidebar);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    // The update banner stands above the workspace of the first window only.
    if (scope.windowId == 0)
        content->addWidget(new UpdateBanner(container, this));
    _view = new DesktopWorkspaceView(scope.controller, scope.windowId, std::move(viewInputs), this);
    content->addWidget(_view, 1);
    content->addWidget(versionLabel(this));
    row->addLayout(content, 1);

    // Registered last, because _refresh uses _sidebar without a check.
    _controllerListener = scope.controller.addListener([this] { _refresh(); });
    _featuresListener = features.addListener([this] { _refresh(); });
}

AppShell::~AppShell()
{
    // Both listeners hold a bare `this`, so neither may stay registered once the shell is gone.
    _scope.controller.removeListener(_controllerListener);
    _features.removeListener(_featuresListener);
}

void AppShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _refresh();
}

SidebarState AppShell::_sidebarState() const
{
    const auto window = _scope.controller.window(_scope.windowId);
    const AppShellLayout layout = appShellLayoutFor(size(), window && window->isSplit());
    const auto active = _scope.controller.activeTab(_scope.windowId);
    const WorkspaceFeatures features = _features.state();
    // Without an active tab the selection is empty and no sidebar entry is highlighted.
    return {.compact = layout.compact,
            .dense = layout.dense,
            .creator = features.creator,
            .collaboration = features.collaboration,
            .selected = active ? std::optional(active->section()) : std::nullopt};
}

// The sidebar returns early on an equal state, so calling this for every step of a resize costs
// little.
void AppShell::_refresh() { _sidebar->setState(_sidebarState()); }

void AppShell::_select(WorkspaceSection section)
{
    showWorkspaceTabRootPage(*_scope.controller.navigateSection(section, _scope.windowId));
    recordScreenTelemetry(section);
}

} // namespace orvel
