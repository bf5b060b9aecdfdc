/*
 * Checks two things about a viewport memory: the values a new one starts with, and the order in
 * which its table offsets are kept. The first test also builds a second memory and compares the
 * two, because the parts behind pointers could be shared by mistake while each still looked empty.
 */
#include "editor/viewport/editor_viewport_memory.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(EditorViewportMemory, StartsInTheContinuousModeWithNothingRemembered)
{
    const EditorViewportMemory memory;
    EXPECT_FALSE(memory.paperMode);
    // Asserted, not expected: the next lines dereference the pointer.
    ASSERT_TRUE(memory.sectionFolding);
    EXPECT_TRUE(memory.sectionFolding->collapsedKeys().isEmpty());
    EXPECT_TRUE(memory.sectionFolding->rows()->isEmpty());
    ASSERT_TRUE(memory.measurementCache);
    EXPECT_TRUE(memory.measurementCache->isEmpty());
    ASSERT_TRUE(memory.tableHorizontalOffsets && memory.tableVerticalOffsets);
    EXPECT_TRUE(memory.tableHorizontalOffsets->isEmpty());
    EXPECT_TRUE(memory.tableVerticalOffsets->isEmpty());
    EXPECT_TRUE(memory.findQuery.isEmpty());
    EXPECT_TRUE(memory.replaceText.isEmpty());
    EXPECT_FALSE(memory.findOpen);
    EXPECT_FALSE(memory.replaceOpen);
    EXPECT_FALSE(memory.findCaseSensitive);
    EXPECT_EQ(memory.findMatchIndex, -1);
    EXPECT_FALSE(memory.lastText);

    // Two columns never share their state.
    const EditorViewportMemory other;
    // These compare the pointers, not the contents: both memories are empty here, so equal
    // contents would prove nothing.
    EXPECT_NE(memory.sectionFolding, other.sectionFolding);
    EXPECT_NE(memory.tableHorizontalOffsets, other.tableHorizontalOffsets);
    EXPECT_NE(memory.measurementCache, other.measurementCache);
}

TEST(EditorViewportMemory, KeepsTableOffsetsOldestFirst)
{
    EditorViewportMemory memory;
    EditorTableHorizontalOffsets &offsets = *memory.tableHorizontalOffsets;
    offsets.insert(1, 10);
    offsets.insert(2, 20);
    offsets.insert(1, 15); // stored again: now the newest
    QList<int> order;
    for (const auto &[key, offset] : offsets)
        order.append(key);
    // Inserted as 1, 2, 1: a store that left a rewritten key in its old place would give 1, 2 and
    // drop the newest offset first.
    EXPECT_EQ(order, (QList<int>{2, 1}));
    EXPECT_EQ(*offsets.peek(1), 15);
    EXPECT_EQ(offsets.takeOldest().first, 2);

    memory.tableVerticalOffsets->insert(4, {.anchorRowIndex = 3, .offset = -12.5});
    EXPECT_EQ(*memory.tableVerticalOffsets->peek(4), (EditorTableViewportPosition{3, -12.5}));
}
