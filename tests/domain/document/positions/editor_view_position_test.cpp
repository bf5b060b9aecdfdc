/*
 * Pins what the JSON readers for a text anchor, a view position and a workspace position accept.
 * Malformed input is expected to come back as an empty result rather than an exception, and a bad
 * anchor inside a view empties the whole view. Well-formed input must give the expected fields and
 * survive being written and read again.
 */
#include "domain/document/positions/editor_view_position.h"

#include "domain/document/document_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::document_test;

TEST(EditorViewPosition, MalformedStoredPositionsDecodeToNothing)
{
    // An anchor names its place by task_id or by block_id. Among the refused are a task_id of 0, a
    // negative offset, an unknown key, an id with a blank, and 5.0 where an integer is due.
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
        EXPECT_FALSE(EditorTextAnchor::fromJson(json(text)));
    }
    Json longId = json(R"({"block_id":"","created_at_us":1,"offset":0})");
    // The id is neither empty nor broken by a blank, so its length of 257 is what gets it refused.
    longId["block_id"] = std::string(257, 'a');
    EXPECT_FALSE(EditorTextAnchor::fromJson(longId));

    const char *views[] = {
        R"({"top":null,"base":null,"extent":null,"intra_row_fraction":1.5,"affinity":"downstream"})",
        R"({"base":null,"extent":null,"intra_row_fraction":0.5,"affinity":"downstream"})",
        R"({"top":null,"base":null,"extent":null,"intra_row_fraction":0.5,"affinity":"sideways"})",
        R"({"top":{"task_id":0,"created_at_us":1,"offset":0},"base":null,"extent":null,"intra_row_fraction":0,"affinity":"upstream"})",
    };
    for (const char *text : views) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(EditorViewPosition::fromJson(json(text)));
    }
    const char *workspaces[] = {
        R"({"version":2,"active_column":0,"columns":{}})",
        R"({"version":1,"active_column":-1,"columns":{}})",
        R"({"version":1,"active_column":0,"columns":{"01":null}})",
    };
    for (const char *text : workspaces) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(EditorWorkspacePosition::fromJson(json(text)));
    }
    const char *view = R"({"top":null,"base":null,"extent":null,"intra_row_fraction":0,"affinity":"upstream"})";
    // The value under each key is a complete view, unlike the null used above, so the key itself
    // has to cause the refusal: a leading zero, a sign, a letter or a blank.
    for (const char *key : {"01", "-1", "x", " 1"}) {
        SCOPED_TRACE(key);
        Json workspace = json(R"({"version":1,"active_column":0,"columns":{}})");
        workspace["columns"][key] = json(view);
        EXPECT_FALSE(EditorWorkspacePosition::fromJson(workspace));
    }
}

TEST(EditorViewPosition, WellFormedPositionsRoundTrip)
{
    const auto position = EditorViewPosition::fromJson(json(
        R"({"top":null,"base":{"task_id":5,"created_at_us":1,"offset":2},"extent":{"block_id":"b-1","created_at_us":3,"offset":0},"intra_row_fraction":1,"affinity":"upstream"})"));
    ASSERT_TRUE(position);
    EXPECT_EQ(position->intraRowFraction, 1.0);
    EXPECT_EQ(position->base, EditorTextAnchor::forTask(5, 1, 2));
    EXPECT_EQ(position->extent, EditorTextAnchor::forBlock(u"b-1"_s, 3, 0));
    // The fraction came in as the integer 1 and goes out as 1.0, the one place where the written
    // text differs from the input.
    EXPECT_EQ(writeJson(position->toJson()),
              uR"({"top":null,"base":{"task_id":5,"created_at_us":1,"offset":2},"extent":{"block_id":"b-1","created_at_us":3,"offset":0},"intra_row_fraction":1.0,"affinity":"upstream"})"_s);

    // Columns 2 and 0 have entries and 1 has none, so a gap must survive the round trip too.
    const EditorWorkspacePosition workspace{1, {{2, *position}, {0, EditorViewPosition()}}};
    EXPECT_EQ(EditorWorkspacePosition::fromJson(workspace.toJson()), workspace);
}
