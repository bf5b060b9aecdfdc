#pragma once

#include "domain/document/document_text_style.h"

#include <QList>
#include <QString>
#include <optional>

namespace orvel {

// A list marker at the start of a line: its style, its length with the trailing blank
// and, for a numbered marker, the number written in it.
struct EditorListMarker {
    DocumentListStyle style = DocumentListStyle::bullet;
    int length = 0;
    std::optional<int> number{};

    bool operator==(const EditorListMarker &other) const = default;
};

// One replacement in a cell text.
struct EditorCellListInputEdit {
    int start = 0;
    int end = 0;
    QString text{};

    bool operator==(const EditorCellListInputEdit &other) const = default;
};

// "• ", "- ", "* " and "+ " (not before a task box) or one to nine digits with "." or
// ")" and a blank.
std::optional<EditorListMarker> parseEditorListMarker(const QString &line);
// The text to insert into a cell: pasted list lines become cell list lines when the paste
// starts a line.
QString editorCellPasteText(const QString &cellText, int caret, const QString &pasted);
// Pasted bullets become "• ", numbered runs count on from their first number.
QString editorCellTextFromPastedLists(const QString &pasted);
// The edits that give every line of a cell the marker of `style`, or remove the markers
// when the style is none or every line has it already; last line first.
QList<EditorCellListInputEdit> editorCellListStyleEdits(const QString &cellText, DocumentListStyle style);

} // namespace orvel
