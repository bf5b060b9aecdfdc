/*
 * Tests text formatting inside table cells, partly through the table editor's toolbar, menus and
 * style dialogs, and partly by calling the rule functions directly. An editor test opens a one-row
 * table, selects in its first cell, uses a tool, and reads the outcome from the widgets or from
 * the table handed over on save. A menu or dialog belongs to the text and selection it was opened
 * for, so two tests change the cell meanwhile and expect the stale message. Positions count UTF-16
 * units, and a range's end is exclusive.
 */
#include "features/shared/document/tables/table_cell_format_rules.h"
#include "features/shared/document/tables/table_cell_text_controller.h"

#include "features/shared/document/tables/table_editor_window.h"

#include "ui/theme/orvel_theme.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::TableEditorWindow;

const QString kStale = u"Hücre veya tablo değişti; eski biçim uygulanmadı."_s;
// Opaque red with alpha in the top byte; the value does not fit a signed 32-bit integer, hence
// qint64.
constexpr qint64 kRed = 0xFFFF0000;

// The end is exclusive: bold(0, 5) covers the five letters of "kalın". Heading 0 means normal
// text.
DocumentTextFormat bold(int start, int end, int heading = 0)
{
    return DocumentTextFormat(heading, {{start, end, int(DocumentTextMark::bold)}});
}

// Only the colour is set; highlight, size and link stay unset. The block style rides along for
// tests that need both in one cell.
DocumentTextStyle redRun(int start, int end, DocumentBlockStyle block = {})
{
    return DocumentTextStyle(block, {{start, end, DocumentInlineStyle(kRed, std::nullopt, std::nullopt, std::nullopt)}});
}

// One cell "r0c0" holding `text` in `format`, beside an empty one.
DocumentTable oneCell(const QString &text, const DocumentTextFormat &format = {})
{
    // The empty second cell gives a test somewhere else to put the focus.
    return DocumentTable(u"t"_s, {u"c0"_s, u"c1"_s},
                         {DocumentTableRow(u"r0"_s, {DocumentTableCell(u"r0c0"_s, text, format),
                                                     DocumentTableCell(u"r0c1"_s, QString())})});
}

// The reference points into the given table, so a caller passing a temporary has to copy what it
// needs within the same statement.
const DocumentTableCell &firstCell(const DocumentTable &table) { return table.rows().front().cells().front(); }

// Expects exactly one save so far, so it fits one call per editor. If nothing was saved it returns
// an empty cell, which lets the test go on to report its own mismatches.
DocumentTable saved(TableEditorWindow &editor)
{
    editor.click(u"creator-table-editor-save"_s);
    EXPECT_EQ(editor.applied.size(), 1u);
    return editor.applied.empty() ? oneCell(QString()) : editor.applied.back();
}

TEST(CreatorTableCellFormatting, TheToolbarFollowsTheSelection)
{
    // The emoji takes two UTF-16 units: a is 0 to 1, the emoji 1 to 3 and b 3 to 4.
    const QString surrogate = u"a\U0001F600b"_s;
    TableEditorWindow editor(oneCell(surrogate));
    const QStringList marks{u"creator-table-editor-format-bold"_s, u"creator-table-editor-format-italic"_s,
                            u"creator-table-editor-format-underline"_s,
                            u"creator-table-editor-format-strikeThrough"_s,
                            u"creator-table-editor-format-inline-style"_s};
    // These act on the whole cell or its lines, so a caret is enough; the marks above need
    // selected text.
    const QStringList caretTools{u"creator-table-editor-format-heading"_s, u"creator-table-editor-format-list"_s,
                                 u"creator-table-editor-format-block-style"_s};
    // A backwards selection from 3 to 1 is the same range as 1 to 3. One from 0 to 2 would cut the
    // emoji in half, so it turns off even the tools that need no range.
    const struct {
        const char *name;
        int base;
        int extent;
        bool caretToolsOn;
        bool marksOn;
    } cases[] = {
        {"collapsed caret", 1, 1, true, false},
        {"whole characters", 0, 3, true, true},
        {"backwards", 3, 1, true, true},
        {"between a surrogate pair", 0, 2, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        editor.select(u"r0c0"_s, c.base, c.extent);
        for (const QString &key : caretTools)
            EXPECT_EQ(editor.enabled(key), c.caretToolsOn) << key.toStdString();
        for (const QString &key : marks)
            EXPECT_EQ(editor.enabled(key), c.marksOn) << key.toStdString();
        EXPECT_FALSE(editor.enabled(u"creator-table-editor-format-clear"_s)) << "nothing to clear";
    }
    // Starts from a selection that enables the tools, so what disables them next is the unfinished
    // input method text.
    editor.select(u"r0c0"_s, 0, 1);
    editor.compose(u"r0c0"_s, u"ı"_s);
    for (const QString &key : caretTools + marks)
        EXPECT_FALSE(editor.enabled(key)) << "composing: " << key.toStdString();
}

TEST(CreatorTableCellFormatting, AMarkCoversTheWholeSelectionOrIsRemovedFromIt)
{
    TableEditorWindow editor(oneCell(u"kalın yazı"_s, bold(0, 5)));
    auto *boldButton = editor.window.find<QToolButton>(u"creator-table-editor-format-bold"_s);
    // Ten units are selected and the first five are bold. A partly covered selection counts as not
    // bold, so the first click extends the mark and the second removes it.
    editor.select(u"r0c0"_s, 0, 10);
    EXPECT_FALSE(boldButton->isChecked()) << "only partly bold";
    editor.click(u"creator-table-editor-format-bold"_s);
    EXPECT_TRUE(boldButton->isChecked());
    EXPECT_TRUE(editor.cell(u"r0c0"_s)->hasFocus());
    EXPECT_EQ(editor.cell(u"r0c0"_s)->selection(), (TableCellSelection{0, 10})) << "the selection stays";
    editor.screenshot(u"creator-table-editor-format-bold"_s);
    // Takes bold off the whole selection, including the five letters that had it from the start.
    editor.click(u"creator-table-editor-format-bold"_s);
    editor.select(u"r0c0"_s, 6, 10);
    editor.click(u"creator-table-editor-format-italic"_s);
    const DocumentTextFormat format = firstCell(saved(editor)).format();
    // Italic on "yazı" is the one run left; a leftover bold run would show here.
    EXPECT_EQ(format.runs(), (QList<DocumentTextRun>{{6, 10, int(DocumentTextMark::italic)}}));
}

TEST(CreatorTableCellFormatting, TheHeadingMenuAppliesToItsCapturedTargetOnly)
{
    TableEditorWindow editor(oneCell(u"başlık"_s));
    // A bare caret is enough, since a heading belongs to the cell and not to a range.
    editor.select(u"r0c0"_s, 2, 2);
    QMenu *menu = editor.openMenu(u"creator-table-editor-format-heading"_s, u"creator-table-editor-heading-menu"_s);
    ASSERT_TRUE(menu);
    editor.screenshotWith(*menu, u"creator-table-editor-heading-menu"_s);
    editor.choose(menu, u"creator-table-editor-heading-2"_s);
    EXPECT_EQ(editor.window.find<QToolButton>(u"creator-table-editor-format-heading"_s)->text(), u"Başlık 2"_s);
    EXPECT_EQ(editor.cell(u"r0c0"_s)->drawnPieces().front().format.font().pixelSize(), 19);
    EXPECT_EQ(editor.cell(u"r0c0"_s)->selection(), (TableCellSelection{2, 2})) << "the caret came back";

    // The selection moved while the menu was open: the old choice is refused.
    menu = editor.openMenu(u"creator-table-editor-format-heading"_s, u"creator-table-editor-heading-menu"_s);
    ASSERT_TRUE(menu);
    // Set on the cell directly, which moves the selection while the menu stays open.
    editor.cell(u"r0c0"_s)->setSelection({0, 3});
    editor.choose(menu, u"creator-table-editor-heading-1"_s);
    EXPECT_EQ(editor.text(u"creator-table-editor-error"_s), kStale);

    // The same level again changes nothing and records no step, but gives the focus back.
    editor.click(u"creator-table-editor-undo"_s);
    editor.click(u"creator-table-editor-redo"_s);
    EXPECT_FALSE(editor.enabled(u"creator-table-editor-redo"_s));
    editor.cell(u"r0c1"_s)->setFocus();
    editor.select(u"r0c0"_s, 1, 1);
    menu = editor.openMenu(u"creator-table-editor-format-heading"_s, u"creator-table-editor-heading-menu"_s);
    // Moves the focus away from the cell, so the check after the choice shows that it was given
    // back and not merely kept.
    editor.window.find<QToolButton>(u"creator-table-editor-format-heading"_s)->setFocus();
    editor.choose(menu, u"creator-table-editor-heading-2"_s);
    EXPECT_TRUE(editor.cell(u"r0c0"_s)->hasFocus());
    editor.click(u"creator-table-editor-undo"_s);
    EXPECT_EQ(editor.window.find<QToolButton>(u"creator-table-editor-format-heading"_s)->text(), u"Normal"_s)
        << "undo went straight back past the heading: the repeated choice was no step";
}

TEST(CreatorTableCellFormatting, TheListMenuWritesAndRemovesLineMarkers)
{
    TableEditorWindow editor(oneCell(u"• elma\n• armut"_s));
    auto *list = editor.window.find<QToolButton>(u"creator-table-editor-format-list"_s);
    // The style is read from the markers in the text; this cell's format holds no list.
    EXPECT_EQ(list->property("listStyle").toInt(), int(DocumentListStyle::bullet));
    // Selects "armut", at 9 to 14, on the second line; the choice below still renumbers both
    // lines.
    editor.select(u"r0c0"_s, 9, 14);
    QMenu *menu = editor.openMenu(u"creator-table-editor-format-list"_s, u"creator-table-editor-list-menu"_s);
    editor.choose(menu, u"creator-table-editor-list-numbered"_s);
    EXPECT_EQ(editor.cell(u"r0c0"_s)->text(), u"1. elma\n2. armut"_s);
    // "• " has two units and "1. " has three, so two markers shift the word from 9 to 14 up to 11
    // to 16. The selection must follow the word, not the old numbers.
    const TableCellSelection moved = editor.cell(u"r0c0"_s)->selection();
    EXPECT_EQ(editor.cell(u"r0c0"_s)->text().mid(moved.start(), moved.end() - moved.start()), u"armut"_s);
    EXPECT_EQ(list->property("listStyle").toInt(), int(DocumentListStyle::numbered));
    editor.screenshot(u"creator-table-editor-numbered-list"_s);

    menu = editor.openMenu(u"creator-table-editor-format-list"_s, u"creator-table-editor-list-menu"_s);
    // Choosing the style the lines already share works as a switch and turns the list off.
    editor.choose(menu, u"creator-table-editor-list-numbered"_s);
    EXPECT_EQ(editor.cell(u"r0c0"_s)->text(), u"elma\narmut"_s) << "the style every line had is removed";
    EXPECT_EQ(list->property("listStyle").toInt(), int(DocumentListStyle::none));
    editor.click(u"creator-table-editor-undo"_s);
    EXPECT_EQ(editor.cell(u"r0c0"_s)->text(), u"1. elma\n2. armut"_s);
}

TEST(CreatorTableCellFormatting, ListRulesForMarkersAndOlderBlockLists)
{
    // A list kept in the block style, with no markers in the text. The rules must read this form
    // as well as the marker form.
    const DocumentTextStyle bulletBlock(DocumentBlockStyle(false, DocumentListStyle::bullet, DocumentAlignment::start,
                                                           std::nullopt, 0, 0));
    // The same style again removes the list, and a different one rewrites the markers. For a block
    // list chosen again there is no marker to strip, so the text stays and only the block style
    // changes.
    const struct {
        const char *name;
        QString text;
        DocumentTextFormat format;
        DocumentListStyle chosen;
        QString result;
    } cases[] = {
        {"bullets chosen again", u"• a\n• b"_s, {}, DocumentListStyle::bullet, u"a\nb"_s},
        {"none removes markers", u"1. a\n2. b"_s, {}, DocumentListStyle::none, u"a\nb"_s},
        {"mixed lines all get the style", u"• a\nb"_s, {}, DocumentListStyle::numbered, u"1. a\n2. b"_s},
        {"a block list chosen again keeps the text", u"a\nb"_s, DocumentTextFormat(0, {}, bulletBlock),
         DocumentListStyle::bullet, u"a\nb"_s},
        {"a block list becomes markers of another style", u"a\nb"_s, DocumentTextFormat(0, {}, bulletBlock),
         DocumentListStyle::numbered, u"1. a\n2. b"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentTableCell cell(u"x"_s, c.text, c.format);
        const TableCellListStyleChange change = tableCellWithListStyle(cell, {0, 0}, c.chosen);
        EXPECT_EQ(change.text, c.result);
        // In each case the list ends up either as markers in the text or gone; keeping it in the
        // block style too would state it twice.
        EXPECT_EQ(change.format.style().block().list(), DocumentListStyle::none);
        // Adding or removing markers changes the text's length, so the new format must be valid
        // for the new text.
        EXPECT_NO_THROW(change.format.validateForText(change.text));
    }
    // Without markers in the text the block list decides; below, lines with different markers
    // share no style and give none.
    EXPECT_EQ(tableCellListStyle(DocumentTableCell(u"x"_s, u"a"_s, DocumentTextFormat(0, {}, bulletBlock))),
              DocumentListStyle::bullet);
    EXPECT_EQ(tableCellListStyle(DocumentTableCell(u"x"_s, u"1. a\n• b"_s)), DocumentListStyle::none);
}

TEST(CreatorTableCellFormatting, ClearingKeepsMarksAtACaretAndClearsOnlyInsideASelection)
{
    const DocumentBlockStyle centred(true, DocumentListStyle::none, DocumentAlignment::center, 1.5, 4, 8);
    // In "kalı renk" the bold word is 0 to 4 and the red one 5 to 9, under heading 2 and a quoted,
    // centred block.
    const DocumentTextFormat rich(2, {{0, 4, int(DocumentTextMark::bold)}}, redRun(5, 9, centred));
    const QString text = u"kalı renk"_s;

    TableEditorWindow caret(oneCell(text, rich));
    EXPECT_TRUE(caret.shows(u"creator-table-editor-quote-r0c0"_s));
    caret.screenshot(u"creator-table-editor-rich-cell"_s);
    // At a caret, clearing resets the heading and the block style but leaves both runs whole.
    caret.select(u"r0c0"_s, 2, 2);
    caret.click(u"creator-table-editor-format-clear"_s);
    const DocumentTextFormat kept = firstCell(saved(caret)).format();
    EXPECT_EQ(kept.headingLevel(), 0);
    EXPECT_TRUE(kept.style().block().isEmpty());
    EXPECT_EQ(kept.runs(), rich.runs());
    EXPECT_EQ(kept.style().runs(), rich.style().runs());

    TableEditorWindow range(oneCell(text, rich));
    // The range 2 to 7 cuts into both words: bold 0 to 4 shrinks to 0 to 2, and red 5 to 9 to 7 to
    // 9.
    range.select(u"r0c0"_s, 2, 7);
    range.click(u"creator-table-editor-format-clear"_s);
    const DocumentTextFormat cut = firstCell(saved(range)).format();
    EXPECT_EQ(cut.runs(), (QList<DocumentTextRun>{{0, 2, int(DocumentTextMark::bold)}}));
    ASSERT_EQ(cut.style().runs().size(), 1);
    EXPECT_EQ(cut.style().runs().front().start, 7);
    EXPECT_EQ(cut.style().runs().front().end, 9);
}

// The style dialog open over the table editor.
QDialog *styleDialog(const TableEditorWindow &editor, const QString &name)
{
    // A closed dialog can still be a child of the window, so the name alone does not decide; it
    // must also be visible. If none is, the failure is recorded and callers assert on the null.
    for (QDialog *open : editor.window.dialog->findChildren<QDialog *>(name))
        if (open->isVisible())
            return open;
    ADD_FAILURE() << name.toStdString();
    return nullptr;
}

// Selects the old text first so that typing replaces it; an empty text would leave it as it was. A
// failed assertion leaves this helper only, not the calling test.
void typeInto(QDialog *dialog, const QString &key, const QString &text)
{
    auto *field = dialog->findChild<QLineEdit *>(key);
    ASSERT_TRUE(field) << key.toStdString();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

void press(QDialog *dialog, const QString &key)
{
    auto *button = dialog->findChild<QAbstractButton *>(key);
    ASSERT_TRUE(button) << key.toStdString();
    button->click();
    // Lets the closing, the answer and the focus change finish before the caller checks them.
    QApplication::processEvents();
}

TEST(CreatorTableCellFormatting, TheInlineStyleDialogStartsFromTheSelectionsSharedStyleAndStylesOnlyIt)
{
    TableEditorWindow editor(oneCell(u"kırmızı düz"_s, DocumentTextFormat(0, {}, redRun(0, 7))));
    // "kırmızı" is red at 0 to 7, so 1 to 5 lies inside it and the dialog can start from one
    // shared colour.
    editor.select(u"r0c0"_s, 1, 5);
    editor.click(u"creator-table-editor-format-inline-style"_s);
    QDialog *inside = styleDialog(editor, u"creator-inline-style-dialog"_s);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->findChild<QLineEdit *>(u"creator-style-color"_s)->text(), u"#FFFF0000"_s);
    editor.screenshotWith(*inside, u"creator-table-editor-inline-style"_s);
    press(inside, u"creator-style-cancel"_s);
    EXPECT_EQ(editor.window.dialog->focusWidget(), editor.cell(u"r0c0"_s));
    EXPECT_EQ(editor.cell(u"r0c0"_s)->selection(), (TableCellSelection{1, 5})) << "cancelled: the selection is back";
    // A cancelled dialog must not record an undo step.
    EXPECT_FALSE(editor.enabled(u"creator-table-editor-undo"_s));

    // From 5 to 10 covers the last two red letters and three plain units, so no colour is shared
    // and the field starts blank.
    editor.select(u"r0c0"_s, 5, 10);
    editor.click(u"creator-table-editor-format-inline-style"_s);
    QDialog *across = styleDialog(editor, u"creator-inline-style-dialog"_s);
    ASSERT_TRUE(across);
    EXPECT_TRUE(across->findChild<QLineEdit *>(u"creator-style-color"_s)->text().isEmpty()) << "red and plain";
    typeInto(across, u"creator-style-size"_s, u"20"_s);
    press(across, u"creator-style-apply"_s);
    const DocumentTextStyle style = firstCell(saved(editor)).format().style();
    const DocumentInlineStyle red(kRed, std::nullopt, std::nullopt, std::nullopt);
    // The four positions probe the four resulting pieces: red alone to 5, red at size 20 to 7,
    // size 20 alone to 10, then untouched text. Position 10 is the exclusive end, so it keeps no
    // style.
    EXPECT_EQ(style.styleAt(2), red);
    EXPECT_EQ(style.styleAt(6), red.copyWith({.fontSize = 20.0})) << "the red stays red";
    EXPECT_EQ(style.styleAt(9), DocumentInlineStyle().copyWith({.fontSize = 20.0}));
    EXPECT_EQ(style.styleAt(10), DocumentInlineStyle());
}

TEST(CreatorTableCellFormatting, AParagraphLayoutForACellThatChangedMeanwhileIsRefused)
{
    TableEditorWindow editor(oneCell(u"paragraf"_s));
    editor.select(u"r0c0"_s, 3, 3);
    editor.click(u"creator-table-editor-format-block-style"_s);
    QDialog *layout = styleDialog(editor, u"creator-paragraph-style-dialog"_s);
    ASSERT_TRUE(layout);
    // This first round goes through normally; its line height is what the refused second round
    // must leave alone.
    typeInto(layout, u"creator-paragraph-line"_s, u"2"_s);
    press(layout, u"creator-style-apply"_s);
    EXPECT_EQ(editor.window.dialog->focusWidget(), editor.cell(u"r0c0"_s));
    EXPECT_EQ(editor.cell(u"r0c0"_s)->selection(), (TableCellSelection{3, 3}));

    editor.click(u"creator-table-editor-format-block-style"_s);
    layout = styleDialog(editor, u"creator-paragraph-style-dialog"_s);
    ASSERT_TRUE(layout);
    editor.cell(u"r0c0"_s)->setText(u"paragraf!"_s); // the draft takes a new text while the dialog is open
    typeInto(layout, u"creator-paragraph-before"_s, u"12"_s);
    press(layout, u"creator-style-apply"_s);
    EXPECT_EQ(editor.text(u"creator-table-editor-error"_s), kStale);
    const DocumentBlockStyle block = firstCell(saved(editor)).format().style().block();
    // The accepted line height is still there, while the 12 typed into the outdated dialog was
    // dropped.
    EXPECT_EQ(block.lineHeight(), 2.0);
    EXPECT_EQ(block.spaceBefore(), 0.0) << "the stale answer changed nothing";
}

TEST(CreatorTableCellFormatting, TheSelectionsInlineStyleIsCommonToAllItsPieces)
{
    const DocumentTableCell cell(u"x"_s, u"kırmızı düz"_s, DocumentTextFormat(0, {}, redRun(0, 7)));
    const DocumentInlineStyle red(kRed, std::nullopt, std::nullopt, std::nullopt);
    // The selection need not match a run; it is enough that all of it has one style.
    EXPECT_EQ(tableCellSelectionInlineStyle(cell, {1, 5}), red);
    // Plain text does have a shared style, the empty one. That is a different answer from nullopt,
    // which means there is none to share.
    EXPECT_EQ(tableCellSelectionInlineStyle(cell, {9, 11}), DocumentInlineStyle());
    EXPECT_EQ(tableCellSelectionInlineStyle(cell, {5, 10}), std::nullopt) << "red and plain";
    EXPECT_EQ(tableCellSelectionInlineStyle(cell, {3, 3}), std::nullopt) << "collapsed";
}

TEST(CreatorTableCellFormatting, TheFieldDrawsMarksAndInlineStylesOrPlainTextWhenTheFormatNoLongerFits)
{
    const EditorTextStyle base{.family = u"Noto Sans"_s, .fontSize = 16.0, .fontWeight = 400, .color = 0xFF202020};
    const QColor link = OrvelTheme::primary();
    // In "linkrenkkalın" the pieces are 0 to 4, 4 to 8 and 8 to 13. The first sets a link and no
    // colour of its own, the second a colour, highlight and size.
    const DocumentTextStyle linked(DocumentBlockStyle(),
                                   {{0, 4, DocumentInlineStyle(std::nullopt, std::nullopt, std::nullopt,
                                                               u"https://orvel.app"_s)},
                                    {4, 8, DocumentInlineStyle(kRed, 0xFFFFFF00, 20.0, std::nullopt)}});
    const QList<QTextLayout::FormatRange> pieces =
        tableCellTextPieces(u"linkrenkkalın"_s, DocumentTextFormat(0, {{8, 13, int(DocumentTextMark::bold)}}, linked),
                            base, 1.0, link);
    // Stops here on a wrong count, as the lines below index the pieces directly.
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_TRUE(pieces[0].format.font().underline());
    // The link sets no colour, so the link colour passed in is used.
    EXPECT_EQ(pieces[0].format.foreground().color(), link);
    EXPECT_EQ(pieces[1].format.foreground().color(), QColor::fromRgba(0xFFFF0000));
    EXPECT_EQ(pieces[1].format.background().color(), QColor::fromRgba(0xFFFFFF00));
    EXPECT_EQ(pieces[1].format.font().pixelSize(), 20);
    // The link's underline must end with its piece and not carry over to the next.
    EXPECT_FALSE(pieces[1].format.font().underline());
    EXPECT_EQ(pieces[2].format.font().weight(), QFont::Bold);
    EXPECT_EQ(pieces[2].start, 8);
    EXPECT_EQ(pieces[2].length, 5);

    // The run ends at 5 but the text has two units, so no pieces come back and the field falls
    // back to plain text.
    EXPECT_TRUE(tableCellTextPieces(u"ab"_s, bold(0, 5), base, 1.0, link).isEmpty()) << "a run past the text";
    // Empty text still gives one piece, so it can be told apart from a format that does not fit.
    EXPECT_EQ(tableCellTextPieces(QString(), {}, base, 1.0, link).size(), 1);
}

} // namespace
} // namespace orvel
