/*
 * Checks what a paste does to rows: which block types, depths, formats and ids they end up with,
 * where the caret lands and what is refused. Helpers build clipboard rows, which form a fragment
 * that the controller puts in place of its selection, either formatted or as plain text; raw
 * clipboard text takes a second entry, with or without Markdown. A refused paste throws a message
 * and must leave the document as it was, while one that succeeds is a single undo step.
 */
#include "editor/controller/editor_test_support.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

const DocumentTextFormat kBoldFirstTwo(0, {{0, 2, kBold}});

EditorClipboardRow todoRow(const QString &title, bool completed, DocumentTextFormat format = {})
{
    return EditorClipboardRow(std::move(format), title,
                              {.blockType = CreatorIdeaBlockType::todo, .isCompleted = completed});
}

EditorClipboardRow textRow(const QString &title, int depth = 0, DocumentTextFormat format = {})
{
    return EditorClipboardRow(std::move(format), title, {.depth = depth});
}

// The source table has the id "t", so tests can tell a copied identity from a new one.
EditorClipboardRow copiedTableRow(const QString &caption, int depth = 0)
{
    return EditorClipboardRow(DocumentTextFormat(), caption,
                              {.depth = depth, .table = EditorClipboardTable::fromDocumentTable(table(u"t"_s))});
}

QList<CreatorIdeaBlockType> blockTypes(const EditorDocumentController &controller)
{
    QList<CreatorIdeaBlockType> result;
    for (const EditorRow &row : controller.rows())
        result.push_back(row.blockType());
    return result;
}

QList<bool> completions(const EditorDocumentController &controller)
{
    QList<bool> result;
    for (const EditorRow &row : controller.rows())
        result.push_back(row.isCompleted());
    return result;
}

} // namespace

TEST(EditorPaste, WholeTodoLinesKeepTheirBlocksUnlessPlain)
{
    constexpr auto todo = CreatorIdeaBlockType::todo;
    constexpr auto plain = CreatorIdeaBlockType::paragraph;
    const EditorClipboardFragment fragment({todoRow(u"al"_s, true, kBoldFirstTwo), todoRow(u"ver"_s, false)});
    for (const bool plainText : {false, true}) {
        SCOPED_TRACE(plainText ? "plain" : "formatted");
        // An empty row is replaced as a whole, so the first pasted line gives it its block type as
        // well.
        auto controller = controllerOf(QStringList{u""_s});
        const QList<int> before = keys(*controller);
        controller->replaceClipboardFragment(fragment, plainText);
        EXPECT_EQ(titles(*controller), (QStringList{u"al"_s, u"ver"_s}));
        EXPECT_EQ(blockTypes(*controller), (plainText ? QList{plain, plain} : QList{todo, todo}));
        EXPECT_EQ(completions(*controller), (plainText ? QList{false, false} : QList{true, false}));
        EXPECT_EQ(controller->rows()[0].textFormat().runs().isEmpty(), plainText);
        // "al\nver" is 2 + 1 + 3 = 6 units, so the caret stands behind the last pasted letter.
        EXPECT_EQ(controller->value().selection, EditorTextSelection::collapsed(6));
        // The pasted line past the first is a new row with no stored id.
        EXPECT_EQ(controller->rows()[0].localKey(), before[0]);
        EXPECT_FALSE(before.contains(controller->rows()[1].localKey()));
        EXPECT_FALSE(controller->rows()[1].id().has_value());
        // One undo removes both lines, and no second step remains.
        controller->undo();
        EXPECT_EQ(titles(*controller), QStringList{u""_s});
        EXPECT_FALSE(controller->canUndo());
    }
}

TEST(EditorPaste, PartialLinesTakeTheFormattingOfWhereTheyLand)
{
    for (const bool plainText : {false, true}) {
        SCOPED_TRACE(plainText ? "plain" : "formatted");
        CreatorIdeaDocumentBlock heading = paragraph(u"Başlık"_s);
        heading.textFormat = DocumentTextFormat(2);
        auto controller = controllerOf({heading});
        controller->setSelection(EditorTextSelection::collapsed(3));
        controller->replaceClipboardFragment(EditorClipboardFragment({todoRow(u"XY"_s, false, kBoldFirstTwo)}),
                                             plainText);
        const EditorRow &row = controller->rows()[0];
        EXPECT_EQ(row.title(), u"BaşXYlık"_s);
        EXPECT_EQ(row.textFormat().headingLevel(), 2);
        EXPECT_FALSE(row.isTodo());
        EXPECT_EQ(row.textFormat().hasMark(3, 5, DocumentTextMark::bold), !plainText);
        EXPECT_FALSE(row.textFormat().hasMark(0, 3, DocumentTextMark::bold));
    }

    CreatorIdeaDocumentBlock stored = paragraph(u"bbb"_s);
    stored.id = 7;
    auto controller = controllerOf({paragraph(u"a"_s), stored, paragraph(u"c"_s)});
    const int key = controller->rows()[1].localKey();
    // Replacing the whole text of a row by one line keeps the row itself, so its local key and
    // stored id 7 survive.
    selectRows(*controller, 1, 1);
    controller->replaceClipboardFragment(EditorClipboardFragment({textRow(u"Z"_s)}), false);
    EXPECT_EQ(titles(*controller), (QStringList{u"a"_s, u"Z"_s, u"c"_s}));
    EXPECT_EQ(controller->rows()[1].localKey(), key);
    EXPECT_EQ(controller->rows()[1].id(), 7);
}

TEST(EditorPaste, TextOverTableBlocks)
{
    auto controller = controllerOf({paragraph(u"ab"_s), tableBlock(u"Tab"_s, u"t"_s), paragraph(u"cd"_s)});
    // The rows start at 0, 3 and 7, so 1 to 4 cuts the caption after its first letter, and text
    // may replace a table block only as a whole.
    controller->setSelection(EditorTextSelection::range(1, 4)); // into the caption from outside
    EXPECT_EQ(formatErrorOf([&] {
                  controller->replaceClipboardFragment(EditorClipboardFragment::fromPlainText(u"Z"_s), false);
              }),
              u"Tablo bloğu bu şekilde değiştirilemez."_s);
    EXPECT_EQ(titles(*controller), (QStringList{u"ab"_s, u"Tab"_s, u"cd"_s}));

    // Takes "b", the caption and "c" with both line breaks; what is left of the neighbours joins
    // around the "Z".
    controller->setSelection(EditorTextSelection::range(1, 8)); // the whole block and parts of its neighbours
    controller->replaceClipboardFragment(EditorClipboardFragment::fromPlainText(u"Z"_s), false);
    EXPECT_EQ(titles(*controller), QStringList{u"aZd"_s});
    EXPECT_FALSE(controller->rows()[0].table().has_value());
}

TEST(EditorPaste, TableFragmentStandsOnRowsOfItsOwn)
{
    auto controller = controllerOf(QStringList{u"abcd"_s});
    controller->setSelection(EditorTextSelection::collapsed(2));
    const EditorClipboardFragment fragment({copiedTableRow(u"Tablo"_s)});
    // The caret splits "abcd" so that the table gets a row between the halves. In "ab\nTablo\ncd"
    // the caption covers 3 to 8.
    controller->replaceClipboardFragment(fragment, false);
    EXPECT_EQ(titles(*controller), (QStringList{u"ab"_s, u"Tablo"_s, u"cd"_s}));
    EXPECT_EQ(controller->value().selection, EditorTextSelection::collapsed(8)); // the caption's end
    // Copied out of the row, since the next paste changes the rows and this table is still
    // compared after it.
    const DocumentTable pasted = *controller->rows()[1].table();
    EXPECT_EQ(pasted.rows()[0].cells()[0].text(), u"hücre"_s);
    EXPECT_NE(pasted.id(), u"t"_s);
    EXPECT_EQ(pasted.id().size(), 36); // a new UUID

    // The same fragment again draws new identities, so the column stays valid.
    controller->setSelection(EditorTextSelection::collapsed(0));
    // At offset 0 nothing stands before the caret, so no empty row is left above the table.
    controller->replaceClipboardFragment(fragment, false);
    EXPECT_EQ(titles(*controller), (QStringList{u"Tablo"_s, u"ab"_s, u"Tablo"_s, u"cd"_s}));
    EXPECT_NE(controller->rows()[0].table()->id(), pasted.id());

    controller->undo();
    controller->undo();
    EXPECT_EQ(titles(*controller), QStringList{u"abcd"_s});
    EXPECT_FALSE(controller->canUndo());

    selectRows(*controller, 0, 0);
    controller->replaceClipboardFragment(fragment, true); // plain: the table arrives as lines of text
    EXPECT_EQ(titles(*controller), (QStringList{u"Tablo"_s, u"hücre"_s}));
    EXPECT_FALSE(controller->rows()[0].table() || controller->rows()[1].table());
}

TEST(EditorPaste, TableFragmentOverTableBlocks)
{
    // Built anew for each case. The rows start at 0, 2, 6, 8 and 10, so the caption is 2 to 5, and
    // "b" and "c" lie under the table.
    const auto column = [] {
        return controllerOf({paragraph(u"a"_s), tableBlock(u"Tab"_s, u"old"_s), paragraph(u"b"_s, 1),
                             paragraph(u"c"_s, 2), paragraph(u"d"_s)});
    };
    const EditorClipboardFragment fragment({copiedTableRow(u"Yeni"_s), textRow(u"x"_s, 1)});
    const std::pair<const char *, EditorTextSelection> partial[] = {
        {"half of the caption", EditorTextSelection::range(2, 4)},
        {"the caret inside the caption", EditorTextSelection::collapsed(3)},
    };
    for (const auto &[name, selection] : partial) {
        SCOPED_TRACE(name);
        auto controller = column();
        controller->setSelection(selection);
        EXPECT_EQ(formatErrorOf([&] { controller->replaceClipboardFragment(fragment, false); }),
                  u"Tablo panosu yalnız tam tablo başlığı seçiliyken uygulanabilir."_s);
        EXPECT_EQ(controller->rows()[1].table()->id(), u"old"_s);
    }

    auto controller = column();
    // The whole caption is selected, which is what allows a table to replace this one.
    selectRows(*controller, 1, 1);
    controller->replaceClipboardFragment(fragment, false);
    // The pasted rows take the block's place; its children move up one level.
    EXPECT_EQ(titles(*controller), (QStringList{u"a"_s, u"Yeni"_s, u"x"_s, u"b"_s, u"c"_s, u"d"_s}));
    // "b" and "c" lose their parent and go from 1 and 2 to 0 and 1; "x" keeps the depth 1 it has
    // in the fragment, and "d" was at 0 already.
    EXPECT_EQ(depths(*controller), (QList<int>{0, 0, 1, 0, 1, 0}));
    EXPECT_NE(controller->rows()[1].table()->id(), u"old"_s);
    EXPECT_EQ(controller->value().selection, EditorTextSelection::collapsed(8)); // the end of "x"
    controller->undo();
    EXPECT_EQ(controller->rows()[1].table()->id(), u"old"_s);
    EXPECT_EQ(depths(*controller), (QList<int>{0, 0, 1, 2, 0}));
}

TEST(EditorPaste, RefusalsChangeNothing)
{
    auto controller = controllerOf(QStringList{u"a😀b"_s});
    // The emoji takes units 1 and 2, so offset 2 would split its pair.
    controller->setSelection(EditorTextSelection::range(0, 2)); // ends inside 😀
    EXPECT_EQ(formatErrorOf([&] {
                  controller->replaceClipboardFragment(EditorClipboardFragment::fromPlainText(u"x"_s), false);
              }),
              u"Metin seçimi karakter sınırında olmalı."_s);
    EXPECT_EQ(controller->value().text, u"a😀b"_s);

    controller->setSelection(EditorTextSelection::collapsed(1));
    // While a composition is open, the three paste calls below return without an error and without
    // an effect.
    openComposition(*controller);
    const EditorEditingValue composing = controller->value();
    controller->replaceClipboardFragment(EditorClipboardFragment::fromPlainText(u"x"_s), false);
    controller->replaceClipboardFragment(EditorClipboardFragment({copiedTableRow(u"T"_s)}), false);
    controller->replaceSelectionWithClipboardText(u"x"_s, false);
    EXPECT_EQ(controller->value(), composing);
}

TEST(EditorPaste, ClipboardTextPastTheByteLimitIsRefused)
{
    const QString message = u"Pano metni boyut sınırı aşıldı."_s;
    // Counted in UTF-8 bytes: a million two-byte letters are past the limit.
    const QString turkish(1048577, u'ş');
    // Both ways of reading must refuse the 1048577 letters, which make 2097154 bytes, two past the
    // limit, and leave the row as it was.
    for (const bool parseMarkdown : {false, true}) {
        auto controller = controllerOf(QStringList{u"a"_s});
        EXPECT_EQ(formatErrorOf([&] { controller->replaceSelectionWithClipboardText(turkish, parseMarkdown); }),
                  message);
        EXPECT_EQ(controller->value().text, u"a"_s);
    }
    auto controller = controllerOf(QStringList{u"a"_s});
    EXPECT_EQ(formatErrorOf([&] {
                  controller->replaceClipboardFragment(EditorClipboardFragment::fromPlainText(turkish), true);
              }),
              message);
    EXPECT_EQ(controller->value().text, u"a"_s);

    // One byte a letter here. The limit holds for the pasted text alone, so with the "a" already
    // there the document may exceed it.
    controller->replaceSelectionWithClipboardText(QString(2097152, u'x'), false); // exactly at the limit
    EXPECT_EQ(controller->value().text.size(), 2097153);
}

// 2 MB of line breaks once built two million rows for seconds without a word.
TEST(EditorPaste, ClipboardTextPastTheRowLimitIsRefusedQuickly)
{
    const QString message = u"Pano satır sayısı sınırı aşıldı."_s;
    // As many line breaks as the limit make one row too many, since the text after the last break
    // is a row too.
    const qsizetype limit = EditorClipboardFragment::kMaxRows;
    for (const QString &lineBreak : {u"\n"_s, u"\r\n"_s, u"\r"_s}) {
        for (const bool parseMarkdown : {false, true}) {
            SCOPED_TRACE(lineBreak.size() * 10 + parseMarkdown);
            auto controller = controllerOf(QStringList{u"a"_s});
            EXPECT_EQ(formatErrorOf([&] {
                          controller->replaceSelectionWithClipboardText(lineBreak.repeated(limit), parseMarkdown);
                      }),
                      message);
            EXPECT_EQ(controller->value().text, u"a"_s);
            EXPECT_EQ(formatErrorOf([&] { EditorClipboardFragment::fromPlainText(lineBreak.repeated(limit)); }),
                      message);
        }
    }
    QElapsedTimer timer;
    timer.start();
    for (const bool parseMarkdown : {false, true}) {
        auto controller = controllerOf(QStringList{u"a"_s});
        EXPECT_EQ(formatErrorOf([&] {
                      // Two million one-byte characters stay under the 2097152 bytes, so it is the
                      // row limit that refuses them.
                      controller->replaceSelectionWithClipboardText(QString(2000000, u'\n'), parseMarkdown);
                  }),
                  message);
    }
    // Milliseconds for both refusals together, which leaves no time to build the rows first.
    EXPECT_LT(timer.elapsed(), 2000);

    auto controller = controllerOf(QStringList{u"a"_s});
    // The paste replaces the selected "a", so the pasted rows are the only ones counted below.
    controller->setSelection(EditorTextSelection::range(0, 1));
    // The breaks, one fewer than the limit, and the last "x" make exactly the allowed rows, but
    // only if "\r\n" counts as one break.
    controller->replaceSelectionWithClipboardText(u"x\r\n"_s.repeated(limit - 1) + u'x', true); // exactly at the limit
    EXPECT_EQ(controller->rows().size(), limit);
}
