#pragma once

#include "core/errors/errors.h"
#include "editor/controller/editor_document_controller.h"

#include <QStringList>
#include <memory>

namespace orvel::editor_test {

// The bold bit of a mark run.
inline constexpr int kBold = 1;

inline Instant fixedNow() { return Instant::local(2024, 5, 6, 9, 30); }

inline EditorControllerOptions fixedClock() { return {.clock = fixedNow}; }

inline DocumentTable table(const QString &id)
{
    return DocumentTable(id, {id + QStringLiteral("-c")}, {DocumentTableRow(id + QStringLiteral("-r"), {DocumentTableCell(id + QStringLiteral("-x"), QStringLiteral("hücre"))})});
}

inline CreatorIdeaDocumentBlock paragraph(const QString &title, int depth = 0)
{
    return {.depth = depth, .title = title, .createdAt = fixedNow()};
}

inline QList<CreatorIdeaDocumentBlock> paragraphs(const QStringList &titles)
{
    QList<CreatorIdeaDocumentBlock> blocks;
    for (const QString &title : titles)
        blocks.push_back(paragraph(title));
    return blocks;
}

inline std::unique_ptr<EditorDocumentController> controllerOf(const QList<CreatorIdeaDocumentBlock> &blocks)
{
    return std::make_unique<EditorDocumentController>(blocks, fixedClock());
}

inline std::unique_ptr<EditorDocumentController> controllerOf(const QStringList &titles)
{
    return controllerOf(paragraphs(titles));
}

inline QStringList titles(const EditorDocumentController &controller)
{
    QStringList result;
    for (const EditorRow &row : controller.rows())
        result.push_back(row.title());
    return result;
}

inline QList<int> depths(const EditorDocumentController &controller)
{
    QList<int> result;
    for (const EditorRow &row : controller.rows())
        result.push_back(row.depth());
    return result;
}

inline QList<int> headingLevels(const EditorDocumentController &controller)
{
    QList<int> result;
    for (const EditorRow &row : controller.rows())
        result.push_back(row.textFormat().headingLevel());
    return result;
}

inline QList<DocumentListStyle> listStyles(const EditorDocumentController &controller)
{
    QList<DocumentListStyle> result;
    for (const EditorRow &row : controller.rows())
        result.push_back(row.blockStyle().list());
    return result;
}

// A table block: its caption is the row's title.
inline CreatorIdeaDocumentBlock tableBlock(const QString &caption, const QString &tableId, int depth = 0)
{
    return {.depth = depth, .title = caption, .createdAt = fixedNow(), .table = table(tableId)};
}

// The selection over the whole titles of rows first to last.
inline void selectRows(EditorDocumentController &controller, int first, int last)
{
    const int start = controller.lineStarts()[first];
    const int end = controller.lineStarts()[last] + static_cast<int>(controller.rows()[last].title().size());
    controller.setSelection(EditorTextSelection::range(start, end));
}

// Opens an input method composition of one character in place of the selection.
inline void openComposition(EditorDocumentController &controller, const QString &character = QStringLiteral("k"))
{
    EditorEditingValue value = controller.value();
    const int at = value.selection.start();
    value.text.replace(at, value.selection.end() - at, character);
    value.selection = EditorTextSelection::collapsed(at + 1);
    value.composing = {at, at + 1};
    controller.applyEditingValue(value);
}

// The message of the FormatError that `action` throws; empty when it throws none.
template <class Action>
QString formatErrorOf(Action &&action)
{
    try {
        action();
    } catch (const FormatError &error) {
        return error.message();
    }
    return QString();
}

inline QList<int> keys(const EditorDocumentController &controller)
{
    QList<int> result;
    for (const EditorRow &row : controller.rows())
        result.push_back(row.localKey());
    return result;
}

// The value the input connection sends after an edit: a new text and a caret.
inline EditorEditingValue valueOf(const QString &text, int caret)
{
    return {.text = text, .selection = EditorTextSelection::collapsed(caret), .composing = {}};
}

// Types `text` at the current caret, one keystroke per character, as a keyboard does.
inline void typeText(EditorDocumentController &controller, const QString &text, bool shortcuts = false)
{
    for (const QChar character : text) {
        EditorEditingValue value = controller.value();
        const int at = value.selection.start();
        value.text.replace(at, value.selection.end() - at, character);
        value.selection = EditorTextSelection::collapsed(at + 1);
        controller.applyEditingValue(value, shortcuts);
    }
}

// Replaces [start, end) by `inserted` in one value (a paste or an input method commit),
// the selection first set over the range as the input connection has it.
inline void replaceRange(EditorDocumentController &controller, int start, int end, const QString &inserted)
{
    controller.setSelection(EditorTextSelection::range(start, end));
    QString text = controller.value().text;
    text.replace(start, end - start, inserted);
    controller.applyEditingValue(valueOf(text, start + static_cast<int>(inserted.size())));
}

} // namespace orvel::editor_test
