#include "features/creator/ideas/creator_idea_groups.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

CreatorContentIdea idea(qint64 id, CreatorContentStatus status = CreatorContentStatus::idea, bool critical = false,
                        std::optional<Instant> planned = std::nullopt, Instant created = Instant::local(2026, 1, 1))
{
    return CreatorContentIdea({.id = id,
                               .title = u"Fikir "_s + QString::number(id),
                               .status = status,
                               .plannedDate = planned,
                               .isCritical = critical,
                               .createdAt = created});
}

std::vector<qint64> idsOf(const std::vector<CreatorContentIdea> &ideas)
{
    std::vector<qint64> ids;
    for (const CreatorContentIdea &shown : ideas)
        ids.push_back(*shown.id());
    return ids;
}

// Ideas linked to the same set of records share a group whatever order the links came in; the
// groups stand in the order of their first ideas, and a record the page has not loaded still
// counts in the key but gives no name.
TEST(CreatorIdeaGroups, GroupsByTheSetOfLinkedRecords)
{
    const std::vector<CreatorDevice> devices = {CreatorDevice({.id = 2, .name = u"Kamera"_s}),
                                                CreatorDevice({.id = 5, .name = u"Mikrofon"_s})};
    const std::map<qint64, std::set<qint64>> links = {{1, {5, 2}}, {3, {2, 5}}, {4, {9}}};
    const std::vector<IdeaDeviceGroup> groups =
        groupIdeasByDevice({idea(1), idea(2), idea(3), idea(4), idea(5)}, links, devices);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].key, u"2,5"_s);
    EXPECT_EQ(idsOf(groups[0].ideas), (std::vector<qint64>{1, 3}));
    EXPECT_EQ(groups[0].deviceNames, (QStringList{u"Kamera"_s, u"Mikrofon"_s}));
    EXPECT_EQ(groups[1].key, u"none"_s);
    EXPECT_EQ(idsOf(groups[1].ideas), (std::vector<qint64>{2, 5}));
    EXPECT_TRUE(groups[1].deviceNames.isEmpty());
    EXPECT_EQ(groups[2].key, u"9"_s);
    EXPECT_TRUE(groups[2].deviceNames.isEmpty()) << "record 9 is not loaded";
}

// Completed and published ideas are finished; the critical active ones come by planned date
// with the undated last (those by creation), the others keep the workspace's order.
TEST(CreatorIdeaGroups, PartitionsFinishedCriticalAndRegularIdeas)
{
    const std::vector<CreatorContentIdea> loaded = {
        idea(1, CreatorContentStatus::idea, true, std::nullopt, Instant::local(2026, 2, 1)),
        idea(2, CreatorContentStatus::published),
        idea(3, CreatorContentStatus::planned, true, Instant::local(2026, 5, 1)),
        idea(4, CreatorContentStatus::production),
        idea(5, CreatorContentStatus::idea, true, std::nullopt, Instant::local(2026, 1, 15)),
        idea(6, CreatorContentStatus::completed, true),
    };
    const CreatorIdeaSections sections = partitionCreatorIdeas(loaded);
    EXPECT_EQ(idsOf(sections.finished), (std::vector<qint64>{2, 6})) << "a finished critical idea is finished";
    EXPECT_EQ(idsOf(sections.active), (std::vector<qint64>{1, 3, 4, 5}));
    EXPECT_EQ(idsOf(sections.critical), (std::vector<qint64>{3, 5, 1}));
    EXPECT_EQ(idsOf(sections.regular), (std::vector<qint64>{4}));
}

} // namespace
} // namespace orvel
