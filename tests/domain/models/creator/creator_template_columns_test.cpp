/*
 * Checks how a flat list of blocks is cut into columns by a layout's block counts, how a
 * template's columns are dealt out on import, and how stored column weights are read. The helpers
 * build numbered blocks and reduce groups to their sizes, so the expectations can be written as
 * short lists.
 */
#include "domain/models/creator/templates/creator_template_columns.h"

#include <gtest/gtest.h>
#include <limits>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// Titles are the running index, so the blocks can be told apart, and the fixed time keeps them
// reproducible.
QList<CreatorIdeaDocumentBlock> blocks(int count)
{
    QList<CreatorIdeaDocumentBlock> list;
    for (int index = 0; index < count; ++index)
        list.append({.title = QString::number(index), .createdAt = Instant::utc(2024, 5, 1, 10)});
    return list;
}

QList<qsizetype> sizes(const QList<QList<CreatorIdeaDocumentBlock>> &groups)
{
    QList<qsizetype> result;
    for (const auto &group : groups)
        result.append(group.size());
    return result;
}

struct GroupCase {
    const char *name;
    int blockCount;
    QList<qint64> blockCounts;
    QList<qsizetype> expected;
};
// Each column takes its count or whatever is left, and the last takes the remainder: five blocks
// with counts 2 and 2 give 2 and 3. In the final case 1 plus the largest qint64 would overflow, so
// a count has to be measured against the blocks still left, not added to a running total.
const GroupCase kGroupCases[] = {
    {"the last column takes what is left over", 5, {2, 2}, {2, 3}},
    {"counts asking for more than remains give shorter columns", 5, {4, 4}, {4, 1}},
    {"one column holds every block", 5, {5}, {5}},
    {"a column may be empty", 2, {0, 2, 0}, {0, 2, 0}},
    {"a count too large to add to the ones before takes the rest", 3, {1, std::numeric_limits<qint64>::max(), 5},
     {1, 2, 0}},
};

TEST(CreatorTemplateColumns, GroupsFollowTheBlockCountsAndKeepEveryBlock)
{
    for (const GroupCase &c : kGroupCases) {
        SCOPED_TRACE(c.name);
        // The layout needs one weight per column but does not know the number of blocks, which is
        // why mismatched counts can reach the grouping.
        const CreatorTemplateLayout layout(c.blockCounts.size(), QList<double>(c.blockCounts.size(), 1.0), c.blockCounts);
        const auto groups = creatorTemplateColumnGroups(blocks(c.blockCount), layout);
        EXPECT_EQ(sizes(groups), c.expected);
        QStringList order;
        for (const auto &group : groups)
            for (const CreatorIdeaDocumentBlock &block : group)
                order << block.title;
        EXPECT_EQ(order.size(), c.blockCount) << "no block is lost or repeated";
    }
}

TEST(CreatorTemplateColumns, ImportDealsAOneColumnTemplateToTheActiveColumnAndAWiderOneByColumn)
{
    const Instant created = Instant::utc(2024, 5, 1, 10);
    const CreatorTemplate single({.id = u"0f8fad5b-d9cb-469f-a165-70867728950e"_s, .name = u"Tek"_s, .blocks = blocks(2),
                                  .createdAt = created, .updatedAt = created});
    // With three columns open and index 2 active, both blocks land in the last one.
    EXPECT_EQ(sizes(creatorTemplateImportColumns(single, 3, 2)), (QList<qsizetype>{0, 0, 2}));
    // A one-column template opens no column, so the widths stay untouched.
    EXPECT_EQ(creatorTemplateImportWeights({1.5, 2.0, 1.0}, single.layout()), (QList<double>{1.5, 2.0, 1.0}));

    const CreatorTemplate wide({.id = u"0f8fad5b-d9cb-469f-a165-70867728950e"_s, .name = u"Üç"_s, .blocks = blocks(3),
                                .layout = CreatorTemplateLayout(3, {1.0, 2.0, 3.0}, {1, 0, 2}),
                                .createdAt = created, .updatedAt = created});
    // Three template columns go into a document with two, so a third is opened. The active index 1
    // plays no part, and the empty middle column is kept.
    EXPECT_EQ(sizes(creatorTemplateImportColumns(wide, 2, 1)), (QList<qsizetype>{1, 0, 2}));
    EXPECT_EQ(creatorTemplateImportWeights({1.5, 2.5}, wide.layout()), (QList<double>{1.5, 2.5, 3.0}))
        << "existing columns keep their widths; the opened one takes the template's";
}

// Each width stands on its own: a bad or missing entry falls back to 1.0 and the good ones stay.
TEST(CreatorTemplateColumns, StoredLayoutWeightsAreReadEntryByEntry)
{
    struct Case {
        const char *label;
        std::optional<Json> layout;
        int count;
        QList<double> weights;
    };
    // The result has exactly as many entries as the count: surplus weights are dropped and gaps
    // filled with 1.0. The integer 4 is a valid weight, but the text "3" is not converted.
    const Case cases[] = {
        {"whole", Json{{"weights", {2.0, 1.0}}}, 2, {2.0, 1.0}},
        {"shorter than the count", Json{{"weights", {2.0}}}, 3, {2.0, 1.0, 1.0}},
        {"longer than the count", Json{{"weights", {2.0, 3.0, 4.0}}}, 2, {2.0, 3.0}},
        {"zero, negative, text and infinite entries",
         Json{{"weights", Json::array({0.0, 2.5, -1, "3", std::numeric_limits<double>::infinity(), 4})}}, 6, {1.0, 2.5, 1.0, 1.0, 1.0, 4.0}},
        {"weights not a list", Json{{"weights", "2"}}, 2, {1.0, 1.0}},
        {"no weights", Json{{"count", 2}}, 2, {1.0, 1.0}},
        {"no layout", std::nullopt, 1, {1.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(creatorLayoutColumnWeights(c.layout, c.count), c.weights);
    }
}

} // namespace
