/*
 * Checks which sections the page registry offers and what it shows for them, given the registered
 * pages and the feature switches. Being offered and having content are separate answers: a
 * switched-off inventory is no longer offered but still yields its page. The last test checks the
 * switches alone, without a registry.
 */
#include "ui/workspace/workspace_page_registry.h"
#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using S = WorkspaceSection;

// The builders return null because these tests only ask whether a section has a page and never
// build one.
WorkspacePageRegistry registryWithPagesFor(std::initializer_list<S> sections)
{
    WorkspacePageRegistry registry;
    for (const S section : sections)
        registry.add(section, [](const WorkspaceSectionPageContext &) { return nullptr; });
    return registry;
}

TEST(WorkspacePageRegistry, OffersASectionOnlyWithAPageAndItsSwitchesOn)
{
    struct OfferCase {
        S section;
        WorkspaceFeatures features;
        bool offered;
        WorkspaceSectionContent content;
    };
    using C = WorkspaceSectionContent;
    const WorkspaceFeatures off{};
    const WorkspaceFeatures creatorOnly{.creator = true};
    const WorkspaceFeatures both{.creator = true, .collaboration = true};
    // Collaborations need both switches: with the creator switch alone, or the collaboration
    // switch alone, the content is disabled rather than unavailable, although a page is
    // registered.
    const OfferCase cases[] = {
        {S::tasks, off, true, C::page},
        {S::routines, both, false, C::unavailable}, // no page yet
        {S::inventory, off, false, C::page},        // an open creator tab keeps its page
        {S::inventory, creatorOnly, true, C::page},
        {S::collaborations, creatorOnly, false, C::disabled},
        {S::collaborations, {.collaboration = true}, false, C::disabled},
        {S::collaborations, both, true, C::page},
    };
    const auto registry = registryWithPagesFor({S::tasks, S::inventory, S::collaborations});
    for (const auto &c : cases) {
        SCOPED_TRACE(workspaceSectionNumber(c.section));
        EXPECT_EQ(registry.isOffered(c.section, c.features), c.offered);
        EXPECT_EQ(registry.contentFor(c.section, c.features), c.content);
    }
    // The switched-off collaborations say so even before their page exists.
    EXPECT_EQ(WorkspacePageRegistry().contentFor(S::collaborations, off), C::disabled);
    // With both switches on, the missing page becomes the reason, so the same empty registry now
    // answers unavailable.
    EXPECT_EQ(WorkspacePageRegistry().contentFor(S::collaborations, both), C::unavailable);
    EXPECT_EQ(workspaceSectionDisabledText(), u"Bu bölüm Ayarlar\u2019dan kapatıldı."_s);
    EXPECT_THROW(WorkspacePageRegistry().add(S(12), {}), ArgumentError);
}

TEST(WorkspacePageRegistry, TheCreatorSwitchesGateTheInventoryTheContentProductionAndTheCollaborations)
{
    const WorkspaceFeatures off{};
    const WorkspaceFeatures creatorOnly{.creator = true};
    const WorkspaceFeatures both{.creator = true, .collaboration = true};
    // Walks the whole section list, so a section added later is expected to be enabled under all
    // three switch sets unless the two conditions below name it.
    for (const S section : workspaceSections) {
        SCOPED_TRACE(workspaceSectionNumber(section));
        const bool creatorSection = section == S::inventory || section == S::contentProduction;
        const bool collaborations = section == S::collaborations;
        EXPECT_EQ(isWorkspaceSectionEnabled(section, off), !creatorSection && !collaborations);
        EXPECT_EQ(isWorkspaceSectionEnabled(section, creatorOnly), !collaborations);
        EXPECT_TRUE(isWorkspaceSectionEnabled(section, both));
    }
}

} // namespace
} // namespace orvel
