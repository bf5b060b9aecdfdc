#pragma once

#include "core/platform/in_memory_editor_clipboard.h"
#include "core/platform/platform_editor_clipboard.h"
#include "domain/document/document_table.h"
#include "editor/cells/editor_message_sink.h"
#include "editor/editor_screenshots.h"

#include <QStringList>
#include <QWidget>

namespace orvel::table_view_test {

// The system clipboard of a test: native side and plain-text fallback in memory.
struct ClipboardHost {
    InMemoryEditorClipboard native;
    PlatformEditorClipboard clipboard{native, native};

    // Makes every write answer `answer`, or throw when asked to.
    void answerWrites(bool answer, bool fail = false)
    {
        native.setNativeHandler([answer, fail](const QString &method, const QVariantMap &) -> QVariant {
            if (fail)
                throw StateError(QStringLiteral("clipboard unavailable"));
            return method == QStringLiteral("write") ? QVariant(answer) : QVariant(QVariantMap{});
        });
    }
};

// The messages a table view showed, in order.
struct ShownMessages {
    QStringList messages;
    EditorMessageSink sink()
    {
        return [this](const QString &message, std::chrono::milliseconds) { messages.append(message); };
    }
};

// A table "t" whose cell at row r, column c has the id "r<r>c<c>" and the given text.
inline DocumentTable cellGrid(const QList<QStringList> &rows, bool header = false)
{
    QStringList columns;
    for (int c = 0; c < rows.first().size(); ++c)
        columns << QStringLiteral("c%1").arg(c);
    QList<DocumentTableRow> tableRows;
    for (int r = 0; r < rows.size(); ++r) {
        QList<DocumentTableCell> cells;
        for (int c = 0; c < rows[r].size(); ++c)
            cells << DocumentTableCell(QStringLiteral("r%1c%2").arg(r).arg(c), rows[r][c]);
        tableRows << DocumentTableRow(QStringLiteral("r%1").arg(r), cells);
    }
    return DocumentTable(QStringLiteral("t"), columns, tableRows, header);
}

inline QString cellText(const DocumentTable &table, int row, int column)
{
    return table.rows().at(row).cells().at(column).text();
}

// Keeps what a widget shows (or a part of it) for a person to look at.
inline bool saveScreenshot(QWidget &widget, const QString &name, const QRect &part = QRect(QPoint(0, 0), QSize(-1, -1)))
{
    return editor_test::savePicture(widget.grab(part).toImage(), name);
}

} // namespace orvel::table_view_test
