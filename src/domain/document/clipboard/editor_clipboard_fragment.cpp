/*
 * Holds copied rows together with whether the first starts and the last ends at a line boundary,
 * and turns them into plain or Markdown text. The constructor enforces the row limit and the rule
 * that a table is never cut, so the other methods can rely on both. Plain text enters through
 * fromPlainText, one row per line. Export builds one piece per row and joins them with newlines, a
 * table filling several lines of its piece.
 */
#include "domain/document/clipboard/editor_clipboard_fragment.h"

#include "core/errors/errors.h"

#include <QHashFunctions>
#include <algorithm>
#include <map>

namespace orvel {
namespace {

QString rowWithTable(const EditorClipboardRow &row)
{
    const QString tsv = row.table()->toTsv();
    return row.title().isEmpty() ? tsv : row.title() + u'\n' + tsv;
}

} // namespace

EditorClipboardFragment::EditorClipboardFragment(QList<EditorClipboardRow> rows,
                                                 EditorClipboardFragmentBoundaries boundaries)
    : _rows(std::move(rows)), _boundaries(boundaries)
{
    if (_rows.size() > kMaxRows)
        throw FormatError(QStringLiteral("Pano satır sayısı sınırı aşıldı."));
    // Returns before first() and last() are called, which need at least one row.
    if (_rows.isEmpty())
        return;
    // A partial line at either end cannot be a table, because a table has no meaningful part of a
    // line.
    if ((!_boundaries.startsAtLineStart && _rows.first().table())
        || (!_boundaries.endsAtLineEnd && _rows.last().table()))
        throw FormatError(QStringLiteral("Pano tablosu tam blok olmalı."));
}

void EditorClipboardFragment::requireRowLimit(QStringView text)
{
    // Text without a line break is still one row, so the count starts at 1.
    qsizetype lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The CR of a CR LF pair is passed over and its LF counted, so "a\r\nb" makes two rows, as
        // it does after fromPlainText has normalised it.
        const bool crBeforeLf = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
        if ((text[i] == u'\n' || text[i] == u'\r') && !crBeforeLf && ++lines > kMaxRows)
            throw FormatError(QStringLiteral("Pano satır sayısı sınırı aşıldı."));
    }
}

EditorClipboardFragment EditorClipboardFragment::fromPlainText(const QString &text)
{
    // Counted on the raw text, so an oversized paste is refused before it is copied and split.
    requireRowLimit(text);
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Empty parts are kept: blank lines become rows with empty titles, and empty text gives one
    // such row.
    const QStringList lines = normalised.split(u'\n');
    QList<EditorClipboardRow> rows;
    rows.reserve(lines.size());
    for (const QString &line : lines)
        rows.push_back(EditorClipboardRow(DocumentTextFormat(), line));
    return EditorClipboardFragment(std::move(rows));
}

QString EditorClipboardFragment::text() const
{
    QStringList pieces;
    pieces.reserve(_rows.size());
    for (const EditorClipboardRow &row : _rows)
        pieces.push_back(row.table() ? rowWithTable(row) : row.title());
    return pieces.join(u'\n');
}

QString EditorClipboardFragment::toPlainText(bool markdown) const
{
    return markdown ? markdownText() : text();
}

QString EditorClipboardFragment::markdownText() const
{
    std::map<int, int> numbers; // depth -> the last number given at that depth
    QStringList pieces;
    pieces.reserve(_rows.size());
    for (qsizetype index = 0; index < _rows.size(); ++index) {
        const EditorClipboardRow &row = _rows[index];
        if (row.table()) {
            // Leaves the counters alone, so a numbered list goes on after a table: 1, table, 2.
            pieces.push_back(rowWithTable(row));
            continue;
        }
        const DocumentBlockStyle &block = row.textFormat().style().block();
        // A row ends the numbering at all greater depths. For numbered rows at depths 0, 1, 0, 1
        // the numbers are 1, 1, 2, 1.
        numbers.erase(numbers.upper_bound(row.depth()), numbers.end());
        QString listPrefix;
        if (row.blockType() == CreatorIdeaBlockType::todo || block.list() != DocumentListStyle::numbered) {
            // A row that is not numbered also ends the list at its own depth, while lists at
            // smaller depths go on.
            numbers.erase(row.depth());
            if (block.list() == DocumentListStyle::bullet)
                listPrefix = QStringLiteral("- ");
        } else {
            // A depth without a counter yields 0 here, so its list starts at 1.
            const int number = numbers[row.depth()] + 1;
            numbers[row.depth()] = number;
            listPrefix = QString::number(number) + QStringLiteral(". ");
        }
        // Tested after the counting, so a numbered first row that is cut loses its prefix but
        // still uses up number 1, and the next row gets 2.
        const bool partial = (index == 0 && !_boundaries.startsAtLineStart)
            || (index == _rows.size() - 1 && !_boundaries.endsAtLineEnd);
        if (partial) {
            pieces.push_back(row.title());
            continue;
        }
        if (row.blockType() == CreatorIdeaBlockType::todo)
            listPrefix = row.isCompleted() ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ");
        QString piece = block.quote() ? QStringLiteral("> ") : QString();
        // The indent follows the quote mark and is two spaces per depth, so a quoted bullet at
        // depth 1 starts with "> ", two spaces and "- ".
        piece += QString(row.depth() * 2, u' ') + listPrefix + row.title();
        pieces.push_back(piece);
    }
    return pieces.join(u'\n');
}

bool EditorClipboardFragment::hasTables() const
{
    return std::any_of(_rows.begin(), _rows.end(), [](const EditorClipboardRow &row) { return row.table().has_value(); });
}

bool EditorClipboardFragment::hasFormatting() const
{
    return std::any_of(_rows.begin(), _rows.end(), [](const EditorClipboardRow &row) {
        return row.table().has_value() || !row.textFormat().isEmpty();
    });
}

bool EditorClipboardFragment::operator==(const EditorClipboardFragment &other) const
{
    return _boundaries.startsAtLineStart == other._boundaries.startsAtLineStart
        && _boundaries.endsAtLineEnd == other._boundaries.endsAtLineEnd && _rows == other._rows;
}

size_t qHash(const EditorClipboardFragment &fragment, size_t seed)
{
    // Covers the same three parts as operator==, so equal fragments hash alike. Each row's hash
    // seeds the next, which makes row order count.
    seed = qHashMulti(seed, fragment.startsAtLineStart(), fragment.endsAtLineEnd());
    for (const EditorClipboardRow &row : fragment.rows())
        seed = qHash(row, seed);
    return seed;
}

} // namespace orvel
