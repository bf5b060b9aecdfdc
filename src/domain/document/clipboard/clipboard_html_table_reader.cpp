/*
 * Turns an HTML table into one clipboard row that carries the table, and refuses through
 * unsupportedTable() what a grid of single-style cells cannot hold. visitTable gathers the caption
 * and the rows in document order, reads each cell through readTableCell and appends the result. A
 * cell is walked by visitCellChildren, which calls itself for nested elements and readCellList for
 * lists, and they all write to one CellState. Its cellStyle works as a hidden argument: it is set
 * before a descent and put back after each child.
 */
#include "domain/document/clipboard/clipboard_html_reader_detail.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"

namespace orvel::detail {
namespace {

bool isCellBlockTag(const QString &tag)
{
    for (const char16_t *candidate : {u"p", u"div", u"blockquote", u"pre", u"li", u"h1", u"h2", u"h3"})
        if (tag == QStringView(candidate))
            return true;
    return false;
}

// Looks at direct children only. visitCellChildren uses the answer to tell white space that merely
// separates blocks from white space that belongs to a line of text.
bool hasBlockChildren(const HtmlNode &node)
{
    for (qsizetype i = 0; i < node.childCount(); ++i) {
        const HtmlNode child = node.child(i);
        if (child.kind() != HtmlNode::Kind::element)
            continue;
        const QString tag = child.localName();
        if (isCellBlockTag(tag) || isListTag(tag))
            return true;
    }
    return false;
}

// The metadata a block or list inside a cell inherits: the cell's own values with the marks,
// inline style and paragraph style in force where it stands.
BlockMetadata insideCell(const BlockMetadata &cell, int marks, const DocumentInlineStyle &inlineStyle,
                         const DocumentBlockStyle &blockStyle)
{
    BlockMetadata inherited = cell;
    inherited.marks = marks;
    inherited.inlineStyle = inlineStyle;
    inherited.blockStyle = blockStyle;
    return inherited;
}

} // namespace

// A cell holds one text with one paragraph style and one heading level; what its content
// shows of them is collected here.
struct ClipboardReader::CellState {
    BlockMetadata cell;
    RowBuilder builder;
    // The paragraph style in force at the current point of the walk, not the result, which
    // readTableCell takes from observedStyle.
    DocumentBlockStyle cellStyle;
    std::optional<DocumentBlockStyle> observedStyle;
    // Grows with every report, equal styles included, so a caller can compare it before and after
    // a descent to learn whether the content told a style.
    int observedCount = 0;
    int cellHeading = 0;
    bool sawList = false;

    void observe(const DocumentBlockStyle &style)
    {
        // The first style reported binds the whole cell: plain text followed by a centred
        // paragraph does not fit one format, so the table is refused.
        if (observedStyle && !(*observedStyle == style))
            throw unsupportedTable();
        observedStyle = style;
        ++observedCount;
    }

    // A line break when `always`, else only when the text so far does not end a line.
    void breakBefore(bool always)
    {
        if (always || (!builder.isEmpty() && !builder.endsWithNewline()))
            builder.addBreak();
    }
};

void ClipboardReader::visitTable(const HtmlElement &table, int level, const BlockMetadata &inherited)
{
    checkLevel(level);
    if (isSkipped(table))
        return;
    _sawBlock = true;
    readBoundaries(table);
    const BlockMetadata tableMeta = metadata(table, inherited, true);
    std::optional<HtmlElement> caption;
    QList<HtmlElement> rows;
    // -1 matches no row index, so a table without a thead skips the demand that its first row has
    // th cells.
    qsizetype headerGroupRow = -1;
    forEachChild(
        table.node, level,
        [](const QString &text) {
            if (!trimUnicode(text).isEmpty())
                throw unsupportedTable();
        },
        [&](const HtmlElement &child) {
            if (child.tag == u"caption") {
                // The caption has to stand before the first row, and a second one is refused.
                if (caption || !rows.isEmpty())
                    throw unsupportedTable();
                caption = child;
            } else if (child.tag == u"thead") {
                // As rows is still empty here, the single row of the thead is sure to be row 0.
                if (!rows.isEmpty())
                    throw unsupportedTable();
                const QList<HtmlElement> header = tableSectionRows(child, level + 1);
                if (header.size() != 1)
                    throw unsupportedTable();
                headerGroupRow = 0;
                rows += header;
            } else if (child.tag == u"tbody" || child.tag == u"tfoot") {
                // The rows of a tfoot are not moved to the end; they stay where the markup puts
                // them.
                rows += tableSectionRows(child, level + 1);
            } else if (child.tag == u"tr") {
                rows.push_back(child);
            } else if (child.tag != u"colgroup") {
                throw unsupportedTable();
            }
        });
    if (rows.isEmpty())
        throw unsupportedTable();
    QList<QList<EditorClipboardTableCell>> grid;
    grid.reserve(rows.size());
    bool headerRow = false;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const HtmlElement &row = rows[r];
        checkLevel(level + 1);
        QList<EditorClipboardTableCell> cells;
        bool sawHeaderCell = false;
        bool sawDataCell = false;
        forEachChild(row.node, level + 1, [](const QString &) {}, [&](const HtmlElement &cell) {
            if (cell.tag == u"th")
                sawHeaderCell = true;
            else if (cell.tag == u"td")
                sawDataCell = true;
            else
                throw unsupportedTable();
            if (sawHeaderCell && sawDataCell)
                throw unsupportedTable();
            cells.push_back(readTableCell(cell, level + 2));
        });
        // A row of th cells may only be the first, with or without a thead, so two such rows fail
        // at r = 1. A thead row made of td cells is refused as well.
        if (cells.isEmpty() || (r == headerGroupRow && !sawHeaderCell) || (r > 0 && sawHeaderCell))
            throw unsupportedTable();
        if (r == 0)
            headerRow = sawHeaderCell;
        grid.push_back(std::move(cells));
    }
    EditorClipboardTable clipboardTable(headerRow, std::move(grid));
    QString title;
    // Without a caption the title stays empty, but its format still carries the table's paragraph
    // style.
    DocumentTextFormat format(0, {}, DocumentTextStyle(tableMeta.blockStyle));
    if (caption) {
        // The caption follows the rules of a cell, so a nested table or mixed paragraph styles in
        // it are refused too.
        const EditorClipboardTableCell read = readTableCell(*caption, level + 1, tableMeta);
        if (read.text().contains(u'\n'))
            throw unsupportedTable();
        title = read.text();
        // Heading level, marks and inline styles come from the caption; the paragraph style is the
        // table's and replaces what the caption showed.
        format = read.format().withStyle(read.format().style().withBlock(tableMeta.blockStyle));
    }
    appendRow(EditorClipboardRow(format, title, {.depth = tableMeta.depth, .table = std::move(clipboardTable)}));
}

QList<HtmlElement> ClipboardReader::tableSectionRows(const HtmlElement &section, int level)
{
    checkLevel(level);
    QList<HtmlElement> rows;
    // Text between the rows is passed over, while an element other than tr refuses the table.
    forEachChild(section.node, level, [](const QString &) {}, [&](const HtmlElement &child) {
        if (child.tag != u"tr")
            throw unsupportedTable();
        rows.push_back(child);
    });
    return rows;
}

EditorClipboardTableCell ClipboardReader::readTableCell(const HtmlElement &cell, int level,
                                                        const BlockMetadata &inherited)
{
    checkLevel(level);
    // A span other than exactly "1" would cover grid places that plain lists of cells cannot
    // express.
    for (auto it = cell.attributes.constBegin(); it != cell.attributes.constEnd(); ++it)
        if ((it.key() == u"rowspan" || it.key() == u"colspan") && it.value() != u"1")
            throw unsupportedTable();
    CellState state;
    state.cell = metadata(cell, inherited, true);
    state.cellStyle = state.cell.blockStyle;
    const bool preserve = preservesWhitespace(cell, false);
    // The walk starts from state.cellStyle, so that has to be set by now. insideList begins as
    // false, which makes an li without a list an error.
    visitCellChildren(state, cell, level, state.cell.marks, state.cell.inlineStyle, preserve, false);
    const FinishedRow finished = state.builder.finish();
    // A cell that reported nothing, such as an empty td, keeps its own paragraph style.
    const DocumentTextStyle style(state.observedStyle.value_or(state.cell.blockStyle), finished.styleRuns);
    return EditorClipboardTableCell(finished.text, DocumentTextFormat(state.cellHeading, finished.runs, style));
}

void ClipboardReader::visitCellChildren(CellState &state, const HtmlElement &node, int level, int marks,
                                        const DocumentInlineStyle &inlineStyle, bool preserve, bool insideList)
{
    checkLevel(level);
    // Kept because nested calls overwrite state.cellStyle; both handlers put it back before they
    // work on the next child.
    const DocumentBlockStyle entryStyle = state.cellStyle;
    const bool blockChildren = hasBlockChildren(node.node);
    bool afterBlock = false;
    bool lastBlockEmpty = false;
    const auto onText = [&](const QString &text) {
        // Indentation between blocks is dropped before it can report a style or cause a break.
        if (blockChildren && trimUnicode(text).isEmpty())
            return;
        state.cellStyle = entryStyle;
        if (!text.isEmpty())
            state.observe(entryStyle);
        // Text right after a block starts a new line. If that block was empty the break is forced,
        // since the newline already there only ends the line before it.
        if (afterBlock)
            state.breakBefore(lastBlockEmpty);
        state.builder.addText(text, marks, preserve, inlineStyle);
        afterBlock = false;
    };
    const auto onElement = [&](const HtmlElement &child) {
        state.cellStyle = entryStyle;
        // A cell holds neither nested tables nor nested lists.
        if (child.tag == u"table" || (child.tag == u"li" && !insideList) || (isListTag(child.tag) && insideList))
            throw unsupportedTable();
        if (isListTag(child.tag)) {
            lastBlockEmpty = readCellList(state, child, level, marks, inlineStyle, preserve);
            afterBlock = true;
        } else if (child.tag == u"br") {
            state.builder.addBreak();
            // The br has ended the line itself, so text after it asks for no further break.
            afterBlock = false;
        } else if (isCellBlockTag(child.tag)) {
            // Blocks are parted by one break, and an empty block keeps its line. With paragraphs
            // "a", empty and "b", the second adds a break and nothing more, and the third forces
            // another, which leaves a blank line between a and b. Without the force the text would
            // already end a line and the empty paragraph would vanish.
            state.breakBefore(afterBlock && lastBlockEmpty);
            const BlockMetadata blockMeta = metadata(child, insideCell(state.cell, marks, inlineStyle, entryStyle), true);
            if (blockMeta.headingLevel > 0) {
                // Blocks without a heading level are not compared: an h2 beside a plain paragraph
                // makes a cell of level 2, while an h1 beside an h2 is refused.
                if (state.cellHeading != 0 && state.cellHeading != blockMeta.headingLevel)
                    throw unsupportedTable();
                state.cellHeading = blockMeta.headingLevel;
            }
            state.cellStyle = blockMeta.blockStyle;
            const int observedBefore = state.observedCount;
            // Measured after the break above, so that the separator does not count as content of
            // the block.
            const qsizetype before = state.builder.length();
            visitCellChildren(state, child, level + 1, blockMeta.marks, blockMeta.inlineStyle,
                              preservesWhitespace(child, preserve), insideList);
            // An empty paragraph still tells its style.
            if (!hasBlockChildren(child.node) && state.observedCount == observedBefore)
                state.observe(blockMeta.blockStyle);
            lastBlockEmpty = state.builder.length() == before;
            afterBlock = true;
        } else {
            // Only the marks and the inline style of the result are used; the paragraph style
            // stays that of the enclosing block.
            const BlockMetadata inlineMeta = metadata(child, insideCell(state.cell, marks, inlineStyle, entryStyle));
            visitCellChildren(state, child, level + 1, inlineMeta.marks, inlineMeta.inlineStyle,
                              preservesWhitespace(child, preserve), insideList);
            afterBlock = false;
        }
        state.cellStyle = entryStyle;
    };
    forEachChild(node.node, level, onText, onElement);
}

// Writes the items as lines of the cell's text and returns true when none of them added anything;
// the caller then treats the list like an empty block.
bool ClipboardReader::readCellList(CellState &state, const HtmlElement &list, int level, int marks,
                                   const DocumentInlineStyle &inlineStyle, bool preserve)
{
    const DocumentBlockStyle entryStyle = state.cellStyle;
    const DocumentListStyle kind = list.tag == u"ol" ? DocumentListStyle::numbered : DocumentListStyle::bullet;
    // A cell has one paragraph style, so a second list must be of the kind the first gave it.
    if (state.sawList && kind != entryStyle.list())
        throw unsupportedTable();
    state.sawList = true;
    // The list kind goes into the inherited style before the list's own attributes are read, so
    // the items report a style that names it.
    const BlockMetadata listMeta =
        metadata(list, insideCell(state.cell, marks, inlineStyle, entryStyle.copyWith({.list = kind})), true);
    state.cellStyle = listMeta.blockStyle;
    const bool listPreserve = preservesWhitespace(list, preserve);
    const int observedBefore = state.observedCount;
    bool previousItemEmpty = false;
    bool everyItemEmpty = true;
    int items = 0;
    forEachChild(list.node, level + 1, [](const QString &) {}, [&](const HtmlElement &item) {
        if (item.tag != u"li")
            throw unsupportedTable();
        // This also parts the first item from earlier text, as the caller adds no break before a
        // list.
        state.breakBefore(previousItemEmpty);
        const qsizetype before = state.builder.length();
        visitCellChildren(state, item, level + 2, listMeta.marks, listMeta.inlineStyle, listPreserve, true);
        previousItemEmpty = state.builder.length() == before;
        everyItemEmpty = everyItemEmpty && previousItemEmpty;
        ++items;
    });
    if (items == 0)
        throw unsupportedTable();
    // Items without content report no style, so the list does it for them. Otherwise a cell of
    // empty items would fall back on its own style and lose the list kind.
    if (state.observedCount == observedBefore)
        state.observe(listMeta.blockStyle);
    return everyItemEmpty;
}

} // namespace orvel::detail
