/*
 * Key presses sent through ActionsFixture check how deletion treats folded sections and how
 * refused edits are reported. A press runs through the actions into the controller, and the tests
 * then read the row titles, the fold state and what the host recorded. Beside a collapsed section
 * the first press opens it and the second one deletes, so the order of presses matters.
 */
#include "editor/actions/scripted_action_host.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::actions_test;
using namespace orvel::editor_test;

namespace {

// "Başlık" (level 1) folds "gizli"; the next section's heading "sonra" follows. Rows at
// 0, 7 and 13.
struct FoldedSection : ActionsFixture {
    FoldedSection() : ActionsFixture({u"Başlık"_s, u"gizli"_s, u"sonra"_s})
    {
        // The row at 13 becomes a heading too, so the first section ends before it and the fold
        // hides just "gizli".
        for (const int offset : {0, 13}) {
            select(offset, offset);
            controller->setHeadingLevel(1);
        }
        // foldingState() feeds the folding the controller's current rows first, so the toggle sees
        // the headings set above.
        host.foldingState().toggle(controller->rows()[0].localKey());
    }
    bool sectionHidden() { return !host.foldingState().hiddenRowKeys().isEmpty(); }
};

} // namespace

TEST(EditorEditingCommands, BackspaceAfterACollapsedSectionOpensItFirst)
{
    FoldedSection f;
    ASSERT_TRUE(f.sectionHidden());
    f.select(13, 13);

    EXPECT_TRUE(f.press(Qt::Key_Backspace));
    EXPECT_FALSE(f.sectionHidden());
    EXPECT_EQ(titles(*f.controller), (QStringList{u"Başlık"_s, u"gizli"_s, u"sonra"_s}));
    EXPECT_EQ(f.host.rebuilds, 1);
    // The caret is revealed without animation.
    EXPECT_EQ(f.host.caretReveals, QList<bool>{false});

    f.press(Qt::Key_Backspace);
    EXPECT_EQ(titles(*f.controller), (QStringList{u"Başlık"_s, u"gizlisonra"_s}));
}

TEST(EditorEditingCommands, DeleteAtTheEndOfACollapsedHeadingOpensItFirst)
{
    FoldedSection f;
    // Offset 6 is the end of "Başlık", right before the hidden row.
    f.select(6, 6);
    f.press(Qt::Key_Delete);
    EXPECT_FALSE(f.sectionHidden());
    EXPECT_EQ(titles(*f.controller).size(), 3);
    f.press(Qt::Key_Delete);
    EXPECT_EQ(titles(*f.controller), (QStringList{u"Başlıkgizli"_s, u"sonra"_s}));
}

TEST(EditorEditingCommands, DeletionDoesNotWaitForFoldsItNeedNotOpen)
{
    {
        SCOPED_TRACE("a view without folding deletes at once");
        FoldedSection f;
        f.host.foldingOn = false;
        f.select(13, 13);
        f.press(Qt::Key_Backspace);
        EXPECT_EQ(titles(*f.controller), (QStringList{u"Başlık"_s, u"gizlisonra"_s}));
    }
    {
        SCOPED_TRACE("a selection is deleted without opening anything");
        FoldedSection f;
        // Offsets 13 to 15 cover "so", which leaves "nra".
        f.select(13, 15);
        f.press(Qt::Key_Backspace);
        EXPECT_TRUE(f.sectionHidden());
        EXPECT_EQ(titles(*f.controller), (QStringList{u"Başlık"_s, u"gizli"_s, u"nra"_s}));
    }
}

TEST(EditorEditingCommands, RefusedEditsAreToldAndChangeNothing)
{
    // "aa" / table caption "cap" / "cc": a deletion from the paragraph into the caption.
    ActionsFixture f({editor_test::paragraph(u"aa"_s), editor_test::tableBlock(u"cap"_s, u"t"_s),
                      editor_test::paragraph(u"cc"_s)});
    // Offset 1 lies within "aa"; the caption starts at 3, so 5 falls after "ca".
    f.select(1, 5);
    const EditorEditingValue before = f.controller->value();
    f.press(Qt::Key_Backspace);
    EXPECT_EQ(f.host.messages, QStringList{u"Tablo bloğu bu şekilde değiştirilemez."_s});
    EXPECT_EQ(f.controller->value(), before);

    f.host.messages.clear();
    // An error with no text of its own gets the general message.
    f.actions.commands().formattingCommand([] { throw FormatError(QString()); });
    EXPECT_EQ(f.host.messages, QStringList{u"Bu düzenleme uygulanamadı."_s});
    // A StateError is not taken for a refusal; it reaches the caller.
    EXPECT_THROW(f.actions.commands().applyRejectableEdit([] { throw StateError(u"broken"_s); }), StateError);
}
