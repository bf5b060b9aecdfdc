#include "ui/workspace/workspace_page_registry.h"

#include "ui/workspace/workspace_sections.h"

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

constexpr int kCollaborationSection = 10;

bool collaborationsOn(WorkspaceFeatures features)
{
    return features.creator && features.collaboration;
}

} // namespace

bool isWorkspaceSectionEnabled(int section, WorkspaceFeatures features)
{
    switch (section) {
    case 5:
    case 6:
        return features.creator;
    case kCollaborationSection:
        return collaborationsOn(features);
    default:
        return true;
    }
}

QString workspaceSectionDisabledText()
{
    return u"Bu bölüm Ayarlar’dan kapatıldı."_s;
}

void WorkspacePageRegistry::add(int section, WorkspaceSectionPageFactory factory)
{
    checkWorkspaceSection(section);
    _pages.insert_or_assign(section, std::move(factory));
}

const WorkspaceSectionPageFactory *WorkspacePageRegistry::factory(int section) const
{
    const auto found = _pages.find(section);
    return found == _pages.end() ? nullptr : &found->second;
}

bool WorkspacePageRegistry::isOffered(int section, WorkspaceFeatures features) const
{
    return factory(section) && isWorkspaceSectionEnabled(section, features);
}

WorkspaceSectionContent WorkspacePageRegistry::contentFor(int section, WorkspaceFeatures features) const
{
    if (section == kCollaborationSection && !collaborationsOn(features))
        return WorkspaceSectionContent::disabled;
    return factory(section) ? WorkspaceSectionContent::page : WorkspaceSectionContent::unavailable;
}

} // namespace orvel
