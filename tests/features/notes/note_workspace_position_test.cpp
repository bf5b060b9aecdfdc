/*
 * Checks how the caret positions of a note's columns are filtered, written as JSON and read back
 * against the columns that still exist. Small helpers build positions and the stored envelope, and
 * tables of cases then vary one detail at a time. The middle test ties both directions together by
 * reading its own encoded result.
 */
#include "features/notes/note_workspace_position.h"

#include "qstring_printing.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

EditorViewPosition caretAt(EditorTextAnchor anchor)
{
    // One anchor in all three places means a collapsed selection whose caret sits in the top row.
    return EditorViewPosition{.top = anchor, .base = anchor, .extent = anchor};
}
EditorViewPosition blockCaret(const QString &blockId) { return caretAt(EditorTextAnchor::forBlock(blockId, 7, 2)); }

const QStringList kLive{u"c1"_s, u"c2"_s};

// Builds the three keys a reader accepts. `active` is Json and not a string, so that a case can
// store a number there.
Json stored(const Json &columns, const Json &active = "c2")
{
    Json position = Json::object();
    position["version"] = 1;
    position["active_column"] = active;
    position["columns"] = columns;
    return position;
}

TEST(NoteWorkspacePosition, OnlyBlockAnchoredPositionsArePortable)
{
    struct Case {
        const char *name;
        EditorViewPosition position;
        bool anchored;
    };
    const Case cases[] = {
        {"a block caret", blockCaret(u"b1"_s), true},
        {"a task anchor", caretAt(EditorTextAnchor::forTask(4, 7, 0)), false},
        {"an empty block id", blockCaret(QString()), false},
        {"256 characters", blockCaret(QString(256, u'x')), true},
        {"257 characters", blockCaret(QString(257, u'x')), false},
        {"a space", blockCaret(u"b 1"_s), false},
        {"a control character", blockCaret(u"b\u00851"_s), false},
        {"no anchor at all", EditorViewPosition{}, false},
        {"only the top row", EditorViewPosition{.top = EditorTextAnchor::forBlock(u"b1"_s, 1, 0)}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NoteWorkspacePosition::isPortableAnchored(c.position), c.anchored);
    }
}

TEST(NoteWorkspacePosition, EncodesLiveColumnsInItsFixedForm)
{
    // Three positions go in and one comes out: "gone" is not a live column, and the task anchor of
    // c2 is not portable. c2 stays the active column although its position is dropped.
    const Json encoded = NoteWorkspacePosition::encode(
        u"c2"_s, kLive,
        {{u"c1"_s, blockCaret(u"b1"_s)}, {u"gone"_s, blockCaret(u"b2"_s)},
         {u"c2"_s, caretAt(EditorTextAnchor::forTask(3, 1, 0))}});
    // Compares dumped text, so key order and the form 0.0 count as well as the values.
    EXPECT_EQ(encoded.dump(),
              R"({"version":1,"active_column":"c2","columns":{"c1":{"top":{"block_id":"b1","created_at_us":7,"offset":2},)"
              R"("base":{"block_id":"b1","created_at_us":7,"offset":2},"extent":{"block_id":"b1","created_at_us":7,"offset":2},)"
              R"("intra_row_fraction":0.0,"affinity":"downstream"}}})");
    const NoteWorkspacePosition read = NoteWorkspacePosition::read(encoded, kLive);
    EXPECT_EQ(read.activeColumnId(), u"c2"_s);
    ASSERT_EQ(read.columnPositions().size(), 1u);
    EXPECT_EQ(read.columnPositions().at(u"c1"_s), blockCaret(u"b1"_s));
}

TEST(NoteWorkspacePosition, ReadsWhatItCanAndFallsBackToTheFirstColumn)
{
    const Json goodColumn = blockCaret(u"b1"_s).toJson();
    Json fourKeys = stored(Json::object());
    fourKeys["extra"] = true;
    Json version2 = stored(Json::object());
    version2["version"] = 2;
    struct Case {
        const char *name;
        std::optional<Json> value;
        std::optional<QString> active;
        std::size_t positions;
    };
    // A bad envelope loses everything and yields c1 with no positions. A bad part costs just that
    // part: a removed active column falls back to c1 but keeps the position of c1, and an
    // undecodable position leaves c2 active.
    const Case cases[] = {
        {"nothing stored", std::nullopt, u"c1"_s, 0},
        {"a fourth key", fourKeys, u"c1"_s, 0},
        {"version 2", version2, u"c1"_s, 0},
        {"an active column that is no text", stored(Json::object(), 2), u"c1"_s, 0},
        {"a removed active column", stored(Json{{"c1", goodColumn}}, "c9"), u"c1"_s, 1},
        {"a position of a removed column", stored(Json{{"c9", goodColumn}, {"c2", goodColumn}}), u"c2"_s, 1},
        {"a column position that does not decode", stored(Json{{"c1", Json{{"top", 1}}}}), u"c2"_s, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const NoteWorkspacePosition read = NoteWorkspacePosition::read(c.value, kLive);
        EXPECT_EQ(read.activeColumnId(), c.active);
        EXPECT_EQ(read.columnPositions().size(), c.positions);
    }
    // With no live columns there is no first one to fall back to.
    EXPECT_EQ(NoteWorkspacePosition::read(stored(Json::object()), {}).activeColumnId(), std::nullopt);
}

} // namespace
} // namespace orvel
