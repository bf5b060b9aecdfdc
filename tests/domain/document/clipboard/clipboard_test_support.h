#pragma once

#include "domain/document/clipboard/editor_clipboard_fragment.h"

#include "../document_test_support.h"

#include <QList>
#include <QString>

// Short builders for the clipboard tests: rows read like the document a user selected.
namespace orvel::clipboard_test {

using document_test::q;

// Joins the parts of a format in one call; the defaults mean no heading and no runs, so a bare
// block style gives a format that differs from the default in that style alone.
inline DocumentTextFormat styled(DocumentBlockStyle block, int heading = 0, QList<DocumentTextRun> runs = {},
                                 QList<DocumentStyleRun> styleRuns = {})
{
    return DocumentTextFormat(heading, runs, DocumentTextStyle(std::move(block), styleRuns));
}

// Starts from the default block style and changes just the list and the quote flag, leaving
// alignment and spacing at their defaults.
inline DocumentBlockStyle listStyle(DocumentListStyle list, bool quote = false)
{
    return DocumentBlockStyle().copyWith({.quote = quote, .list = list});
}

inline EditorClipboardRow paragraph(const char *title, int depth = 0, DocumentTextFormat format = {})
{
    return EditorClipboardRow(std::move(format), q(title), {.depth = depth});
}

inline EditorClipboardRow numbered(const char *title, int depth = 0)
{
    return paragraph(title, depth, styled(listStyle(DocumentListStyle::numbered)));
}

inline EditorClipboardRow bullet(const char *title, int depth = 0)
{
    return paragraph(title, depth, styled(listStyle(DocumentListStyle::bullet)));
}

inline EditorClipboardRow todo(const char *title, bool completed = false, int depth = 0, DocumentTextFormat format = {})
{
    return EditorClipboardRow(std::move(format), q(title),
                              {.blockType = CreatorIdeaBlockType::todo, .depth = depth, .isCompleted = completed});
}

inline EditorClipboardTableCell cell(const char *text, DocumentTextFormat format = {})
{
    return EditorClipboardTableCell(q(text), std::move(format));
}

// Row lengths are passed on as given, so the caller must keep them equal for a rectangular table.
// `headerRow` only sets the flag; the header texts are simply the first row.
inline EditorClipboardTable plainTable(const QList<QList<const char *>> &texts, bool headerRow = false)
{
    QList<QList<EditorClipboardTableCell>> rows;
    for (const QList<const char *> &row : texts) {
        QList<EditorClipboardTableCell> cells;
        for (const char *text : row)
            cells.push_back(cell(text));
        rows.push_back(cells);
    }
    return EditorClipboardTable(headerRow, rows);
}

// The title is the table's caption; left empty, it stands for a table without one.
inline EditorClipboardRow tableRow(EditorClipboardTable table, const char *title = "", int depth = 0,
                                   DocumentTextFormat format = {})
{
    return EditorClipboardRow(std::move(format), q(title), {.depth = depth, .table = std::move(table)});
}

} // namespace orvel::clipboard_test
