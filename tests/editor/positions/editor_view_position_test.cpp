/*
 * Checks how editor positions are stored as JSON and found again in a document. An anchor names a
 * row by task id or block id together with its creation instant, plus an offset inside that row. A
 * view position groups anchors for the top and both ends of the selection, and a workspace
 * position keeps view positions by column index. Decoding is strict and yields nothing for
 * malformed input, while resolving tolerates an offset past the row's end but not a differing
 * identity.
 */
#include "editor/controller/editor_test_support.h"

#include "editor/positions/editor_view_position.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

Json parsed(const char *text) { return parseJson(QString::fromUtf8(text)); }

// Row i gets task id 10 + i, so the rows count as stored and can be anchored by task id: the
// second row is task 11.
std::unique_ptr<EditorDocumentController> savedRows(const QStringList &titles)
{
    QList<CreatorIdeaDocumentBlock> blocks = paragraphs(titles);
    for (int i = 0; i < blocks.size(); ++i)
        blocks[i].id = 10 + i;
    return controllerOf(blocks);
}

} // namespace

TEST(EditorViewPosition, MalformedStoredPositionsDecodeToNothing)
{
    // A task id must be written as an integer, so 5.0 is refused although its value is whole.
    // Unknown keys are refused too, not skipped.
    const char *anchors[] = {
        R"({"task_id":0,"created_at_us":1,"offset":0})",
        R"({"task_id":5,"created_at_us":1,"offset":-1})",
        R"({"task_id":5,"created_at_us":1,"offset":0,"extra":1})",
        R"({"task_id":5.0,"created_at_us":1,"offset":0})",
        R"({"block_id":"a b","created_at_us":1,"offset":0})",
        R"({"block_id":"","created_at_us":1,"offset":0})",
        R"({"block_id":5,"created_at_us":1,"offset":0})",
        R"([1,2,3])",
        R"("metin")",
    };
    for (const char *text : anchors) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(EditorTextAnchor::fromJson(parsed(text)));
    }
    Json longId = parsed(R"({"block_id":"","created_at_us":1,"offset":0})");
    longId["block_id"] = std::string(257, 'a');
    EXPECT_FALSE(EditorTextAnchor::fromJson(longId));

    // A null anchor is allowed but a missing key is not: the second text fails only because top is
    // absent.
    const char *views[] = {
        R"({"top":null,"base":null,"extent":null,"intra_row_fraction":1.5,"affinity":"downstream"})",
        R"({"base":null,"extent":null,"intra_row_fraction":0.5,"affinity":"downstream"})",
        R"({"top":null,"base":null,"extent":null,"intra_row_fraction":0.5,"affinity":"sideways"})",
        R"({"top":{"task_id":0,"created_at_us":1,"offset":0},"base":null,"extent":null,"intra_row_fraction":0,"affinity":"upstream"})",
    };
    for (const char *text : views) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(EditorViewPosition::fromJson(parsed(text)));
    }
    const char *workspaces[] = {
        R"({"version":2,"active_column":0,"columns":{}})",
        R"({"version":1,"active_column":-1,"columns":{}})",
        R"({"version":1,"active_column":0,"columns":{"01":null}})",
    };
    for (const char *text : workspaces) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(EditorWorkspacePosition::fromJson(parsed(text)));
    }
    // A well-formed view, so only the column key can cause the refusal. Keys must be plain decimal
    // indexes, without sign, space or leading zero.
    const char *view = R"({"top":null,"base":null,"extent":null,"intra_row_fraction":0,"affinity":"upstream"})";
    for (const char *key : {"01", "-1", "x", " 1"}) {
        SCOPED_TRACE(key);
        Json workspace = parsed(R"({"version":1,"active_column":0,"columns":{}})");
        workspace["columns"][key] = parsed(view);
        EXPECT_FALSE(EditorWorkspacePosition::fromJson(workspace));
    }
}

TEST(EditorViewPosition, WellFormedPositionsRoundTrip)
{
    const auto position = EditorViewPosition::fromJson(parsed(
        R"({"top":null,"base":{"task_id":5,"created_at_us":1,"offset":2},"extent":{"block_id":"b-1","created_at_us":3,"offset":0},"intra_row_fraction":1,"affinity":"upstream"})"));
    ASSERT_TRUE(position);
    EXPECT_EQ(position->intraRowFraction, 1.0);
    EXPECT_EQ(position->base, EditorTextAnchor::forTask(5, 1, 2));
    EXPECT_EQ(position->extent, EditorTextAnchor::forBlock(u"b-1"_s, 3, 0));
    // The integer 1 is read as a fraction and written back as 1.0, the one place where the output
    // differs from the input text.
    EXPECT_EQ(writeJson(position->toJson()),
              uR"({"top":null,"base":{"task_id":5,"created_at_us":1,"offset":2},"extent":{"block_id":"b-1","created_at_us":3,"offset":0},"intra_row_fraction":1.0,"affinity":"upstream"})"_s);

    const EditorWorkspacePosition workspace{1, {{2, *position}, {0, EditorViewPosition()}}};
    EXPECT_EQ(EditorWorkspacePosition::fromJson(workspace.toJson()), workspace);
}

TEST(EditorViewPosition, AnchorsCaptureAndResolveByRowIdentity)
{
    // One character that takes two UTF-16 units. The document text is then b, i, r at 0 to 2, a
    // break at 3, a at 4 and the pair at 5 and 6, ending at 7.
    const QString emoji = QString::fromUtf16(u"\U0001F600");
    auto controller = savedRows({u"bir"_s, u"a"_s + emoji});
    const auto anchor = EditorTextAnchor::capture(*controller, 5);
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->taskId(), 11);
    EXPECT_EQ(anchor->offset(), 1);
    // Offset 99 is clamped to the row's length of 3: 4 + 3 = 7.
    EXPECT_EQ(EditorTextAnchor::forTask(11, fixedNow().microsecondsSinceEpoch(), 99).resolve(*controller), 7);
    // Offset 2 would fall between the halves of the pair (4 + 2 = 6), so it moves back to 5.
    EXPECT_EQ(EditorTextAnchor::forTask(11, fixedNow().microsecondsSinceEpoch(), 2).resolve(*controller), 5);
    EXPECT_FALSE(EditorTextAnchor::forTask(11, 1, 0).resolve(*controller)); // another creation instant

    // A row never stored has an anchor only through a valid portable identity.
    EXPECT_FALSE(EditorTextAnchor::capture(*controllerOf(QStringList{u"x"_s}), 0));
    // This row has no task id, so the callback supplies its identity; its local key is 1, which
    // gives blok-1.
    EditorDocumentController note(paragraphs({u"not"_s}),
                                  {.portableIdentityForRow = [](int key) { return u"blok-%1"_s.arg(key); },
                                   .clock = fixedNow});
    const auto block = EditorTextAnchor::capture(note, 2);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->blockId(), u"blok-1"_s);
    EXPECT_EQ(block->resolve(note), 2);

    // The selection resolves only when both ends do.
    EditorViewPosition position{.base = EditorTextAnchor::forTask(99, 0, 0),
                                .extent = EditorTextAnchor::capture(*controller, 5)};
    EXPECT_FALSE(position.resolveSelection(*controller));
    position.base = EditorTextAnchor::capture(*controller, 1);
    EXPECT_EQ(position.resolveSelection(*controller), EditorTextSelection::range(1, 5));
}
