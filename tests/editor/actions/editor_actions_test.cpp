/*
 * Presses editor shortcuts through an ActionsFixture and checks the rows, the selection and what
 * the scripted host recorded. A typical test builds rows from titles, formats them directly
 * through the controller, places a selection, presses a key and reads the result back. Selection
 * offsets run over the row texts joined by one newline, so with one-letter rows the second row
 * starts at 2. Host fields such as rich, viewport, scroll and composing set the conditions and
 * must be set before the key press they are meant to affect.
 */
#include "editor/actions/scripted_action_host.h"
#include "editor/controller/editor_row_list.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::actions_test;
using namespace orvel::editor_test;

namespace {

// Formats rows first to last through the controller, as earlier commands would have.
void formatRows(EditorDocumentController &controller, int first, int last,
                const std::function<void(EditorDocumentController &)> &format)
{
    // The format callbacks take no row, so they act on the current selection. The selection stays
    // on these rows afterwards, and callers must select again before pressing a key.
    selectRows(controller, first, last);
    format(controller);
}

} // namespace

TEST(EditorActions, HeadingShortcutTogglesItsLevelOverTheSelection)
{
    struct Case {
        const char *name;
        QList<int> before;
        QList<int> after;
    };
    // The level is removed only when both selected rows already have it: {2, 2} gives {0, 0},
    // while {2, 0} and {1, 1} give {2, 2}. The third row lies outside the selection and must stay
    // at 0.
    const Case cases[] = {
        {"all level 2 become paragraphs", {2, 2, 0}, {0, 0, 0}},
        {"a mixed selection becomes level 2", {2, 0, 0}, {2, 2, 0}},
        {"level 1 becomes level 2", {1, 1, 0}, {2, 2, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ActionsFixture f({u"a"_s, u"b"_s, u"c"_s});
        // Formats one row at a time because the starting levels can differ between rows.
        for (int i = 0; i < 3; ++i)
            formatRows(*f.controller, i, i, [&](EditorDocumentController &e) { e.setHeadingLevel(c.before[i]); });
        // Replaces the selection that the loop left on the last row.
        selectRows(*f.controller, 0, 1);
        EXPECT_TRUE(f.press(Qt::Key_2, kCtrlShift));
        EXPECT_EQ(headingLevels(*f.controller), c.after);
    }
}

TEST(EditorActions, ListShortcutRemovesASharedListAndSetsItOtherwise)
{
    using S = DocumentListStyle;
    struct Case {
        const char *name;
        QList<S> before;
        Qt::Key key;
        QList<S> after;
    };
    // Key 8 stands for bullets and key 7 for numbers. The list goes away only when both rows
    // already have the style of the pressed key; otherwise both rows get that style.
    const Case cases[] = {
        {"bullets lose the list", {S::bullet, S::bullet}, Qt::Key_8, {S::none, S::none}},
        {"numbered rows become bullets", {S::numbered, S::numbered}, Qt::Key_8, {S::bullet, S::bullet}},
        {"a mixed selection becomes bullets", {S::bullet, S::none}, Qt::Key_8, {S::bullet, S::bullet}},
        {"numbered rows lose the numbered list", {S::numbered, S::numbered}, Qt::Key_7, {S::none, S::none}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ActionsFixture f({u"a"_s, u"b"_s});
        for (int i = 0; i < 2; ++i)
            formatRows(*f.controller, i, i, [&](EditorDocumentController &e) { e.setListStyle(c.before[i]); });
        selectRows(*f.controller, 0, 1);
        EXPECT_TRUE(f.press(c.key, kCtrlShift));
        EXPECT_EQ(listStyles(*f.controller), c.after);
    }
}

TEST(EditorActions, TodoToggleChecksOnlyATodoRow)
{
    ActionsFixture f({u"yapılacak"_s, u"paragraf"_s});
    f.controller->convertToTodo(0);
    // The first title has 9 characters, so the second row starts at 10: offset 2 is in the to-do
    // and offset 12 further down is in the paragraph.
    f.select(2, 2);
    f.press(Qt::Key_Return, kCtrl);
    EXPECT_TRUE(f.controller->rows()[0].isCompleted());

    const EditorRowList before = f.controller->rows();
    f.select(12, 12);
    f.press(Qt::Key_Return, kCtrl);
    // Compares the whole row list, so any change to either row would show, not just a completed
    // flag.
    EXPECT_TRUE(f.controller->rows() == before);
}

TEST(EditorActions, WithoutFormattingItsIntentsDoNothingWhileTabAndEnterStillEdit)
{
    ActionsFixture f({u"kalın"_s, u"iki"_s});
    f.host.rich = false;
    // Covers all of the first title, so a bold toggle that got through would have text to mark.
    f.select(0, 5);
    // These presses are not consumed, unlike Tab during a composition, which returns true and
    // still does nothing.
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_B, kCtrl}, {Qt::Key_2, kCtrlShift}, {Qt::Key_K, kCtrl}})
        EXPECT_FALSE(f.press(key, modifiers)) << key;
    // The intents do nothing even when something else produces them.
    for (const detail::EditorIntent &intent :
         {detail::EditorIntent(detail::ToggleTextMarkIntent{DocumentTextMark::bold}), {detail::HeadingIntent{1}},
          {detail::ListIntent{DocumentListStyle::bullet}}, {detail::ToggleTodoIntent{}},
          {detail::MoveBlocksIntent{.down = true}}, {detail::ClearFormattingIntent{}}, {detail::RequestLinkIntent{}}})
        f.actions.run(intent);
    // Covers both the key presses and the intents run directly: no mark was set, the rows kept
    // their order despite the move down, and the host was not called.
    EXPECT_EQ(f.controller->rows()[0].textFormat(), DocumentTextFormat());
    EXPECT_EQ(titles(*f.controller), (QStringList{u"kalın"_s, u"iki"_s}));
    EXPECT_EQ(f.host.linkRequests, 0);
    EXPECT_EQ(f.host.geometrySyncs, 0);

    // The text is "kalın\niki", so row 1 starts at 6 and offset 7 lies after its first letter. Tab
    // must leave the caret there for Enter to split the row into "i" and "ki".
    f.select(7, 7);
    EXPECT_TRUE(f.press(Qt::Key_Tab));
    EXPECT_EQ(depths(*f.controller), (QList<int>{0, 1}));
    EXPECT_TRUE(f.press(Qt::Key_Return));
    EXPECT_EQ(titles(*f.controller), (QStringList{u"kalın"_s, u"i"_s, u"ki"_s}));
}

TEST(EditorActions, PageKeysScrollMostOfTheViewAndKeepTheCaret)
{
    struct Case {
        const char *name;
        double viewport;
        std::optional<double> scroll;
        Qt::Key key;
        double target;
    };
    // The step is nine tenths of the view but at least 1 px: 200 + 90 = 290 and 200 - 90 = 110,
    // while a 1 px view would give 0.9 and is raised to 1.
    const Case cases[] = {
        {"Page Down in a view 100 px high", 100, 200.0, Qt::Key_PageDown, 290},
        {"Page Up in a view 100 px high", 100, 200.0, Qt::Key_PageUp, 110},
        {"a view 1 px high still moves 1 px", 1, 200.0, Qt::Key_PageDown, 201},
        {"a view without a size moves 1 px", 0, 200.0, Qt::Key_PageDown, 201},
        {"without a scroll position the base is 0", 100, std::nullopt, Qt::Key_PageDown, 90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ActionsFixture f({u"a"_s, u"b"_s});
        f.host.viewport = c.viewport;
        f.host.scroll = c.scroll;
        f.select(1, 1);
        EXPECT_TRUE(f.press(c.key));
        EXPECT_EQ(f.host.jumps, QList<double>{c.target});
        EXPECT_EQ(f.selection(), EditorTextSelection::collapsed(1));
        // Revealing the caret could scroll the view back to where it was, so paging must not ask
        // for it.
        EXPECT_TRUE(f.host.caretReveals.isEmpty());
    }
}

TEST(EditorActions, TabDuringACompositionIsConsumedAndDoesNothing)
{
    ActionsFixture f({u"a"_s, u"b"_s});
    // The caret is in the second row, which Tab could indent below the first; a depth of 0
    // therefore shows that the composition held it back.
    f.select(3, 3);
    openComposition(*f.controller);
    EXPECT_TRUE(f.press(Qt::Key_Tab));
    EXPECT_EQ(depths(*f.controller), (QList<int>{0, 0}));
    EXPECT_TRUE(f.controller->compositionIsActive());
}

TEST(EditorActions, HistoryAndHostCallbacks)
{
    ActionsFixture f({u"ab"_s});
    f.select(1, 1);
    f.press(Qt::Key_Return);
    // Undo joins the two halves that Enter made of "ab", and Ctrl+Y splits them again.
    f.press(Qt::Key_Z, kCtrl);
    EXPECT_EQ(titles(*f.controller), QStringList{u"ab"_s});
    f.press(Qt::Key_Y, kCtrl);
    EXPECT_EQ(titles(*f.controller), (QStringList{u"a"_s, u"b"_s}));

    f.press(Qt::Key_K, kCtrl);
    f.press(Qt::Key_Slash, kCtrl);
    // From here Ctrl+K must not reach the host, so the link count stays at the 1 from the press
    // before.
    f.host.composing = true;
    f.press(Qt::Key_K, kCtrl);
    EXPECT_EQ(f.host.linkRequests, 1);
    EXPECT_EQ(f.host.shortcutRequests, 1);
}
