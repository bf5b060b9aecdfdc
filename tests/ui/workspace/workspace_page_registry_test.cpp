#include "ui/workspace/workspace_page_registry.h"
#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

WorkspacePageRegistry registryWithPagesFor(std::initializer_list<int> sections)
{
    WorkspacePageRegistry registry;
    for (const int section : sections)
        registry.add(section, [](const WorkspaceSectionPageContext &) { return nullptr; });
    return registry;
}

TEST(WorkspacePageRegistry, OffersASectionOnlyWithAPageAndItsSwitchesOn)
{
    struct OfferCase {
        int section;
        WorkspaceFeatures features;
        bool offered;
        WorkspaceSectionContent content;
    };
    using C = WorkspaceSectionContent;
    const WorkspaceFeatures off{};
    const WorkspaceFeatures creatorOnly{.creator = true};
    const WorkspaceFeatures both{.creator = true, .collaboration = true};
    const OfferCase cases[] = {
        {1, off, true, C::page},
        {2, both, false, C::unavailable}, // no page yet
        {5, off, false, C::page},         // an open creator tab keeps its page
        {5, creatorOnly, true, C::page},
        {10, creatorOnly, false, C::disabled},
        {10, {.collaboration = true}, false, C::disabled},
        {10, both, true, C::page},
    };
    const auto registry = registryWithPagesFor({1, 5, 10});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(registry.isOffered(c.section, c.features), c.offered);
        EXPECT_EQ(registry.contentFor(c.section, c.features), c.content);
    }
    // The switched-off collaborations say so even before their page exists.
    EXPECT_EQ(WorkspacePageRegistry().contentFor(10, off), C::disabled);
    EXPECT_EQ(WorkspacePageRegistry().contentFor(10, both), C::unavailable);
    EXPECT_EQ(workspaceSectionDisabledText(), u"Bu bölüm Ayarlar\u2019dan kapatıldı."_s);
    EXPECT_THROW(WorkspacePageRegistry().add(12, {}), ArgumentError);
}

TEST(WorkspacePageRegistry, TheCreatorSwitchesGateSectionsFiveSixAndTen)
{
    const WorkspaceFeatures off{};
    const WorkspaceFeatures creatorOnly{.creator = true};
    const WorkspaceFeatures both{.creator = true, .collaboration = true};
    for (int section = 0; section <= 11; ++section) {
        SCOPED_TRACE(section);
        const bool creatorSection = section == 5 || section == 6;
        EXPECT_EQ(isWorkspaceSectionEnabled(section, off), !creatorSection && section != 10);
        EXPECT_EQ(isWorkspaceSectionEnabled(section, creatorOnly), section != 10);
        EXPECT_TRUE(isWorkspaceSectionEnabled(section, both));
    }
}

} // namespace
} // namespace orvel
