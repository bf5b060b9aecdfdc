/*
 * Decides which workspace sections are offered and what a tab of one shows, from two inputs: the
 * factories registered through add() and the feature switches passed with each call. The registry
 * stores no switches, so callers ask again after a change.
 */
#include "ui/workspace/workspace_page_registry.h"

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// Collaboration alone is not enough: with creator off, the section counts as off too.
bool collaborationsOn(WorkspaceFeatures features)
{
    return features.creator && features.collaboration;
}

} // namespace

bool isWorkspaceSectionEnabled(WorkspaceSection section, WorkspaceFeatures features)
{
    switch (section) {
    case WorkspaceSection::inventory:
    case WorkspaceSection::contentProduction:
        return features.creator;
    case WorkspaceSection::collaborations:
        return collaborationsOn(features);
    default:
        return true;
    }
}

QString workspaceSectionDisabledText()
{
    return u"Bu bölüm Ayarlar’dan kapatıldı."_s;
}

void WorkspacePageRegistry::add(WorkspaceSection section, WorkspaceSectionPageFactory factory)
{
    checkWorkspaceSection(section);
    _pages.insert_or_assign(section, std::move(factory));
}

const WorkspaceSectionPageFactory *WorkspacePageRegistry::factory(WorkspaceSection section) const
{
    // The pointer leads into the map, so it stays valid while the entry exists; a later add() for
    // the section changes the factory behind it.
    const auto found = _pages.find(section);
    return found == _pages.end() ? nullptr : &found->second;
}

bool WorkspacePageRegistry::isOffered(WorkspaceSection section, WorkspaceFeatures features) const
{
    return factory(section) && isWorkspaceSectionEnabled(section, features);
}

WorkspaceSectionContent WorkspacePageRegistry::contentFor(WorkspaceSection section, WorkspaceFeatures features) const
{
    // Tested before the lookup, so switched-off collaborations report disabled even when no page
    // is registered.
    if (section == WorkspaceSection::collaborations && !collaborationsOn(features))
        return WorkspaceSectionContent::disabled;
    return factory(section) ? WorkspaceSectionContent::page : WorkspaceSectionContent::unavailable;
}

} // namespace orvel
