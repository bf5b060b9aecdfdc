/*
 * Reduces a change between two row lists to one replaced range, then carries that range through
 * the list, its line starts and its column text. The order matters: the text update reads the old
 * rows and old line starts, so it runs before the rows are replaced, while the line starts are
 * updated from the new rows. Applying a replacement returns its inverse, which the same function
 * can apply to go back.
 */
#include "editor/controller/editor_row_replacement.h"

#include "editor/controller/editor_row_list.h"

#include <algorithm>

namespace orvel {

EditorRowReplacement editorRowsDifference(const EditorRowList &from, const EditorRowList &to)
{
    const int prefix = static_cast<int>(from.commonPrefix(to));
    const int suffix = static_cast<int>(from.commonSuffix(to, prefix));
    const int toCount = static_cast<int>(to.size());
    // With 5 rows before, 6 after, a prefix of 2 and a suffix of 2, rows [2, 3) give way to the 2
    // rows from index 2.
    return {prefix, static_cast<int>(from.size()) - suffix, to.mid(prefix, toCount - suffix - prefix)};
}

EditorRowReplacement applyEditorRowReplacement(EditorRowList &rows, EditorRowReplacement replacement)
{
    const int removed = replacement.end - replacement.first;
    const int inserted = static_cast<int>(replacement.rows.size());
    // The old rows are copied out before the list changes. Replacing [2, 3) by 2 rows is undone by
    // replacing [2, 4) with the 1 old row.
    EditorRowReplacement inverse{replacement.first, replacement.first + inserted,
                                 rows.mid(replacement.first, removed)};
    const int kept = std::min(removed, inserted);
    // Growing or shrinking once keeps a long paste from moving the tail once per row.
    if (inserted > removed)
        rows.insert(replacement.first + removed, inserted - removed, replacement.rows[kept]);
    else if (removed > inserted)
        rows.remove(replacement.first + inserted, removed - inserted);
    // Overwrites the old rows left in place and the filler inserted above alike, so which row
    // served as filler does not matter.
    for (int i = 0; i < inserted; ++i)
        rows[replacement.first + i] = std::move(replacement.rows[i]);
    return inverse;
}

QList<int> editorLineStarts(const EditorRowList &rows)
{
    QList<int> starts;
    starts.reserve(rows.size());
    int start = 0;
    for (const EditorRow &row : rows) {
        starts.push_back(start);
        start += static_cast<int>(row.title().size()) + 1;
    }
    return starts;
}

void updateEditorLineStarts(QList<int> &starts, const EditorRowList &rows, int first, int oldEnd)
{
    const int oldCount = static_cast<int>(starts.size());
    const int removed = oldEnd - first;
    // Follows from the two row counts: 6 rows now, 5 before and 1 removed make 2 inserted.
    const int inserted = static_cast<int>(rows.size()) - oldCount + removed;
    // Must be read before the resize moves the entry. The 0 for a range at the end has no effect,
    // as no entry follows to be shifted.
    const int oldNext = oldEnd < oldCount ? starts[oldEnd] : 0;
    if (inserted > removed)
        starts.insert(oldEnd, inserted - removed, 0);
    else if (removed > inserted)
        starts.remove(first + inserted, removed - inserted);
    int start = first == 0 ? 0 : starts[first - 1] + static_cast<int>(rows[first - 1].title().size()) + 1;
    const int newEnd = first + inserted;
    for (int i = first; i < newEnd; ++i) {
        starts[i] = start;
        start += static_cast<int>(rows[i].title().size()) + 1;
    }
    // `start` is now where the first row after the range begins, so every later row moves by the
    // same distance.
    const int shift = start - oldNext;
    if (shift != 0)
        for (qsizetype i = newEnd; i < starts.size(); ++i)
            starts[i] += shift;
}

void replaceEditorRowsText(QString &text, const EditorRowList &rows, const QList<int> &starts,
                           const EditorRowReplacement &replacement)
{
    const int count = static_cast<int>(rows.size());
    const int first = replacement.first;
    const int end = replacement.end;
    const auto rowEnd = [&](int index) { return starts[index] + static_cast<int>(rows[index].title().size()); };
    const QString inserted = editorRowsText(replacement.rows);
    // In "a\nb\nc" removing row 1 drops "b\n", up to the next start; removing row 2 drops the
    // break before it and leaves "a\nb".
    if (end > first) {
        // Rows go: their own text, and one line break unless rows come in their place.
        if (!replacement.rows.isEmpty())
            text.replace(starts[first], rowEnd(end - 1) - starts[first], inserted);
        else if (end < count)
            text.remove(starts[first], starts[end] - starts[first]);
        else if (first > 0)
            text.truncate(rowEnd(first - 1));
        else
            text.clear();
    } else if (!replacement.rows.isEmpty()) {
        // Before an existing row the new break follows the inserted text, at the end it precedes
        // it, and an empty list needs none.
        if (first < count)
            text.insert(starts[first], inserted + QChar(u'\n'));
        else if (count > 0)
            text.append(QChar(u'\n')).append(inserted);
        else
            text = inserted;
    }
}

} // namespace orvel
