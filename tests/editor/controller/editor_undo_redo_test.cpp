/*
 * Drives the controller's history through typing, input-method compositions, undo and redo. The
 * tests cover how many steps are kept, which selection comes back with a step, how a composition
 * of several edits collapses into one step or none, and when undo has no effect.
 */
#include "editor/controller/editor_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

// Makes the value an input method reports while a word is unfinished. The range is half open: in
// "ak", 1 to 2 marks just the "k".
EditorEditingValue composingValue(const QString &text, int caret, int start, int end)
{
    return {.text = text, .selection = EditorTextSelection::collapsed(caret), .composing = {start, end}};
}

} // namespace

TEST(EditorUndoRedo, HistoryKeepsTheLastHundredSteps)
{
    auto controller = controllerOf(QStringList{u""_s});
    for (int i = 0; i < 101; ++i)
        typeText(*controller, u"x"_s);
    for (int i = 0; i < 100; ++i)
        controller->undo();
    EXPECT_EQ(controller->value().text, u"x"_s); // the state after the first edit
    EXPECT_FALSE(controller->canUndo());
    // The revision must stay the same too, so an undo with nothing to take back does not pass for
    // a change.
    const int revision = controller->revision();
    controller->undo();
    EXPECT_EQ(controller->value().text, u"x"_s);
    EXPECT_EQ(controller->revision(), revision);
    for (int i = 0; i < 100; ++i)
        controller->redo();
    EXPECT_EQ(controller->value().text.size(), 101);
    EXPECT_FALSE(controller->canRedo());
}

TEST(EditorUndoRedo, UndoAndRedoRestoreTheirSelections)
{
    auto controller = controllerOf(QStringList{u"ab"_s});
    controller->setSelection(EditorTextSelection::collapsed(1));
    typeText(*controller, u"x"_s);
    // Typing left the caret at 2. Moving it to 3 before the undo lets the test tell the selection
    // at the undo from the one after the edit.
    controller->setSelection(EditorTextSelection::collapsed(3));
    controller->undo();
    EXPECT_EQ(controller->value(), valueOf(u"ab"_s, 1));
    controller->redo();
    EXPECT_EQ(controller->value(), valueOf(u"axb"_s, 3)); // as it was when undo was invoked

    controller->undo();
    // A new edit after an undo discards the step that could have been redone.
    typeText(*controller, u"y"_s);
    EXPECT_FALSE(controller->canRedo());
}

TEST(EditorUndoRedo, ACompositionIsOneUndoStep)
{
    auto controller = controllerOf(QStringList{u"a"_s});
    controller->setSelection(EditorTextSelection::collapsed(1));
    controller->applyEditingValue(composingValue(u"ak"_s, 2, 1, 2));
    EXPECT_TRUE(controller->canUndo()); // nothing recorded yet, but the composition counts
    EXPECT_TRUE(controller->compositionIsActive());
    controller->applyEditingValue(composingValue(u"akö"_s, 3, 1, 3));
    controller->applyEditingValue(valueOf(u"köy"_s.prepend(u'a'), 4));
    EXPECT_FALSE(controller->compositionIsActive());
    EXPECT_EQ(controller->value().text, u"aköy"_s);
    controller->undo();
    EXPECT_EQ(controller->value().text, u"a"_s);
    EXPECT_FALSE(controller->canUndo());
}

TEST(EditorUndoRedo, ACancelledCompositionLeavesNoStep)
{
    auto controller = controllerOf(QStringList{u"a"_s});
    controller->setSelection(EditorTextSelection::collapsed(1));
    controller->applyEditingValue(composingValue(u"ak"_s, 2, 1, 2));
    // The composition ends with the text it started from, so there is nothing to record.
    controller->applyEditingValue(valueOf(u"a"_s, 1));
    EXPECT_FALSE(controller->canUndo());
}

TEST(EditorUndoRedo, UndoDuringACompositionReturnsToTheStateBeforeIt)
{
    auto controller = controllerOf(QStringList{u"a"_s});
    controller->setSelection(EditorTextSelection::collapsed(1));
    controller->applyEditingValue(composingValue(u"ak"_s, 2, 1, 2));
    // The unfinished text was never committed, yet undo ends the composition and keeps it
    // available for redo.
    controller->undo();
    EXPECT_EQ(controller->value(), valueOf(u"a"_s, 1));
    EXPECT_FALSE(controller->compositionIsActive());
    EXPECT_TRUE(controller->canRedo());
}

TEST(EditorUndoRedo, IgnoredWhileSuspendedOrDisposed)
{
    auto controller = controllerOf(QStringList{u""_s});
    typeText(*controller, u"x"_s);
    int notified = 0;
    // The listener is added after typing, so the count covers only the two ignored undos and what
    // happens between them.
    controller->addListener([&notified] { ++notified; });
    const auto lease = controller->suspendInput();
    controller->undo();
    EXPECT_EQ(controller->value().text, u"x"_s);
    // The lease is released before dispose(), so the second undo can no longer be held back by the
    // suspension and tests disposal alone.
    lease->release();
    controller->dispose();
    controller->undo();
    EXPECT_EQ(controller->value().text, u"x"_s);
    EXPECT_EQ(notified, 0);
}
