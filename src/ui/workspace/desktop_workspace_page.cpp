/*
 * Shows the content of one tab's section and swaps it when the section's location or the feature
 * switches change. Both listeners lead to _build, which compares its inputs with those of the last
 * build before asking the registry what to show.
 */
#include "ui/workspace/desktop_workspace_page.h"

#include "ui/workspace/workspace_feature_switches.h"
#include "ui/workspace/workspace_tab.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

DesktopWorkspacePage::DesktopWorkspacePage(const DesktopWorkspaceScope &scope, const WorkspacePageRegistry &registry,
                                           WorkspaceFeatureSwitches &features, std::shared_ptr<WorkspaceTab> tab,
                                           QWidget *parent)
    : QWidget(parent), _scope(scope), _registry(registry), _features(features), _tab(std::move(tab))
{
    setObjectName(u"workspace-page-"_s + QString::number(_tab->id()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _locationsListener = _scope.routes.locations().addListener([this] { _build(); });
    _featuresListener = _features.addListener([this] { _build(); });
    // Comes after the layout is installed, since _build adds the content to it.
    _build();
}

// The listeners capture `this`, so they must go with the page; the routes and the feature switches
// have to outlive it.
DesktopWorkspacePage::~DesktopWorkspacePage()
{
    _scope.routes.locations().removeListener(_locationsListener);
    _features.removeListener(_featuresListener);
}

void DesktopWorkspacePage::_build()
{
    const WorkspaceSection section = _tab->section();
    const auto location = _scope.routes.locations().of(section);
    const WorkspaceFeatures features = _features.state();
    // Built again only for what it is given: a page keeps its state while other sections move.
    if (_built && location == _builtLocation && features == _builtFeatures)
        return;
    // Noted before the factory runs, so a notification during the build with unchanged inputs
    // returns early.
    _built = true;
    _builtLocation = location;
    _builtFeatures = features;

    QWidget *next = nullptr;
    switch (_registry.contentFor(section, features)) {
    case WorkspaceSectionContent::page:
        next = (*_registry.factory(section))({.scope = _scope, .pages = _registry, .tab = _tab, .location = location, .features = features});
        break;
    case WorkspaceSectionContent::disabled: {
        auto *placeholder = new QLabel(workspaceSectionDisabledText());
        placeholder->setObjectName(u"workspace-section-disabled"_s);
        placeholder->setAlignment(Qt::AlignCenter);
        next = placeholder;
        break;
    }
    // Leaves `next` null, so the old content is removed and the page stays empty.
    case WorkspaceSectionContent::unavailable:
        break;
    }
    // Later: the change may come from a widget of the old page that is still handling an event.
    if (_content) {
        // Hidden at once, because deleteLater leaves the widget alive until the event loop gets to
        // it.
        _content->hide();
        layout()->removeWidget(_content);
        _content->deleteLater();
    }
    _content = next;
    if (_content)
        layout()->addWidget(_content);
}

} // namespace orvel
