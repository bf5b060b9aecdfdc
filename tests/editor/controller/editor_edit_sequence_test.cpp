/*
 * Drives the document controller through random and hand-picked edits and checks that its text,
 * line starts, row keys and undo history stay in step. One helper snapshots text and rows, another
 * recomputes from the rows what the controller maintains itself. The long random test also keeps
 * its own undo and redo lists of snapshots and expects the controller to agree with them. The
 * other tests pin single rules: held lists do not change, joins lift deeper rows, deletion takes a
 * whole cluster, pasted rows undo exactly, and a reused text buffer gives the same text as a fresh
 * one.
 */
#include "editor/controller/editor_test_support.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_text_algorithms.h"

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

// The content one undo step must bring back exactly.
struct Content {
    QString text;
    QList<EditorRowFields> rows;

    bool operator==(const Content &other) const = default;
};

// Leaves the selection out, so comparing two snapshots says nothing about where an undo puts the
// caret.
Content contentOf(const EditorDocumentController &controller)
{
    Content content{controller.value().text, {}};
    for (const EditorRow &row : controller.rows())
        content.rows.push_back(row.fields());
    return content;
}

// The controller keeps its line starts and text up to date change by change; they must
// equal what one pass over its rows gives.
void expectBookkeepingOfRows(const EditorDocumentController &controller)
{
    // Starts count UTF-16 units and one more for each line break, so rows "aa", "bb" and "cc"
    // start at 0, 3 and 6.
    QList<int> starts;
    QString text;
    for (const EditorRow &row : controller.rows()) {
        // Asks the starts, not the text, whether a row came before: after an empty first row the
        // text is still empty, yet the second row needs its break. Rows "" and "a" give the text
        // "\na" and the starts 0 and 1.
        if (!starts.isEmpty())
            text += u'\n';
        starts.push_back(static_cast<int>(text.size()));
        text += row.title();
    }
    // A failed ASSERT returns from this helper alone, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(controller.lineStarts(), starts);
    ASSERT_EQ(controller.value().text, text);
    for (int i = 0; i < starts.size(); ++i)
        ASSERT_EQ(controller.rowAtOffset(starts[i]), i);
    QSet<int> keys;
    for (const EditorRow &row : controller.rows())
        keys.insert(row.localKey());
    ASSERT_EQ(keys.size(), controller.rows().size());
}

// Nested rows with ids and a table row, so edits meet depths, ids and a refused cut.
std::unique_ptr<EditorDocumentController> nestedDocument()
{
    // No row lies more than one level deeper than the row before it. The table row, index 6, has
    // deeper rows 7 to 9 after it, so edits also meet a table with children.
    const int depths[] = {0, 1, 2, 2, 1, 0, 0, 1, 2, 3, 0, 1};
    QList<CreatorIdeaDocumentBlock> blocks;
    for (int i = 0; i < static_cast<int>(std::size(depths)); ++i) {
        CreatorIdeaDocumentBlock block = paragraph(u"satır %1 şğ"_s.arg(i), depths[i]);
        block.id = 100 + i;
        blocks.push_back(block);
    }
    blocks[6].table = table(u"t"_s);
    return controllerOf(blocks);
}

// An offset of the text that does not split a surrogate pair.
int boundaryOffset(const EditorDocumentController &controller, int offset)
{
    // In "a😀b" offset 2 falls between the halves of the pair and becomes 1. The bounds are tested
    // first because there is no unit to read at the end of the text.
    const QString &text = controller.value().text;
    if (offset > 0 && offset < text.size() && text[offset].isLowSurrogate())
        --offset;
    return offset;
}

} // namespace

TEST(EditorEditSequence, LineStartsTextAndHistoryFollowALongRandomSequence)
{
    auto controller = nestedDocument();
    std::mt19937 random(20240506);
    // Draws 0 to bound - 1, so the bound must be at least 1. Offsets are drawn with length + 1,
    // which works for an empty text and lets the caret stand after the last character.
    const auto below = [&random](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); };
    const QStringList insertions{u"a"_s, u"ş"_s, u" "_s, u"😀"_s, u"\n"_s, u"iki\nsatır"_s, u"x\ny\nz\n"_s, u""_s};
    // Pasted as Markdown, they add whole rows beside untouched ones, at the ends as well.
    const QStringList markdown{u"- a\n- b\n"_s, u"\n- a\n- [ ] b"_s};
    // The history as the controller must keep it: each change one step, at most a hundred.
    QList<Content> undone;
    QList<Content> redone;
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        const Content before = contentOf(*controller);
        const int revision = controller->revision();
        const int length = static_cast<int>(before.text.size());
        // Of eleven equal draws, 0 is undo, 1 redo, 2 to 5 replace a range, 6 to 9 delete, indent,
        // move and mark, and 10 pastes Markdown.
        const int operation = below(11);
        if (operation <= 1) {
            // An undo or a redo reaches the state the model's stack holds, or stays put.
            const bool back = operation == 0;
            QList<Content> &from = back ? undone : redone;
            QList<Content> &to = back ? redone : undone;
            if (back)
                controller->undo();
            else
                controller->redo();
            // With nothing left on the expected side the call must be a no-op. Otherwise a
            // snapshot moves across, so the state just left is what the opposite command must
            // restore next.
            if (from.isEmpty()) {
                EXPECT_EQ(contentOf(*controller), before);
            } else {
                EXPECT_EQ(contentOf(*controller), from.takeLast());
                to.push_back(before);
            }
        } else {
            try {
                if (operation <= 5) {
                    const int start = boundaryOffset(*controller, below(length + 1));
                    // The drawn length is 0 to 22 units, and 0 in 7 of 18 draws, which makes a
                    // pure insertion. The start is already a boundary, so stepping the end back
                    // cannot put it before the start.
                    const int end = boundaryOffset(*controller, std::min(length, start + below(3) * below(12)));
                    replaceRange(*controller, start, end, insertions[below(insertions.size())]);
                } else if (operation == 6) {
                    controller->setSelection(EditorTextSelection::collapsed(boundaryOffset(*controller, below(length + 1))));
                    controller->deleteBackward();
                } else if (operation == 7) {
                    controller->setSelection(EditorTextSelection::collapsed(boundaryOffset(*controller, below(length + 1))));
                    controller->indentSelection(below(2) == 0);
                } else if (operation == 8) {
                    controller->setSelection(EditorTextSelection::collapsed(boundaryOffset(*controller, below(length + 1))));
                    controller->moveSelectedBlocks(below(2) == 0);
                } else if (operation == 9) {
                    const int start = boundaryOffset(*controller, below(length + 1));
                    const int end = boundaryOffset(*controller, std::min(length, start + below(8)));
                    controller->setSelection(EditorTextSelection::range(start, end));
                    controller->toggleTextMark(DocumentTextMark::bold);
                } else {
                    // The caret goes to the end of the text, to the start of a random row or
                    // anywhere, with equal chances, since whole rows are added at row edges.
                    const QList<int> &starts = controller->lineStarts();
                    const int place = below(3);
                    const int caret = place == 0   ? length
                                    : place == 1 ? starts[below(static_cast<int>(starts.size()))]
                                                 : boundaryOffset(*controller, below(length + 1));
                    controller->setSelection(EditorTextSelection::collapsed(caret));
                    controller->replaceSelection(markdown[below(markdown.size())], true);
                }
            } catch (const FormatError &) {
                // A cut into the table is refused and changes nothing.
                EXPECT_EQ(contentOf(*controller), before);
            }
            // The revision decides, not the content: an edit that moves it counts as one undo
            // step, however many rows it touched, while a refused or idle one must leave both
            // lists alone.
            if (controller->revision() != revision) {
                undone.push_back(before);
                if (undone.size() > EditorDocumentController::kHistoryLimit)
                    undone.removeFirst();
                redone.clear();
            }
        }
        ASSERT_NO_FATAL_FAILURE(expectBookkeepingOfRows(*controller));
        ASSERT_EQ(controller->canUndo(), !undone.isEmpty());
        ASSERT_EQ(controller->canRedo(), !redone.isEmpty());
    }
    // Every kept step, back and forth once more.
    while (!undone.isEmpty()) {
        redone.push_back(contentOf(*controller));
        controller->undo();
        ASSERT_EQ(contentOf(*controller), undone.takeLast());
        ASSERT_NO_FATAL_FAILURE(expectBookkeepingOfRows(*controller));
    }
    while (!redone.isEmpty()) {
        controller->redo();
        ASSERT_EQ(contentOf(*controller), redone.takeLast());
        ASSERT_NO_FATAL_FAILURE(expectBookkeepingOfRows(*controller));
    }
}

// A change must give the controller new lists instead of writing into ones a caller still holds,
// so old rows and old line starts remain a matching pair.
TEST(EditorEditSequence, ListsTakenBeforeAChangeKeepWhatTheyHeld)
{
    auto controller = controllerOf(QStringList{u"aa"_s, u"bb"_s, u"cc"_s});
    const auto rows = controller->rowList();
    const auto starts = controller->lineStartList();
    // Offset 4 lies between the two letters of "bb", which starts at 3. Typing there gives
    // "aa\nbx\nb\ncc" with starts 0, 3, 6 and 8.
    controller->setSelection(EditorTextSelection::collapsed(4));
    typeText(*controller, u"x\n"_s); // a change inside a row, then a split
    EXPECT_EQ(titles(*controller), (QStringList{u"aa"_s, u"bx"_s, u"b"_s, u"cc"_s}));
    EXPECT_NE(controller->rowList(), rows);
    EXPECT_NE(controller->lineStartList(), starts);
    ASSERT_EQ(rows->size(), 3);
    EXPECT_EQ((*rows)[1].title(), u"bb"_s);
    EXPECT_EQ(*starts, (QList<int>{0, 3, 6}));

    const auto edited = controller->rowList();
    const auto editedStarts = controller->lineStartList();
    // The letter and the line break were typed as two steps, so it takes two undos to get back.
    controller->undo();
    controller->undo();
    EXPECT_EQ(titles(*controller), (QStringList{u"aa"_s, u"bb"_s, u"cc"_s}));
    EXPECT_EQ(edited->size(), 4);
    EXPECT_EQ((*edited)[2].title(), u"b"_s);
    EXPECT_EQ(*editedStarts, (QList<int>{0, 3, 6, 8}));
}

TEST(EditorEditSequence, ATypedJoinMovesUpTheDeeperRowsAfterIt)
{
    struct Case {
        const char *name;
        QList<int> depths;
        QList<int> after;
    };
    // Joining a row into a shallower one leaves the rows under it too deep. In the first case
    // depth 1 joins depth 0, so 2 and 3 become 1 and 2, and the lift ends at the next row of depth
    // 1. In the second both joined rows have depth 0 and nothing moves.
    const Case cases[] = {
        {"a subtree moves up a level", {0, 1, 2, 3, 1}, {0, 1, 2, 1}},
        {"rows already shallow enough stay", {0, 0, 1, 2}, {0, 1, 2}},
        {"a sibling after it stays", {0, 1, 0, 1}, {0, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<CreatorIdeaDocumentBlock> blocks;
        for (int i = 0; i < c.depths.size(); ++i)
            blocks.push_back(paragraph(QString(QChar(u'a' + i)), c.depths[i]));
        auto controller = controllerOf(blocks);
        // Removes the second row with the line break before it: "a\nb" becomes "a".
        replaceRange(*controller, 1, 3, QString());
        QList<int> depths;
        for (const EditorRow &row : controller->rows())
            depths.push_back(row.depth());
        EXPECT_EQ(depths, c.after);
        // One undo must bring back the removed row and the depths of the lifted rows together.
        controller->undo();
        depths.clear();
        for (const EditorRow &row : controller->rows())
            depths.push_back(row.depth());
        EXPECT_EQ(depths, c.depths);
    }
}

TEST(EditorEditSequence, BackspaceAndDeleteInALaterRowTakeOneClusterOrOneLineBreak)
{
    // Three emoji of two UTF-16 units each and two joiners make 8 units but one cluster, so
    // deleting by unit or by code point would leave part of it behind.
    const QString family = QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString middle = u"a"_s + family + u"b"_s; // the second row, starting at offset 3
    // The row starts at 3 and the cluster at 4, so this is 4 + 8 = 12; "b" follows at 12, the line
    // break at 13 and "z" at 14.
    const int afterFamily = 4 + static_cast<int>(family.size());
    struct Case {
        const char *name;
        int caret;
        bool forward;
        QStringList titles;
    };
    const Case cases[] = {
        {"backspace after the cluster", afterFamily, false, {u"xy"_s, u"ab"_s, u"z"_s}},
        {"backspace at the row start", 3, false, {u"xy"_s + middle, u"z"_s}},
        {"delete before the cluster", 4, true, {u"xy"_s, u"ab"_s, u"z"_s}},
        {"delete at the row end", afterFamily + 1, true, {u"xy"_s, middle + u"z"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = controllerOf(QStringList{u"xy"_s, middle, u"z"_s});
        controller->setSelection(EditorTextSelection::collapsed(c.caret));
        if (c.forward)
            controller->deleteForward();
        else
            controller->deleteBackward();
        EXPECT_EQ(titles(*controller), c.titles);
        ASSERT_NO_FATAL_FAILURE(expectBookkeepingOfRows(*controller));
    }
}

TEST(EditorEditSequence, RowsPastedBesideUntouchedOnesAreUndoneAndRedoneExactly)
{
    // The pasted text ends with a line break when a row follows it and begins with one at the end
    // of the text, so the neighbouring row is not joined to a pasted one.
    struct Case {
        const char *name;
        int caret;
        QString markdown;
        QStringList titles;
    };
    // "aa\nbb\ncc": row starts 0, 3 and 6, the end at 8.
    const Case cases[] = {
        {"before the first row", 0, u"- x\n- y\n"_s, {u"x"_s, u"y"_s, u"aa"_s, u"bb"_s, u"cc"_s}},
        {"before a middle row", 3, u"- x\n- y\n"_s, {u"aa"_s, u"x"_s, u"y"_s, u"bb"_s, u"cc"_s}},
        {"after the last row", 8, u"\n- x\n- y"_s, {u"aa"_s, u"bb"_s, u"cc"_s, u"x"_s, u"y"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = controllerOf(QStringList{u"aa"_s, u"bb"_s, u"cc"_s});
        const Content before = contentOf(*controller);
        controller->setSelection(EditorTextSelection::collapsed(c.caret));
        controller->replaceSelection(c.markdown, true);
        EXPECT_EQ(titles(*controller), c.titles);
        const Content pasted = contentOf(*controller);
        // The second round checks that a redo leaves a step that can be undone just as exactly as
        // the first.
        for (int round = 0; round < 2; ++round) {
            controller->undo();
            EXPECT_EQ(contentOf(*controller), before);
            ASSERT_NO_FATAL_FAILURE(expectBookkeepingOfRows(*controller));
            controller->redo();
            EXPECT_EQ(contentOf(*controller), pasted);
            ASSERT_NO_FATAL_FAILURE(expectBookkeepingOfRows(*controller));
        }
    }
}

TEST(EditorEditSequence, APreparedControllerBuildsItsNextTextInRoomMadeBeforehand)
{
    auto controller = nestedDocument();
    const QString text = controller->value().text;
    const QString unprepared = controller->textWithReplacement(1, 1, u"a"_s);
    controller->prepareTextReplacement();
    controller->prepareTextReplacement();
    const QString prepared = controller->textWithReplacement(1, 1, u"a"_s);
    EXPECT_EQ(prepared, replacedText(text, 1, 1, u"a"_s));
    EXPECT_EQ(prepared, unprepared);
    EXPECT_EQ(controller->value().text, text);
    EXPECT_FALSE(prepared.isSharedWith(controller->value().text));
    // A buffer made for the key alone holds just its text; the prepared one has room to type on.
    EXPECT_LT(unprepared.capacity(), text.size() + 64);
    EXPECT_GE(prepared.capacity(), text.size() + 1024);
}

TEST(EditorEditSequence, TextWrittenOverTheReplacedOneMatchesTextBuiltAfresh)
{
    // One controller builds each new text afresh, the other writes it over the text it
    // replaced last; every other step a caller holds the text, which must stay as it was.
    auto fresh = nestedDocument();
    auto reused = nestedDocument();
    struct Edit {
        int start;
        int end;
        QString inserted;
    };
    // Takes over the current value, then sets the new text and the caret after the insertion, and
    // passes the range of the old text that was replaced. The text is moved in, so the parameter
    // keeps no second reference to its shared buffer.
    const auto apply = [](EditorDocumentController &controller, const Edit &edit, QString text) {
        EditorEditingValue value = controller.value();
        value.text = std::move(text);
        value.selection = EditorTextSelection::collapsed(edit.start + static_cast<int>(edit.inserted.size()));
        controller.applyEditingValue(value, false, EditorTextRange{edit.start, edit.end});
    };
    const auto applyToBoth = [&](const Edit &edit) {
        apply(*fresh, edit, replacedText(fresh->value().text, edit.start, edit.end, edit.inserted));
        apply(*reused, edit, reused->textWithReplacement(edit.start, edit.end, edit.inserted));
        ASSERT_EQ(contentOf(*reused), contentOf(*fresh));
        ASSERT_EQ(reused->value(), fresh->value());
        ASSERT_NO_FATAL_FAILURE(expectBookkeepingOfRows(*reused));
    };
    // Offsets refer to the text left by the edits before. The first two type "ab" into the first
    // row, the third deletes it with the letter before it, the fourth puts an empty row on top,
    // and 11 is then the start of the third row.
    const Edit edits[] = {{3, 3, u"a"_s}, {4, 4, u"b"_s}, {2, 5, {}},   {0, 0, u"\n"_s},         {11, 15, u"yeni"_s},
                          {1, 1, u"c"_s}, {2, 2, u"ç"_s}, {6, 6, u"d"_s}, {8, 8, u"uzun bir ek"_s}, {0, 3, {}}};
    QList<std::pair<QString, QString>> held; // the held text and a deep copy of it
    for (int i = 0; i < static_cast<int>(std::size(edits)); ++i) {
        SCOPED_TRACE(i);
        // A buffer made ready beforehand, as focus makes it, before a held text and after one.
        if (i == 0 || i == 5)
            reused->prepareTextReplacement();
        if (i % 2 == 1) {
            const QString &text = reused->value().text;
            // Built from the raw characters to get memory of its own; a plain QString copy would
            // share the buffer and change along with the held text unnoticed.
            held.push_back({text, QString(text.constData(), text.size())});
        }
        ASSERT_NO_FATAL_FAILURE(applyToBoth(edits[i]));
    }
    for (const auto &[text, copy] : held)
        EXPECT_EQ(text, copy);
    // The fresh controller sets the pace, and the check after the loop shows that both ran out of
    // steps together.
    while (fresh->canUndo()) {
        fresh->undo();
        reused->undo();
        ASSERT_EQ(contentOf(*reused), contentOf(*fresh));
    }
    EXPECT_FALSE(reused->canUndo());
    while (fresh->canRedo()) {
        fresh->redo();
        reused->redo();
        ASSERT_EQ(reused->value(), fresh->value());
    }
    // Typing on after the history moved.
    ASSERT_NO_FATAL_FAILURE(applyToBoth({0, 0, u"son"_s}));
    ASSERT_NO_FATAL_FAILURE(applyToBoth({3, 3, u"u"_s}));
}
