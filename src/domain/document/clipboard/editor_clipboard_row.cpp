/*
 * Checks a row once, on construction, and compares and hashes it by value. As the class offers no
 * setters, later users can rely on a title without line breaks, a depth within range and a format
 * that fits the title.
 */
#include "domain/document/clipboard/editor_clipboard_row.h"

#include "core/errors/errors.h"

#include <QHashFunctions>

namespace orvel {

EditorClipboardRow::EditorClipboardRow(DocumentTextFormat textFormat, QString title, EditorClipboardRowOptions options)
    : _textFormat(std::move(textFormat)), _title(std::move(title)), _options(std::move(options))
{
    if (_title.contains(u'\n') || _title.contains(u'\r'))
        throw FormatError(QStringLiteral("Pano satır başlığı satır sonu içeremez."));
    if (_options.depth < 0 || _options.depth > kMaxDepth)
        throw FormatError(QStringLiteral("Pano girintisi geçersiz."));
    if (_options.isCompleted && _options.blockType == CreatorIdeaBlockType::paragraph)
        throw FormatError(QStringLiteral("Paragraf tamamlanmış olamaz."));
    if (_options.table && (_options.blockType == CreatorIdeaBlockType::todo || _options.isCompleted))
        throw FormatError(QStringLiteral("Pano tablo bloğu geçersiz."));
    // The checks read the members because the parameters have already been moved from.
    _textFormat.validateForText(_title);
}

bool EditorClipboardRow::operator==(const EditorClipboardRow &other) const
{
    return _title == other._title && _textFormat == other._textFormat && _options.blockType == other._options.blockType
        && _options.depth == other._options.depth && _options.isCompleted == other._options.isCompleted
        && _options.table == other._options.table;
}

size_t qHash(const EditorClipboardRow &row, size_t seed)
{
    seed = qHashMulti(seed, row.title(), row.textFormat(), static_cast<int>(row.blockType()), row.depth(),
                      row.isCompleted(), row.table().has_value());
    // The table's cells are folded in only when there is a table. Equality and hash cover the same
    // fields, so a new field belongs in both.
    return row.table() ? qHash(*row.table(), seed) : seed;
}

} // namespace orvel
