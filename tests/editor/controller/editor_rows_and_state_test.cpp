/*
 * These tests cover how a controller is built, reloaded, selected in, acknowledged, suspended and
 * exported. Documents come either from blocks or from tasks, and both ways end in a flat list of
 * rows whose titles are joined into one text. Row keys stay stable while the controller lives,
 * whereas ids belong to storage and can be filled in or dropped later. Broken input is expected to
 * throw with an exact message.
 */
#include "editor/controller/editor_test_support.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

// An empty parent makes a root task. The idea id defaults to one shared value, so a case has to
// pass another one to mix ideas.
CreatorIdeaTask task(qint64 id, std::optional<qint64> parent, double sortOrder, const QString &title,
                     qint64 ideaId = 7)
{
    return CreatorIdeaTask({.id = id,
                            .ideaId = ideaId,
                            .parentId = parent,
                            .title = title,
                            .sortOrder = sortOrder,
                            .createdAt = fixedNow(),
                            .blockType = CreatorIdeaBlockType::paragraph});
}

int notificationsDuring(EditorDocumentController &controller, const std::function<void()> &action)
{
    int count = 0;
    const int listener = controller.addListener([&count] { ++count; });
    action();
    // The listener refers to the local counter, so it must be gone before this function returns; a
    // later notification would write to a dead variable.
    controller.removeListener(listener);
    return count;
}

} // namespace

TEST(EditorRowsAndState, EmptyControllerHasOneParagraphRowAndHandsOutKeyTwoNext)
{
    // Both ways of building an empty document must give the same single row, so they share one set
    // of checks.
    for (const bool fromTasks : {false, true}) {
        SCOPED_TRACE(fromTasks);
        auto controller = fromTasks ? EditorDocumentController::fromTasks({}, fixedNow) : controllerOf(QStringList{});
        ASSERT_EQ(controller->rows().size(), 1);
        const EditorRow &row = controller->rows()[0];
        EXPECT_EQ(row.localKey(), 1);
        EXPECT_EQ(row.priority(), 3);
        EXPECT_EQ(row.blockType(), CreatorIdeaBlockType::paragraph);
        EXPECT_FALSE(row.id());
        EXPECT_EQ(controller->value().text, u""_s);
        EXPECT_EQ(controller->value().selection, EditorTextSelection::collapsed(0));
        // A line break makes a second row, which shows that key 1 was really used up and 2 is the
        // next one given out.
        typeText(*controller, u"\n"_s);
        EXPECT_EQ(keys(*controller), (QList<int>{1, 2}));
    }
}

TEST(EditorRowsAndState, BlockTitlesBecomeSingleLinesJoinedByOneLineBreak)
{
    // A break left inside a title would read as a row boundary in the joined text. A CRLF pair
    // turns into one space, not two, so "a b" is 3 long and the next row starts at 4.
    auto controller = controllerOf(QStringList{u"a\r\nb"_s, u"c\nd\re"_s});
    EXPECT_EQ(titles(*controller), (QStringList{u"a b"_s, u"c d e"_s}));
    EXPECT_EQ(controller->value().text, u"a b\nc d e"_s);
    EXPECT_EQ(controller->lineStarts(), (QList<int>{0, 4}));
}

TEST(EditorRowsAndState, TasksComeInSiblingOrderWithChildrenAfterTheirParent)
{
    const auto controller = EditorDocumentController::fromTasks(
        {task(1, std::nullopt, 2.0, u"ikinci"_s), task(2, 1, 1.0, u"çocuk"_s), task(3, std::nullopt, 1.0, u"birinci"_s),
         task(4, 2, 0.0, u"torun"_s)},
        fixedNow);
    // Sort order is compared only among siblings: "torun" has the lowest value, 0.0, yet stays
    // below its parent "çocuk". The roots swap places because 1.0 comes before 2.0.
    EXPECT_EQ(titles(*controller), (QStringList{u"birinci"_s, u"ikinci"_s, u"çocuk"_s, u"torun"_s}));
    QList<int> depths;
    for (const EditorRow &row : controller->rows())
        depths.push_back(row.depth());
    EXPECT_EQ(depths, (QList<int>{0, 0, 1, 2}));
    // Keys follow the displayed order, not the task ids: "birinci" is task 3 but gets key 1.
    EXPECT_EQ(keys(*controller), (QList<int>{1, 2, 3, 4}));
}

TEST(EditorRowsAndState, BrokenTaskListsAreRejectedWithTheirMessage)
{
    struct Case {
        const char *name;
        QList<CreatorIdeaTask> tasks;
        QString message;
    };
    // In the cycle case tasks 2 and 3 name each other, so both parents exist and the
    // missing-parent check passes; they fail because no root leads to them. A task that is its own
    // parent gets the missing-parent message instead.
    const Case cases[] = {
        {"repeated id", {task(1, std::nullopt, 0, u"a"_s), task(1, std::nullopt, 1, u"b"_s)},
         u"Tasks must have unique positive ids."_s},
        {"infinite order", {task(1, std::nullopt, qInf(), u"a"_s)}, u"sortOrder must be finite."_s},
        {"two ideas", {task(1, std::nullopt, 0, u"a"_s), task(2, std::nullopt, 1, u"b"_s, 8)},
         u"All tasks must belong to one idea."_s},
        {"missing parent", {task(1, 9, 0, u"a"_s)}, u"Every parentId must reference another task."_s},
        {"own parent", {task(1, 1, 0, u"a"_s)}, u"Every parentId must reference another task."_s},
        {"cycle", {task(1, std::nullopt, 0, u"a"_s), task(2, 3, 0, u"b"_s), task(3, 2, 0, u"c"_s)},
         u"Task hierarchy is disconnected or cyclic."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EditorDocumentController::fromTasks(c.tasks, fixedNow);
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
    // Built without the helper, which always sets an id. Only the error type is checked here.
    const CreatorIdeaTask withoutId(
        {.ideaId = 7, .title = u"a"_s, .createdAt = fixedNow(), .blockType = CreatorIdeaBlockType::paragraph});
    EXPECT_THROW(EditorDocumentController::fromTasks({withoutId}, fixedNow), ArgumentError);
}

TEST(EditorRowsAndState, InvalidRowListsAreRefusedWithTheirMessage)
{
    CreatorIdeaDocumentBlock tableTodo = paragraph(u"tablo"_s);
    tableTodo.table = table(u"t"_s);
    tableTodo.blockType = CreatorIdeaBlockType::todo;
    CreatorIdeaDocumentBlock first = paragraph(u"bir"_s);
    first.table = table(u"t"_s);
    CreatorIdeaDocumentBlock second = paragraph(u"iki"_s);
    // The two tables have different ids, "t" and "u", so the refusal shows that the uniqueness
    // check also looks at the ids inside a table.
    second.table = DocumentTable(u"u"_s, {u"u-c"_s}, {DocumentTableRow(u"u-r"_s, {DocumentTableCell(u"t-x"_s, u""_s)})});
    const QList<std::pair<QList<CreatorIdeaDocumentBlock>, QString>> cases = {
        {{paragraph(u"a"_s), paragraph(u"b"_s, 2)}, u"Row depth cannot skip a hierarchy level."_s},
        {{paragraph(u"a"_s, 1)}, u"Rows must start at depth zero and have non-negative depth."_s},
        {{first, second}, u"Table identities must be unique in one document."_s},
        {{tableTodo}, u"Tablo bloğu bu şekilde değiştirilemez."_s},
    };
    for (const auto &[blocks, message] : cases) {
        SCOPED_TRACE(message.toStdString());
        try {
            controllerOf(blocks);
            ADD_FAILURE() << "accepted";
        } catch (const OrvelError &error) {
            EXPECT_EQ(error.message(), message);
        }
    }
}

TEST(EditorRowsAndState, RowAtOffsetFindsTheRowHoldingAnOffset)
{
    const auto controller = controllerOf(QStringList{u"ab"_s, u"cd"_s, u""_s});
    // "ab\ncd\n": the break after a row belongs to it.
    const std::pair<int, int> cases[] = {{-3, 0}, {0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {99, 2}};
    // Offsets outside the text go to the nearest row: -3 to the first and 99 to the last. Offset 6
    // is the end of the text, where the empty third row sits.
    for (const auto &[offset, row] : cases) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(controller->rowAtOffset(offset), row);
    }
}

TEST(EditorRowsAndState, SelectionIsClampedAndNotifiesOnlyOnChange)
{
    auto controller = controllerOf(QStringList{u"abc"_s});
    const int revision = controller->revision();
    const auto rows = controller->rowList();
    EXPECT_EQ(notificationsDuring(*controller, [&] {
                  controller->setSelection(EditorTextSelection::range(1, 40));
                  // The stored selection is already clamped to 1 to 3, so the repeated 1 to 40
                  // must be clamped before it is compared. Comparing it raw would look like a
                  // change and notify twice.
                  controller->setSelection(EditorTextSelection::range(1, 40));
              }),
              1);
    EXPECT_EQ(controller->value().selection, EditorTextSelection::range(1, 3));
    EXPECT_EQ(controller->revision(), revision);
    EXPECT_EQ(controller->rowList(), rows);
}

TEST(EditorRowsAndState, ReloadKeepsKeysOfSurvivingTasksAndTheCaretWithinItsRow)
{
    auto controller = EditorDocumentController::fromTasks(
        {task(1, std::nullopt, 0, u"birinci"_s), task(2, std::nullopt, 1, u"ikinci satır"_s)}, fixedNow);
    // Gives the controller an undo step, so that the check after the reload proves the history was
    // cleared.
    typeText(*controller, u"x"_s);
    // Row starts are read after typing, since the extra "x" has moved the second row from 8 to 9.
    controller->setSelection(EditorTextSelection::collapsed(controller->lineStarts()[1] + 10));
    controller->loadTasks({task(3, std::nullopt, 0, u"yeni"_s), task(2, std::nullopt, 1, u"ikinci"_s)});
    EXPECT_EQ(titles(*controller), (QStringList{u"yeni"_s, u"ikinci"_s}));
    // Rows are matched by task id: task 2 had key 2 before the reload and keeps it.
    EXPECT_EQ(controller->rows()[1].localKey(), 2);
    EXPECT_GT(controller->rows()[0].localKey(), 2); // never used before
    // The caret was 10 into "ikinci satır" and stays in that row, shortened to its end.
    EXPECT_EQ(controller->value().selection, EditorTextSelection::collapsed(5 + 6));
    EXPECT_FALSE(controller->canUndo());

    // A caret row whose task is gone sends the caret to the end.
    controller->setSelection(EditorTextSelection::collapsed(1));
    // The caret sits in "yeni", which is task 3, and this list no longer has it.
    controller->loadTasks({task(2, std::nullopt, 1, u"ikinci"_s), task(4, std::nullopt, 2, u"son"_s)});
    EXPECT_EQ(controller->value().selection.extentOffset, controller->value().text.size());
}

TEST(EditorRowsAndState, AcknowledgementRewritesIdsInRowsAndHistory)
{
    auto controller = controllerOf(QStringList{u"a"_s});
    controller->setSelection(EditorTextSelection::collapsed(1));
    // The break and the letter become separate undo steps, which the undo below relies on.
    typeText(*controller, u"\nb"_s);
    const int newKey = controller->rows()[1].localKey();
    // The first argument maps row keys to their new ids, and the second is the set of ids that
    // exist in storage.
    controller->acknowledgePersistence({{1, 11}, {newKey, 12}}, {11, 12});
    EXPECT_EQ(controller->rows()[0].id(), 11);
    EXPECT_EQ(controller->rows()[1].id(), 12);
    controller->undo(); // back to "a\n": the new row exists, empty, and keeps its saved id
    ASSERT_EQ(controller->rows().size(), 2);
    // The state brought back was recorded before the ids were known. Without the rewrite in
    // history, undo would restore rows that look unsaved.
    EXPECT_EQ(controller->rows()[0].id(), 11);
    EXPECT_EQ(controller->rows()[1].id(), 12);

    // An id missing from the saved set is dropped; no change means no notification.
    controller->acknowledgePersistence({}, {11});
    EXPECT_FALSE(controller->rows()[1].id());
    const int revision = controller->revision();
    EXPECT_EQ(notificationsDuring(*controller, [&] { controller->acknowledgePersistence({}, {11}); }), 0);
    EXPECT_EQ(controller->revision(), revision);
}

TEST(EditorRowsAndState, LeasesAndCapabilities)
{
    auto controller = controllerOf(QStringList{u"a"_s});
    // Taken before the suspension, to show that a capability is tied to the input state at its
    // capture and does not revive when input resumes.
    const EditorInputCapability before = controller->captureInputCapability();
    EXPECT_TRUE(before.isCurrent());
    const auto lease = controller->suspendInput();
    EXPECT_TRUE(controller->inputSuspended());
    EXPECT_FALSE(before.isCurrent());

    // Suspended: edits, selection and undo are ignored.
    controller->applyEditingValue(valueOf(u"ab"_s, 2));
    controller->setSelection(EditorTextSelection::collapsed(1));
    // Both calls were dropped: the text is still "a" and the caret is still at 0.
    EXPECT_EQ(controller->value(), valueOf(u"a"_s, 0));

    lease->release();
    const int generation = controller->inputGeneration();
    // A second release must do nothing; if it advanced the generation, it would invalidate
    // capabilities captured since the first.
    lease->release();
    EXPECT_EQ(controller->inputGeneration(), generation);
    EXPECT_FALSE(before.isCurrent()); // stale for good
    const EditorInputCapability after = controller->captureInputCapability();
    EXPECT_TRUE(after.isCurrent());
    // The other controller has equal contents, so the check goes by which controller it is.
    EXPECT_FALSE(after.isCurrentFor(*controllerOf(QStringList{u"a"_s})));

    const auto held = controller->suspendInput();
    controller->dispose();
    // Disposing releases leases still held and clears their controller pointer, so a holder can
    // outlive the controller.
    EXPECT_TRUE(held->released());
    EXPECT_EQ(held->controller(), nullptr);
    // Even after disposal a lease object comes back, already released, so callers need no null
    // check.
    EXPECT_TRUE(controller->suspendInput()->released());
    EXPECT_FALSE(after.isCurrent());

    EditorInputCapability orphan = controllerOf(QStringList{u"a"_s})->captureInputCapability();
    EXPECT_FALSE(orphan.isCurrent()); // its controller is gone
}

TEST(EditorRowsAndState, ExportCarriesEveryStoredField)
{
    // The fields get values that differ from those of a fresh row, such as priority 1 instead of
    // 3, so one lost on the way shows up in the comparison.
    CreatorIdeaDocumentBlock todo = paragraph(u"yap"_s);
    todo.blockType = CreatorIdeaBlockType::todo;
    todo.isCompleted = true;
    todo.id = 5;
    todo.priority = 1;
    todo.plannedDate = Instant::local(2024, 6, 1);
    todo.textFormat = DocumentTextFormat(0, {{0, 3, 1}});
    CreatorIdeaDocumentBlock withTable = paragraph(u"başlık"_s);
    withTable.table = table(u"t"_s);
    const QList<CreatorIdeaDocumentBlock> blocks{todo, withTable};
    auto exported = controllerOf(blocks)->exportBlocks();
    exported[1].textFormat.reset(); // a missing format comes back as the empty one
    EXPECT_EQ(exported[0], todo);
    EXPECT_EQ(exported[1], withTable);
}
