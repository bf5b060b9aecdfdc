/*
 * Checks that a text offset turned into an anchor names its row by stored id, or by a portable
 * block identity, plus an offset inside that row, and that the anchor leads back to a document
 * offset. It also covers the anchors that must not resolve and a selection rebuilt from two of
 * them.
 */
#include "editor/controller/editor_test_support.h"

#include "editor/positions/editor_position_resolution.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

std::unique_ptr<EditorDocumentController> savedRows(const QStringList &titles)
{
    QList<CreatorIdeaDocumentBlock> blocks = paragraphs(titles);
    // Ids start at 10, so the second row is 11 and can't be confused with its index.
    for (int i = 0; i < blocks.size(); ++i)
        blocks[i].id = 10 + i;
    return controllerOf(blocks);
}

} // namespace

TEST(EditorPositionResolution, AnchorsCaptureAndResolveByRowIdentity)
{
    // The emoji takes two UTF-16 units, so the second row spans document offsets 4 to 7.
    const QString emoji = QString::fromUtf16(u"\U0001F600");
    auto controller = savedRows({u"bir"_s, u"a"_s + emoji});
    const auto anchor = captureEditorTextAnchor(*controller, 5);
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->taskId(), 11);
    EXPECT_EQ(anchor->offset(), 1);
    // Offset 99 is cut to the row's length: 4 + 3 = 7.
    EXPECT_EQ(resolveEditorTextAnchor(*controller, EditorTextAnchor::forTask(11, fixedNow().microsecondsSinceEpoch(), 99)), 7);
    // Offset 2 would split the surrogate pair, so it falls back to 1, giving 4 + 1 = 5.
    EXPECT_EQ(resolveEditorTextAnchor(*controller, EditorTextAnchor::forTask(11, fixedNow().microsecondsSinceEpoch(), 2)), 5);
    EXPECT_FALSE(resolveEditorTextAnchor(*controller, EditorTextAnchor::forTask(11, 1, 0))); // another creation instant

    // A row never stored has an anchor only through a valid portable identity.
    EXPECT_FALSE(captureEditorTextAnchor(*controllerOf(QStringList{u"x"_s}), 0));
    EditorDocumentController note(paragraphs({u"not"_s}),
                                  {.portableIdentityForRow = [](int key) { return u"blok-%1"_s.arg(key); },
                                   .clock = fixedNow});
    const auto block = captureEditorTextAnchor(note, 2);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->blockId(), u"blok-1"_s);
    EXPECT_EQ(resolveEditorTextAnchor(note, *block), 2);

    // The selection resolves only when both ends do.
    EditorViewPosition position{.base = EditorTextAnchor::forTask(99, 0, 0),
                                .extent = captureEditorTextAnchor(*controller, 5)};
    // No row has id 99, so the valid extent alone isn't enough.
    EXPECT_FALSE(resolveEditorViewSelection(*controller, position));
    position.base = captureEditorTextAnchor(*controller, 1);
    EXPECT_EQ(resolveEditorViewSelection(*controller, position), EditorTextSelection::range(1, 5));
}
