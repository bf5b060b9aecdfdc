/*
 * Builds a cell only if its format fits its text, and hashes the same two fields that equality
 * compares.
 */
#include "domain/document/clipboard/editor_clipboard_table_cell.h"

#include <QHashFunctions>

namespace orvel {

EditorClipboardTableCell::EditorClipboardTableCell(QString text, DocumentTextFormat format)
    : _text(std::move(text)), _format(std::move(format))
{
    _format.validateForText(_text);
}

size_t qHash(const EditorClipboardTableCell &cell, size_t seed)
{
    return qHashMulti(seed, cell.text(), cell.format());
}

} // namespace orvel
