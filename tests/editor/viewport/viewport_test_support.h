#pragma once

#include "core/errors/errors.h"
#include "editor/viewport/editor_viewport_layout.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace orvel::viewport_test {

inline EditorRow row(int key, QString title, EditorRowFields fields = {})
{
    fields.localKey = key;
    fields.title = std::move(title);
    return EditorRow(std::move(fields));
}

inline DocumentTextFormat blockFormat(DocumentBlockStyle block, int headingLevel = 0)
{
    return DocumentTextFormat(headingLevel, {}, DocumentTextStyle(block));
}

inline DocumentBlockStyle listStyle(DocumentListStyle list)
{
    return DocumentBlockStyle(false, list, DocumentAlignment::start, std::nullopt, 0, 0);
}

// A table of `rowCount` rows of one cell each, every cell holding `cellText`.
inline DocumentTable table(const QString &id, int rowCount, const QString &cellText = QStringLiteral("hücre"),
                           int columnCount = 1)
{
    QStringList columns;
    for (int c = 0; c < columnCount; ++c)
        columns.append(id + QStringLiteral("-c%1").arg(c));
    QList<DocumentTableRow> rows;
    for (int r = 0; r < rowCount; ++r) {
        QList<DocumentTableCell> cells;
        for (int c = 0; c < columnCount; ++c)
            cells.append(DocumentTableCell(id + QStringLiteral("-x%1-%2").arg(r).arg(c), cellText));
        rows.append(DocumentTableRow(id + QStringLiteral("-r%1").arg(r), cells));
    }
    return DocumentTable(id, columns, rows);
}

// The rows with the line starts of their titles joined by "\n".
inline EditorLayoutConfiguration configurationOf(const EditorRowList &rows, double width = 800)
{
    QList<int> starts;
    int start = 0;
    for (const EditorRow &r : rows) {
        starts.append(start);
        start += static_cast<int>(r.title().size()) + 1;
    }
    return {.rows = std::make_shared<const EditorRowList>(rows),
            .lineStarts = std::make_shared<const QList<int>>(starts),
            .width = width};
}

// `count` one-line paragraphs keyed 1 to count.
inline EditorRowList paragraphRows(int count, EditorRowFields fields = {})
{
    EditorRowList rows;
    for (int i = 0; i < count; ++i)
        rows.append(row(i + 1, QStringLiteral("Satır %1").arg(i + 1), fields));
    return rows;
}

// The message of the error of type `Error` that `action` throws; empty when it throws
// nothing (another type fails the test).
template <class Error> QString thrownMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &error) {
        return error.message();
    }
    return {};
}

} // namespace orvel::viewport_test
